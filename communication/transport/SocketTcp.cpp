#include "communication/transport/SocketTcp.h"

#include <netdb.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QPointer>
#include <QTcpSocket>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/application/ApplicationBibliotheque.h"

namespace {

// The Winsock numbers of the errors, as the transports store them.
int32_t CodeErreur(QAbstractSocket::SocketError aErreur) {
  switch (aErreur) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    default: return 10004;
  }
}

// Frees a Qt object once the notification running now has returned. A queued call rather
// than deleteLater: the program's loop turns with processEvents, which leaves deferred
// deletions of the outer level waiting.
void LibererPlusTard(QObject* aObjet) {
  if (QCoreApplication::instance()) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [aObjet] { delete aObjet; }, Qt::QueuedConnection);
  } else {
    delete aObjet;
  }
}

// An exception never crosses Qt's event dispatch: it goes to the application's handler.
template <class F>
void Proteger(F&& aAppel) {
  try {
    aAppel();
  } catch (...) {
    if (TApplicationBibliotheque::Existe()) TApplicationBibliotheque::Instance().TraiterException(std::current_exception());
  }
}

// Calls a copy of a handler: the handler may replace or free the one it runs from.
void Appeler(const std::function<void()>& aGestionnaire) {
  const std::function<void()> copie = aGestionnaire;
  if (copie) Proteger(copie);
}

// A timer that cuts the connection of a closing socket once DelaiFermeture has passed.
std::shared_ptr<TMinuterie> CouperApres(QTcpSocket* aSocket) {
  auto minuterie = std::make_shared<TMinuterie>();
  minuterie->SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(aSocket, [aSocket](TMinuterie*) {
    if (aSocket->state() != QAbstractSocket::UnconnectedState) aSocket->abort();
  }));
  minuterie->Demarrer(TSocketTcp::DelaiFermeture, false);
  return minuterie;
}

}  // namespace

namespace {
// Frames are written whole, so the tail of a frame leaves at once instead of waiting for the
// peer's acknowledgement of what went before (which the peer may delay).
void SansDelai(QTcpSocket* aSocket) { aSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1); }
}  // namespace

TSocketTcp::TSocketTcp() : FSocket(new QTcpSocket()) { Brancher(); }

TSocketTcp::TSocketTcp(QTcpSocket* aSocket) : FSocket(aSocket) {
  FSocket->setParent(nullptr);
  SansDelai(FSocket);
  Brancher();
}

TSocketTcp::~TSocketTcp() {
  *FVivant = false;
  FSocket->disconnect();
  // What was held for the end of the turn leaves now: the loop may not turn again.
  if (FSocket->bytesToWrite() > 0 && (FSocket->state() == QAbstractSocket::ConnectedState ||
                                      FSocket->state() == QAbstractSocket::ClosingState)) {
    (void)FSocket->flush();
  }
  // A socket still closing or waiting for its deletion when the program ends goes with the
  // application object.
  if (QCoreApplication* application = QCoreApplication::instance()) FSocket->setParent(application);
  if (FSocket->state() != QAbstractSocket::UnconnectedState) FSocket->disconnectFromHost();
  // A socket that still sends keeps going until its bytes left, or until the close is cut;
  // it then frees itself.
  if (FSocket->state() == QAbstractSocket::ClosingState) {
    QTcpSocket* socket = FSocket;
    std::shared_ptr<TMinuterie> fermeture = FFermeture ? FFermeture : CouperApres(socket);
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, [socket, fermeture] {
      fermeture->Arreter();
      // Closed by the destruction of the application, its parent, which frees it.
      if (QCoreApplication::instance()) LibererPlusTard(socket);
    });
  } else {
    LibererPlusTard(FSocket);
  }
}

template <class F>
void TSocketTcp::Notifier(F&& aNotification) {
  if (!FNotificationsDifferees) {
    aNotification();
    return;
  }
  const std::shared_ptr<bool> vivant = FVivant;
  QMetaObject::invokeMethod(
      FSocket, [vivant, notification = std::forward<F>(aNotification)] { if (*vivant) notification(); },
      Qt::QueuedConnection);
}

void TSocketTcp::Brancher() {
  // channelReadyRead rather than readyRead: Qt emits it again for bytes that arrive while a
  // slot connected to it runs (a decoding whose handler turns the event loop).
  QObject::connect(FSocket, &QIODevice::channelReadyRead, FSocket, [this](int) { Lecture(); });
  QObject::connect(FSocket, &QIODevice::bytesWritten, FSocket, [this](qint64) { OctetsEcrits(); });
  QObject::connect(FSocket, &QAbstractSocket::connected, FSocket, [this] {
    SansDelai(FSocket);
    FConnexionEnCours = false;
    Appeler(SurConnexion);
  });
  QObject::connect(FSocket, &QAbstractSocket::disconnected, FSocket, [this] {
    Notifier([this] {
      if (FDeconnexionSignalee) return;
      FDeconnexionSignalee = true;
      Appeler(SurDeconnexion);
    });
  });
  QObject::connect(FSocket, &QAbstractSocket::errorOccurred, FSocket,
                   [this](QAbstractSocket::SocketError e) { Notifier([this, e] { Erreur(static_cast<int>(e)); }); });
}

