#include "communication/transport/CommunicationTcpServeur.h"

#include <arpa/inet.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QtEndian>
#include <cstring>

#include "communication/security/BlackListageClientServeur.h"
#include "communication/security/ChargesConnexion.h"
#include "communication/frames/Codage.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/net/KrIPAddress.h"
#include "foundation/text/KrFormat.h"

namespace {

QVariant Objet(const void* p) {
  return QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<quintptr>(p)));
}

TypeIdentSocket IdentSocket(const TSocketTcp* aSocket) { return reinterpret_cast<TypeIdentSocket>(aSocket); }

QString TexteIp(const sockaddr_in& aAdresse) { return TIPAddress::EnChaine(aAdresse.sin_addr.s_addr); }

// The four bytes of an address, for the trace lines.
QList<QVariant> Octets(const sockaddr_in& aAdresse) {
  const uint32_t a = ntohl(aAdresse.sin_addr.s_addr);
  return {static_cast<int>(a >> 24), static_cast<int>((a >> 16) & 0xFF), static_cast<int>((a >> 8) & 0xFF),
          static_cast<int>(a & 0xFF)};
}

QString SansEspaces(const QString& aTexte) {
  QString t = aTexte;
  t.remove(QLatin1Char(' '));
  return t;
}

QString TexteBooleen(bool aValeur) {
  return LoadResString(aValeur ? CommunicationTcpServeur_RS_Vrai : CommunicationTcpServeur_RS_Faux);
}

bool EstDirecte(const TypeClientIP& aClient) { return aClient.IdentConnexionParent == aClient.IdentConnexion; }

TypeTraitementOrdre Lier(std::function<bool(const TypeInfosEchange&, const uint8_t*, uint32_t)> f) {
  return [f = std::move(f)](const sockaddr_in&, const TypeInfosEchange& i, uint32_t, const uint8_t* p,
                            uint32_t t) { return f(i, p, t); };
}

}  // namespace

TCommunicationTcpServeur::TCommunicationTcpServeur() : FTableClientsAContacter(std::make_unique<TXiClientAContacter>()) {
  GenreApplication = GP_Serveur;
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
  if (Actif()) Desactiver(MDA_Aucun, true);
  *FVivantServeur = false;
  FTimerClientsAContacter.Arreter();
  ViderTableClients();
  FEcoute.reset();
  for (auto& [socket, connexion] : FSockets) {
    connexion->Socket->SurDeconnexion = nullptr;
    connexion->Socket->SurErreur = nullptr;
  }
  FSockets.clear();
  FALiberer.clear();
}

void TCommunicationTcpServeur::DefinirBlackListe(IBlackListageServeur* aBlackListe) {
  FBlackListe = aBlackListe;
  BlackListage = aBlackListe;
}

uint16_t TCommunicationTcpServeur::PortEcoute() const { return FEcoute && FEcoute->Ecoute() ? FEcoute->Port() : 0; }

// Sockets ----------------------------------------------------------------------------------

TCommunicationTcpServeur::TConnexionSocket* TCommunicationTcpServeur::Connexion(const TSocketTcp* aSocket) const {
  const auto it = FSockets.find(aSocket);
  return it == FSockets.end() ? nullptr : it->second.get();
}

TCommunicationTcpServeur::TConnexionSocket* TCommunicationTcpServeur::Connexion(TypeIdentSocket aSocket) const {
  return aSocket == AucunSocket ? nullptr : Connexion(reinterpret_cast<const TSocketTcp*>(aSocket));
}

TSocketTcp* TCommunicationTcpServeur::AdopterSocket(std::unique_ptr<TSocketTcp> aSocket) {
  auto connexion = std::make_unique<TConnexionSocket>();
  TSocketTcp* socket = aSocket.get();
  connexion->Socket = std::move(aSocket);
  BrancherSocket(*socket);
  socket->SurDeconnexion = [this, socket] { DeconnexionSocket(socket); };
  FSockets.emplace(socket, std::move(connexion));
  return socket;
}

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
  PurgerSockets();
}

