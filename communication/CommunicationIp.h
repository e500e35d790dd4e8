#pragma once
// The common base of the UDP and TCP transports: the transport's order table, the decoding
// of the frames that accumulate in a receive buffer and the dispatch of each message to its
// handler with the bound checks and error reports, the sending of orders, host records,
// disconnection notices and carriers of serialised network orders, and activation with
// permission and notification events. Main thread only.
//
// Ownership: owned by its endpoint; owns its order table. The black list it reports to
// (BlackListage) is not owned and must outlive the transport.

#include <netinet/in.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "communication/ProtocoleTrames.h"
#include "communication/TramesReseau.h"
#include "communication/XiOrdreReseau.h"
#include "foundation/ResourceStrings.h"
#include "foundation/Type_CommIp.h"

KR_RESOURCESTRING(CommunicationIp_RS_VersionNonSupportee_D, "Version %d non supportée");
KR_RESOURCESTRING(CommunicationIp_RS_FormatInconnu_D, "Format %d inconnu");
KR_RESOURCESTRING(CommunicationIp_RS_ExceptionDecodage_S, "Exception (%s) pendant le décodége de l'ordre");
KR_RESOURCESTRING(CommunicationIp_RS_OrdreNonTrouveDecimal_D, "Ordre réseau (%d) non trouvé");
KR_RESOURCESTRING(CommunicationIp_RS_OrdreNonTrouve_X, "Ordre réseau (0x%x) non trouvé");
KR_RESOURCESTRING(CommunicationIp_RS_TailleErronee_DDDSX,
                  "Taille erronée (%d hors de [%d,%d])pour ordre %s (0x%x)");
KR_RESOURCESTRING(CommunicationIp_RS_EvenementEchangeDonnees, "EchangeDonnées");

// Kind of a process (one byte).
enum TypeGenreProcess : uint8_t {
  GP_Inconnu = 0,
  GP_Controleur = 1,
  GP_Serveur = 2,
  GP_Client = 3,
  GP_ServeurHttp = 4,
  GP_Relais = 5,
  GP_ServiceWeb = 6,
};

// What a transport needs of the black list: scoring an event for an address and machine.
class IBlackListageEvenements {
 public:
  virtual ~IBlackListageEvenements() = default;
  virtual void EnregistrerResultatEvenement(const QString& aNomEvenement, const QString& aIp,
                                            const QString& aIdentifiantMachine, bool aEchec,
                                            const QString& aRaison) = 0;
};

class TBufferDynamique;

class TCommunicationIp {
 public:
  TCommunicationIp();
  virtual ~TCommunicationIp();
  TCommunicationIp(const TCommunicationIp&) = delete;
  TCommunicationIp& operator=(const TCommunicationIp&) = delete;

  // State.
  [[nodiscard]] bool Actif() const { return FActif; }
  QString AdresseLocale = QStringLiteral("0.0.0.0");
  QString AdresseServeur = QStringLiteral("127.0.0.1");
  QString PortLocal = QStringLiteral("0");
  QString PortServeur = QStringLiteral("0");
  TypeGenreProcess GenreApplication = GP_Client;
  QByteArray NomApplication;  // single-byte text of at most 10 characters
  TypeDefinitionProtocole Proto = TypeDefinitionProtocole::TCP;
  IBlackListageEvenements* BlackListage = nullptr;  // not owned

  // Events: empty means not handled.
  std::function<void(const sockaddr_in& aAdresse, const QString& aIdentMachine, const QString& aRaison)>
      SurMauvaisFormatEchangeDonnees;
  std::function<bool(TCommunicationIp* aSender)> SurRequeteActivation;
  std::function<bool(TCommunicationIp* aSender)> SurRequeteDesactivation;
  std::function<void(TCommunicationIp* aSender)> SurActivation;
  std::function<void(TCommunicationIp* aSender)> SurDesactivation;
  std::function<bool(const sockaddr_in& aAdresse)> SurDemandeCreationInfosDistant;
  std::function<void(int32_t aIdentConnexion, int32_t aIdentServeur)> SurSuppressionInfosDistant;

  // The order table.
  [[nodiscard]] TXiOrdreReseau& TableOrdres() { return *FTableOrdres; }
  void EnregistrerOrdre(uint32_t aOrdreId, const QString& aNom, uint32_t aTailleMin, uint32_t aTailleMax,
                        TypeTraitementOrdre aTraitement) {
    FTableOrdres->EnregistrerOrdre(aOrdreId, aNom, aTailleMin, aTailleMax, std::move(aTraitement));
  }
  bool ChercherOrdre(uint32_t aOrdreId, TypeOrdreReseau& aOrdre) const {
    return FTableOrdres->ChercherOrdre(aOrdreId, aOrdre);
  }
  // The registered name, or the id in lower-case hexadecimal.
  [[nodiscard]] QString NomOrdre(uint32_t aOrdreId) const;

  // Activation: false at once when already in the asked state.
  bool Activer(bool aForce);
  bool Desactiver(uint8_t aRaison, bool aForce);

  // Sending.
  void EnvoyerOrdre(const TypeInfosEchange& aDestinataire, uint32_t aOrdreId, uint8_t aVersion = 0,
                    const void* aDonnees = nullptr, uint32_t aTaille = 0);
  void EnvoyerDeconnexion(const TypeInfosEchange& aDestinataire, uint8_t aRaison, double aParametre);
  void EnvoyerDemandeHost(const TypeInfosEchange& aDestinataire);

  [[nodiscard]] bool AutoriserCreationInfosDistant(const sockaddr_in& aAdresse) const;
  void SignalerSuppressionInfosDistant(int32_t aIdentConnexion, int32_t aIdentServeur);

  // Dispatch of one decoded message; the result tells the decoding loop whether to go on.
  bool TraiterOrdreReseau(const sockaddr_in& aAdresseDistant, const QString& aIdentMachine, uint32_t aOrdreId,
                          const TypeInfosEchange& aInfos, const QByteArray& aParametre);

  // The pause after a disconnection notice (100 ms), replaceable so tests do not wait.
  static void DefinirPause(std::function<void(int aMillisecondes)> aPause);

 protected:
  // Virtual operations.
  virtual QString PortCommunication() const { return PortLocal; }
  virtual void SignalerMauvaisFormat(const sockaddr_in& aAdresse, const QString& aIdentMachine,
                                     const QString& aRaison);
  virtual void AvantTraitementOrdre(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos,
                                    uint32_t aOrdreId);
  virtual void EnvoyerTrame(const TypeInfosEchange& aDestinataire, const QByteArray& aTrame);
  virtual bool TraiterEnvoyerHost(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos,
                                  uint32_t aOrdreId, const uint8_t* aParametre, uint32_t aTaille);
  virtual bool TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos,
                                  uint32_t aOrdreId, const uint8_t* aParametre, uint32_t aTaille);
  virtual bool TraiterDemanderHost(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos,
                                   uint32_t aOrdreId, const uint8_t* aParametre, uint32_t aTaille);
  virtual bool ActiverCommunication();
  virtual bool DesactiverCommunication(uint8_t aRaison);
  virtual TypeInfosEchange DestinataireDeconnexion() const { return {0, GE_TousConnectes}; }

  void DefinirActif(bool aActif) { FActif = aActif; }
  // Object, protocol and ident as the trace lines name them.
  [[nodiscard]] QString TexteTrace(const QString& aOperation) const;

 private:
  std::unique_ptr<TXiOrdreReseau> FTableOrdres;
  bool FActif = false;
};