void TSocketTcp::Ouvrir(const QString& aHote, uint16_t aPort) {
  FDeconnexionSignalee = false;
  FConnexionEnCours = true;
  FFermeture.reset();
  FSocket->connectToHost(aHote, aPort);
}

void TSocketTcp::Fermer() {
  if (FSocket->state() == QAbstractSocket::UnconnectedState) {
    if (!FDeconnexionSignalee && !FConnexionEnCours) return;
    FConnexionEnCours = false;
    FDeconnexionSignalee = true;
    Appeler(SurDeconnexion);
    return;
  }
  FConnexionEnCours = false;
  // A disconnection handler run from inside disconnectFromHost may destroy this socket.
  const std::shared_ptr<bool> vivant = FVivant;
  FSocket->disconnectFromHost();
  if (!*vivant) return;
  if (FSocket->state() != QAbstractSocket::UnconnectedState && !FFermeture) FFermeture = CouperApres(FSocket);
}

bool TSocketTcp::Connecte() const { return FSocket->state() == QAbstractSocket::ConnectedState; }

uint32_t TSocketTcp::AdresseDistante() const {
  bool ok = false;
  const uint32_t adresse = FSocket->peerAddress().toIPv4Address(&ok);
  return ok ? adresse : 0;
}

uint16_t TSocketTcp::PortDistant() const { return FSocket->peerPort(); }

QString TSocketTcp::HoteDistant() const {
  return FSocket->peerName().isEmpty() ? FSocket->peerAddress().toString() : FSocket->peerName();
}

int64_t TSocketTcp::OctetsNonEnvoyes() const { return FSocket->bytesToWrite(); }

int64_t TSocketTcp::OctetsEnAttente() { return FSocket->bytesAvailable(); }

int64_t TSocketTcp::Recevoir(char* aDestination, int64_t aMaximum) {
  if (aMaximum <= 0) return 0;
  return FSocket->read(aDestination, aMaximum);
}

int64_t TSocketTcp::Envoyer(const char* aSource, int64_t aNombre) {
  if (FSocket->state() != QAbstractSocket::ConnectedState) return -1;
  if (aNombre <= 0) return 0;
  int64_t place = PlafondEnAttente - FSocket->bytesToWrite();
  if (place < aNombre && FAPousser && FDecodageAvantRetenue != DecodagesFinis()) {
    // Bytes held past the end of a decoding for the end of the turn fill the socket: they go
    // to the system first.
    ViderSansNotifier();
    if (FSocket->state() != QAbstractSocket::ConnectedState) return -1;
    place = PlafondEnAttente - FSocket->bytesToWrite();
  }
  const int64_t n = qMin(aNombre, qMax<int64_t>(place, 0));
  if (n < aNombre) FEcritureRefusee = true;
  if (n == 0) return 0;
  const int64_t ecrit = FSocket->write(aSource, n);
  if (ecrit > 0 && !FAPousser) {
    FAPousser = true;
    FDecodageAvantRetenue = DecodagesFinis();
    EcrituresAPousser().push_back({this, FVivant});
    (void)PousserEnFinDeTour();
  }
  return ecrit;
}

bool TSocketTcp::LireEtDemanderDecodage() {
  if (!SurLecture) return false;
  const std::shared_ptr<bool> vivant = FVivant;
  const std::function<bool()> lecture = SurLecture;  // the handler may replace it
  bool decoder = false;
  Proteger([&] { decoder = lecture(); });
  return *vivant && decoder;
}

void TSocketTcp::Lecture() {
  if (!LireEtDemanderDecodage()) return;
  // A running decoding takes the bytes once its handler returns, a queued one at its turn.
  if (FDecodageEnCours || FDecodageDemande)
    DemanderDecodage();
  else
    Decodage();  // may free this socket
}

void TSocketTcp::DemanderDecodage() {
  if (FDecodageEnCours) {
    FDecodageARefaire = true;
    return;
  }
  if (FDecodageDemande) return;
  FDecodageDemande = true;
  const std::shared_ptr<bool> vivant = FVivant;
  QMetaObject::invokeMethod(
      FSocket, [this, vivant] { if (*vivant) Decodage(); }, Qt::QueuedConnection);
}

