#pragma once
// The relay's connection state machine (IPersonnalisationRelais), which brings the relay from
// having no data server to being in service, one step per idle turn:
//
//   0 start or restart        -> 1 (connection screens shown, pending message, client reset)
//   1 waiting for a server    -> 2 (client screen, reconnection due, or as a service)
//   2 connection requested    -> 3 (connects)
//   3 connecting              -> 4 connected, 0 deactivated
//   4 waiting for the host    -> 5 host record received
//   5 host received           -> 6 (credentials: password dialog, or as a service)
//   6 waiting for credentials -> 7 (dialog validated), 0 (cancelled or no credential)
//   7 credentials known       -> 8 (identification sent)
//   8 waiting for the login   -> 9 accepted, 5 refused
//   9 logged in               -> 10, or 11 when the publication is to be skipped once
//  10 publish                 -> 11 (the publication is activated)
//  11 in service; any disconnection sends the machine back to 0.
//
// Avancer does at most one step and sets `termine` false when it acted, so that the next step
// follows without waiting for an event; while a message box is open it does nothing, except in
// state 0. The user base comes with the login: the data server runs orders only for a
// logged-in connection, so the endpoint fetches it right after the login answer, and state 9
// takes the relay's server profile from it.
//
// As a service no user is there: the credentials are the guest "INV" with an empty password
// and the supervisor "SPR" with the service secret "motdepasse" (deciphered with the service
// cipher); a secret that is absent, unreadable or undecipherable is journalled and the machine
// goes back to state 0. After a refused login, a missing secret or a connection that fell
// through before the relay was in service, the next attempt waits (5 s, doubling up to 5 min;
// back to 5 s after a login); state 1 also waits for the end of a suspension.
//
// Interactively state 1 waits for the user, except in two cases: a suspension that interrupted
// a login asks for the password again at its end, and a lost link to a data server the relay
// was logged in to opens a reconnection period, so that the server's presence answers bring
// the relay back with the same credentials. Logged in, listening and a lost link are said on
// standard error and in the journal (AnnoncerRelais). As a service a publication that fails
// ends the program with exit status 1. A data server
// that stays silent in states 3, 4 or 8 for the handshake delay (setting
// "ConnexionServeurDonnees/DelaiNegociation" in seconds, 120 by default) gets the client
// deactivated: the machine goes back to state 0. The fetch of the user base waits in state 8
// too, so a data server that grants the login and never answers the fetch is given up the same
// way (the deactivation ends the fetch's wait, and the login is not reported).
//
// Main thread only. Frees itself when its last reference goes; the windows and the client
// module are plain references that the application replaces by null before they go.

#include <QString>
#include <cstdint>
#include <functional>

#include "bases/administration/VerificationMDP.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/time/Minuterie.h"
#include "objectmodel/values/ChampsCryptes.h"
#include "relay/I_ServicesRelais.h"

KR_RESOURCESTRING(PersonnalisationRelais_RS_VersionClient_S, "Version du client : %s");
KR_RESOURCESTRING(PersonnalisationRelais_RS_VersionServeur_S, "Version du serveur : %s");
KR_RESOURCESTRING(PersonnalisationRelais_RS_VersionsIncompatibles, "Versions du client et du serveur incompatibles");
KR_RESOURCESTRING(PersonnalisationRelais_RS_SecretIllisible, "Mot de passe du service illisible");
KR_RESOURCESTRING(PersonnalisationRelais_RS_SecretIllisibleDetail,
                  "Le secret « motdepasse » du service est absent, illisible ou indéchiffrable : le relais ne peut "
                  "pas se connecter au serveur de données.");
KR_RESOURCESTRING(PersonnalisationRelais_RS_ServeurMuet, "Serveur de données muet");
KR_RESOURCESTRING(PersonnalisationRelais_RS_AdresseRefusee_S,
                  "Adresse du serveur de données refusée : « %s » (une adresse s'écrit en quatre nombres "
                  "décimaux de 0 à 255 séparés par des points, ou c'est un nom d'hôte)");
