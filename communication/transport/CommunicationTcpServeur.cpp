/*
 * Serves TCP clients: listens, turns accepted or contacted sockets into numbered connections, and
 * sends them frames. FSockets owns the sockets and their flow records, FTableClientsConnectes
 * holds the connection records, and SocketClient and Ident link the two. An incoming socket passes
 * through AdopterSocket and CreerConnexion; its end comes back through DeconnexionSocket, which
 * detaches or removes the record, then frees the socket or keeps it for another attempt. Callbacks
 * may change the table or destroy the server, so idents are carried across them, records are read
 * again and a shared copy of FVivantServeur is tested.
 */
#include "communication/transport/CommunicationTcpServeur.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtEndian>
#include <cstring>

#include "communication/security/BlackListageClientServeur.h"
#include "communication/security/ChargesConnexion.h"
#include "communication/frames/Codage.h"
#include "communication/transport/OutilsTransport_p.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/text/KrFormat.h"
#include "foundation/time/Horloge.h"

using OutilsTransport::EstDirecte;
using OutilsTransport::IdentSocket;
using OutilsTransport::Objet;
using OutilsTransport::Octets;
using OutilsTransport::SansEspaces;
using OutilsTransport::TexteIp;

namespace {

// Adapts a handler that needs only the exchange infos and the payload to the wider signature
// EnregistrerOrdre takes: the sender's address and the first number are dropped. The function is
// moved into the returned lambda, which then owns it.
TypeTraitementOrdre Lier(std::function<bool(const TypeInfosEchange&, const uint8_t*, uint32_t)> f) {
  return [f = std::move(f)](const sockaddr_in&, const TypeInfosEchange& i, uint32_t, const uint8_t* p,
                            uint32_t t) { return f(i, p, t); };
}

}  // namespace


TCommunicationTcpServeur::TCommunicationTcpServeur() : FTableClientsAContacter(std::make_unique<TXiClientAContacter>()) {
  GenreApplication = GP_Serveur;
  // Each expiry of this timer runs one round of ContacterClients. The timer itself is started by
  // ActiverCommunication and stopped on failure, on deactivation and in the destructor.
  FTimerClientsAContacter.SurEcheance.Add(
      TMulticastEvent<TMinuterie*>::Fonction(this, [this](TMinuterie*) { ContacterClients(); }));
  EnregistrerOrdre(CM_DEMANDER_IDENT_CONNEXION, QStringLiteral("CM_DEMANDER_IDENT_CONNEXION"), 4, 20,
                   Lier([this](const TypeInfosEchange& i, const uint8_t* p, uint32_t t) {
                     return TraiterDemandeIdentConnexion(i, p, t);
                   }));
  EnregistrerOrdre(CM_ENVOYER_TRAITEMENT_LONG, QStringLiteral("CM_ENVOYER_TRAITEMENT_LONG"), 403, 403,
                   Lier([this](const TypeInfosEchange& i, const uint8_t* p, uint32_t t) {
                     return TraiterEnvoyerTraitementLong(i, p, t);
                   }));
}

TCommunicationTcpServeur::~TCommunicationTcpServeur() {
  // Deactivation has to run while FVivantServeur is still true: DesactiverCommunication gives up
  // its own cleanup as soon as it reads false there. The flag falls just after, so a purge still
  // queued in the event loop returns without touching this object.
  if (Actif()) Desactiver(MDA_Aucun, true);
  *FVivantServeur = false;
  FTimerClientsAContacter.Arreter();
  ViderTableClients();
  FEcoute.reset();
  // The callbacks capture this. They are unhooked before the sockets are destroyed, so that a
  // socket closing during its own destruction cannot call back into a server being taken apart.
  for (auto& [socket, connexion] : FSockets) {
    connexion->Socket->SurDeconnexion = nullptr;
    connexion->Socket->SurErreur = nullptr;
  }
  FSockets.clear();
  FDernierSocket = nullptr;
  // The queued purge does nothing once the flag is false, so the sockets parked by LibererSocket
  // are destroyed here.
  FALiberer.clear();
}

// Both pointers name the same object: FBlackListe is asked whether an address may connect,
// BlackListage records the outcome. Null is accepted and turns both steps off. No ownership is
// taken here, so the object has to stay alive as long as it is set.
void TCommunicationTcpServeur::DefinirBlackListe(IBlackListageServeur* aBlackListe) {
  FBlackListe = aBlackListe;
  BlackListage = aBlackListe;
}

// Gives 0 both before the first activation, when there is no listener, and after a deactivation,
// when the listener exists but is closed.
uint16_t TCommunicationTcpServeur::PortEcoute() const { return FEcoute && FEcoute->Ecoute() ? FEcoute->Port() : 0; }

// Sockets ----------------------------------------------------------------------------------

TCommunicationTcpServeur::TConnexionSocket* TCommunicationTcpServeur::Connexion(const TSocketTcp* aSocket) const {
  // A socket's read, decoding and frames ask for its record several times in a row.
  if (aSocket == FDernierSocket && aSocket) return FDerniereConnexion;
  const auto it = FSockets.find(aSocket);
  if (it == FSockets.end()) return nullptr;
  // Only a successful search is remembered. FDerniereConnexion points into the record held by
  // FSockets, so whoever erases an entry must also reset FDernierSocket, as LibererSocket does;
  // otherwise the shortcut above would return a dangling pointer.
  FDernierSocket = aSocket;
  FDerniereConnexion = it->second.get();
  return FDerniereConnexion;
}

// The ident is the socket's address seen as a number. It serves only as a search key and is not
// dereferenced, so the ident of a socket already freed simply gives nullptr.
TCommunicationTcpServeur::TConnexionSocket* TCommunicationTcpServeur::Connexion(TypeIdentSocket aSocket) const {
  return aSocket == AucunSocket ? nullptr : Connexion(reinterpret_cast<const TSocketTcp*>(aSocket));
}

// Takes ownership of the socket and returns its plain pointer, which is also its key in FSockets.
// The pointer stays good until the socket is freed, because moving the unique_ptr does not move
// the object. No connection number is given here: that is the work of CreerConnexion.
TSocketTcp* TCommunicationTcpServeur::AdopterSocket(std::unique_ptr<TSocketTcp> aSocket) {
  auto connexion = std::make_unique<TConnexionSocket>();
  TSocketTcp* socket = aSocket.get();
  connexion->Socket = std::move(aSocket);
  socket->DefinirTamponLecture(PlafondReception);
  BrancherSocket(*socket);
  socket->SurDeconnexion = [this, socket] { DeconnexionSocket(socket); };
  FSockets.emplace(socket, std::move(connexion));
  return socket;
}