void TSocketTcp::DemanderDecodageAuTourSuivant() {
  if (FDecodageEnCours) {
    FDecodageDiffere = true;
    return;
  }
  DemanderDecodage();
}

void TSocketTcp::DefinirTamponLecture(int64_t aOctets) { FSocket->setReadBufferSize(aOctets); }

int& TSocketTcp::DecodagesEnCours() {
  thread_local int enCours = 0;
  return enCours;
}

uint64_t& TSocketTcp::DecodagesFinis() {
  thread_local uint64_t finis = 0;
  return finis;
}

void TSocketTcp::Decodage() {
  FDecodageDemande = false;
  if (!SurDecodage) return;
  const std::shared_ptr<bool> vivant = FVivant;
  FDecodageEnCours = true;
  ++DecodagesEnCours();
  while (true) {
    FDecodageARefaire = false;
    Appeler(SurDecodage);
    if (!*vivant || FDecodageDiffere) break;
    if (FDecodageARefaire) continue;
    // Bytes Qt received while a handler turned the event loop, without a new notice.
    if (FSocket->bytesAvailable() <= 0 || !LireEtDemanderDecodage()) break;
  }
  --DecodagesEnCours();
  ++DecodagesFinis();
  if (*vivant) {
    FDecodageEnCours = false;
    if (FDecodageDiffere) {
      FDecodageDiffere = false;
      FDecodageARefaire = false;
      DemanderDecodage();
    }
  }
  // Without an event loop to end the turn, what the handlers wrote leaves now.
  if (!PousserEnFinDeTour()) PousserEcritures();  // may free this socket
}

std::vector<TSocketTcp::TEcritureAPousser>& TSocketTcp::EcrituresAPousser() {
  thread_local std::vector<TEcritureAPousser> ecritures;
  return ecritures;
}

bool TSocketTcp::PousserEnFinDeTour() {
  thread_local QPointer<QAbstractEventDispatcher> branche;
  QAbstractEventDispatcher* const repartiteur = QAbstractEventDispatcher::instance();
  if (!repartiteur) return false;
  if (branche != repartiteur) {
    branche = repartiteur;
    // aboutToBlock: the turn's events were handled and the loop is to wait; awake: a new pass
    // starts (a pass that may not wait emits no aboutToBlock).
    QObject::connect(repartiteur, &QAbstractEventDispatcher::aboutToBlock, repartiteur,
                     [] { PousserEcritures(); }, Qt::DirectConnection);
    QObject::connect(repartiteur, &QAbstractEventDispatcher::awake, repartiteur,
                     [] { PousserEcritures(); }, Qt::DirectConnection);
  }
  return true;
}

void TSocketTcp::PousserEcritures() {
  if (EcrituresAPousser().empty()) return;
  std::vector<TEcritureAPousser> ecritures;
  ecritures.swap(EcrituresAPousser());
  for (const TEcritureAPousser& e : ecritures) {
    if (!*e.Vivant) continue;  // a socket freed by a handler of one flushed before it
    e.Socket->FAPousser = false;
    // An error met here is reported as the socket reports it from the event loop.
    if (e.Socket->FSocket->state() == QAbstractSocket::ConnectedState) Proteger([&] { (void)e.Socket->FSocket->flush(); });
  }
}

void TSocketTcp::TrameEcrite() {
  if (DecodagesEnCours() > 0) return;
  ViderSansNotifier();
}

void TSocketTcp::ViderSansNotifier() {
  if (FSocket->bytesToWrite() == 0 || FSocket->state() != QAbstractSocket::ConnectedState) return;
  FNotificationsDifferees = true;
  (void)FSocket->flush();
  FNotificationsDifferees = false;
}

void TSocketTcp::OctetsEcrits() {
  if (!FEcritureRefusee || FSocket->bytesToWrite() >= PlafondEnAttente) return;
  FEcritureRefusee = false;
  Notifier([this] { Appeler(SurEcriture); });
}

void TSocketTcp::Erreur(int aErreurQt) {
  const auto erreur = static_cast<QAbstractSocket::SocketError>(aErreurQt);
  // The peer closing is the normal end of a connection: SurDeconnexion tells it.
  if (erreur == QAbstractSocket::RemoteHostClosedError) return;
  TErrorEvent evenement = TErrorEvent::eeGeneral;
  if (FConnexionEnCours) {
    evenement = erreur == QAbstractSocket::HostNotFoundError ? TErrorEvent::eeLookup : TErrorEvent::eeConnect;
    FConnexionEnCours = false;
  } else if (erreur == QAbstractSocket::NetworkError) {
    evenement = TErrorEvent::eeReceive;
  }
  const auto erreurs = SurErreur;  // the handler may replace or free it
  if (erreurs) Proteger([&] { erreurs(evenement, CodeErreur(erreur)); });
}

