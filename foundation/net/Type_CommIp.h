#pragma once
// Types shared by the communication layer: the protocols, the reasons of an applicative
// disconnection, the answers to a login, the exceptions the transports raise when a port
// cannot be used or a socket fails, and two small socket helpers.

#include <QString>
#include <cstdint>
#include <optional>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(
    Type_CommIp_RS_ConversionPortImpossible_S,
    "Impossible d'activer l'application sur le port '%s'. Vérifier votre configuration réseau ou "
    "essayer avec le n° de port correspondant.");
KR_RESOURCESTRING(
    Type_CommIp_RS_ActivationImpossibleAvecApplication_SDS,
    "Impossible d'activer l'application sur le port %s %d car l'application %s utilise ce port.");
KR_RESOURCESTRING(
    Type_CommIp_RS_ActivationImpossible_SD,
    "Impossible d'activer l'application sur le port %s %d. Vérifier qu'il n'est pas déjà utilisé "
    "par une autre application.");
KR_RESOURCESTRING(Type_CommIp_RS_ErreurReseau_SS,
                  "Une erreur réseau est survenue (\"%s\" sur le socket \"%s\").");
KR_RESOURCESTRING(Type_CommIp_RS_CodeErreur_D, "(%d)");

enum class TypeDefinitionProtocole : uint8_t { UDP = 0, TCP = 1 };
// "UDP" or "TCP"; "???" for a value outside the enumeration.
[[nodiscard]] QString TexteProtocole(TypeDefinitionProtocole protocole);

// Reason of an applicative disconnection, carried by the disconnection notice (one byte).
enum TypeModeDeconnexionApplicatif : uint8_t {
  MDA_Aucun = 0,  // no notice is sent
  MDA_Silencieux = 1,
  MDA_DeconnexionParAdministrateur = 2,
  MDA_ArretFonctionServeur = 4,
  MDA_VersionsIncompatibles = 5,
  MDA_AdresseIpInterdite = 6,
  MDA_AdresseIpInterditeACeTypeDeClient = 7,
  MDA_AdresseIpBlacklistee = 8,
  MDA_DeconnexionParAdministrateurAvantRedemarrage = 9,
};

// Result of a login request (one byte).
enum TypeResultatReponseLogin : uint8_t {
  LoginOk = 0,
  UtilisateurDejaLogue = 1,
  LoginDejaConnecte = 2,
  MotDePasseIncorrect = 3,
  LoginInconnu = 4,
  GroupeInconnu = 5,
  ConnexionInternetInterdite = 7,
  ConnexionRefusee = 8,
};

// A port given as text that is neither a number nor a service name the system knows.
class EConversionPortImpossible : public Exception {
 public:
  explicit EConversionPortImpossible(const QString& aPort);
  QString NomClasse() const override { return QStringLiteral("EConversionPortImpossible"); }
  [[nodiscard]] const QString& Port() const { return FPort; }

 private:
  QString GetTexte() const;
  QString FPort;
};

// A port that failed to open; the message names the program holding it when it is known.
class EActivationImpossible : public Exception {
 public:
  EActivationImpossible(TypeDefinitionProtocole aProtocole, int32_t aPortNum);
  QString NomClasse() const override { return QStringLiteral("EActivationImpossible"); }
  [[nodiscard]] TypeDefinitionProtocole Protocole() const { return FProtocole; }
  [[nodiscard]] int32_t PortNum() const { return FPortNum; }

 private:
  QString GetTexte() const;
  TypeDefinitionProtocole FProtocole;
  int32_t FPortNum;
};

// A socket failure: the socket error code and the remote address.
class EErreurReseau : public Exception {
 public:
  EErreurReseau(int32_t aErreur, const QString& aAdresse);
  QString NomClasse() const override { return QStringLiteral("EErreurReseau"); }
  [[nodiscard]] QString GetMessageDErreur() const;
  [[nodiscard]] int32_t CodeErreur() const { return FCodeErreur; }
  [[nodiscard]] const QString& AdrDistant() const { return FAdrDistant; }

 private:
  QString GetTexte() const;
  int32_t FCodeErreur;
  QString FAdrDistant;
};

// The machine's host name; raises EErreurReseau when the system cannot give it.
[[nodiscard]] QString NomHoteLocal();

// The port of a service name for a protocol name ("tcp", "udp"), host byte order; nullopt
// when the system's service database does not know it.
[[nodiscard]] std::optional<uint16_t> ChercherService(const QString& nomService, const QString& nomProtocole);

// Which program holds a local TCP (UDP) port: true and its name, or false and an empty name
// when no program can be named. Never raises.
bool ProprietairePortTcp(uint16_t port, QString& nomProgramme);
bool ProprietairePortUdp(uint16_t port, QString& nomProgramme);