// Takes a socket out of use without destroying it: callbacks unhooked, socket closed, record
// parked in FALiberer until PurgerSockets can delete it. Unhooking comes before Fermer so that
// closing does not re-enter DeconnexionSocket. An unknown or already freed pointer is ignored.
void TCommunicationTcpServeur::LibererSocket(TSocketTcp* aSocket) {
  const auto it = FSockets.find(aSocket);
  if (it == FSockets.end()) return;
  // The socket's notification (or a decoding that reads its flow records) may be running.
  it->second->Socket->SurLecture = nullptr;
  it->second->Socket->SurDecodage = nullptr;
  it->second->Socket->SurEcriture = nullptr;
  it->second->Socket->SurDeconnexion = nullptr;
  it->second->Socket->SurErreur = nullptr;
  it->second->Socket->Fermer();
  FALiberer.push_back(std::move(it->second));
  FSockets.erase(it);
  // aSocket may be adopted again by address later, and the remembered record has just left
  // FSockets, so the shortcut of Connexion has to forget it.
  if (FDernierSocket == aSocket) FDernierSocket = nullptr;
  PurgerSockets();
}

void TCommunicationTcpServeur::PurgerSockets() {
  // One purge in the queue is enough, since it empties the whole of FALiberer. Without an
  // application object there is no event loop to post to, and the sockets wait for a later call or
  // for the destructor.
  if (FPurgeDemandee || !QCoreApplication::instance()) return;
  FPurgeDemandee = true;
  // The lambda may run after the server is gone. It holds its own share of the flag and tests it
  // before reading any member.
  const std::shared_ptr<bool> vivant = FVivantServeur;
  // A queued call runs only once control is back in the event loop, hence after the socket
  // callback that led here has returned.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, vivant] {
        if (!*vivant) return;
        FPurgeDemandee = false;
        // A decoding still running (a handler turned the event loop) may read their flow
        // records: they then wait for the next socket freed.
        if (IdentConnexionDecodee() == 0) FALiberer.clear();
      },
      Qt::QueuedConnection);
}

// Gives the reading and sending code what it needs for one direction of a socket: connection
// number, flow record and queue. The two pointers refer to storage held by the socket's record and
// the client's record, so they must not be kept across a call that can remove either. Returns
// false while the socket has no connection number or its record is gone.
bool TCommunicationTcpServeur::ChercherConnexionSocket(TSocketTcp* aSocket, int aSens, int32_t& aIdent,
                                                       TypeFluxDonnees*& aFlux, TBufferDynamique*& aBuffer,
                                                       QString* aIdentMachine) {
  TConnexionSocket* connexion = Connexion(aSocket);
  if (!connexion || connexion->Ident == 0 || !FTableClientsConnectes) return false;
  // Several times per frame (read, decode, each send): the remembered article first.
  const uint32_t article = connexion->Article =
      FTableClientsConnectes->ArticleParIdent(connexion->Ident, connexion->Article);
  if (article == 0) return false;
  const TypeClientIP& client = FTableClientsConnectes->Enregistrement(article);
  aIdent = client.IdentConnexion;
  if (aIdentMachine) *aIdentMachine = client.Host;
  if (aSens == SensEnvoi) {
    aFlux = &connexion->Flux.Envoi();
    aBuffer = client.BuffersCommunication.Envoi.get();
  } else {
    aFlux = &connexion->Flux.Reception();
    aBuffer = client.BuffersCommunication.Reception.get();
    // Only reception pushes back the inactivity deadline. Sending does not count as a sign of
    // life, since a dead peer can still be written to for a while.
    if (client.TimerInactivite) client.TimerInactivite->Repousser(DelaiInactiviteTCP);
  }
  return true;
}

// Activation ------------------------------------------------------------------------------

bool TCommunicationTcpServeur::ActiverCommunication() {
  // The table and the listener's callbacks are in place before Ecouter is called, because a
  // connection may come in as soon as listening starts. A failure undoes these steps and leaves by
  // an exception; false is not returned here.
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.FormatterEtTracer(
      QStringLiteral(
          "TCommunicationTcpServeur(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = \"%s\") --->"),
      {Objet(this), PortLocal, AdresseLocale}, 1);
  trace.Indenter();
  Initialiser();
  FEcoute = std::make_unique<TEcouteTcp>();
  FEcoute->SurConnexionEntrante = [this](std::unique_ptr<TSocketTcp> s) { ConnexionSocket(AdopterSocket(std::move(s))); };
  FEcoute->SurAcceptationImpossible = [this](const QString& aErreur) { AcceptationImpossible(aErreur); };
  // A table left from an earlier activation is emptied first, with its own finalisation signal, so
  // listeners see the old set of clients end before the new one begins.
  ViderTableClients();
  FTableClientsConnectes = std::make_unique<TXiClientConnecte>();
  SignalerChangementClients(0, GCCC_Initialisation, 0);
  FTimerClientsAContacter.Demarrer(PeriodeClientsAContacter, true);
  // Shared by both failure paths. It must run before the throw, which would otherwise leave the
  // timer running, the table in place and the trace indented.
  const auto echouer = [&] {
    FTimerClientsAContacter.Arreter();
    ViderTableClients();
    FEcoute.reset();
    Finaliser();
    trace.Desindenter();
  };
  const QString texte = PortLocal.trimmed();
  bool nombre = false;
  (void)texte.toUInt(&nombre);
  // The text may be a number or something else PortDepuisTexte can turn into a port. Only a text
  // that is not a number and gives 0 is refused here: "abc" with no port found throws, whereas "0"
  // is a valid number and goes on to Ecouter.
  const uint16_t port = PortDepuisTexte(texte);
  if (!nombre && port == 0) {
    echouer();
    throw EConversionPortImpossible(PortLocal);
  }
  const QString adresse = SansEspaces(AdresseLocale);
  bool resultat = false;
  // The base class is activated only once listening has succeeded; if either step fails, resultat
  // stays false and the same rollback applies.
  if (FEcoute->Ecouter(adresse == QLatin1String("0.0.0.0") ? QString() : adresse, port))
    resultat = TCommunicationTcp::ActiverCommunication();
  if (!resultat) {
    echouer();
    throw EActivationImpossible(TypeDefinitionProtocole::TCP, port);
  }
  FTraceServeur = TracesCommunication::CreerDebugMEServeur();
  trace.Desindenter();
  trace.FormatterEtTracer(QStringLiteral("TCommunicationTcpServeur(%x).ActiverCommunication () <---"), {Objet(this)},
                          1);
  return true;
}