void TCommunicationTcpServeur::PurgerSockets() {
  if (FPurgeDemandee || !QCoreApplication::instance()) return;
  FPurgeDemandee = true;
  const std::shared_ptr<bool> vivant = FVivantServeur;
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

bool TCommunicationTcpServeur::ChercherConnexionSocket(TSocketTcp* aSocket, int aSens, int32_t& aIdent,
                                                       TypeFluxDonnees*& aFlux, TBufferDynamique*& aBuffer,
                                                       QString& aIdentMachine) {
  TConnexionSocket* connexion = Connexion(aSocket);
  if (!connexion || connexion->Ident == 0 || !FTableClientsConnectes) return false;
  const uint32_t article = FTableClientsConnectes->ArticleParIdent(connexion->Ident);
  if (article == 0) return false;
  const TypeClientIP& client = FTableClientsConnectes->Enregistrement(article);
  aIdent = client.IdentConnexion;
  aIdentMachine = client.Host;
  if (aSens == SensEnvoi) {
    aFlux = &connexion->Flux.Envoi();
    aBuffer = client.BuffersCommunication.Envoi.get();
  } else {
    aFlux = &connexion->Flux.Reception();
    aBuffer = client.BuffersCommunication.Reception.get();
    if (client.TimerInactivite) client.TimerInactivite->Demarrer(DelaiInactiviteTCP, false);
  }
  return true;
}

// Activation ------------------------------------------------------------------------------

bool TCommunicationTcpServeur::ActiverCommunication() {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.FormatterEtTracer(
      QStringLiteral(
          "TCommunicationTcpServeur(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = \"%s\") --->"),
      {Objet(this), PortLocal, AdresseLocale}, 1);
  trace.Indenter();
  Initialiser();
  FEcoute = std::make_unique<TEcouteTcp>();
  FEcoute->SurConnexionEntrante = [this](std::unique_ptr<TSocketTcp> s) { ConnexionSocket(AdopterSocket(std::move(s))); };
  ViderTableClients();
  FTableClientsConnectes = std::make_unique<TXiClientConnecte>();
  SignalerChangementClients(0, GCCC_Initialisation, 0);
  FTimerClientsAContacter.Demarrer(PeriodeClientsAContacter, true);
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
  const uint16_t port = PortDepuisTexte(texte);
  if (!nombre && port == 0) {
    echouer();
    throw EConversionPortImpossible(PortLocal);
  }
  const QString adresse = SansEspaces(AdresseLocale);
  bool resultat = false;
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
  const std::shared_ptr<bool> vivant = FVivantServeur;
  const bool resultat = TCommunicationTcp::DesactiverCommunication(aRaison);
  if (!*vivant) return resultat;
  if (resultat) FTraceServeur.reset();
  FTimerClientsAContacter.Arreter();
  ViderTableClients();
  if (FEcoute) FEcoute->Fermer();
  Finaliser();
  trace.FormatterEtTracer(QStringLiteral("TCommunicationTcpServeur(%x).DesactiverCommunication () <---"),
                          {Objet(this)}, 1);
  return resultat;
}

void TCommunicationTcpServeur::ViderTableClients() {
  if (!FTableClientsConnectes) return;
  std::vector<int32_t> racines;
  auto it = FTableClientsConnectes->IndexIdent().Iterateur();
  while (it.Suivant())
    if (EstDirecte(it.Courant())) racines.push_back(it.Courant().IdentConnexion);
  for (const int32_t ident : racines) {
    if (!FTableClientsConnectes) break;
    const uint32_t article = FTableClientsConnectes->ArticleParIdent(ident);
    if (article == 0) continue;
    const TypeIdentSocket socket = FTableClientsConnectes->Enregistrement(article).SocketClient;
    ClientNumeroDeconnecte(article, false);
    if (TConnexionSocket* connexion = Connexion(socket)) LibererSocket(connexion->Socket.get());
  }
  if (!FTableClientsConnectes) return;
  FTableClientsConnectes.reset();
  SignalerChangementClients(0, GCCC_Finalisation, 0);
}

// Accepting -------------------------------------------------------------------------------

void TCommunicationTcpServeur::ConnexionSocket(TSocketTcp* aSocket) { (void)CreerConnexion(aSocket, false); }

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
  if (!FTableClientsConnectes || (FBlackListe && !FBlackListe->AutoriserEvenement(ip, QString(), delai)) ||
      !AutoriserCreationInfosDistant(adresse)) {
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
  client.TimerInactivite->SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(
      this, [this](TMinuterie* m) { Inactivite(static_cast<int32_t>(m->Tag())); }));
  client.TimerInactivite->Demarrer(DelaiInactiviteTCP, false);
  const uint32_t article = FTableClientsConnectes->CreerArticle(client);
  client = {};
  TConnexionSocket* connexion = Connexion(aSocket);
  connexion->Ident = ident;
  connexion->Flux.Reinitialiser();
  QList<QVariant> valeurs = Octets(adresse);
  if (aContacte) {
    trace.Tracer(Format(QStringLiteral("Client contacté (adresse:%d.%d.%d.%d)"), valeurs), 2);
  } else {
    valeurs.prepend(ident);
    trace.Tracer(Format(QStringLiteral("Connexion tcp acceptée (cnx #%d, adresse:%d.%d.%d.%d)"), valeurs), 2);
  }
  ++FIdentSuivant;
  if (FBlackListe && !FBlackListe->AutoriserEvenement(ip, QString(), delai)) {
    DeconnecterArticle(article, MDA_AdresseIpInterdite, 0);
    return sortir(0);
  }
  if (BlackListage)
    BlackListage->EnregistrerResultatEvenement(
        LoadResString(BlackListageClientServeur_RS_EvenementConnexion), ip, QString(), true,
        LoadResString(aContacte ? CommunicationTcpServeur_RS_DetailConnexion
                                : CommunicationTcpServeur_RS_DetailConnexionClient));
  TypeClientIP cree;
  if (FTableClientsConnectes->LireArticle(article, cree)) {
    cree.PointsBlackListageConnexionARecuperer = true;
    FTableClientsConnectes->ModifierArticle(article, cree);
  }
  cree = {};
  const std::shared_ptr<bool> vivant = FVivantServeur;
  if (SurConnexion) SurConnexion(this, ident, 0);
  if (!*vivant) return ident;
  if (SurCommunicationPrete) SurCommunicationPrete(this, 0, ident);
  if (!*vivant) return ident;
  if (!aContacte) SignalerChangementClients(0, GCCC_Creation, ident);
  if (!*vivant) return ident;
  return sortir(ident);
}

