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

#include "communication/security/I_BlackListageEvenements.h"
#include "communication/transport/EnregistrementsReseau.h"
#include "communication/frames/FluxDonnees.h"
#include "communication/frames/ProtocoleTrames.h"
#include "communication/frames/TramesReseau.h"
#include "communication/transport/TypesConnexion.h"
#include "communication/endpoints/XiOrdreReseau.h"
#include "foundation/http/ClientHttp.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/net/Type_CommIp.h"

KR_RESOURCESTRING(CommunicationIp_RS_VersionNonSupportee_D, "Version %d non supportée");
KR_RESOURCESTRING(CommunicationIp_RS_FormatInconnu_D, "Format %d inconnu");
KR_RESOURCESTRING(CommunicationIp_RS_ExceptionDecodage_S, "Exception (%s) pendant le décodége de l'ordre");
KR_RESOURCESTRING(CommunicationIp_RS_OrdreNonTrouveDecimal_D, "Ordre réseau (%d) non trouvé");
KR_RESOURCESTRING(CommunicationIp_RS_OrdreNonTrouve_X, "Ordre réseau (0x%x) non trouvé");
KR_RESOURCESTRING(CommunicationIp_RS_TrameTropLongue_DD,
                  "Trame de %d octets refusée : la connexion n'en peut envoyer que %d avant d'être connectée");
KR_RESOURCESTRING(CommunicationIp_RS_TailleErronee_DDDSX,
                  "Taille erronée (%d hors de [%d,%d])pour ordre %s (0x%x)");

// The name a process announces in presence requests: at most 10 single-byte characters,
// cut beyond.
using TypeNomApplication = TypeChaineCourteAnsi<10>;
static_assert(sizeof(TypeNomApplication) == 11);

