#pragma once
// The TCP transport of a server endpoint. It listens on a port and keeps one record per
// connection (TXiClientConnecte): the connections it accepts after the address filter and
// the black list, the clients it connects to itself (TableClientsAContacter, tried every
// 10 seconds), and the connections an intermediary (a relay) announces, which live behind the
// intermediary's socket. It sends each frame to one connection (through its top-level
// connection) or to every top-level connection of a kind, exchanges host records with the
// address rules of the declared kind, keeps the exclusive-mode, lock and long-processing
// states of the server and of each connection, and removes a record with its children when
// its socket closes.
//
// Checks of this transport on what a peer sends:
//   - the connection ident in a message header must be the socket's own connection (0 stands
//     for it) or one of the children it declared; any other message is dropped and scored
//     "EchangeDonnées" in the black list;
//   - a child is announced (CM_DEMANDER_IDENT_CONNEXION) only by a logged-in relay connection;
//   - a connection whose unsent bytes pass PlafondFileEmission is closed and journalled, its
//     queue emptied;
//   - with LimiterEtrangers, a top-level connection that has not logged in is a stranger: a frame declaring more than
//     PlafondTrameEtranger is refused at its header (scored, the connection closed); only the
//     handshake's orders are inflated and dispatched, any other is refused unread and scored
//     (an order carrier is answered with the forced exception order); a stranger that does
//     not read its answers up to the output high-water mark is scored.
//
// Ownership: owns its listening socket, the sockets of its connections (freed once their
// notifications returned), its tables and its trace. The black list (DefinirBlackListe) is
// not owned and must outlive the transport. Main thread only; every timer runs on the
// program's clock.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "communication/transport/CommunicationTcp.h"
#include "communication/security/I_BlackListageServeur.h"
#include "communication/transport/TraceSimple.h"
#include "communication/security/XiConnexions.h"

KR_RESOURCESTRING(CommunicationTcpServeur_RS_IdentEtranger_DD,
                  "Message pour la connexion #%d reçu sur la connexion #%d, qui ne la porte pas");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_AnnonceRefusee_D,
                  "Annonce de connexion refusée : la connexion #%d n'est pas un relais identifié");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_OrdreAvantConnexion_SD,
                  "Ordre %s refusé : la connexion #%d n'est pas connectée");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_ClientInactif_D, "Le client #%d n'est pas actif. On le déconnecte.");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_DetailConnexionClient, "Connexion Client");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_DetailConnexion, "Connexion");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_DetailIdentificationMachine, "Identification machine");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_ChangementModeExclusif_SDSSSD,
                  "GenreProcess = %s, IdentConnexion = %d, Valeur = %s, Validation = %s, Action = %s, "
                  "IdentDemandeur = %d");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_DetailModeExclusif, "Changement mode exclusif");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_ChangementVerrou_SDSD,
                  "GenreProcess = %s, IdentConnexion = %d, Valeur = %s, Reste %d verrou(s).");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_DetailVerrou, "Changement de verrou mode exclusif");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_ActionManuelle, "Changement manuel");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_ActionConnexion, "Changement de connexion");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_Vrai, "VRAI");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_Faux, "FAUX");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_ExceptionCommunication_SS, "Exception %s : %s");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_DetailExceptionCommunication, "GestionExceptionErreurCommunication");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_CategorieBase, "Base");
KR_RESOURCESTRING(CommunicationTcpServeur_RS_AcceptationImpossible_SDD,
                  "Connexion entrante impossible à accepter (%s) : l'écoute reprend dans %d ms ; %d échec(s) "
                  "depuis le dernier message. Voir la limite de descripteurs du programme (LimitNOFILE).");

// What changed in the table of connections.
enum TypeGenreChangementClientsConnectes : uint8_t {
  GCCC_Initialisation = 0,
  GCCC_Finalisation = 1,
  GCCC_Creation = 2,
  GCCC_Modification = 3,
  GCCC_Suppression = 4,
};

// The largest frame body a connection that has not logged in may declare: its handshake
// (host record, identification, authentication, login) fits well within it.
inline constexpr uint32_t PlafondTrameEtranger = 16 * 1024;

// The period of the attempts to connect to the clients to contact (milliseconds).
inline constexpr int64_t PeriodeClientsAContacter = 10000;

class TCommunicationTcpServeur : public TCommunicationTcp {
 public:
  TCommunicationTcpServeur();
  ~TCommunicationTcpServeur() override;

  // The black list asked at accept, on every receive and for the host records; also the one
  // that scores the events (BlackListage). Null: everything is allowed.
  void DefinirBlackListe(IBlackListageServeur* aBlackListe);
  [[nodiscard]] IBlackListageServeur* BlackListe() const { return FBlackListe; }