void TCommunicationTcpServeur::DeconnexionSocket(TSocketTcp* aSocket) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.Tracer(QStringLiteral("TCommunicationTcpServeur.DeconnexionSocket() --->"), 2);
  TConnexionSocket* connexion = Connexion(aSocket);
  const bool aContacter = connexion && connexion->Ident == 0;
  uint32_t article = 0;
  TypeClientIP client;
  const std::shared_ptr<bool> vivant = FVivantServeur;
  if (ChercherParSocket(aSocket, article, client)) {
    const int32_t ident = client.IdentConnexion;
    const int32_t identServeur = client.IdentConnexionServeur;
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
  OublierClientAContacter(IdentSocket(aSocket));
  // A client to contact keeps its socket for the next attempt.
  bool contact = aContacter;
  auto it = FTableClientsAContacter->Iterateur();
  while (it.Suivant())
    if (it.Courant().Socket == IdentSocket(aSocket)) contact = true;
  if (contact) {
    if (TConnexionSocket* c = Connexion(aSocket)) c->Ident = 0;
  } else {
    LibererSocket(aSocket);
  }
  trace.Tracer(QStringLiteral("TCommunicationTcpServeur.DeconnexionSocket() <---"), 2);
}

// Clients to contact -----------------------------------------------------------------------

void TCommunicationTcpServeur::AjouterClientAContacter(const QString& aAdresse, const QString& aPort,
                                                       const QString& aNom) {
  auto socket = std::make_unique<TSocketTcp>();
  TSocketTcp* s = AdopterSocket(std::move(socket));
  s->SurConnexion = [this, s] { ClientContacte(s); };
  s->SurErreur = [this, s](TErrorEvent e, int32_t code) {
    if (e == TErrorEvent::eeConnect || e == TErrorEvent::eeLookup)
      ErreurClientAContacter(s);
    else
      GestionErreurSocket(s, e, code);
  };
  TypeClientAContacter entree;
  entree.Adresse = aAdresse.left(60);
  entree.Port = aPort.left(32);
  entree.Nom = aNom.left(48);
  entree.Socket = IdentSocket(s);
  FTableClientsAContacter->CreerArticle(entree);
  SignalerChangementClientsAContacter();
}

void TCommunicationTcpServeur::ContacterClients() {
  bool tentative = false;
  std::vector<uint32_t> articles;
  auto it = FTableClientsAContacter->Iterateur();
  while (it.Suivant())
    if (!it.Courant().CnxEnCours && it.Courant().IdentConnexion == 0) articles.push_back(it.Article()->Numero);
  for (const uint32_t article : articles) {
    TypeClientAContacter entree;
    if (!FTableClientsAContacter->LireArticle(article, entree)) continue;
    TConnexionSocket* connexion = Connexion(entree.Socket);
    TSocketTcp* socket = connexion ? connexion->Socket.get() : nullptr;
    const uint16_t port = PortDepuisTexte(entree.Port);
    if (!socket || port == 0) continue;
    entree.CnxEnCours = true;
    FTableClientsAContacter->ModifierArticle(article, entree);
    socket->Ouvrir(SansEspaces(entree.Adresse), port);
    tentative = true;
  }
  if (tentative) SignalerChangementClientsAContacter();
}

void TCommunicationTcpServeur::ClientContacte(TSocketTcp* aSocket) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.Tracer(QStringLiteral("TCommunicationTcpServeur.ClientContacte () --->"), 2);
  std::vector<uint32_t> articles;
  auto it = FTableClientsAContacter->Iterateur();
  while (it.Suivant())
    if (it.Courant().Socket == IdentSocket(aSocket)) articles.push_back(it.Article()->Numero);
  if (!articles.empty()) {
    const std::shared_ptr<bool> vivant = FVivantServeur;
    const int32_t ident = CreerConnexion(aSocket, true);
    if (!*vivant) return;
    TypeClientAContacter entree;
    if (FTableClientsAContacter->LireArticle(articles.front(), entree)) {
      entree.IdentConnexion = static_cast<uint32_t>(ident);
      entree.WinSocket = ident != 0 ? IdentSocket(aSocket) : AucunSocket;
      entree.CnxEnCours = false;
      FTableClientsAContacter->ModifierArticle(articles.front(), entree);
    }
    SignalerChangementClientsAContacter();
  }
  trace.Tracer(QStringLiteral("TCommunicationTcpServeur.ClientContacte () <---"), 2);
}

void TCommunicationTcpServeur::ErreurClientAContacter(TSocketTcp* aSocket) {
  CodeErreur = 0;
  auto it = FTableClientsAContacter->Iterateur();
  std::vector<uint32_t> articles;
  while (it.Suivant())
    if (it.Courant().Socket == IdentSocket(aSocket)) articles.push_back(it.Article()->Numero);
  for (const uint32_t article : articles) {
    TypeClientAContacter entree;
    if (!FTableClientsAContacter->LireArticle(article, entree)) continue;
    entree.CnxEnCours = false;
    FTableClientsAContacter->ModifierArticle(article, entree);
  }
  SignalerChangementClientsAContacter();
}

void TCommunicationTcpServeur::OublierClientAContacter(TypeIdentSocket aSocket) {
  if (aSocket == AucunSocket) return;
  const uint32_t article = FTableClientsAContacter->ArticleParWinSocket(aSocket);
  if (article == 0) return;
  TypeClientAContacter entree;
  if (!FTableClientsAContacter->LireArticle(article, entree)) return;
  entree.IdentConnexion = 0;
  entree.WinSocket = AucunSocket;
  entree.CnxEnCours = false;
  FTableClientsAContacter->ModifierArticle(article, entree);
}

void TCommunicationTcpServeur::SignalerChangementClientsAContacter() {
  if (SurChangementClientsAContacter) SurChangementClientsAContacter();
}