bool TCommunicationTcpServeur::DesactiverCommunication(uint8_t aRaison) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.FormatterEtTracer(QStringLiteral("TCommunicationTcpServeur(%x).DesactiverCommunication () --->"),
                          {Objet(this)}, 1);
  // The base class's deactivation may lead to the destruction of this object. The local share of
  // the flag outlives it and tells whether members can still be used.
  const std::shared_ptr<bool> vivant = FVivantServeur;
  const bool resultat = TCommunicationTcp::DesactiverCommunication(aRaison);
  if (!*vivant) return resultat;
  // Only the debug trace depends on the base class's answer. The timer, the table and the listener
  // are shut down whatever it was.
  if (resultat) FTraceServeur.reset();
  FTimerClientsAContacter.Arreter();
  ViderTableClients();
  if (FEcoute) FEcoute->Fermer();
  Finaliser();
  trace.FormatterEtTracer(QStringLiteral("TCommunicationTcpServeur(%x).DesactiverCommunication () <---"),
                          {Objet(this)}, 1);
  return resultat;
}

// Removes each direct connection with its descendants, frees its socket, then drops the table.
// Removals are made without individual notices: listeners get a single GCCC_Finalisation at the
// end. Without a table nothing happens and nothing is signalled, so repeated calls are harmless.
void TCommunicationTcpServeur::ViderTableClients() {
  if (!FTableClientsConnectes) return;
  // The idents are copied out first because removing a record changes the index being walked. Only
  // direct connections are listed, as ClientNumeroDeconnecte takes those behind them along.
  std::vector<int32_t> racines;
  auto it = FTableClientsConnectes->IndexIdent().Iterateur();
  while (it.Suivant())
    if (EstDirecte(it.Courant())) racines.push_back(it.Courant().IdentConnexion);
  for (const int32_t ident : racines) {
    if (!FTableClientsConnectes) break;
    const uint32_t article = FTableClientsConnectes->ArticleParIdent(ident);
    if (article == 0) continue;
    // The socket must be read before the removal, which destroys the record holding it.
    const TypeIdentSocket socket = FTableClientsConnectes->Enregistrement(article).SocketClient;
    ClientNumeroDeconnecte(article, false);
    if (TConnexionSocket* connexion = Connexion(socket)) LibererSocket(connexion->Socket.get());
  }
  // A callback run during the removals may already have emptied the table through a nested call;
  // the final signal is then not sent twice.
  if (!FTableClientsConnectes) return;
  FTableClientsConnectes.reset();
  SignalerChangementClients(0, GCCC_Finalisation, 0);
}

// Accepting -------------------------------------------------------------------------------

void TCommunicationTcpServeur::ConnexionSocket(TSocketTcp* aSocket) { (void)CreerConnexion(aSocket, false); }

// Gives a socket its connection number, its record and its timers, then tells the listeners.
// aContacte is true for a client this server contacted itself: it escapes the limit on connections
// not logged in and gets no handshake timer. Returns the new ident, or 0 when the connection is
// refused.
int32_t TCommunicationTcpServeur::CreerConnexion(TSocketTcp* aSocket, bool aContacte) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  const QString operation = aContacte ? QStringLiteral("ClientContacte") : QStringLiteral("ConnexionSocket");
  trace.Tracer(QStringLiteral("TCommunicationTcpServeur.%1 () --->").arg(operation), 2);
  trace.Indenter();
  const auto sortir = [&](int32_t aIdent) {
    trace.Desindenter();
    trace.Tracer(QStringLiteral("TCommunicationTcpServeur.%1 () <---").arg(operation), 2);
    return aIdent;
  };
  CodeErreur = 0;
  const sockaddr_in adresse = AdresseDe(*aSocket);
  const QString ip = TexteIp(adresse);
  TDateTime delai = 0;
  // The test for the table comes first because EtrangersDeLAdresse uses it without checking. The
  // new socket has no record yet, so it is not counted: with MaxEtrangersParAdresse at 5, the
  // fifth connection sees 4 and passes, the sixth sees 5 and is refused. A limit of 0 or less
  // means no limit.
  if (!FTableClientsConnectes || (FBlackListe && !FBlackListe->AutoriserEvenement(ip, QString(), delai)) ||
      !AutoriserCreationInfosDistant(adresse) ||
      (!aContacte && MaxEtrangersParAdresse > 0 && EtrangersDeLAdresse(adresse) >= MaxEtrangersParAdresse)) {
    if (FTableClientsConnectes && !aContacte && MaxEtrangersParAdresse > 0 &&
        EtrangersDeLAdresse(adresse) >= MaxEtrangersParAdresse)
      trace.Tracer(Format(QStringLiteral("Connexion refusée : %d connexions non connectées de l'adresse %s"),
                          {MaxEtrangersParAdresse, ip}),
                   1);
    // A contacted client's socket is reused for a later attempt, so it is closed but not freed.
    // Its disconnection callback is removed during Fermer, which would otherwise run
    // DeconnexionSocket in the middle of this refusal, and is put back afterwards.
    if (aContacte) {
      aSocket->SurDeconnexion = nullptr;
      aSocket->Fermer();
      aSocket->SurDeconnexion = [this, aSocket] { DeconnexionSocket(aSocket); };
    } else {
      LibererSocket(aSocket);
    }
    return sortir(0);
  }
  const int32_t ident = FIdentSuivant;
  TypeClientIP client = TypeClientIP::Nouveau(ident, adresse, TypeDefinitionProtocole::TCP);
  client.SocketClient = IdentSocket(aSocket);
  // The callback finds its connection by the number in the timer's Tag and not through a pointer
  // to the record, which may be gone by then.
  client.TimerInactivite->SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(
      this, [this](TMinuterie* m) { Inactivite(static_cast<int32_t>(m->Tag())); }));
  client.TimerInactivite->Demarrer(DelaiInactiviteTCP, false);
  const uint32_t article = FTableClientsConnectes->CreerArticle(client);
  client = {};
  TConnexionSocket* connexion = Connexion(aSocket);
  // From here ChercherConnexionSocket can find the record. The flow records are reset because a
  // contacted client's socket may have served an earlier connection.
  connexion->Ident = ident;
  connexion->Flux.Reinitialiser();
  if (!aContacte) DemarrerPoignee(*connexion, aSocket);
  QList<QVariant> valeurs = Octets(adresse);
  if (aContacte) {
    trace.Tracer(Format(QStringLiteral("Client contacté (adresse:%d.%d.%d.%d)"), valeurs), 2);
  } else {
    valeurs.prepend(ident);
    trace.Tracer(Format(QStringLiteral("Connexion tcp acceptée (cnx #%d, adresse:%d.%d.%d.%d)"), valeurs), 2);
  }
  // The number is used up even if the connection is refused just below, so two records never share
  // it through this path.
  ++FIdentSuivant;
  // Asked again now that a record exists: a refusal at this point can go through
  // DeconnecterArticle, which sends the client the reason before closing. The refusal further up
  // closes without a word.
  if (FBlackListe && !FBlackListe->AutoriserEvenement(ip, QString(), delai)) {
    DeconnecterArticle(article, MDA_AdresseIpInterdite, 0);
    return sortir(0);
  }
  if (BlackListage)
    BlackListage->EnregistrerResultatEvenement(
        LoadResString(BlackListageClientServeur_RS_EvenementConnexion), ip, QString(), true,
        LoadResString(aContacte ? CommunicationTcpServeur_RS_DetailConnexion
                                : CommunicationTcpServeur_RS_DetailConnexionClient));
  // Records are changed by reading a copy, altering it and writing it back. The read may fail, in
  // which case nothing is marked.
  TypeClientIP cree;
  if (FTableClientsConnectes->LireArticle(article, cree)) {
    cree.PointsBlackListageConnexionARecuperer = true;
    FTableClientsConnectes->ModifierArticle(article, cree);
  }
  cree = {};
  // Each of the three callbacks below may destroy the server, hence a test after each one before
  // the next member is read.
  const std::shared_ptr<bool> vivant = FVivantServeur;
  if (SurConnexion) SurConnexion(this, ident, 0);
  if (!*vivant) return ident;
  if (SurCommunicationPrete) SurCommunicationPrete(this, 0, ident);
  if (!*vivant) return ident;
  if (!aContacte) SignalerChangementClients(0, GCCC_Creation, ident);
  if (!*vivant) return ident;
  return sortir(ident);
}