  // Disconnects a connection silent for DelaiInactiviteTCP (set by the endpoint).
  bool DeconnexionClientsTcpMorts = false;
  // Holds the connections that have not logged in to their handshake (see above); the server
  // endpoint sets it, since it runs orders for logged-in connections only.
  bool LimiterEtrangers = false;
  // An accepted connection that has not logged in has DelaiPremiereTrame to send a whole frame
  // and DelaiPoigneeDeMain from its accept to log in; past either, it is closed and traced (the
  // idle limit of logged-in connections is another matter). 0: no limit (the transport's
  // default; the server endpoint sets the ...ParDefaut values). Milliseconds.
  static constexpr int64_t DelaiPremiereTrameParDefaut = 10000;
  static constexpr int64_t DelaiPoigneeDeMainParDefaut = 120000;
  int64_t DelaiPremiereTrame = 0;
  int64_t DelaiPoigneeDeMain = 0;
  // Accepted connections of one address that have not logged in, at most (0: no cap); one
  // more is closed at its accept.
  static constexpr int MaxEtrangersParAdresseParDefaut = 64;
  int MaxEtrangersParAdresse = 0;

  std::function<void(uint32_t aIdentProfil, TypeGenreChangementClientsConnectes aGenre, int32_t aIdentConnexion)>
      SurChangementClientsConnectes;
  std::function<void()> SurChangementClientsAContacter;
  // Whether a received network order may run; no handler: refused. The class name as it
  // arrived (a handler turns it into a text only when it reads it).
  std::function<bool(int32_t aIdentConnexion, const TypeChaineCourte128& aNomClasse, int32_t aAutorisationsSpeciales,
                     int32_t aIdentifiantInterlocuteur)>
      SurTraitementOrdreReseauAutorise;

  // The table of connections (null while inactive) and of clients to contact.
  [[nodiscard]] TXiClientConnecte* TableClientsConnectes() const { return FTableClientsConnectes.get(); }
  [[nodiscard]] TXiClientAContacter& TableClientsAContacter() const { return *FTableClientsAContacter; }
  [[nodiscard]] int32_t IdentSuivant() const { return FIdentSuivant; }
  [[nodiscard]] uint16_t PortEcoute() const;
  [[nodiscard]] TTraceSimple* TraceServeur() const { return FTraceServeur.get(); }
  [[nodiscard]] const TMinuterie& TimerClientsAContacter() const { return FTimerClientsAContacter; }

  // Lookups in the table of connections; false when inactive.
  [[nodiscard]] uint32_t ArticleParIdent(int32_t aIdent) const;
  bool ChercherParIdent(int32_t aIdent, uint32_t& aArticle, TypeClientIP& aClient) const;
  bool ChercherParSocket(const TSocketTcp* aSocket, uint32_t& aArticle, TypeClientIP& aClient) const;
  bool ChercherParAdresse(const sockaddr_in& aAdresse, uint32_t& aArticle, TypeClientIP& aClient) const;
  bool ChercherParIdentServeur(int32_t aIdentServeur, uint32_t& aArticle, TypeClientIP& aClient) const;
  bool ChercherClientConnecte(int32_t aIdentServeur, uint32_t& aArticle, TypeClientIP& aClient) const {
    return ChercherParIdentServeur(aIdentServeur, aArticle, aClient);
  }
  // The top-level connection a connection lives behind (itself when direct).
  bool ChercherConnexionRacine(int32_t aIdent, TypeClientIP& aClient) const;
  // The stored record of a connection (by ident, by upstream ident) / of the top-level
  // connection it lives behind, read in place (no copy of its fields): null when none or inactive. Valid only until the table
  // changes: read what is needed at once, before anything can add, change or remove a record.
  [[nodiscard]] const TypeClientIP* ClientEnPlace(int32_t aIdent) const;
  [[nodiscard]] const TypeClientIP* ClientParIdentServeurEnPlace(int32_t aIdentServeur) const;
  [[nodiscard]] const TypeClientIP* ConnexionRacineEnPlace(int32_t aIdent) const;
  [[nodiscard]] bool ExisteConnexionUtilisateur(uint8_t aGenreUtilisateur, uint32_t aIdentUtilisateur,
                                                const std::set<TypeStatutConnection>& aStatuts) const;

  // Stores a record (GCCC_Modification); with aNotifierModeExclusif and the server in
  // exclusive mode, the connection is told the current state.
  void ModifierClient(uint32_t aArticle, const TypeClientIP& aClient, bool aNotifierModeExclusif);
  void ModifierBaseDemandee(int32_t aIdent, TypeGenreBaseDemandee aGenre, const QString& aBase);
  // Sends the disconnection notice (reason not 0), then closes a top-level connection's socket.
  void DeconnecterArticle(uint32_t aArticle, uint8_t aRaison, double aParametre);
  void DeconnecterClient(int32_t aIdent, uint8_t aRaison, double aParametre);
  // Removes a record and every record behind it; GCCC_Suppression once when asked.
  void ClientNumeroDeconnecte(uint32_t aArticle, bool aNotifier);