void TCommunicationTcpServeur::SignalerChangementClients(uint32_t aProfil, TypeGenreChangementClientsConnectes aGenre,
                                                         int32_t aIdent) {
  if (SurChangementClientsConnectes) SurChangementClientsConnectes(aProfil, aGenre, aIdent);
}

// Lookups -----------------------------------------------------------------------------------

uint32_t TCommunicationTcpServeur::ArticleParIdent(int32_t aIdent) const {
  return FTableClientsConnectes ? FTableClientsConnectes->ArticleParIdent(aIdent) : 0;
}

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

bool TCommunicationTcpServeur::ChercherConnexionRacine(int32_t aIdent, TypeClientIP& aClient) const {
  if (!FTableClientsConnectes) return false;
  int32_t ident = aIdent;
  // Each step goes to an older record; the bound only guards against a damaged table.
  for (uint32_t pas = 0; pas <= FTableClientsConnectes->NbArticles(); ++pas) {
    const uint32_t article = FTableClientsConnectes->ArticleParIdent(ident);
    if (article == 0) return false;
    const TypeClientIP& client = FTableClientsConnectes->Enregistrement(article);
    if (EstDirecte(client)) {
      aClient = client;
      return true;
    }
    ident = client.IdentConnexionParent;
  }
  return false;
}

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

TypeGenreProcess TCommunicationTcpServeur::GenreClient(int32_t aIdent) const {
  const uint32_t article = ArticleParIdent(aIdent);
  return article == 0 ? GP_Inconnu : FTableClientsConnectes->Enregistrement(article).GenreClient;
}

// Changes and removal ----------------------------------------------------------------------

void TCommunicationTcpServeur::ModifierClient(uint32_t aArticle, const TypeClientIP& aClient,
                                              bool aNotifierModeExclusif) {
  if (!FTableClientsConnectes || !FTableClientsConnectes->ModifierArticle(aArticle, aClient)) return;
  const std::shared_ptr<bool> vivant = FVivantServeur;
  SignalerChangementClients(aClient.IdentProfilServeur, GCCC_Modification, aClient.IdentConnexion);
  if (*vivant && aNotifierModeExclusif && ModeExclusif)
    EnvoyerModeExclusif(DestinataireUnique(aClient.IdentConnexion), true, GenreChangementPropre);
}

void TCommunicationTcpServeur::ModifierBaseDemandee(int32_t aIdent, TypeGenreBaseDemandee aGenre,
                                                    const QString& aBase) {
  uint32_t article = 0;
  TypeClientIP client;
  if (!ChercherParIdent(aIdent, article, client)) return;
  client.GenreBaseDemandee = aGenre;
  client.StrBaseDemandee = aBase;
  FTableClientsConnectes->ModifierArticle(article, client);
}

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
  if (!*vivant || !directe || socket == AucunSocket) return;
  OublierClientAContacter(socket);
  if (TConnexionSocket* connexion = Connexion(socket)) connexion->Socket->Fermer();  // may remove the record at once
}

void TCommunicationTcpServeur::DeconnecterClient(int32_t aIdent, uint8_t aRaison, double aParametre) {
  if (const uint32_t article = ArticleParIdent(aIdent)) DeconnecterArticle(article, aRaison, aParametre);
}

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
  std::vector<int32_t> enfants;
  for (const uint32_t enfant : FTableClientsConnectes->ListerEnfants(ident))
    enfants.push_back(FTableClientsConnectes->Enregistrement(enfant).IdentConnexion);
  for (const int32_t enfant : enfants)
    if (const uint32_t article = ArticleParIdent(enfant)) ClientNumeroDeconnecte(article, false);
  if (!FTableClientsConnectes) return;
  const uint32_t article = FTableClientsConnectes->ArticleParIdent(ident);
  if (article == 0) return;
  trace.FormatterEtTracer(QStringLiteral("Suppression du client #%d --->"), {ident}, 2);
  FTableClientsConnectes->SupprimerArticle(article);  // its queues and its timer go with it
  const std::shared_ptr<bool> vivant = FVivantServeur;
  SignalerSuppressionInfosDistant(ident, identServeur);
  if (!*vivant) return;
  OublierClientAContacter(socket);
  if (aNotifier) SignalerChangementClients(profil, GCCC_Suppression, ident);
  if (!*vivant) return;
  trace.Tracer(QStringLiteral("TCommunicationTcpServeur.ClientNumeroDeconnecte() <---"), 2);
}

void TCommunicationTcpServeur::Inactivite(int32_t aIdent) {
  if (!DeconnexionClientsTcpMorts) return;
  const uint32_t article = ArticleParIdent(aIdent);
  if (article == 0) return;
  TTraceSimple::Tracer(QStringLiteral("DebugDeconnexionClientsMorts"),
                       Format(LoadResString(CommunicationTcpServeur_RS_ClientInactif_D), {aIdent}), 1);
  DeconnecterArticle(article, MDA_Aucun, 0);
}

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

// Receiving ---------------------------------------------------------------------------------

void TCommunicationTcpServeur::Refuser(const sockaddr_in& aAdresse, const QString& aIdentMachine,
                                       const QString& aRaison) {
  TracesCommunication::Reseau().Tracer(aRaison, 2);
  SignalerMauvaisFormat(aAdresse, aIdentMachine, aRaison);
}