KR_RESOURCESTRING(PersonnalisationRelais_RS_Connecte_SS, "Relais connecté au serveur de données %s, port TCP %s");
KR_RESOURCESTRING(PersonnalisationRelais_RS_Ecoute_S, "Relais à l'écoute des clients sur le port TCP %s");
KR_RESOURCESTRING(PersonnalisationRelais_RS_EcouteUdp_SS,
                  "Relais à l'écoute des clients sur le port TCP %s et le port UDP %s");
KR_RESOURCESTRING(PersonnalisationRelais_RS_LiaisonPerdue_SS,
                  "Liaison perdue avec le serveur de données %s, port TCP %s : le relais s'y reconnectera dès qu'il "
                  "répondra");
KR_RESOURCESTRING(PersonnalisationRelais_RS_PublicationImpossible,
                  "Le relais ne peut pas écouter ses ports : le service s'arrête (code de sortie 1)");
KR_RESOURCESTRING(PersonnalisationRelais_RS_ServeurMuetDetail_D,
                  "Le serveur de données n'a pas répondu depuis %d secondes : la connexion est abandonnée.");

// The automatic update's search options, one bit each (1 << option).
enum TypeMajOptionRecherche : uint8_t { MajOR_VersionSuperieure = 0, MajOR_VersionExacte = 1 };
using TypeMajOptionsRecherche = uint8_t;
// The automatic update for a data server's version (authorisation, started automatically, the
// version, the search options): it starts and returns; `fin` hears from the event loop, once,
// whether an installer was started.
using TypeMajAuto = std::function<void(bool autorisation, bool lancement, const TypeVersion& version,
                                       TypeMajOptionsRecherche options, std::function<void(bool installeurLance)> fin)>;
// The automatic update each new state machine starts with: the screens install theirs; until
// then (and without screens) an update never runs (false).
void DefinirMajAutoParDefaut(TypeMajAuto majAuto);
[[nodiscard]] TypeMajAuto MajAutoParDefaut();

// The client settings file's reader and writer (null: nothing is read or written).
using TypeParametresClient = void (*)(IGestionClient* gestionClient);
extern TypeParametresClient CrochetChargerParametresClient;
extern TypeParametresClient CrochetSauverParametresClient;

// The relay-wide login state the login dialog reads: the user base's server profile the relay
// works under (its ident, 0 at start) and the current login ("SPR" at start).
void DefinirProfilServeurCourant(uint32_t numeroArticle);
[[nodiscard]] uint32_t IdentProfilServeurCourant();
// The article number of that profile in the server-profile table; 0 when absent.
[[nodiscard]] uint32_t NumeroProfilServeurCourant();
[[nodiscard]] TypeLoginCrypte LoginCourantRelais();
void DefinirLoginCourantRelais(const TypeLoginCrypte& login);

