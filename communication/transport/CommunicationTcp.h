#pragma once
// What the two TCP transports share, over the IP transport base: the read handler (bytes go
// to the connection's receive queue, the frames are decoded from it), the write handler and
// the sender that hands a frame to the socket in pieces of at most 1,024 bytes and queues
// what the socket does not take, the keep-alive timer, the socket-error handler, the carriers
// of serialised network orders, the disconnection notice, and the changes of exclusive mode,
// exclusive-mode lock and long processing. Main thread only.
//
// The sockets are TSocketTcp (SocketTcp.h); each side finds the connection of a socket with
// ChercherConnexionSocket. A handler may deactivate or free the transport.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "communication/transport/CommunicationIp.h"
#include "communication/transport/EnregistrementsReseau.h"
#include "communication/frames/FluxDonnees.h"
#include "communication/transport/SocketTcp.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/time/Minuterie.h"

KR_RESOURCESTRING(CommunicationTcp_RS_ErreurReseau_SS, "Une erreur réseau est survenue (\"%s\" sur le socket \"%s\").");
KR_RESOURCESTRING(CommunicationTcp_RS_VerifierParametres,
                  "Vérifier les paramètres de communication et l'état des applications.");
KR_RESOURCESTRING(CommunicationTcp_RS_ErreurGenerale, "Erreur générale");
KR_RESOURCESTRING(CommunicationTcp_RS_ErreurEnvoi, "Erreur d'envoi");
KR_RESOURCESTRING(CommunicationTcp_RS_ErreurLecture, "Erreur de lecture");
KR_RESOURCESTRING(CommunicationTcp_RS_ConnexionImpossible, "Connexion impossible");
KR_RESOURCESTRING(CommunicationTcp_RS_ErreurFermeture, "Erreur fermeture de connexion");
KR_RESOURCESTRING(CommunicationTcp_RS_ErreurAcceptation, "Problème acceptation connexion cliente");
KR_RESOURCESTRING(CommunicationTcp_RS_ErreurInconnue, "Erreur inconnue");
KR_RESOURCESTRING(CommunicationTcp_RS_FileEmissionPleine_DDS,
                  "%d octets attendent d'être envoyés à la connexion #%d (%s), au-delà du plafond : la "
                  "connexion est fermée.");
KR_RESOURCESTRING(CommunicationTcp_RS_ReponsesNonLues_D,
                  "La connexion #%d ne lit pas ses réponses avant d'être connectée");
KR_RESOURCESTRING(CommunicationTcp_RS_ReponseForcee, " Réponse forcée sur requete non autorisée");
KR_RESOURCESTRING(CommunicationTcp_RS_TitreJournal, "Communication TCP");
KR_RESOURCESTRING(CommunicationTcp_RS_CategorieJournal, "Communication");

class TBufferDynamique;

// The action behind an exclusive-mode change.
enum TypeActionExclusive : uint8_t { AE_ChangementManuelMode = 0, AE_ChangementConnexion = 1 };

// The process a state change is about: this side, or one connection.
constexpr uint8_t GenreChangementPropre = 2;
constexpr uint8_t GenreChangementConnexion = 3;

// The direction ChercherConnexionSocket is asked about.
constexpr int SensEnvoi = 0;
constexpr int SensReception = 1;

// The text of a kind of socket error, as the error box shows it.
[[nodiscard]] QString TexteErreurSocket(TErrorEvent aEvenement);

// The answer to a serialised network order that was refused: an exception order (response
// form) carrying CommunicationTcp_RS_ReponseForcee when the order cannot be read back as a
// request or expects an answer; empty when it reads and expects none (it is then dropped).
// A given text replaces that one.
[[nodiscard]] QByteArray ReponseOrdreReseauRefuse(const uint8_t* aDonnees, uint32_t aTaille,
                                                  const QString& aTexte = QString());
// The class name that answer is carried under.
[[nodiscard]] TypeChaineCourte128 NomClasseReponseOrdreReseauRefuse();