bool TCommunicationTcpServeur::AdmettreMessage(const sockaddr_in& aAdresse, const QString& aIdentMachine,
                                               TypeMessageRecu& aMessage) {
  const int32_t propre = IdentConnexionDecodee();
  if (propre == 0 || !FTableClientsConnectes) return true;
  int32_t& ident = aMessage.Infos.IdentConnexion;
  if (ident == 0) ident = propre;
  if (ident == propre) return true;
  TypeClientIP racine;
  if (ChercherConnexionRacine(ident, racine) && racine.IdentConnexion == propre) return true;
  Refuser(aAdresse, aIdentMachine, Format(LoadResString(CommunicationTcpServeur_RS_IdentEtranger_DD), {ident, propre}));
  return false;
}

bool TCommunicationTcpServeur::AutoriserReception(const sockaddr_in& aAdresse, const QString& aIdentMachine,
                                                  int32_t aIdent) {
  if (!FBlackListe) return true;
  TDateTime delai = 0;
  if (FBlackListe->AutoriserEvenement(TexteIp(aAdresse), aIdentMachine, delai)) return true;
  if (ArticleParIdent(aIdent) != 0) DeconnecterClient(aIdent, MDA_AdresseIpBlacklistee, delai);
  return false;
}

bool TCommunicationTcpServeur::AutoriserOrdreReseau(int32_t aIdent, const TypeChaineCourte128& aNomClasse,
                                                    int32_t aAutorisationsSpeciales,
                                                    int32_t aIdentifiantInterlocuteur) {
  if (ArticleParIdent(aIdent) == 0) return false;
  return SurTraitementOrdreReseauAutorise &&
         SurTraitementOrdreReseauAutorise(aIdent, aNomClasse.VersString(), aAutorisationsSpeciales,
                                          aIdentifiantInterlocuteur);
}

bool TCommunicationTcpServeur::TraiterDemandeIdentConnexion(const TypeInfosEchange& aInfos, const uint8_t* aParametre,
                                                            uint32_t aTaille) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.Tracer(QStringLiteral("TCommunicationTcpServeur.TraiterDemandeIdentConnexion () --->"), 2);
  if (aTaille != 4 && aTaille != 20) return true;
  uint32_t articleParent = 0;
  TypeClientIP parent;
  if (!ChercherParIdent(aInfos.IdentConnexion, articleParent, parent)) return true;
  // Only a relay that logged in may announce the connections it carries.
  if (!EstDirecte(parent) || parent.GenreClient != GP_Relais || !parent.Logue()) {
    Refuser(parent.Adresse, parent.Host,
            Format(LoadResString(CommunicationTcpServeur_RS_AnnonceRefusee_D), {aInfos.IdentConnexion}));
    return true;
  }
  const int32_t identIntermediaire = qFromLittleEndian<int32_t>(aParametre);
  sockaddr_in adresse{};
  if (aTaille == 20) std::memcpy(&adresse, aParametre + 4, sizeof adresse);
  const int32_t ident = FIdentSuivant++;
  TypeClientIP client = TypeClientIP::Nouveau(ident, adresse, TypeDefinitionProtocole::TCP);
  client.IdentConnexionParent = aInfos.IdentConnexion;
  client.IdentConnexionIntermediaire = identIntermediaire;
  client.IdentProfilServeur = parent.IdentProfilServeur;
  client.TimerInactivite->SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(
      this, [this](TMinuterie* m) { Inactivite(static_cast<int32_t>(m->Tag())); }));
  client.TimerInactivite->Demarrer(DelaiInactiviteTCP, false);
  const uint32_t profil = client.IdentProfilServeur;
  FTableClientsConnectes->CreerArticle(client);
  client = {};
  parent = {};
  QList<QVariant> valeurs = Octets(adresse);
  valeurs.prepend(ident);
  trace.Tracer(Format(QStringLiteral("Client #%d connecté à travers un intermédiaire (adresse:%d.%d.%d.%d)"), valeurs),
               2);
  const std::shared_ptr<bool> vivant = FVivantServeur;
  if (SurCommunicationPrete) SurCommunicationPrete(this, identIntermediaire, ident);
  if (!*vivant) return false;
  SignalerChangementClients(profil, GCCC_Creation, ident);
  return *vivant;
}

// Host records ------------------------------------------------------------------------------

bool TCommunicationTcpServeur::AdresseAutoriseePourGenre(const sockaddr_in& aAdresse, const QString& aHost,
                                                         TypeGenreProcess aGenre) {
  const QString ip = TexteIp(aAdresse);
  if (BlackListage)
    BlackListage->EnregistrerResultatEvenement(
        LoadResString(BlackListageClientServeur_RS_EvenementIdentificationMachine), ip, aHost, true,
        LoadResString(CommunicationTcpServeur_RS_DetailIdentificationMachine));
  IBlackListageServeur* b = FBlackListe;
  switch (aGenre) {
    case GP_Serveur: return !b || b->EstUneIPServeurAutorise(ip);
    case GP_Client: return !b || b->EstUneIPClientAutorise(ip);
    case GP_ServeurHttp: return !b || b->EstUneIPServeurHttpAutorise(ip);
    case GP_Relais: return !b || b->EstUneIPRelaisAutorise(ip);
    case GP_ServiceWeb: return !b || b->EstUneIPServiceWebAutorise(ip);
    default: return false;
  }
}

