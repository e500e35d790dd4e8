#pragma once
// The UDP transports of presence discovery. A client broadcasts a presence request every
// 5 seconds with its application name; every server of the same application name answers,
// and the client then asks each answering server for its host record, which fills its table
// of servers present. A server keeps a table of the clients it has heard, asks each new one
// for its host record, passes every datagram through the presence limiter, and can detect
// another server of its application answering its own broadcast. One plain frame per
// datagram; the flow records of UDP parties always stay plain.
//
// A party is forgotten 20 seconds after its last datagram. A table holds MaxParties parties at
// most (a datagram's source can be forged, and each party costs its queues and its timer): a
// new party beyond it makes the party heard least recently go first, as if its presence had
// expired. Every timer runs on the program's clock (Horloge.h).
//
// The target of a broadcast is the setting AdresseDiffusion (255.255.255.255 unless set).
//
// No network order runs without a login, and nobody logs in over UDP: a network order that
// arrives on UDP is never executed here nor handed to SurReceptionOrdreReseau; it goes to
// SurReceptionOrdreReseauRefuse, whose owner answers it with an exception order.
//
// Ownership: the transport owns its socket, its table of parties (with their queues and
// timers) and, on the server side, its presence limiter. Main thread only.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "communication/security/BlackListageLimitationDemandeDePresence.h"
#include "communication/transport/CommunicationIp.h"
#include "communication/security/XiConnexions.h"
#include "foundation/time/Minuterie.h"

class QUdpSocket;

// The largest datagram received; a longer one is dropped.
inline constexpr qint64 TailleMaxDatagramme = 20482;
// Period of the client's presence requests (milliseconds).
inline constexpr int64_t PeriodeDemandePresence = 5000;
// Length of the presence request's payload: the sender's kind, then its application name as
// a length byte followed by at most 10 single-byte characters, the rest zero.
inline constexpr uint32_t TailleDemandePresence = 12;
inline constexpr int LongueurMaxNomApplication = 10;
// The default of MaxParties: a party costs under 2 KB, the whole table a few megabytes.
inline constexpr uint32_t MaxPartiesUdpParDefaut = 4096;

// The payload of a presence request for a kind and an application name (cut to 10 bytes).
[[nodiscard]] QByteArray ChargeDemandePresence(TypeGenreProcess aGenre, const QByteArray& aNomApplication);

class TCommunicationUdp : public TCommunicationIp {
 public:
  TCommunicationUdp();
  ~TCommunicationUdp() override;

  // Where a broadcast goes (GE_Diffusion), at the port PortServeur.
  QString AdresseDiffusion = QStringLiteral("255.255.255.255");
  // The most parties the table holds (at least 1).
  uint32_t MaxParties = MaxPartiesUdpParDefaut;

  // A network order received on UDP (never executed): the sender's address, the sender as an
  // addressee of this transport (its party ident, GE_Unique), the order's class name, its
  // two values and its bytes. The owner answers it with an exception order.
  std::function<void(const sockaddr_in& aAdresse, const TypeInfosEchange& aExpediteur,
                     const TypeChaineCourte128& aNomClasse, int32_t aAutorisationsSpeciales,
                     int32_t aIdentifiantInterlocuteur, const uint8_t* aDonnees, uint32_t aTaille)>
      SurReceptionOrdreReseauRefuse;

  void EnvoyerDemandePresence();
  void EnvoyerSignalPresence(const TypeInfosEchange& aPartie);
  [[nodiscard]] static TypeInfosEchange DestinataireUnique(int32_t aIdent) { return {aIdent, GE_Unique}; }

  // The port the socket is bound to (0 when inactive).
  [[nodiscard]] uint16_t PortLie() const;
  // The socket error last recorded (QAbstractSocket::SocketError, -1 for none).
  [[nodiscard]] int DerniereErreur() const { return FDerniereErreur; }

  // Table maintenance: every record removed without notification, then the change event once.
  virtual void ViderTable() = 0;

 protected:
  bool ActiverCommunication() override;
  bool DesactiverCommunication(uint8_t aRaison) override;
  void EnvoyerTrame(const TypeInfosEchange& aDestinataire, const QByteArray& aTrame) override;