// Counts connections from the same IP address that have a socket and have not logged in. The port
// is not compared, so several clients behind one shared address add up. The table must exist when
// this is called.
int TCommunicationTcpServeur::EtrangersDeLAdresse(const sockaddr_in& aAdresse) const {
  int n = 0;
  auto it = FTableClientsConnectes->IndexIdent().Iterateur();
  while (it.Suivant()) {
    const TypeClientIP& c = it.Courant();
    n += EstDirecte(c) && c.SocketClient != AucunSocket && !c.Logue() &&
                 c.Adresse.sin_addr.s_addr == aAdresse.sin_addr.s_addr
             ? 1
             : 0;
  }
  return n;
}

// Starts the deadline of a newly accepted connection. The shorter wait for a first frame is used
// when set, otherwise the whole handshake delay; with neither set there is no timer. With 5000 ms
// for the first frame and 30000 ms for the handshake, the timer starts at 5000 and PremiereTrame
// extends it.
void TCommunicationTcpServeur::DemarrerPoignee(TConnexionSocket& aConnexion, TSocketTcp* aSocket) {
  const int64_t delai = DelaiPremiereTrame > 0 ? DelaiPremiereTrame : DelaiPoigneeDeMain;
  if (delai <= 0) return;
  // Kept so that PremiereTrame can count the handshake delay from the acceptance and not from the
  // first frame.
  aConnexion.Debut = GetHorloge()->MillisecondesEcoulees();
  aConnexion.Poignee = std::make_unique<TMinuterie>();
  aConnexion.Poignee->SurEcheance.Add(
      TMulticastEvent<TMinuterie*>::Fonction(this, [this, aSocket](TMinuterie*) { EcheancePoignee(aSocket); }));
  aConnexion.Poignee->Demarrer(delai, false);
}

// Moves a connection from the first wait to the handshake deadline, once only thanks to
// TrameRecue: later frames cannot push the deadline back. Connections behind an intermediary and
// those already logged in are left alone.
void TCommunicationTcpServeur::PremiereTrame(int32_t aIdent) {
  const TypeClientIP* client = ClientEnPlace(aIdent);
  if (!client || !EstDirecte(*client) || client->Logue()) return;
  TConnexionSocket* connexion = Connexion(client->SocketClient);
  if (!connexion || !connexion->Poignee || connexion->TrameRecue) return;
  connexion->TrameRecue = true;
  if (DelaiPoigneeDeMain <= 0) {
    connexion->Poignee->Arreter();
    return;
  }
  const int64_t ecoule = GetHorloge()->MillisecondesEcoulees() - connexion->Debut;
  // Only the time left is granted. With a 30000 ms handshake delay and a first frame after 2000
  // ms, the timer restarts for 28000 ms. If the delay is already spent, the result is held at 0
  // and not negative.
  connexion->Poignee->Demarrer(std::max<int64_t>(DelaiPoigneeDeMain - ecoule, 0), false);
}

// Closes a connection whose deadline has passed. The login is tested here because the timer may
// still go off after a client has logged in. TrameRecue tells which of the two delays ran out, and
// so which message is traced.
void TCommunicationTcpServeur::EcheancePoignee(TSocketTcp* aSocket) {
  uint32_t article = 0;
  TypeClientIP client;
  if (!ChercherParSocket(aSocket, article, client) || client.Logue()) return;
  const TConnexionSocket* connexion = Connexion(aSocket);
  const bool trame = connexion && connexion->TrameRecue;
  const int32_t ident = client.IdentConnexion;
  const QString ip = TexteIp(client.Adresse);
  client = {};
  TracesCommunication::Reseau().Tracer(
      Format(trame ? QStringLiteral("Le client #%d (%s) ne s'est pas connecté en %d ms : on le déconnecte")
                   : QStringLiteral("Le client #%d (%s) n'a rien envoyé en %d ms : on le déconnecte"),
             {ident, ip, static_cast<qlonglong>(trame ? DelaiPoigneeDeMain : DelaiPremiereTrame)}),
      1);
  // MDA_Aucun means that no disconnection notice is sent to the client: the socket is just closed.
  DeconnecterArticle(article, MDA_Aucun, 0);
}