class TCommunicationTcp : public TCommunicationIp {
 public:
  static constexpr int64_t DelaiKeepAlive = 60000;
  // Unsent bytes a connection may hold before it is closed.
  static constexpr int64_t PlafondFileEmissionParDefaut = 209715200;
  // Receiving is shared fairly between the connections: a decoding turn handles at most
  // TramesParTour frames of one connection and leaves the rest for a later turn, after the
  // other events; at most PlafondReception received bytes (or the frame being completed)
  // wait in a connection's queue, the rest waits in the socket (and in TCP itself).
  static constexpr int TramesParTour = 32;
  static constexpr int64_t PlafondReception = 256 * 1024;
  // Output high-water mark: a connection whose unsent bytes pass it is not decoded until they
  // fall under half of it (a peer that does not read its answers gets no more of them).
  static constexpr int64_t HauteEauEmission = 256 * 1024;

  // What the connection of a socket may send as it stands: the largest frame body it may
  // declare, and whether it is a stranger (not logged in), which only the handshake concerns.
  struct TypeLimitesReception {
    uint32_t TailleMaxTrame = ::TailleMaxTrame;
    bool Etranger = false;
  };

  TCommunicationTcp();
  ~TCommunicationTcp() override;

  [[nodiscard]] bool Initialise() const { return FInitialise; }

  // Events: empty means not handled.
  std::function<void(TCommunicationTcp* aSender, int32_t aIdentConnexion, int32_t aIdentServeur)> SurConnexion;
  std::function<void(TCommunicationTcp* aSender, int32_t aIdentConnexion, int32_t aIdentServeur)> SurDeconnexion;
  std::function<void(TCommunicationTcp* aSender, int32_t aIdentIntermediaire, int32_t aIdentConnexion)>
      SurCommunicationPrete;
  std::function<void(TCommunicationTcp* aSender, int32_t aIdent, uint8_t aRaison, double aParametre)>
      OnDeconnexionApplicatif;
  // Handles a socket error alone when set; it may clear the code (handled).
  std::function<void(TCommunicationTcp* aSender, TSocketTcp* aSocket, TErrorEvent aEvenement, int32_t& aCode)>
      SurErreurSocket;
  std::function<void(TCommunicationTcp* aSender, bool aValeur, uint8_t aGenre, int32_t aIdent, bool aValidation,
                     TypeActionExclusive aAction, int32_t aIdentDemandeur)>
      SurChangementModeExclusif;
  std::function<void(TCommunicationTcp* aSender, bool aValeur, uint8_t aGenre, int32_t aIdent)>
      SurChangementVerrouModeExclusif;
  // A long processing starts (aValeur true) or ends, of this side (aGenre 2) or of the
  // connection aIdent (aGenre 3), as ChangerTraitementLong reports it.
  using TOnChangementTraitementLongEnCours =
      std::function<void(TCommunicationTcp* aSender, bool aValeur, uint8_t aGenre, int32_t aIdent)>;
  // Every long-processing change is told to both, in this order: the first is the endpoint's
  // own, the second is left free for the screens and programs that watch the transport.
  TOnChangementTraitementLongEnCours SurChangementTraitementLongEnCours;
  TOnChangementTraitementLongEnCours OnTraitementLongChange;
  // The answer a synchronous wait is waiting for has arrived (client side,
  // TCommunicationTcpClient::EnvoyerOrdreSynchrone): told once the wait has ended with success
  // and the answer is stored. The wait's caller is still on the stack: the handler must not
  // free the transport.
  std::function<void(TCommunicationTcp* aSender)> OnReceptionMessageAttente;

  QString IpServeur;  // not used by the transport itself
  bool ModeExclusif = false;
  bool ModeExclusifVerrouille = false;
  // The parameters of the next exclusive-mode change, set by the endpoint.
  bool ValidationModeExclusif = false;
  int32_t IdentDemandeurModeExclusif = 0;
  TypeActionExclusive ActionModeExclusif = AE_ChangementManuelMode;
  bool TraitementLongEnCours = false;
  // The last socket error.
  int32_t CodeErreur = 0;
  TErrorEvent ErreurEvenement = TErrorEvent::eeGeneral;
  // 0: the client connects to the server; 1: the client listens and the server connects to it.
  uint8_t ModeConnexion = 0;
  // Past this many unsent bytes for one connection, the connection is closed (and journalled).
  int64_t PlafondFileEmission = PlafondFileEmissionParDefaut;