bool TCommunicationTcpServeur::TraiterEnvoyerHost(const sockaddr_in&, const TypeInfosEchange& aInfos, uint32_t,
                                                  const uint8_t* aParametre, uint32_t aTaille) {
  uint32_t article = 0;
  TypeClientIP client;
  if (!ChercherParIdent(aInfos.IdentConnexion, article, client)) return true;
  const int32_t ident = client.IdentConnexion;
  const bool directe = EstDirecte(client);
  const std::shared_ptr<bool> vivant = FVivantServeur;
  constexpr uint32_t TailleAncienne = 53;
  if (aTaille == sizeof(TypeEnvoiHostClient) || aTaille == TailleAncienne) {
    const TypeEnvoiHostClient host = ConvertirHostClient(aParametre, aTaille);
    const auto genre = static_cast<TypeGenreProcess>(host.Genre);
    if (directe && !AdresseAutoriseePourGenre(client.Adresse, host.Host.VersString(), genre)) {
      client = {};
      DeconnecterClient(ident, MDA_AdresseIpInterditeACeTypeDeClient, 0);
      return false;
    }
    client.GenreClient = genre;
    client.Host = host.Host.VersString();
    client.Version = host.Version;
    ModifierClient(article, client, false);
    client = {};
    if (!*vivant) return false;
    SignalerReceptionHostClient(ident, host);
    if (!*vivant) return false;
    if (aTaille == TailleAncienne) {
      if (!directe) return true;
      // The older server record (109 bytes).
      TypeEnvoiHostServeur serveur;
      std::memset(&serveur, 0, sizeof serveur);
      if (RemplirHostServeur) RemplirHostServeur(this, ident, serveur);
      if (!*vivant) return false;
      uint8_t ancien[109] = {};
      std::memcpy(ancien, &serveur.NomFichier, sizeof serveur.NomFichier);
      const TypeChaineCourte31Ansi hote = TypeChaineCourte31Ansi::De(NomHoteLocal());
      std::memcpy(ancien + 51, &hote, sizeof hote);
      qToLittleEndian<uint16_t>(serveur.PortTCP, ancien + 83);
      qToLittleEndian<uint32_t>(serveur.VersionBase.NoVersion, ancien + 89);
      qToLittleEndian<uint32_t>(serveur.VersionBase.NoSousVersion, ancien + 93);
      qToLittleEndian<uint32_t>(serveur.VersionBase.NoRelease, ancien + 97);
      qToLittleEndian<uint32_t>(serveur.VersionBase.NoSousRelease, ancien + 101);
      qToLittleEndian<uint32_t>(serveur.IdentProfilServeur, ancien + 105);
      EnvoyerOrdre(DestinataireUnique(ident), CM_ENVOYER_HOST, 0, ancien, sizeof ancien);
      return true;
    }
  }
  client = {};
  if (directe) EnvoyerHostServeur(DestinataireUnique(ident));
  return true;
}

bool TCommunicationTcpServeur::TraiterDemanderHost(const sockaddr_in&, const TypeInfosEchange& aInfos, uint32_t,
                                                   const uint8_t*, uint32_t) {
  EnvoyerHostServeur(DestinataireUnique(aInfos.IdentConnexion));
  return true;
}

bool TCommunicationTcpServeur::TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos,
                                                  uint32_t aOrdreId, const uint8_t* aParametre, uint32_t aTaille) {
  uint32_t article = 0;
  TypeClientIP client;
  // The notice of a connection behind an intermediary leaves the intermediary's socket open:
  // the frames that follow it on that socket are decoded as well.
  const int32_t propre = IdentConnexionDecodee();
  const bool enfant = propre != 0 && aInfos.IdentConnexion != 0 && aInfos.IdentConnexion != propre;
  const std::shared_ptr<bool> vivant = FVivantServeur;
  if (aInfos.IdentConnexion != 0 || ChercherParAdresse(aAdresse, article, client)) {
    client = {};
    (void)TCommunicationTcp::TraiterDeconnexion(aAdresse, aInfos, aOrdreId, aParametre, aTaille);
  }
  return enfant && *vivant && Actif();
}

// Sending -------------------------------------------------------------------------------------

void TCommunicationTcpServeur::EnvoyerTrame(const TypeInfosEchange& aDestinataire, const QByteArray& aTrame) {
  if (!FTableClientsConnectes) return;
  const auto envoyer = [&](const TypeClientIP& aCible) {
    if (TConnexionSocket* connexion = Connexion(aCible.SocketClient))
      EnvoyerTrameSurSocket(connexion->Socket.get(), aTrame, connexion->Flux.Envoi());
  };
  const TypeGenreEchange genre = aDestinataire.Genre;
  if (genre == GE_Unique) {
    TypeClientIP racine;
    if (ChercherConnexionRacine(aDestinataire.IdentConnexion, racine) && racine.SocketClient != AucunSocket)
      envoyer(racine);
    return;
  }
  if (genre == GE_Diffusion || static_cast<uint8_t>(genre) > GE_TousLoguesAvecBasePublieeDemandee) return;
  std::vector<int32_t> cibles;
  auto it = FTableClientsConnectes->IndexIdent().Iterateur();
  while (it.Suivant()) {
    const TypeClientIP& c = it.Courant();
    if (!EstDirecte(c) || c.IdentConnexion == aDestinataire.IdentConnexion || c.SocketClient == AucunSocket) continue;
    const bool retenu = genre == GE_TousConnectes || genre == GE_TousConnectesSauf ||
                        ((genre == GE_TousLogues || genre == GE_TousLoguesSauf) && c.Logue()) ||
                        (genre == GE_TousLoguesAvecBasePublieeDemandee && c.Logue() &&
                         c.GenreBaseDemandee == GBD_BasePubliee);
    if (retenu) cibles.push_back(c.IdentConnexion);
  }
  // A send may close a connection (its backlog is full): each target is read again.
  const std::shared_ptr<bool> vivant = FVivantServeur;
  for (const int32_t ident : cibles) {
    if (!*vivant || !FTableClientsConnectes) return;
    const uint32_t article = FTableClientsConnectes->ArticleParIdent(ident);
    if (article == 0) continue;
    const TypeClientIP cible = FTableClientsConnectes->Enregistrement(article);
    envoyer(cible);
  }
}