// Reports failed accepts at most once per PeriodeJournalAcceptation, with the number of failures
// since the last report. A first failure is reported at once with 1; if three more follow within
// the period and another after it, that last one is reported with 4. FAcceptationJournalisee lets
// the first through whatever the clock says.
void TCommunicationTcpServeur::AcceptationImpossible(const QString& aErreur) {
  ++FAcceptationsImpossibles;
  const int64_t maintenant = GetHorloge()->MillisecondesEcoulees();
  if (FAcceptationJournalisee && maintenant - FDernierJournalAcceptation < PeriodeJournalAcceptation) return;
  FAcceptationJournalisee = true;
  FDernierJournalAcceptation = maintenant;
  const QString texte = Format(LoadResString(CommunicationTcpServeur_RS_AcceptationImpossible_SDD),
                               {aErreur, static_cast<qlonglong>(TEcouteTcp::DelaiReprise), FAcceptationsImpossibles});
  FAcceptationsImpossibles = 0;
  TracesCommunication::Reseau().Tracer(texte, 1);
  if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(LoadResString(CommunicationTcp_RS_CategorieJournal),
                               LoadResString(I_JournalEvenements_RS_PrioriteErreur),
                               LoadResString(CommunicationTcp_RS_TitreJournal), texte, 1);
}

void TCommunicationTcpServeur::DeconnexionSocket(TSocketTcp* aSocket) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.Tracer(QStringLiteral("TCommunicationTcpServeur.DeconnexionSocket() --->"), 2);
  TConnexionSocket* connexion = Connexion(aSocket);
  // Read before anything else changes: an Ident of 0 marks a socket that had no connection, such
  // as an attempt that did not succeed.
  const bool aContacter = connexion && connexion->Ident == 0;
  uint32_t article = 0;
  TypeClientIP client;
  const std::shared_ptr<bool> vivant = FVivantServeur;
  if (ChercherParSocket(aSocket, article, client)) {
    const int32_t ident = client.IdentConnexion;
    const int32_t identServeur = client.IdentConnexionServeur;
    // A ready connection loses its record, and those behind it go too. One that was not ready
    // keeps its record but is detached from the socket, so lookups by socket and broadcasts no
    // longer reach it.
    if (client.ConnexionPrete) {
      client = {};
      ClientNumeroDeconnecte(article, true);
    } else {
      client.SocketClient = AucunSocket;
      FTableClientsConnectes->ModifierArticle(article, client);
      client = {};
    }
    if (!*vivant) return;
    if (SurDeconnexion) SurDeconnexion(this, ident, identServeur);
    if (!*vivant) return;
  }
  // The callbacks above may already have freed this socket. From here aSocket serves only as a
  // key, and both Connexion and LibererSocket accept one they no longer know.
  OublierClientAContacter(IdentSocket(aSocket));
  // A client to contact keeps its socket for the next attempt.
  bool contact = aContacter;
  auto it = FTableClientsAContacter->Iterateur();
  while (it.Suivant())
    if (it.Courant().Socket == IdentSocket(aSocket)) contact = true;
  if (contact) {
    // Back to 0, the state of a socket without a connection, so that the next attempt can receive
    // a new number.
    if (TConnexionSocket* c = Connexion(aSocket)) c->Ident = 0;
  } else {
    LibererSocket(aSocket);
  }
  trace.Tracer(QStringLiteral("TCommunicationTcpServeur.DeconnexionSocket() <---"), 2);
}


void TCommunicationTcpServeur::SignalerChangementClients(uint32_t aProfil, TypeGenreChangementClientsConnectes aGenre,
                                                         int32_t aIdent) {
  if (SurChangementClientsConnectes) SurChangementClientsConnectes(aProfil, aGenre, aIdent);
}

// Lookups -----------------------------------------------------------------------------------

uint32_t TCommunicationTcpServeur::ArticleParIdent(int32_t aIdent) const {
  return FTableClientsConnectes ? FTableClientsConnectes->ArticleParIdent(aIdent) : 0;
}

// The Chercher methods give the caller a copy of the record, which stays usable when the table
// changes, but has to be written back with ModifierArticle for a change to count.
bool TCommunicationTcpServeur::ChercherParIdent(int32_t aIdent, uint32_t& aArticle, TypeClientIP& aClient) const {
  return FTableClientsConnectes && FTableClientsConnectes->ChercherParIdent(aIdent, aArticle, aClient);
}

bool TCommunicationTcpServeur::ChercherParSocket(const TSocketTcp* aSocket, uint32_t& aArticle,
                                                 TypeClientIP& aClient) const {
  return FTableClientsConnectes && aSocket &&
         FTableClientsConnectes->ChercherParSocket(IdentSocket(aSocket), aArticle, aClient);
}

bool TCommunicationTcpServeur::ChercherParAdresse(const sockaddr_in& aAdresse, uint32_t& aArticle,
                                                  TypeClientIP& aClient) const {
  return FTableClientsConnectes && FTableClientsConnectes->ChercherParAdresse(aAdresse, aArticle, aClient);
}

bool TCommunicationTcpServeur::ChercherParIdentServeur(int32_t aIdentServeur, uint32_t& aArticle,
                                                       TypeClientIP& aClient) const {
  return FTableClientsConnectes && FTableClientsConnectes->ChercherParIdentServeur(aIdentServeur, aArticle, aClient);
}

// aClient is left as it was when no root is found.
bool TCommunicationTcpServeur::ChercherConnexionRacine(int32_t aIdent, TypeClientIP& aClient) const {
  const TypeClientIP* racine = ConnexionRacineEnPlace(aIdent);
  if (racine) aClient = *racine;
  return racine != nullptr;
}

// Avoids copying the record. The pointer leads into the table, so it must not be kept across a
// call that can change the table, such as a send or a callback; the same holds for the two methods
// below.
const TypeClientIP* TCommunicationTcpServeur::ClientEnPlace(int32_t aIdent) const {
  const uint32_t article = ArticleParIdent(aIdent);
  return article == 0 ? nullptr : &FTableClientsConnectes->Enregistrement(article);
}

