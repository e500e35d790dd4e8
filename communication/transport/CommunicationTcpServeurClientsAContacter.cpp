// The clients the server connects to itself: their entries, the attempts every
// PeriodeClientsAContacter, and what follows a connection or a failure.
#include "communication/transport/CommunicationTcpServeur.h"

#include "communication/transport/OutilsTransport_p.h"

using OutilsTransport::IdentSocket;
using OutilsTransport::SansEspaces;


// Keeps outgoing clients connected by retrying their table entries from a timer. Adding an entry
// creates its socket and hooks its callbacks but opens nothing; each pass of ContacterClients
// opens the sockets of entries that have neither an attempt under way nor a connection. The
// outcome comes back through the callbacks: ClientContacte records the new ident,
// ErreurClientAContacter releases the entry for the next pass. OublierClientAContacter makes a
// connected entry eligible again. The Socket field stays the same throughout, while WinSocket is
// set only for an accepted connection.
void TCommunicationTcpServeur::AjouterClientAContacter(const QString& aAdresse, const QString& aPort,
                                                       const QString& aNom) {
  auto socket = std::make_unique<TSocketTcp>();
  TSocketTcp* s = AdopterSocket(std::move(socket));
  s->SurConnexion = [this, s] { ClientContacte(s); };
  s->SurErreur = [this, s](TErrorEvent e, int32_t code) {
    // Only a failed connect or lookup concerns the attempt; other errors take the common socket
    // error path.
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
  // Articles are gathered first and changed afterwards, so no record is modified while the
  // iterator walks the table.
  while (it.Suivant())
    if (!it.Courant().CnxEnCours && it.Courant().IdentConnexion == 0) articles.push_back(it.Article()->Numero);
  for (const uint32_t article : articles) {
    TypeClientAContacter entree;
    if (!FTableClientsAContacter->LireArticle(article, entree)) continue;
    TConnexionSocket* connexion = Connexion(entree.Socket);
    TSocketTcp* socket = connexion ? connexion->Socket.get() : nullptr;
    const uint16_t port = PortDepuisTexte(entree.Port);
    if (!socket || port == 0) continue;
    // The flag is stored before opening: a failure reported from inside Ouvrir clears it, and
    // storing it afterwards would leave the entry marked busy and excluded from later passes.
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
    // CreerConnexion can end in the destruction of this object; the local copy keeps the flag
    // readable, and no member is touched once it is false.
    const std::shared_ptr<bool> vivant = FVivantServeur;
    const int32_t ident = CreerConnexion(aSocket, true);
    if (!*vivant) return;
    TypeClientAContacter entree;
    if (FTableClientsAContacter->LireArticle(articles.front(), entree)) {
      // A refused connection gives ident 0 and no WinSocket, which makes the entry eligible again
      // at the next pass.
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
  // A refused or forgotten entry holds AucunSocket, so searching for that value could match an
  // idle entry.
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