  [[nodiscard]] bool KeepSocketTcpAlive() const { return FKeepSocketTcpAlive; }
  void DefinirKeepSocketTcpAlive(bool aValeur);
  [[nodiscard]] const TMinuterie& TimerKeepAlive() const { return FTimerKeepAlive; }

  // The sender: pieces of at most 1,024 bytes, the rest queued after older bytes.
  void EnvoyerOctets(TSocketTcp* aSocket, const char* aOctets, int64_t aNombre);
  void EnvoyerMessage(const TypeInfosEchange& aDestinataire, const TypeMessageStr& aMessage);
  void EnvoyerReponseOrdreUtil(int32_t aIdent, uint8_t aOctet, int32_t aValeur);

  // The two flow records of a connection (false when it is unknown); writing them changes
  // the mode and key of its next frames at once.
  bool LireFluxConnexion(int32_t aIdent, TypeInfosFluxDonnees& aFlux) { return LireFlux(aIdent, aFlux); }
  void EcrireFluxConnexion(int32_t aIdent, const TypeInfosFluxDonnees& aFlux) { EcrireFlux(aIdent, aFlux); }

  // State changes: kind 2 this side, 3 the connection aIdent.
  void ChangerModeExclusif(bool aValeur, uint8_t aGenre, int32_t aIdent);
  void ChangerVerrouModeExclusif(bool aValeur, uint8_t aGenre, int32_t aIdent);
  void ChangerTraitementLong(bool aValeur, uint8_t aGenre, int32_t aIdent);

 protected:
  virtual bool ChangerModeExclusifConnexion(bool aValeur, int32_t aIdent);
  virtual bool ChangerModeExclusifPropre(bool aValeur);
  [[nodiscard]] virtual bool LireModeExclusifPropre() const { return ModeExclusif; }
  virtual void EvenementModeExclusif(bool aValeur, uint8_t aGenre, int32_t aIdent);
  virtual void EnvoyerModeExclusif(const TypeInfosEchange& aDestinataire, bool aValeur, uint8_t aGenre);
  virtual bool ChangerVerrouConnexion(bool aValeur, int32_t aIdent);
  virtual bool ChangerVerrouPropre(bool aValeur);
  virtual void EvenementVerrou(bool aValeur, uint8_t aGenre, int32_t aIdent);
  virtual void EnvoyerVerrou(const TypeInfosEchange& aDestinataire, bool aValeur, uint8_t aGenre);
  virtual bool ChangerTraitementLongConnexion(bool aValeur, int32_t aIdent);
  virtual bool ChangerTraitementLongPropre(bool aValeur);
  virtual void EvenementTraitementLong(bool aValeur, uint8_t aGenre, int32_t aIdent);
  virtual void EnvoyerTraitementLong(const TypeInfosEchange& aDestinataire, bool aValeur, uint8_t aGenre);

  // The connection of a socket: its ident, its flow record and queue for the direction
  // (SensEnvoi, SensReception), the machine identity (copied when aIdentMachine is given).
  // False when the socket has none.
  virtual bool ChercherConnexionSocket(TSocketTcp* aSocket, int aSens, int32_t& aIdent, TypeFluxDonnees*& aFlux,
                                       TBufferDynamique*& aBuffer, QString* aIdentMachine);
  virtual bool AutoriserOrdreReseau(int32_t aIdent, const TypeChaineCourte128& aNomClasse,
                                    int32_t aAutorisationsSpeciales, int32_t aIdentifiantInterlocuteur);
  virtual bool AutoriserReception(const sockaddr_in& aAdresse, const QString& aIdentMachine, int32_t aIdent);
  virtual void ConnexionSocket(TSocketTcp* aSocket);
  virtual void DeconnexionSocket(TSocketTcp* aSocket);
  // A frame could not be written: the socket is closed or missing.
  virtual void SocketIndisponible() {}
  virtual void GestionExceptionErreurCommunication(TSocketTcp* aSocket, const Exception& aException);
  virtual void DeconnecterSocket(TSocketTcp* aSocket, uint8_t aRaison);
  virtual void KeepAlive() {}
  virtual void Initialiser() { FInitialise = true; }
  virtual void Finaliser() { FInitialise = false; }
  [[nodiscard]] virtual TypeInfosEchange DestinataireTousLogues() const { return {0, GE_TousLogues}; }
  [[nodiscard]] virtual TypeInfosEchange DestinataireBasePubliee() const {
    return {0, GE_TousLoguesAvecBasePublieeDemandee};
  }
  [[nodiscard]] virtual TypeInfosEchange DestinataireTous() const { return {0, GE_TousConnectes}; }
  [[nodiscard]] virtual TypeInfosEchange DestinataireUnique(int32_t aIdent) const { return {aIdent, GE_Unique}; }
  virtual bool LireFlux(int32_t aIdent, TypeInfosFluxDonnees& aFlux);
  virtual void EcrireFlux(int32_t aIdent, const TypeInfosFluxDonnees& aFlux);
  virtual void SignalerDebut() {}
  virtual void SignalerFin(int32_t /*aValeur*/) {}
  // The limits of a connection's frames; the base puts none.
  [[nodiscard]] virtual TypeLimitesReception LimitesReception(int32_t /*aIdent*/) const { return {}; }