class TBufferDynamique;
class TTraceSimple;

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
  TypeNomApplication NomApplication{};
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
  std::function<void(TCommunicationIp* aSender, int32_t aIdentConnexion, TypeEnvoiHostClient& aHost)>
      RemplirHostClient;
  std::function<void(TCommunicationIp* aSender, int32_t aIdentConnexion, TypeEnvoiHostServeur& aHost)>
      RemplirHostServeur;
  std::function<void(TCommunicationIp* aSender, int32_t aIdentConnexion, const TypeEnvoiHostClient& aHost)>
      SurReceptionHostClient;
  std::function<bool(TCommunicationIp* aSender, int32_t aIdentConnexion, const TypeEnvoiHostServeur& aHost)>
      SurReceptionHostServeur;
  // The carriers of serialised network orders: the order (class name, special
  // authorisations, interlocutor identifier, its bytes) and the answer (class name, bytes).
  std::function<void(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos,
                     const TypeChaineCourte128& aNomClasse, int32_t aAutorisationsSpeciales,
                     int32_t aIdentifiantInterlocuteur, const uint8_t* aDonnees, uint32_t aTaille)>
      SurReceptionOrdreReseau;
  std::function<void(const TypeInfosEchange& aInfos, const TypeChaineCourte128& aNomClasse,
                     const uint8_t* aDonnees, uint32_t aTaille)>
      SurReceptionReponseOrdreReseau;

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
  void EnvoyerOrdreReseau(const TypeInfosEchange& aDestinataire, const TypeChaineCourte128& aNomClasse,
                          int32_t aAutorisationsSpeciales, int32_t aIdentifiantInterlocuteur,
                          const void* aDonnees, uint32_t aTaille);
  void RepondreOrdreReseau(const TypeInfosEchange& aDestinataire, const TypeChaineCourte128& aNomClasse,
                           const void* aDonnees, uint32_t aTaille);
  // A zeroed record filled by RemplirHostClient, sent as CM_ENVOYER_HOST.
  void EnvoyerHostClient(const TypeInfosEchange& aDestinataire);
  // A zeroed record filled by RemplirHostServeur, its Host the local host name, sent as CM_ENVOYER_HOST.
  void EnvoyerHostServeur(const TypeInfosEchange& aDestinataire);
  void SignalerReceptionHostClient(int32_t aIdentConnexion, const TypeEnvoiHostClient& aHost);
  // The answer of SurReceptionHostServeur; true when it is not set.
  bool SignalerReceptionHostServeur(int32_t aIdentConnexion, const TypeEnvoiHostServeur& aHost);

  // A plain frame as it goes to a destination: as it is in plain mode; in ciphered mode a
  // format-2 frame holding the whole plain frame ciphered under the session key.
  [[nodiscard]] static QByteArray ChiffrerTrame(const QByteArray& aTrameClaire,
                                                const TypeFluxDonnees& aFluxEnvoi);
  // Drops the session ciphers of a connection's flow records (the connection ended, or its
  // records are being replaced by `aNouveau`, whose keys stay).
  static void OublierChiffreurs(const TypeInfosFluxDonnees& aAncien, const TypeInfosFluxDonnees* aNouveau = nullptr);
  // Deciphers a format-2 body into the plain frame it holds; false when the connection does
  // not receive ciphered frames or the block cannot be deciphered (key, checksum). A block
  // whose header disagrees with its length raises EExceptionChiffrement.
  [[nodiscard]] static bool DechiffrerTrame(const QByteArray& aCorps, const TypeFluxDonnees& aFluxReception,
                                            QByteArray& aTrameClaire);
  // Decodes one frame from the receive buffer: true when a complete frame was consumed
  // (`aMessage` holds it, its payload inflated only within its order's maximum in this
  // transport's table; order 0 without payload for a frame dropped because of its mode or
  // its cipher); false when more bytes are needed, or after a report that emptied the buffer
  // (a cipher block whose header disagrees with its length is such a report).
  bool DecoderTrame(TBufferDynamique& aBuffer, const sockaddr_in& aAdresseDistant,
                    const QString& aIdentMachine, const TypeFluxDonnees& aFluxReception,
                    TypeMessageRecu& aMessage);
  // Decodes and dispatches the complete frames of the buffer while the transport is active,
  // until none is left or a handler answers false. `aFluxReception` is the connection's
  // receive flow record (a handler may change it: the next frame is read in the new mode).
  void TraiterBuffer(TBufferDynamique& aBuffer, const sockaddr_in& aAdresseDistant,
                     const QString& aIdentMachine, const TypeFluxDonnees& aFluxReception);

  [[nodiscard]] bool AutoriserCreationInfosDistant(const sockaddr_in& aAdresse) const;
  void SignalerSuppressionInfosDistant(int32_t aIdentConnexion, int32_t aIdentServeur);

  // Dispatch of one decoded message; the result tells the decoding loop whether to go on.
  // The bounds are checked on the length the message announces (its payload is there when
  // that length is within the order's maximum, see LireCorpsClair).
  bool TraiterOrdreReseau(const sockaddr_in& aAdresseDistant, const QString& aIdentMachine,
                          const TypeMessageRecu& aMessage);
  // The same for a payload given whole.
  bool TraiterOrdreReseau(const sockaddr_in& aAdresseDistant, const QString& aIdentMachine, uint32_t aOrdreId,
                          const TypeInfosEchange& aInfos, const QByteArray& aParametre);

  // A pause after each disconnection notice (100 ms asked); none by default, the thread is
  // never put to sleep. Tests install one to see the notices.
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
  // Whether a decoded message is dispatched (TraiterBuffer); a transport may refuse it, or
  // complete its header. The base admits every message.
  virtual bool AdmettreMessage(const sockaddr_in& /*aAdresse*/, const QString& /*aIdentMachine*/,
                               TypeMessageRecu& /*aMessage*/) {
    return true;
  }

  // What the party being decoded may send. The largest body its frames may declare: a frame
  // declaring more is refused at its header, before its body is awaited, and TrameTropLongue
  // follows the report. The order table its payloads are inflated against (an order it may
  // not send has maximum 0 there, so its payload is never inflated).
  [[nodiscard]] virtual uint32_t TailleMaxTrameAdmise() const { return TailleMaxTrame; }
  [[nodiscard]] virtual const TXiOrdreReseau* TableOrdresDecodage() const { return FTableOrdres.get(); }
  virtual void TrameTropLongue() {}
  // A frame whose header arrived waits for the rest of its bytes (header included).
  virtual void TrameIncomplete(int64_t /*aTailleTrame*/) {}
  // Whether TraiterBuffer decodes another frame, `aDecodees` frames decoded by this call; a
  // transport that answers false leaves the rest in the buffer for later.
  virtual bool PoursuivreDecodage(int /*aDecodees*/) { return true; }
  // A handler answered false: TraiterBuffer stops, frames may remain in the buffer.
  virtual void DecodageInterrompu() {}

  void DefinirActif(bool aActif) { FActif = aActif; }
  // Object, protocol and ident as the trace lines name them.
  [[nodiscard]] QString TexteTrace(const QString& aOperation) const;
  // The line of an operation at level 1, its text built only when that level is traced.
  void TracerOperation(TTraceSimple& aTrace, const QString& aOperation) const;

 private:
  // EnvoyerOrdre for a payload of two pieces (a record, then its data), the frame built in one
  // block.
  void EnvoyerOrdreEnDeuxParties(const TypeInfosEchange& aDestinataire, uint32_t aOrdreId, uint8_t aVersion,
                                 const void* aEntete, uint32_t aTailleEntete, const void* aDonnees, uint32_t aTaille);

  std::unique_ptr<TXiOrdreReseau> FTableOrdres;
  bool FActif = false;
  std::shared_ptr<bool> FVivant = std::make_shared<bool>(true);  // false once destroyed
  // While an endpoint lives, its sockets and timers are armed: no request may wait in a nested
  // loop, where they would run (foundation/http/ClientHttp.h).
  TInterdictionRequetesSynchrones FSansRequeteSynchrone;
};