const TypeClientIP* TCommunicationTcpServeur::ClientParIdentServeurEnPlace(int32_t aIdentServeur) const {
  const uint32_t article = FTableClientsConnectes ? FTableClientsConnectes->ArticleParIdentServeur(aIdentServeur) : 0;
  return article == 0 ? nullptr : &FTableClientsConnectes->Enregistrement(article);
}

// Climbs from a connection to the direct one that carries it. If 12 is behind 7 and 7 is direct,
// the first pass reads 12 and moves to its parent, and the second returns 7. A direct connection
// returns itself; an ident or parent no longer in the table gives nullptr.
const TypeClientIP* TCommunicationTcpServeur::ConnexionRacineEnPlace(int32_t aIdent) const {
  if (!FTableClientsConnectes) return nullptr;
  int32_t ident = aIdent;
  // Each step goes to an older record; the bound only guards against a damaged table.
  for (uint32_t pas = 0; pas <= FTableClientsConnectes->NbArticles(); ++pas) {
    const uint32_t article = FTableClientsConnectes->ArticleParIdent(ident);
    if (article == 0) return nullptr;
    const TypeClientIP& client = FTableClientsConnectes->Enregistrement(article);
    if (EstDirecte(client)) return &client;
    ident = client.IdentConnexionParent;
  }
  return nullptr;
}

// Walks the whole table, connections behind an intermediary included, and stops at the first match
// of user kind, user number and status. An empty set of statuses matches nothing.
bool TCommunicationTcpServeur::ExisteConnexionUtilisateur(uint8_t aGenreUtilisateur, uint32_t aIdentUtilisateur,
                                                          const std::set<TypeStatutConnection>& aStatuts) const {
  if (!FTableClientsConnectes) return false;
  auto it = FTableClientsConnectes->IndexIdent().Iterateur();
  while (it.Suivant()) {
    const TypeClientIP& c = it.Courant();
    if (c.GenreUtilisateur == aGenreUtilisateur && c.IdentUtilisateur == aIdentUtilisateur && aStatuts.count(c.Statut))
      return true;
  }
  return false;
}

// An unknown connection gives GP_Inconnu, so callers need not check first that it exists.
TypeGenreProcess TCommunicationTcpServeur::GenreClient(int32_t aIdent) const {
  const uint32_t article = ArticleParIdent(aIdent);
  return article == 0 ? GP_Inconnu : FTableClientsConnectes->Enregistrement(article).GenreClient;
}

// Changes and removal ----------------------------------------------------------------------

void TCommunicationTcpServeur::ModifierClient(uint32_t aArticle, const TypeClientIP& aClient,
                                              bool aNotifierModeExclusif) {
  if (!FTableClientsConnectes || !FTableClientsConnectes->ModifierArticle(aArticle, aClient)) return;
  // The signal may run code that destroys the server, hence the test before the exclusive mode is
  // sent. aClient is still read after the signal, so it should be the caller's own copy and not a
  // reference into the table.
  const std::shared_ptr<bool> vivant = FVivantServeur;
  SignalerChangementClients(aClient.IdentProfilServeur, GCCC_Modification, aClient.IdentConnexion);
  if (*vivant && aNotifierModeExclusif && ModeExclusif)
    EnvoyerModeExclusif(DestinataireUnique(aClient.IdentConnexion), true, GenreChangementPropre);
}

// Stores what EnvoyerTrame looks at when a frame is meant for clients that asked for a published
// base. Unlike ModifierClient, it signals no change.
void TCommunicationTcpServeur::ModifierBaseDemandee(int32_t aIdent, TypeGenreBaseDemandee aGenre,
                                                    const QString& aBase) {
  uint32_t article = 0;
  TypeClientIP client;
  if (!ChercherParIdent(aIdent, article, client)) return;
  client.GenreBaseDemandee = aGenre;
  client.StrBaseDemandee = aBase;
  FTableClientsConnectes->ModifierArticle(article, client);
}

// Ends a connection: the notice first, while there is still a path to send it on, then the close.
// The fields needed later are read beforehand, and the record is found again by ident, because
// sending the notice may already have removed it.
void TCommunicationTcpServeur::DeconnecterArticle(uint32_t aArticle, uint8_t aRaison, double aParametre) {
  if (!FTableClientsConnectes) return;
  TypeClientIP client;
  if (!FTableClientsConnectes->LireArticle(aArticle, client)) return;
  const int32_t ident = client.IdentConnexion;
  const bool directe = EstDirecte(client);
  const TypeIdentSocket socket = client.SocketClient;
  client = {};
  const std::shared_ptr<bool> vivant = FVivantServeur;
  if (aRaison != MDA_Aucun) EnvoyerDeconnexion(DestinataireUnique(ident), aRaison, aParametre);
  if (!*vivant) return;
  if (!directe) {
    // A connection behind an intermediary has no socket here to close: its record goes now
    // (its intermediary, told by the notice, closes it there), never left to linger.
    if (const uint32_t article = ArticleParIdent(ident)) ClientNumeroDeconnecte(article, true);
    return;
  }
  // The socket may have been detached earlier by DeconnexionSocket; there is then nothing to
  // close.
  if (socket == AucunSocket) return;
  // The entry must go before the close: DeconnexionSocket keeps the socket of a client still
  // listed for contact, and would otherwise save it for a new attempt.
  OublierClientAContacter(socket);
  if (TConnexionSocket* connexion = Connexion(socket)) connexion->Socket->Fermer();  // may remove the record at once
}

void TCommunicationTcpServeur::DeconnecterClient(int32_t aIdent, uint8_t aRaison, double aParametre) {
  if (const uint32_t article = ArticleParIdent(aIdent)) DeconnecterArticle(article, aRaison, aParametre);
}

// Closes by socket. A known socket without a record is closed directly; an unknown pointer is not
// touched. The send queue is emptied before DeconnecterArticle runs, so the clearing does not
// affect the notice that method sends.
void TCommunicationTcpServeur::DeconnecterSocket(TSocketTcp* aSocket, uint8_t aRaison) {
  uint32_t article = 0;
  TypeClientIP client;
  if (!ChercherParSocket(aSocket, article, client)) {
    if (Connexion(aSocket)) aSocket->Fermer();
    return;
  }
  // What waits to be sent to a connection being closed never leaves.
  if (client.BuffersCommunication.Envoi) client.BuffersCommunication.Envoi->Clear();
  client = {};
  DeconnecterArticle(article, aRaison, 0);
}