  // Decoding of one connection in bounded turns.
  [[nodiscard]] uint32_t TailleMaxTrameAdmise() const override;
  void TrameTropLongue() override;
  void TrameIncomplete(int64_t aTailleTrame) override;
  bool PoursuivreDecodage(int aDecodees) override;
  // What follows in the buffer is decoded at the next turn of the event loop: frames already
  // read never wait for the peer's next bytes, which may never come.
  void DecodageInterrompu() override;
  // Whether the connection being decoded is a stranger.
  [[nodiscard]] bool DecodageEtranger() const { return FDecodage.Socket && FDecodage.Limites.Etranger; }

  bool ActiverCommunication() override;
  bool DesactiverCommunication(uint8_t aRaison) override;
  bool TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                          const uint8_t* aParametre, uint32_t aTaille) override;

  // Gives a socket the transport's read, write and error handlers (the connection and close
  // notifications are each side's own).
  void BrancherSocket(TSocketTcp& aSocket);
  // The socket's peer as an address record.
  [[nodiscard]] static sockaddr_in AdresseDe(const TSocketTcp& aSocket);
  void GestionErreurSocket(TSocketTcp* aSocket, TErrorEvent aEvenement, int32_t aCode);
  // Ciphers a plain frame with the connection's send flow record and sends it on the socket.
  void EnvoyerTrameSurSocket(TSocketTcp* aSocket, const QByteArray& aTrame, const TypeFluxDonnees& aFluxEnvoi);
  void RelancerKeepAlive();
  [[nodiscard]] const std::shared_ptr<bool>& Vivant() const { return FVivant; }
  // The connection whose received bytes are being decoded (0 outside the decoding).
  [[nodiscard]] int32_t IdentConnexionDecodee() const { return FIdentDecodee; }

 private:
  bool GestionLecture(TSocketTcp* aSocket);
  void GestionDecodage(TSocketTcp* aSocket);
  void GestionEcriture(TSocketTcp* aSocket);
  bool TraiterEnvoyerOrdreReseau(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                                 const uint8_t* aParametre, uint32_t aTaille);
  bool TraiterRepondreOrdreReseau(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                                  const uint8_t* aParametre, uint32_t aTaille);
  void JournaliserFilePleine(int32_t aIdent, int64_t aTaille, const QString& aIdentMachine);
  // Moves what the socket holds to the receive queue, up to the queue's bound.
  bool LireSocket(TSocketTcp& aSocket, TBufferDynamique& aBuffer);
  // Bytes waiting to leave for a socket's connection (in the socket and in the send queue).
  [[nodiscard]] int64_t AttenteEmission(TSocketTcp& aSocket);

  // The connection being decoded (none outside the decoding; nested decodings save it).
  enum class TypeArretDecodage : uint8_t { Aucun, Tour, HauteEau };
  struct TypeDecodage {
    TSocketTcp* Socket = nullptr;
    TypeLimitesReception Limites;
    TypeArretDecodage Arret = TypeArretDecodage::Aucun;
    bool Fermer = false;
  };
  TypeDecodage FDecodage;

  bool FInitialise = false;
  bool FKeepSocketTcpAlive = false;
  int32_t FIdentDecodee = 0;
  TMinuterie FTimerKeepAlive;
  std::shared_ptr<bool> FVivant = std::make_shared<bool>(true);
};