class TPersonnalisationRelais : public TObjetInterfacable,
                                public virtual IPersonnalisationRelais,
                                public virtual IGestionVerificationMDPReseau {
 public:
  // The settings of the handshake delay.
  static inline const QString SectionParametres = QStringLiteral("ConnexionServeurDonnees");
  static inline const QString NoeudDelaiNegociation = QStringLiteral("DelaiNegociation");
  static constexpr int DelaiNegociationParDefaut = 120;  // seconds
  // The waits before a new attempt as a service (milliseconds).
  static constexpr int64_t RepriseInitiale = 5000;
  static constexpr int64_t RepriseMaximale = 300000;

  TPersonnalisationRelais();
  ~TPersonnalisationRelais() override;
  KR_INTERFACES(TObjetInterfacable, IPersonnalisationRelais, IGestionVerificationMDPReseau)

  // IPersonnalisationRelais
  void Avancer(bool& termine) override;
  void SetFenetrePrincipale(IEcranPrincipalRelais* fenetre) override { FFenetrePrincipale = fenetre; }
  void SetEcranClient(IEcranClient* ecran) override { FEcranClient = ecran; }
  void LibererDialogueMotDePasse() override;
  int GetEtat() override { return FEtat; }
  void SetEtat(int etat) override;
  void SetGestionClient(IGestionClient* gestionClient) override { FGestionClient = gestionClient; }
  void VerifierReconnexion() override;

  // IGestionVerificationMDPReseau: the password dialog's caption (its own), the supervisor,
  // not editable; validating gives the guest pair and the typed pair; cancelling restarts.
  void LireInfos(QString& titre, QString& nomUtilisateur, bool& nomModifiable) override;
  void Verifier(const QString& nomUtilisateur, const QString& motDePasse) override;
  void Annuler() override;

  // The handshake delay in milliseconds (the setting, else the default).
  [[nodiscard]] int64_t DelaiNegociation() const;
  // As a service: whether a new attempt is held back, and the wait the next failure will get.
  [[nodiscard]] bool RepriseEnAttente() const { return FRepriseEnAttente; }
  [[nodiscard]] int64_t ProchaineReprise() const { return FDelaiReprise; }

 protected:
  // Whether the executable's folder is on a remote drive (the application's answer).
  [[nodiscard]] virtual bool SurDisqueDistant() const;
  [[nodiscard]] IGestionClient* GestionClient() const { return FGestionClient; }

 private:
  void AfficherEcransConnexion();
  void AfficherFenetrePrincipale(bool saisie);
  void Etat0();
  void Etat1(bool& termine);
  void Etat2();
  void Etat5(bool& termine);
  void Etat7();
  void Etat9();
  void Etat10();
  // As a service: the guest and the supervisor with the service secret; false (journalled)
  // when the secret cannot be read.
  bool CredentialsService();
  void ArmerReprise();
  // The link to a data server the relay was logged in to is gone.
  void LiaisonPerdue();
  void FinNegociation(TMinuterie*);

  int FEtat = 0;
  IEcranPrincipalRelais* FFenetrePrincipale = nullptr;
  IEcranClient* FEcranClient = nullptr;
  IGestionClient* FGestionClient = nullptr;
  bool FDialogueDisponible = true;
  TMinuterie FNegociation;
  TMinuterie FReprise;
  TMinuterie FReveil;  // wakes the loop at the end of a suspension
  // Interactively: a suspension interrupted the login, whose server is tried again at its end.
  bool FReprendreApresSuspension = false;
  bool FRepriseEnAttente = false;
  int64_t FDelaiReprise = RepriseInitiale;
};

// The product's answers.
class TPersonnalisationRelaisVel : public TPersonnalisationRelais {
 public:
  TPersonnalisationRelaisVel();

  // The automatic update; until one is installed, nothing is ever started.
  TypeMajAuto MajAuto;

  void AfficherAPropos() override;
  // The product title of the own version with the relay's name and four numbers.
  QString TitreFenetre() override;
  void ChargerParametresClient(IGestionClient* gestionClient) override;
  void SauverParametresClient(IGestionClient* gestionClient) override;
  // Same first three numbers and not newer: accepted. On a remote drive: accepted exactly when
  // the first three numbers are the same. Older, or other first two numbers: refused with the
  // box of the two versions. Newer with the same first two numbers: refused at once while an
  // update runs; otherwise the update is tried (an installer started ends the program), and
  // the server is accepted exactly when the first three numbers are the same. The update is
  // posted to the event loop: it starts after the decoding that learned the version has
  // returned, never inside it, and no second one starts before its end.
  bool VerifierVersionServeur(const TypeVersion& versionServeur, bool& miseAJourEnCours) override;
  [[nodiscard]] bool MiseAJourEnCours() const { return FMajEnCours; }

 private:
  std::unique_ptr<QObject> FContexteMaj;  // what the update posts dies with this object
  bool FMajEnCours = false;
};