// Removes a connection and those behind it, children first. If 7 carries 12 and 15, the order is
// 12, 15, 7. Only the connection asked for is signalled, and only with aNotifier: children go
// without a notice of their own. The socket is not closed here; callers see to that.
void TCommunicationTcpServeur::ClientNumeroDeconnecte(uint32_t aArticle, bool aNotifier) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.Tracer(QStringLiteral("TCommunicationTcpServeur.ClientNumeroDeconnecte() --->"), 2);
  TypeClientIP client;
  if (!FTableClientsConnectes || !FTableClientsConnectes->LireArticle(aArticle, client)) return;
  const int32_t ident = client.IdentConnexion;
  const int32_t identServeur = client.IdentConnexionServeur;
  const uint32_t profil = client.IdentProfilServeur;
  const TypeIdentSocket socket = client.SocketClient;
  client = {};
  // Children are held by ident, since removing one may run code that removes others. Each is
  // looked up again just before its turn, and so is the parent after the loop.
  std::vector<int32_t> enfants;
  for (const uint32_t enfant : FTableClientsConnectes->ListerEnfants(ident))
    enfants.push_back(FTableClientsConnectes->Enregistrement(enfant).IdentConnexion);
  for (const int32_t enfant : enfants)
    if (const uint32_t article = ArticleParIdent(enfant)) ClientNumeroDeconnecte(article, false);
  if (!FTableClientsConnectes) return;
  const uint32_t article = FTableClientsConnectes->ArticleParIdent(ident);
  if (article == 0) return;
  trace.FormatterEtTracer(QStringLiteral("Suppression du client #%d --->"), {ident}, 2);
  // Has to come before the removal: the flow records that name the ciphers disappear with the
  // record.
  OublierChiffreurs(FTableClientsConnectes->Enregistrement(article).InfosFluxDonnees);
  FTableClientsConnectes->SupprimerArticle(article);  // its queues and its timer go with it
  // A data server tells its server-profile service here that the server of a loaded profile
  // (a GP_Serveur connection) went away. The relay hosts no profile server, and its copy of
  // that service is the data server's own, reached through a proxy: nothing is called.
  const std::shared_ptr<bool> vivant = FVivantServeur;
  SignalerSuppressionInfosDistant(ident, identServeur);
  if (!*vivant) return;
  OublierClientAContacter(socket);
  if (aNotifier) SignalerChangementClients(profil, GCCC_Suppression, ident);
  if (!*vivant) return;
  trace.Tracer(QStringLiteral("TCommunicationTcpServeur.ClientNumeroDeconnecte() <---"), 2);
}

// The timer runs for each connection whatever the setting; DeconnexionClientsTcpMorts is read only
// on expiry, so changing it also affects connections already open.
void TCommunicationTcpServeur::Inactivite(int32_t aIdent) {
  if (!DeconnexionClientsTcpMorts) return;
  const uint32_t article = ArticleParIdent(aIdent);
  if (article == 0) return;
  TTraceSimple::Tracer(QStringLiteral("DebugDeconnexionClientsMorts"),
                       Format(LoadResString(CommunicationTcpServeur_RS_ClientInactif_D), {aIdent}), 1);
  DeconnecterArticle(article, MDA_Aucun, 0);
}

// Closes the connection on which an exception occurred, without a notice to the client, then logs
// the class and message of the exception. The entry is logged even when the socket has no record.
void TCommunicationTcpServeur::GestionExceptionErreurCommunication(TSocketTcp* aSocket, const Exception& aException) {
  uint32_t article = 0;
  TypeClientIP client;
  if (ChercherParSocket(aSocket, article, client)) {
    client = {};
    DeconnecterArticle(article, MDA_Aucun, 0);
  }
  if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(
        LoadResString(CommunicationTcpServeur_RS_CategorieBase), LoadResString(I_JournalEvenements_RS_PrioriteErreur),
        LoadResString(CommunicationTcpServeur_RS_DetailExceptionCommunication),
        Format(LoadResString(CommunicationTcpServeur_RS_ExceptionCommunication_SS),
               {aException.NomClasse(), aException.Message()}),
        1);
}

// Sending -------------------------------------------------------------------------------------

void TCommunicationTcpServeur::EnvoyerTrame(const TypeInfosEchange& aDestinataire, const QByteArray& aTrame) {
  // The destination's kind decides who receives the frame: one connection through its root, or a
  // selection of direct connections. Without a table nothing is sent.
  if (!FTableClientsConnectes) return;
  // Takes the socket read out of a record: a send may change the table.
  const auto envoyer = [&](TypeIdentSocket aSocket) {
    if (TConnexionSocket* connexion = Connexion(aSocket))
      EnvoyerTrameSurSocket(connexion->Socket.get(), aTrame, connexion->Flux.Envoi());
  };
  const TypeGenreEchange genre = aDestinataire.Genre;
  if (genre == GE_Unique) {
    // A client behind an intermediary has no socket here, so its frame leaves on the socket of the
    // direct connection that carries it.
    const TypeClientIP* racine = ConnexionRacineEnPlace(aDestinataire.IdentConnexion);
    if (racine && racine->SocketClient != AucunSocket) envoyer(racine->SocketClient);
    return;
  }
  // GE_Diffusion and values beyond the last kind handled below send nothing. This relies on the
  // order of the enumeration: a new kind added after that one must be handled here too.
  if (genre == GE_Diffusion || static_cast<uint8_t>(genre) > GE_TousLoguesAvecBasePublieeDemandee) return;
  std::vector<int32_t> cibles;
  auto it = FTableClientsConnectes->IndexIdent().Iterateur();
  while (it.Suivant()) {
    const TypeClientIP& c = it.Courant();
    // Clients behind an intermediary are passed over. The destination's own ident is left out
    // whatever the kind: with 3 and 8 logged in and 5 not, GE_TousLoguesSauf for ident 3 reaches
    // only 8.
    if (!EstDirecte(c) || c.IdentConnexion == aDestinataire.IdentConnexion || c.SocketClient == AucunSocket) continue;
    const bool retenu = genre == GE_TousConnectes || genre == GE_TousConnectesSauf ||
                        ((genre == GE_TousLogues || genre == GE_TousLoguesSauf) && c.Logue()) ||
                        (genre == GE_TousLoguesAvecBasePublieeDemandee && c.Logue() &&
                         c.GenreBaseDemandee == GBD_BasePubliee);
    if (retenu) cibles.push_back(c.IdentConnexion);
  }
  // A send may close a connection (its backlog is full): each target is read again.
  const std::shared_ptr<bool> vivant = FVivantServeur;
  // The server, its table and the target are checked on each turn, as the previous send may have
  // removed any of them. A target gone in the meantime is skipped and the others are still served.
  for (const int32_t ident : cibles) {
    if (!*vivant || !FTableClientsConnectes) return;
    const uint32_t article = FTableClientsConnectes->ArticleParIdent(ident);
    if (article == 0) continue;
    envoyer(FTableClientsConnectes->Enregistrement(article).SocketClient);
  }
}