  // Whether a datagram that got past the size and own-broadcast checks may be read.
  virtual bool PeutRecevoir() { return true; }
  // The record of the sender of a datagram, found or created: its receive queue and its
  // receive flow record; false when it has none (the datagram is dropped).
  virtual bool ContexteReception(const sockaddr_in& aAdresse, TRefBufferDynamique& aReception,
                                 TypeFluxDonnees& aFluxReception) = 0;
  // The address of a party; false when there is none with that ident.
  virtual bool AdressePartie(int32_t aIdent, sockaddr_in& aAdresse) = 0;
  // The addresses of every party, in ident order.
  virtual std::vector<sockaddr_in> AdressesParties() = 0;
  // The ident of the party at an address, 0 when none.
  virtual int32_t IdentPartie(const sockaddr_in& aAdresse) = 0;
  // Whether a failure while sending raises (the client) or is only traced (the server).
  virtual bool EchecEnvoiEnException() const { return false; }

  // Creates the next ident of a party.
  int32_t NouvelIdent() { return FIdentSuivant++; }
  // A party's presence timer, started and wired to forget the party when it expires.
  void ArmerPresence(TMinuterie& aMinuterie);
  virtual void PresenceExpiree(int32_t aIdent) = 0;
  // The order the parties were last heard in: a datagram of a party (or its creation), its
  // removal, the table emptied. FaireDeLaPlace, before a party is created, forgets the least
  // recent ones (PresenceExpiree) until the table has room under MaxParties.
  void PartieEntendue(int32_t aIdent);
  void PartieOubliee(int32_t aIdent);
  void OublierOrdreEcoute();
  void FaireDeLaPlace();
  // Removes a party from its table, SurSuppressionInfosDistant first; false when the article
  // holds none. Its queues and timer go with the article.
  template <class TTable>
  bool RetirerPartie(TTable& aTable, uint32_t aArticle) {
    if (!aTable.ArticleExiste(aArticle)) return false;
    const int32_t ident = aTable.Enregistrement(aArticle).IdentConnexion;
    SignalerSuppressionInfosDistant(ident, 0);
    PartieOubliee(ident);
    aTable.SupprimerArticle(aArticle);
    return true;
  }

  // The handlers both sides share.
  bool TraiterEnvoyerOrdreReseau(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                                 const uint8_t* aParametre, uint32_t aTaille);
  bool TraiterRepondreOrdreReseau(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos,
                                  uint32_t aOrdreId, const uint8_t* aParametre, uint32_t aTaille);

 private:
  // Reading in bounded turns: a notification reads at most DatagrammesParTour datagrams into
  // FAttente and handles as many; what is left waits for a queued turn. Every turn ends with
  // a read from the socket, so Qt's read notification is always re-armed (a turn that found
  // nothing to read after a notification would leave it disabled for good).
  struct TDatagrammeRecu {
    QByteArray Octets;
    QHostAddress Hote;
    quint16 Port = 0;
  };
  void LireDatagrammes();
  // Whether it read from the socket.
  bool RemplirAttente();
  void TraiterAttente();
  void TraiterDatagramme(const QByteArray& aDatagramme, const QHostAddress& aHote, quint16 aPort);
  [[nodiscard]] bool EstNotreDiffusion(uint32_t aIpReseau, quint16 aPort) const;
  void EnvoyerDatagramme(const QByteArray& aTrame, const sockaddr_in& aAdresse);
  void SignalerErreurSocket(int aErreur, const QString& aTexte);

  std::unique_ptr<QUdpSocket> FSocket;
  TypeInfosFluxDonnees FFlux;  // shared by every party, always plain
  int32_t FIdentSuivant = 1;
  int FDerniereErreur = -1;
  QList<quint32> FAdressesLocales;  // this machine's IPv4 addresses, read at activation
  std::deque<TDatagrammeRecu> FAttente;
  // The parties' idents, least recently heard first, and where each one stands in that list.
  std::list<int32_t> FOrdreEcoute;
  std::unordered_map<int32_t, std::list<int32_t>::iterator> FPositionsEcoute;
  bool FTraitementEnCours = false;
  bool FTourPrevu = false;
  std::shared_ptr<bool> FVivantUdp = std::make_shared<bool>(true);
};