  void EnvoyerIdentConnexion(const TypeInfosEchange& aDestinataire, int32_t aValeur1, int32_t aValeur2);
  // The identification answer to a known connection; with aDrapeau 0 the login it carries
  // (offset 8) is sent empty.
  void EnvoyerReponseIdentification(int32_t aIdent, uint8_t aDrapeau, const void* aReponse, uint32_t aTaille);
  // The authentication answer to a known connection; unless aLaisserCle, the session key in
  // clear (offset 44) is replaced by 60 random characters (the ciphered copy is left alone).
  void EnvoyerReponseAuthentification(int32_t aIdent, const void* aReponse, bool aLaisserCle, uint32_t aTaille);
  void EnvoyerReponseLogin(int32_t aIdent, uint8_t aOctet1, uint8_t aOctet2);
  void EnvoyerReponseModeExclusif(const TypeInfosEchange& aDestinataire, uint8_t aOctet);
  void EnvoyerReponseLiberationModeExclusif(const TypeInfosEchange& aDestinataire, uint8_t aOctet);

  // A client the server connects to itself (tried at the next tick).
  void AjouterClientAContacter(const QString& aAdresse, const QString& aPort, const QString& aNom);

  [[nodiscard]] TypeGenreProcess GenreClient(int32_t aIdent) const;

  // Addressees.
  [[nodiscard]] TypeInfosEchange DestinataireTousLogues() const override { return {0, GE_TousLogues}; }
  [[nodiscard]] TypeInfosEchange DestinataireBasePubliee() const override {
    return {0, GE_TousLoguesAvecBasePublieeDemandee};
  }
  [[nodiscard]] TypeInfosEchange DestinataireTous() const override { return {0, GE_TousConnectes}; }
  [[nodiscard]] TypeInfosEchange DestinataireUnique(int32_t aIdent) const override { return {aIdent, GE_Unique}; }