void TCommunicationTcpServeur::EnvoyerIdentConnexion(const TypeInfosEchange& aDestinataire, int32_t aValeur1,
                                                     int32_t aValeur2) {
  // Both numbers travel as 4 bytes, lowest first, whatever the machine's byte order: 7 and 1 give
  // 07 00 00 00 01 00 00 00.
  uint8_t charge[8];
  qToLittleEndian<int32_t>(aValeur1, charge);
  qToLittleEndian<int32_t>(aValeur2, charge + 4);
  EnvoyerOrdre(aDestinataire, CM_ENVOYER_IDENT_CONNEXION, 0, charge, sizeof charge);
}

void TCommunicationTcpServeur::EnvoyerReponseIdentification(int32_t aIdent, uint8_t aDrapeau, const void* aReponse,
                                                            uint32_t aTaille) {
  if (ArticleParIdent(aIdent) == 0) return;
  // Works on a copy, so the caller's reply stays unchanged.
  QByteArray reponse(static_cast<const char*>(aReponse), static_cast<qsizetype>(aTaille));
  constexpr qsizetype PositionLogin = 8;
  // With aDrapeau at 0, the login field at byte 8 is replaced by the encoding of an empty login;
  // the bytes around it stay as they are. The size test keeps the copy inside the buffer: a reply
  // too short to hold the whole field is sent unchanged.
  if (aDrapeau == 0 && reponse.size() >= PositionLogin + static_cast<qsizetype>(sizeof(TypeLoginCrypte))) {
    const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
    std::memcpy(reponse.data() + PositionLogin, &vide, sizeof vide);
  }
  EnvoyerOrdre(DestinataireUnique(aIdent), CM_REPONDRE_IDENTIFICATION, 0, reponse.constData(),
               static_cast<uint32_t>(reponse.size()));
}

void TCommunicationTcpServeur::EnvoyerReponseAuthentification(int32_t aIdent, const void* aReponse, bool aLaisserCle,
                                                              uint32_t aTaille) {
  if (ArticleParIdent(aIdent) == 0) return;
  QByteArray reponse(static_cast<const char*>(aReponse), static_cast<qsizetype>(aTaille));
  constexpr qsizetype PositionCle = 44;
  // Unless aLaisserCle is set, the key field at byte 44 is overwritten with a random string, so
  // the reply keeps its size and layout but not the key. A reply too short for the whole field is
  // not altered.
  if (!aLaisserCle && reponse.size() >= PositionCle + static_cast<qsizetype>(sizeof(TypeChaineCourte60))) {
    const TypeChaineCourte60 cle = TypeChaineCourte60::De(TCustomCodage::GetRandomString(60, false, true, true));
    std::memcpy(reponse.data() + PositionCle, &cle, sizeof cle);
  }
  EnvoyerOrdre(DestinataireUnique(aIdent), CM_REPONDRE_AUTHENTIFICATION, 0, reponse.constData(),
               static_cast<uint32_t>(reponse.size()));
  // The copy may still hold the key, so it is overwritten before its memory is given back.
  reponse.fill('\0');
}

void TCommunicationTcpServeur::EnvoyerReponseLogin(int32_t aIdent, uint8_t aOctet1, uint8_t aOctet2) {
  const uint8_t charge[2] = {aOctet1, aOctet2};
  EnvoyerOrdre(DestinataireUnique(aIdent), CM_REPONDRE_LOGIN, 0, charge, sizeof charge);
}

void TCommunicationTcpServeur::EnvoyerReponseModeExclusif(const TypeInfosEchange& aDestinataire, uint8_t aOctet) {
  EnvoyerOrdre(aDestinataire, CM_REPONDRE_DEM_MODE_EXCLUSIF, 0, &aOctet, 1);
}

void TCommunicationTcpServeur::EnvoyerReponseLiberationModeExclusif(const TypeInfosEchange& aDestinataire,
                                                                    uint8_t aOctet) {
  EnvoyerOrdre(aDestinataire, CM_REPONDRE_LIB_MODE_EXCLUSIF, 0, &aOctet, 1);
}

// Returns a copy of the flow record kept in the client table; changes to it count only once handed
// to EcrireFlux. An unknown ident gives false and leaves aFlux alone.
bool TCommunicationTcpServeur::LireFlux(int32_t aIdent, TypeInfosFluxDonnees& aFlux) {
  const uint32_t article = ArticleParIdent(aIdent);
  if (article == 0) return false;
  aFlux = FTableClientsConnectes->Enregistrement(article).InfosFluxDonnees;
  return true;
}

void TCommunicationTcpServeur::EcrireFlux(int32_t aIdent, const TypeInfosFluxDonnees& aFlux) {
  uint32_t article = 0;
  TypeClientIP client;
  if (!ChercherParIdent(aIdent, article, client)) return;
  // Called while client still holds the old flow record, which the next line overwrites.
  OublierChiffreurs(client.InfosFluxDonnees, &aFlux);
  client.InfosFluxDonnees = aFlux;
  // A direct connection has its flow record in two places, the table and the socket's record, and
  // sending and decoding use the second: both must be updated together. For a client behind an
  // intermediary only the table changes, since the socket's flow belongs to the intermediary.
  const TypeIdentSocket socket = EstDirecte(client) ? client.SocketClient : AucunSocket;
  FTableClientsConnectes->ModifierArticle(article, client);
  if (TConnexionSocket* connexion = Connexion(socket)) connexion->Flux = aFlux;
}