TEcouteTcp::TEcouteTcp() : FServeur(new QTcpServer()) {
  // Qt accepts one connection, then stops until it is taken: connections are taken at the next
  // turn, once the room left is checked, so that accepting never fills the last descriptors.
  FServeur->setMaxPendingConnections(1);
  QObject::connect(FServeur, &QTcpServer::newConnection, FServeur, [this] {
    if (std::exchange(FPriseDemandee, true)) return;
    const std::shared_ptr<bool> vivant = FVivant;
    QMetaObject::invokeMethod(
        FServeur,
        [this, vivant] {
          if (*vivant) Prendre();
        },
        Qt::QueuedConnection);
  });
  QObject::connect(FServeur, &QTcpServer::acceptError, FServeur, [this](QAbstractSocket::SocketError) {
    AcceptationImpossible(FServeur->errorString());
  });
  FReprise.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(this, [this](TMinuterie*) { Reprendre(); }));
}

void TEcouteTcp::Prendre() {
  FPriseDemandee = false;
  if (FServeur->isListening() && !FReserve.PlaceLibre(MargeAcceptation))
    AcceptationImpossible(QString::fromLocal8Bit(std::strerror(EMFILE)));
  const std::shared_ptr<bool> vivant = FVivant;
  while (*vivant && FServeur->hasPendingConnections()) {
    QTcpSocket* socket = FServeur->nextPendingConnection();
    if (!socket) break;
    auto adapte = std::make_unique<TSocketTcp>(socket);
    const auto entrante = SurConnexionEntrante;
    if (entrante) Proteger([&] { entrante(std::move(adapte)); });
  }
  // Taking a pending connection turns Qt's watch of the socket back on: off again while
  // accepting waits, so that a queue the process cannot take from does not wake every turn.
  if (*vivant && FReprise.Active()) FServeur->pauseAccepting();
}

void TEcouteTcp::AcceptationImpossible(const QString& aErreur) {
  // The reserve first: the process may be at its limit here, and what follows may need a
  // descriptor (the journal). Qt has stopped accepting already after a failed accept; whatever
  // the cause, accepting starts again only after a while.
  FReserve.Rendre();
  FServeur->pauseAccepting();
  if (!FReprise.Active()) FReprise.Demarrer(DelaiReprise, false);
  if (const auto appel = SurAcceptationImpossible) Proteger([&] { appel(aErreur); });
}

void TEcouteTcp::Reprendre() {
  if (!FServeur->isListening()) return;
  if (FReserve.Prendre() && FReserve.PlaceLibre(MargeAcceptation)) {
    FServeur->resumeAccepting();
    return;
  }
  FReserve.Rendre();  // still short: the program keeps what is free
  FReprise.Demarrer(DelaiReprise, false);
}

TEcouteTcp::~TEcouteTcp() {
  *FVivant = false;
  FReprise.Arreter();
  FServeur->disconnect();
  FServeur->close();
  LibererPlusTard(FServeur);
}

bool TEcouteTcp::Ecouter(const QString& aAdresse, uint16_t aPort) {
  const QHostAddress adresse = aAdresse.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(aAdresse);
  if (adresse.isNull()) return false;
  FServeur->setListenBacklogSize(FileAttenteAcceptation);
  (void)FReserve.Prendre();  // without it, the first connection pauses accepting until it can be taken
  return FServeur->listen(adresse, aPort);
}

void TEcouteTcp::Fermer() {
  FServeur->close();
  FReprise.Arreter();
  FReserve.Rendre();
}

bool TEcouteTcp::Ecoute() const { return FServeur->isListening(); }

uint16_t TEcouteTcp::Port() const { return FServeur->serverPort(); }

QString TEcouteTcp::Erreur() const { return FServeur->errorString(); }

uint16_t PortDepuisTexte(const QString& aPort) {
  const QString texte = aPort.trimmed();
  bool ok = false;
  const uint port = texte.toUInt(&ok);
  if (ok) return port <= 65535 ? static_cast<uint16_t>(port) : 0;
  if (texte.isEmpty()) return 0;
  const QByteArray nom = texte.toLatin1();
  servent service{};
  servent* resultat = nullptr;
  std::array<char, 1024> tampon{};
  if (getservbyname_r(nom.constData(), "tcp", &service, tampon.data(), tampon.size(), &resultat) != 0 ||
      !resultat) {
    return 0;
  }
  return ntohs(static_cast<uint16_t>(resultat->s_port));
}