 protected:
  bool ActiverCommunication() override;
  bool DesactiverCommunication(uint8_t aRaison) override;
  void EnvoyerTrame(const TypeInfosEchange& aDestinataire, const QByteArray& aTrame) override;
  bool AdmettreMessage(const sockaddr_in& aAdresse, const QString& aIdentMachine, TypeMessageRecu& aMessage) override;
  bool TraiterEnvoyerHost(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                          const uint8_t* aParametre, uint32_t aTaille) override;
  bool TraiterDemanderHost(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                           const uint8_t* aParametre, uint32_t aTaille) override;
  bool TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                          const uint8_t* aParametre, uint32_t aTaille) override;

  bool ChercherConnexionSocket(TSocketTcp* aSocket, int aSens, int32_t& aIdent, TypeFluxDonnees*& aFlux,
                               TBufferDynamique*& aBuffer, QString* aIdentMachine) override;
  bool AutoriserOrdreReseau(int32_t aIdent, const TypeChaineCourte128& aNomClasse, int32_t aAutorisationsSpeciales,
                            int32_t aIdentifiantInterlocuteur) override;
  bool AutoriserReception(const sockaddr_in& aAdresse, const QString& aIdentMachine, int32_t aIdent) override;
  void ConnexionSocket(TSocketTcp* aSocket) override;
  void DeconnexionSocket(TSocketTcp* aSocket) override;
  void GestionExceptionErreurCommunication(TSocketTcp* aSocket, const Exception& aException) override;
  void DeconnecterSocket(TSocketTcp* aSocket, uint8_t aRaison) override;
  bool LireFlux(int32_t aIdent, TypeInfosFluxDonnees& aFlux) override;
  void EcrireFlux(int32_t aIdent, const TypeInfosFluxDonnees& aFlux) override;

  bool ChangerModeExclusifPropre(bool aValeur) override;
  bool ChangerModeExclusifConnexion(bool aValeur, int32_t aIdent) override;
  bool ChangerVerrouPropre(bool aValeur) override;
  bool ChangerVerrouConnexion(bool aValeur, int32_t aIdent) override;
  bool ChangerTraitementLongPropre(bool aValeur) override;
  bool ChangerTraitementLongConnexion(bool aValeur, int32_t aIdent) override;
  void EvenementModeExclusif(bool aValeur, uint8_t aGenre, int32_t aIdent) override;
  void EnvoyerModeExclusif(const TypeInfosEchange& aDestinataire, bool aValeur, uint8_t aGenre) override;
  void EvenementVerrou(bool aValeur, uint8_t aGenre, int32_t aIdent) override;
  void EnvoyerVerrou(const TypeInfosEchange& aDestinataire, bool aValeur, uint8_t aGenre) override;
  void EnvoyerTraitementLong(const TypeInfosEchange& aDestinataire, bool aValeur, uint8_t aGenre) override;

  [[nodiscard]] TypeLimitesReception LimitesReception(int32_t aIdent) const override;
  [[nodiscard]] const TXiOrdreReseau* TableOrdresDecodage() const override;

 private:
  // A socket of the server, with the flow records its frames are read and written with.
  struct TConnexionSocket {
    std::unique_ptr<TSocketTcp> Socket;
    TypeInfosFluxDonnees Flux;
    int32_t Ident = 0;  // 0 until its record exists
    // Where its record was last found: a hint, used only while that article still holds the
    // record of Ident (idents are unique in the table), looked up again otherwise.
    uint32_t Article = 0;
    // Until it logged in (accepted connections): its deadline, and whether a frame came.
    std::unique_ptr<TMinuterie> Poignee;
    int64_t Debut = 0;  // its accept, on the program's monotonic clock
    bool TrameRecue = false;
  };
  // The handshake's deadline of an accepted connection.
  void DemarrerPoignee(TConnexionSocket& aConnexion, TSocketTcp* aSocket);
  void PremiereTrame(int32_t aIdent);
  void EcheancePoignee(TSocketTcp* aSocket);
  [[nodiscard]] int EtrangersDeLAdresse(const sockaddr_in& aAdresse) const;

  TConnexionSocket* Connexion(const TSocketTcp* aSocket) const;
  TConnexionSocket* Connexion(TypeIdentSocket aSocket) const;
  TSocketTcp* AdopterSocket(std::unique_ptr<TSocketTcp> aSocket);
  // Frees a socket once the notification running now has returned.
  void LibererSocket(TSocketTcp* aSocket);
  void PurgerSockets();
  // Accept and contacted client from the address filter on: the new ident, 0 when refused.
  int32_t CreerConnexion(TSocketTcp* aSocket, bool aContacte);
  void ClientContacte(TSocketTcp* aSocket);
  void ErreurClientAContacter(TSocketTcp* aSocket);
  void ContacterClients();
  void OublierClientAContacter(TypeIdentSocket aSocket);
  void Inactivite(int32_t aIdent);
  void ViderTableClients();
  // An accept failed for want of descriptors: journalled once per PeriodeJournalAcceptation.
  void AcceptationImpossible(const QString& aErreur);
  static constexpr int64_t PeriodeJournalAcceptation = 60000;
  int64_t FDernierJournalAcceptation = 0;
  bool FAcceptationJournalisee = false;
  int FAcceptationsImpossibles = 0;
  bool AdresseAutoriseePourGenre(const sockaddr_in& aAdresse, const QString& aHost, TypeGenreProcess aGenre);
  bool TraiterDemandeIdentConnexion(const TypeInfosEchange& aInfos, const uint8_t* aParametre, uint32_t aTaille);
  bool TraiterEnvoyerTraitementLong(const TypeInfosEchange& aInfos, const uint8_t* aParametre, uint32_t aTaille);
  void SignalerChangementClients(uint32_t aProfil, TypeGenreChangementClientsConnectes aGenre, int32_t aIdent);
  void SignalerChangementClientsAContacter();
  void Refuser(const sockaddr_in& aAdresse, const QString& aIdentMachine, const QString& aRaison);
  [[nodiscard]] QString NomGenre(uint8_t aGenre, int32_t aIdent) const;
  [[nodiscard]] int NombreVerrous() const;
  void JournaliserSecurite(const QString& aDetail, const QString& aTexte);

  IBlackListageServeur* FBlackListe = nullptr;
  std::unique_ptr<TEcouteTcp> FEcoute;
  std::unique_ptr<TXiClientConnecte> FTableClientsConnectes;
  std::unique_ptr<TXiClientAContacter> FTableClientsAContacter;
  std::unordered_map<const TSocketTcp*, std::unique_ptr<TConnexionSocket>> FSockets;
  // The last socket Connexion found in FSockets, and its record (forgotten when it leaves).
  mutable const TSocketTcp* FDernierSocket = nullptr;
  mutable TConnexionSocket* FDerniereConnexion = nullptr;
  std::vector<std::unique_ptr<TConnexionSocket>> FALiberer;
  bool FPurgeDemandee = false;
  int32_t FIdentSuivant = 1;
  TMinuterie FTimerClientsAContacter;
  std::unique_ptr<TTraceSimple> FTraceServeur;
  std::shared_ptr<bool> FVivantServeur = std::make_shared<bool>(true);
  // The handshake's orders of TableOrdres, for the strangers' frames (rebuilt when orders were
  // registered since).
  mutable std::unique_ptr<TXiOrdreReseau> FTableOrdresEtranger;
  mutable int FNombreOrdresCopies = -1;
};