void TCommunicationTcpServeur::EnvoyerIdentConnexion(const TypeInfosEchange& aDestinataire, int32_t aValeur1,
                                                     int32_t aValeur2) {
  uint8_t charge[8];
  qToLittleEndian<int32_t>(aValeur1, charge);
  qToLittleEndian<int32_t>(aValeur2, charge + 4);
  EnvoyerOrdre(aDestinataire, CM_ENVOYER_IDENT_CONNEXION, 0, charge, sizeof charge);
}

void TCommunicationTcpServeur::EnvoyerReponseIdentification(int32_t aIdent, uint8_t aDrapeau, const void* aReponse,
                                                            uint32_t aTaille) {
  if (ArticleParIdent(aIdent) == 0) return;
  QByteArray reponse(static_cast<const char*>(aReponse), static_cast<qsizetype>(aTaille));
  constexpr qsizetype PositionLogin = 8;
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
  if (!aLaisserCle && reponse.size() >= PositionCle + static_cast<qsizetype>(sizeof(TypeChaineCourte60))) {
    const TypeChaineCourte60 cle = TypeChaineCourte60::De(TCustomCodage::GetRandomString(60, false, true, true));
    std::memcpy(reponse.data() + PositionCle, &cle, sizeof cle);
  }
  EnvoyerOrdre(DestinataireUnique(aIdent), CM_REPONDRE_AUTHENTIFICATION, 0, reponse.constData(),
               static_cast<uint32_t>(reponse.size()));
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
  client.InfosFluxDonnees = aFlux;
  const TypeIdentSocket socket = EstDirecte(client) ? client.SocketClient : AucunSocket;
  FTableClientsConnectes->ModifierArticle(article, client);
  if (TConnexionSocket* connexion = Connexion(socket)) connexion->Flux = aFlux;
}

// Exclusive mode, lock, long processing ----------------------------------------------------

bool TCommunicationTcpServeur::ChangerModeExclusifPropre(bool aValeur) {
  if (ModeExclusif == aValeur || ModeExclusifVerrouille) return false;
  ModeExclusif = aValeur;
  return true;
}

bool TCommunicationTcpServeur::ChangerModeExclusifConnexion(bool aValeur, int32_t aIdent) {
  uint32_t article = 0;
  TypeClientIP client;
  if (!ChercherParIdent(aIdent, article, client) || client.ModeExclusif == aValeur || ModeExclusifVerrouille)
    return false;
  client.ModeExclusif = aValeur;
  FTableClientsConnectes->ModifierArticle(article, client);
  return true;
}

bool TCommunicationTcpServeur::ChangerVerrouPropre(bool aValeur) {
  if (ModeExclusifVerrouille == aValeur) return false;
  ModeExclusifVerrouille = aValeur;
  return true;
}

bool TCommunicationTcpServeur::ChangerVerrouConnexion(bool aValeur, int32_t aIdent) {
  if (!FTableClientsConnectes) return false;
  std::vector<uint32_t> articles;
  auto it = FTableClientsConnectes->IndexIdent().Iterateur();
  while (it.Suivant()) {
    const TypeClientIP& c = it.Courant();
    if ((aIdent == 0 || c.IdentConnexion == aIdent) && c.ModeExclusifVerrouille != aValeur && c.Logue() &&
        (c.GenreClient == GP_Client || c.GenreClient == GP_ServeurHttp || c.GenreClient == GP_ServiceWeb) &&
        c.GenreBaseDemandee == GBD_BasePubliee)
      articles.push_back(it.Article()->Numero);
  }
  for (const uint32_t article : articles) {
    TypeClientIP c;
    if (!FTableClientsConnectes->LireArticle(article, c)) continue;
    c.ModeExclusifVerrouille = aValeur;
    FTableClientsConnectes->ModifierArticle(article, c);
  }
  ChangerVerrouModeExclusif(NombreVerrous() > 0, GenreChangementPropre, 0);
  return !articles.empty();
}

bool TCommunicationTcpServeur::ChangerTraitementLongPropre(bool aValeur) {
  if (TraitementLongEnCours == aValeur) return false;
  TraitementLongEnCours = aValeur;
  return true;
}

bool TCommunicationTcpServeur::ChangerTraitementLongConnexion(bool aValeur, int32_t aIdent) {
  uint32_t article = 0;
  TypeClientIP client;
  if (!ChercherParIdent(aIdent, article, client) || client.TraitementLongEnCours == aValeur) return false;
  client.TraitementLongEnCours = aValeur;
  FTableClientsConnectes->ModifierArticle(article, client);
  bool enCours = false;
  auto it = FTableClientsConnectes->IndexIdent().Iterateur();
  while (it.Suivant())
    if (it.Courant().Logue() && it.Courant().TraitementLongEnCours) enCours = true;
  ChangerTraitementLong(enCours, GenreChangementPropre, 0);
  return true;
}