class TCommunicationUdpClient : public TCommunicationUdp {
 public:
  TCommunicationUdpClient();
  ~TCommunicationUdpClient() override;

  TMinuterie TimerPresence;
  [[nodiscard]] TXiServeurPresent& TableServeursPresents() { return *FTable; }
  std::function<void(TCommunicationUdpClient* aSender)> SurChangementServeursPresents;

  void ViderTable() override;
  // Removes a server (SurSuppressionInfosDistant first), with the change event when asked.
  void SupprimerPartie(uint32_t aArticle, bool aNotifier);

 protected:
  QString PortCommunication() const override { return PortServeur; }
  bool ActiverCommunication() override;
  bool DesactiverCommunication(uint8_t aRaison) override;
  bool ContexteReception(const sockaddr_in& aAdresse, TRefBufferDynamique& aReception,
                         TypeFluxDonnees& aFluxReception) override;
  bool AdressePartie(int32_t aIdent, sockaddr_in& aAdresse) override;
  std::vector<sockaddr_in> AdressesParties() override;
  int32_t IdentPartie(const sockaddr_in& aAdresse) override;
  bool EchecEnvoiEnException() const override { return true; }
  void PresenceExpiree(int32_t aIdent) override;

  bool TraiterEnvoyerHost(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                          const uint8_t* aParametre, uint32_t aTaille) override;
  bool TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                          const uint8_t* aParametre, uint32_t aTaille) override;
  bool TraiterDemanderHost(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                           const uint8_t* aParametre, uint32_t aTaille) override;

 private:
  bool TraiterSignalerPresence(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                               const uint8_t* aParametre, uint32_t aTaille);
  void SignalerChangement();

  std::unique_ptr<TXiServeurPresent> FTable;
};

class TCommunicationUdpServeur : public TCommunicationUdp {
 public:
  TCommunicationUdpServeur();
  ~TCommunicationUdpServeur() override;

  [[nodiscard]] TXiClientPresent& TableClientsPresents() { return *FTable; }
  [[nodiscard]] TClassLimitationDemandeDePresence& Limitation() { return *FLimitation; }
  std::function<void(TCommunicationUdpServeur* aSender)> SurChangementClientsPresents;
  // Another server of this application answered a presence request of this one.
  std::function<void(const sockaddr_in& aAdresse, const TypeClientIP& aPartie)> SurDetectionServeurPresent;

  void ViderTable() override;
  // Removes a client (SurSuppressionInfosDistant first), with the change event when asked.
  void SupprimerPartie(uint32_t aArticle, bool aNotifier);

 protected:
  bool ActiverCommunication() override;
  bool PeutRecevoir() override;
  bool ContexteReception(const sockaddr_in& aAdresse, TRefBufferDynamique& aReception,
                         TypeFluxDonnees& aFluxReception) override;
  bool AdressePartie(int32_t aIdent, sockaddr_in& aAdresse) override;
  std::vector<sockaddr_in> AdressesParties() override;
  int32_t IdentPartie(const sockaddr_in& aAdresse) override;
  void PresenceExpiree(int32_t aIdent) override;

  bool TraiterEnvoyerHost(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                          const uint8_t* aParametre, uint32_t aTaille) override;
  bool TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                          const uint8_t* aParametre, uint32_t aTaille) override;
  bool TraiterDemanderHost(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                           const uint8_t* aParametre, uint32_t aTaille) override;

 private:
  bool TraiterDemanderPresence(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                               const uint8_t* aParametre, uint32_t aTaille);
  bool TraiterSignalerPresence(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                               const uint8_t* aParametre, uint32_t aTaille);
  void SignalerChangement();

  std::unique_ptr<TXiClientPresent> FTable;
  std::unique_ptr<TClassLimitationDemandeDePresence> FLimitation;
};