int TCommunicationTcpServeur::NombreVerrous() const {
  if (!FTableClientsConnectes) return 0;
  int n = 0;
  auto it = FTableClientsConnectes->IndexIdent().Iterateur();
  while (it.Suivant())
    if (it.Courant().Logue() && it.Courant().ModeExclusifVerrouille) ++n;
  return n;
}

QString TCommunicationTcpServeur::NomGenre(uint8_t aGenre, int32_t aIdent) const {
  if (aGenre == GenreChangementConnexion) {
    const uint32_t article = ArticleParIdent(aIdent);
    if (article != 0) return NomGenreProcess(FTableClientsConnectes->Enregistrement(article).GenreClient);
  }
  return NomGenreProcess(GenreApplication);
}

void TCommunicationTcpServeur::JournaliserSecurite(const QString& aDetail, const QString& aTexte) {
  if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(LoadResString(BlackListageClientServeur_RS_CategorieSecurite),
                               LoadResString(I_JournalEvenements_RS_PrioriteInfo), aDetail, aTexte, 1);
}

void TCommunicationTcpServeur::EvenementModeExclusif(bool aValeur, uint8_t aGenre, int32_t aIdent) {
  const QString action = LoadResString(ActionModeExclusif == AE_ChangementConnexion
                                           ? CommunicationTcpServeur_RS_ActionConnexion
                                           : CommunicationTcpServeur_RS_ActionManuelle);
  const QString genre = NomGenre(aGenre, aIdent);
  JournaliserSecurite(LoadResString(CommunicationTcpServeur_RS_DetailModeExclusif),
                      Format(LoadResString(CommunicationTcpServeur_RS_ChangementModeExclusif_SDSSSD),
                             {genre, aIdent, TexteBooleen(aValeur), TexteBooleen(ValidationModeExclusif), action,
                              IdentDemandeurModeExclusif}));
  TTraceSimple::FormatterEtTracer(
      TracesCommunication::NomDebugME,
      QStringLiteral("Changement mode exclusif du %s #%d, Valeur = %s, Validation = %s, Action = %s, "
                     "IdentDemandeur = %d"),
      {genre, aIdent, TexteBooleen(aValeur), TexteBooleen(ValidationModeExclusif), action, IdentDemandeurModeExclusif},
      1);
  TCommunicationTcp::EvenementModeExclusif(aValeur, aGenre, aIdent);
}

void TCommunicationTcpServeur::EvenementVerrou(bool aValeur, uint8_t aGenre, int32_t aIdent) {
  const QString genre = NomGenre(aGenre, aIdent);
  const int reste = NombreVerrous();
  JournaliserSecurite(LoadResString(CommunicationTcpServeur_RS_DetailVerrou),
                      Format(LoadResString(CommunicationTcpServeur_RS_ChangementVerrou_SDSD),
                             {genre, aIdent, TexteBooleen(aValeur), reste}));
  TTraceSimple::FormatterEtTracer(
      TracesCommunication::NomDebugME,
      QStringLiteral("Changement de verrou mode exclusif du %s #%d, Valeur = %s, Reste %d verrou(s)."),
      {genre, aIdent, TexteBooleen(aValeur), reste}, 1);
  TCommunicationTcp::EvenementVerrou(aValeur, aGenre, aIdent);
}

void TCommunicationTcpServeur::EnvoyerModeExclusif(const TypeInfosEchange& aDestinataire, bool aValeur,
                                                   uint8_t aGenre) {
  const QByteArray charge = ChargesConnexion::ModeExclusifModifie(aGenre, aValeur, ValidationModeExclusif,
                                                                  ActionModeExclusif, IdentDemandeurModeExclusif);
  EnvoyerOrdre(aDestinataire, CM_MODE_EXCLUSIF_MODIFIE, 0, charge.constData(), static_cast<uint32_t>(charge.size()));
}

void TCommunicationTcpServeur::EnvoyerVerrou(const TypeInfosEchange& aDestinataire, bool aValeur, uint8_t aGenre) {
  const QByteArray charge = ChargesConnexion::VerrouModeExclusifModifie(aGenre, aValeur);
  EnvoyerOrdre(aDestinataire, CM_VERROU_MODE_EXCLUSIF_MODIFIE, 0, charge.constData(),
               static_cast<uint32_t>(charge.size()));
}

void TCommunicationTcpServeur::EnvoyerTraitementLong(const TypeInfosEchange& aDestinataire, bool aValeur,
                                                     uint8_t) {
  uint8_t charge[403] = {};
  charge[0] = aValeur ? 1 : 0;
  EnvoyerOrdre(aDestinataire, CM_TRAITEMENT_LONG_MODIFIE, 0, charge, sizeof charge);
}

bool TCommunicationTcpServeur::TraiterEnvoyerTraitementLong(const TypeInfosEchange& aInfos, const uint8_t* aParametre,
                                                            uint32_t aTaille) {
  if (aTaille != 403 || ArticleParIdent(aInfos.IdentConnexion) == 0) return true;
  const bool demande = aParametre[0] != 0;
  uint8_t reponse = 0;
  if (demande != TraitementLongEnCours) {
    const std::shared_ptr<bool> vivant = FVivantServeur;
    ChangerTraitementLong(demande, GenreChangementConnexion, aInfos.IdentConnexion);
    if (!*vivant) return false;
    reponse = demande ? 1 : 0;
  }
  EnvoyerOrdre(DestinataireUnique(aInfos.IdentConnexion), CM_REPONDRE_TRAITEMENT_LONG, 0, &reponse, 1);
  return true;
}
