/*
 * Joins the two halves of a relay: a server side that accepts connections and a client side that
 * holds one link to the data server. Each forwarded connection has a local ident and an ident on
 * the data server; frames going up are readdressed from the first to the second, frames coming
 * down the other way. A new connection is announced over the link and forwards nothing until the
 * data server's ident for it arrives, under a deadline. The two sides reach each other through
 * ClientServeurLie and share the server side's connection table, where both idents sit in one
 * record. When the link drops, the server side is stopped too.
 */
#include "communication/endpoints/KrRelais.h"

#include <cstring>
#include <typeinfo>

#include "communication/security/ChargesConnexion.h"
#include "communication/transport/CommunicationTcpClient.h"
#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/security/XiConnexions.h"
#include "foundation/net/KrIPAddress.h"

namespace {

// A connection that is its own parent is attached straight to this relay. Any other one came
// through a downstream relay, so closing it means removing its record, not closing a socket of its
// own.
[[nodiscard]] bool EstDirecte(const TypeClientIP& aClient) {
  return aClient.IdentConnexionParent == aClient.IdentConnexion;
}

const QString& EvenementIdentification() {
  static const QString nom = QStringLiteral("Identification");
  return nom;
}

// The linked endpoint as a T: the exact class is told by its type alone, which costs a small part
// of a dynamic_cast through this hierarchy, and every forwarded frame asks; a class derived from
// T still answers through dynamic_cast.
template <class T>
T* LieComme(TKrClientServeur* aLie) {
  // Null has to leave first: typeid on a dereferenced null pointer throws std::bad_typeid. The
  // static_cast after it is valid because the dynamic type has just been found to be exactly T.
  if (!aLie) return nullptr;
  if (typeid(*aLie) == typeid(T)) return static_cast<T*>(aLie);
  return dynamic_cast<T*>(aLie);
}

const QString& EvenementAuthentification() {
  static const QString nom = QStringLiteral("Authentification");
  return nom;
}

}  // namespace

// Server side ------------------------------------------------------------------------------

TKrServeurRelais::TKrServeurRelais() { GenreRelais = 2; }

TKrServeurRelais::~TKrServeurRelais() = default;

// Starts the deadline before the request goes out, so a wait is already registered whenever the
// answer comes. The timer carries the local ident as its tag, which is how the handler knows the
// connection. Announcing the same ident again replaces its timer, so there is at most one wait per
// ident. The answer ends in IdentConnexionEnfantRecue, the deadline in IdentNonRecu.
void TKrServeurRelais::Annoncer(TCommunicationTcpClient& aLien, int32_t aIdent, const sockaddr_in& aAdresse) {
  auto& attente = FAttentesIdent[aIdent];
  attente = std::make_unique<TMinuterie>();
  attente->DefinirTag(aIdent);
  attente->SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(
      this, [this](TMinuterie* m) { IdentNonRecu(static_cast<int32_t>(m->Tag())); }));
  attente->Demarrer(DelaiIdentServeur, false);
  aLien.EnvoyerDemandeIdentConnexion(aIdent, aAdresse);
}

// Sends away a connection whose ident on the data server did not come in time. aIdent is passed by
// value, so it stays usable once the timer that held it as a tag is destroyed. A record that is
// gone or already marked ready is left alone.
void TKrServeurRelais::IdentNonRecu(int32_t aIdent) {
  FAttentesIdent.erase(aIdent);  // the timer firing now: nothing of it is touched after its event
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  uint32_t article = 0;
  TypeClientIP client;
  if (!tcp || !tcp->ChercherParIdent(aIdent, article, client) || client.ConnexionPrete) return;
  TracesCommunication::Reseau().FormatterEtTracer(
      QStringLiteral("Pas d'ident du serveur de données pour le client #%d en %d ms : on le déconnecte"),
      {aIdent, static_cast<qlonglong>(DelaiIdentServeur)}, 1);
  // Ready, it goes with its socket; without one (it left meanwhile), at once.
  const bool socket = EstDirecte(client) && client.SocketClient != AucunSocket;
  // The flag is written to the table before the removal is started, because the removal works from
  // the stored record and not from this local copy. What the branch below needs from the copy was
  // read into socket beforehand, as the copy is emptied next.
  client.ConnexionPrete = true;
  (void)tcp->TableClientsConnectes()->ModifierArticle(article, client);
  client = {};
  if (socket)
    tcp->DeconnecterArticle(article, MDA_Aucun, 0);
  else
    tcp->ClientNumeroDeconnecte(article, true);
}

TKrClientRelais* TKrServeurRelais::ClientRelais() const { return LieComme<TKrClientRelais>(ClientServeurLie); }

// Null when the linked endpoint is missing, is not a relay client, or has its TCP side down.
// Callers treat null as nothing can be forwarded, so the result must be tested at each use and not
// kept across calls that may drop the link.
TCommunicationTcpClient* TKrServeurRelais::LienActif() const {
  TKrClientRelais* client = ClientRelais();
  return client && client->EstTcpActif() ? client->CommunicationTcpClient() : nullptr;
}

// Gives the data server's ident even for a connection not marked ready; 0 when the record is
// unknown or has no such ident yet. Forwarding uses IdentServeurPret instead, which also asks for
// readiness.
int32_t TKrServeurRelais::IdentServeurDe(int32_t aIdent) {
  TypeClientIP client;
  return LireClient(aIdent, client) ? client.IdentConnexionServeur : 0;
}

// The gate for traffic going up. With local ident 12 known to the data server as 40, it returns 40
// once the record is ready and 0 before that, and callers drop or refuse the frame on 0.
int32_t TKrServeurRelais::IdentServeurPret(int32_t aIdent) {
  const TypeClientIP* client = ClientEnPlace(aIdent);
  return client && client->ConnexionPrete ? client->IdentConnexionServeur : 0;
}

// The way back: for the same pair, 40 gives 12. An ident of 0 means none was assigned, so it is
// refused before the search and cannot match a record still waiting for its ident. A result other
// than 0 also proves that the TCP server transport exists.
int32_t TKrServeurRelais::IdentLocalDe(int32_t aIdentServeur) {
  if (aIdentServeur == 0 || !CommunicationTcpServeur()) return 0;
  const TypeClientIP* client = CommunicationTcpServeur()->ClientParIdentServeurEnPlace(aIdentServeur);
  return client ? client->IdentConnexion : 0;
}

// Records the outcome against both the address and the host name of the connection. aEchec true
// counts a failure, false a success.
void TKrServeurRelais::Scorer(const QString& aEvenement, const TypeClientIP& aClient, bool aEchec) {
  BlackListe().EnregistrerResultatEvenement(aEvenement, TIPAddress::EnChaine(aClient.Adresse.sin_addr.s_addr),
                                            aClient.Host, aEchec, aEvenement);
}

// Stamps the relay's own server profile on the new record and, when the link is up, holds it as
// not ready until the data server answers. The inherited handling runs in each case, after the
// record has been written and the announcement sent.
void TKrServeurRelais::ConnexionServeur(TCommunicationTcp* aSender, int32_t aIdent, int32_t aIdentServeur) {
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  TCommunicationTcpClient* lien = LienActif();
  uint32_t article = 0;
  TypeClientIP client;
  if (tcp && tcp->ChercherParIdent(aIdent, article, client)) {
    client.IdentProfilServeur = IdentProfilServeur();
    // Without a link the connection is never announced: it stays an ordinary record, removed
    // with its socket, and nothing it sends is forwarded.
    client.ConnexionPrete = lien == nullptr;
    // The address is saved because the copy of the record is emptied before Annoncer is called.
    const sockaddr_in adresse = client.Adresse;
    (void)tcp->TableClientsConnectes()->ModifierArticle(article, client);
    client = {};
    if (lien) Annoncer(*lien, aIdent, adresse);
  }
  TKrServeur::ConnexionServeur(aSender, aIdent, aIdentServeur);
}

// A connection behind a downstream relay takes this path for its announcement: it has an
// intermediate ident and is not its own parent. It is put back to not ready, so IdentServeurPret
// gives 0 until the data server has assigned its ident. For the rest only the inherited handling
// runs.
void TKrServeurRelais::CommunicationPrete(TCommunicationTcp* aSender, int32_t aIdentIntermediaire, int32_t aIdent) {
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  TCommunicationTcpClient* lien = LienActif();
  uint32_t article = 0;
  TypeClientIP client;
  if (aSender == CommunicationTcp() && aIdentIntermediaire != 0 && lien && tcp &&
      tcp->ChercherParIdent(aIdent, article, client) && !EstDirecte(client)) {
    client.ConnexionPrete = false;
    const sockaddr_in adresse = client.Adresse;
    (void)tcp->TableClientsConnectes()->ModifierArticle(article, client);
    client = {};
    Annoncer(*lien, aIdent, adresse);
  }
  client = {};
  TKrServeur::CommunicationPrete(aSender, aIdentIntermediaire, aIdent);
}

// Ends the wait opened by Annoncer. The timer goes first, so the deadline can no longer send away
// a connection whose ident has just arrived.
void TKrServeurRelais::IdentConnexionEnfantRecue(int32_t aIdent, int32_t aIdentServeur) {
  FAttentesIdent.erase(aIdent);
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  uint32_t article = 0;
  TypeClientIP client;
  if (!tcp || !tcp->ChercherParIdent(aIdent, article, client)) {
    // Gone here before its ident came (its deadline passed): the data server is told.
    SuppressionInfosDistant(aIdent, aIdentServeur);
    return;
  }
  // Stored whatever follows. If the connection turns out to have left, its removal needs this
  // ident to name it to the data server.
  client.IdentConnexionServeur = aIdentServeur;
  // A connection behind a downstream relay is accepted without looking at its socket; a direct one
  // must still have its own. Only a direct connection without a socket falls through to the
  // removal below.
  if (client.SocketClient != AucunSocket || !EstDirecte(client)) {
    client.ConnexionPrete = true;
    tcp->ModifierClient(article, client, false);
    return;
  }
  // It left before the data server accepted it: its record goes, which tells the data server.
  (void)tcp->TableClientsConnectes()->ModifierArticle(article, client);
  client = {};
  tcp->ClientNumeroDeconnecte(article, true);
}

// Here aIdentServeur is the data server's ident, and one with no local connection is ignored. The
// cause MDA_Aucun is replaced by MDA_Silencieux, while other causes go on unchanged with aParam.
void TKrServeurRelais::EnfantRenvoye(int32_t aIdentServeur, uint8_t aCause, double aParam) {
  const int32_t local = IdentLocalDe(aIdentServeur);
  if (local == 0) return;
  TracesCommunication::Reseau().FormatterEtTracer(
      QStringLiteral("Client #%d renvoyé par le serveur de données (raison %d)"), {local, static_cast<int>(aCause)}, 2);
  // Told why, then closed (a connection behind a downstream relay: its record goes, the
  // downstream relay told); its removal tells the data server it left.
  CommunicationTcpServeur()->DeconnecterClient(local, aCause == MDA_Aucun ? static_cast<uint8_t>(MDA_Silencieux) : aCause, aParam);
}

// The connection itself said it is leaving. Whether it is direct is read before the copy is
// emptied, since that decides between closing the socket and removing the record. The inherited
// handling comes last and runs even when the ident is unknown.
void TKrServeurRelais::DeconnexionApplicatifRecue(TCommunicationTcp* aSender, int32_t aIdent, uint8_t aCause,
                                                  double aParam) {
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  uint32_t article = 0;
  TypeClientIP client;
  if (tcp && tcp->ChercherParIdent(aIdent, article, client)) {
    const bool directe = EstDirecte(client);
    client = {};
    if (directe)
      tcp->DeconnecterClient(aIdent, MDA_Aucun, 0);  // closed without a notice
    else
      tcp->ClientNumeroDeconnecte(article, true);
  }
  TKrServeur::DeconnexionApplicatifRecue(aSender, aIdent, aCause, aParam);
}

// The host record goes up only for a ready connection and over a live link, otherwise it is not
// sent on. The inherited handling keeps it here in both cases.
void TKrServeurRelais::ReceptionHostClient(TCommunicationIp* aSender, int32_t aIdent, const TypeEnvoiHostClient& aHost) {
  if (TCommunicationTcpClient* lien = LienActif()) {
    if (const int32_t identServeur = IdentServeurPret(aIdent))
      lien->EnvoyerOrdre({identServeur, GE_Unique}, CM_ENVOYER_HOST, 0, &aHost, sizeof aHost);
  }
  TKrServeur::ReceptionHostClient(aSender, aIdent, aHost);
}

// Tries the order here first and forwards it only when it was not dealt with locally. The payload
// is passed on as the bytes received, so the relay needs no knowledge of an order's class to carry
// it. Orders addressed to more than one connection are ignored in this direction.
void TKrServeurRelais::ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) {
  if (aReception.Destinataire.Genre != GE_Unique) return;
  // The parameter is const, so a copy is made to carry the class that was looked up; this spares
  // the local handling a second look-up by name. An unknown name leaves Classe null and skips the
  // local attempt.
  TReceptionOrdreReseau reception = aReception;
  reception.Classe = ClasseOrdreParNom(aReception.NomClasse);
  if (reception.Classe && DeserialiserEtGererOrdreReseauTcp(reception, true)) return;
  TCommunicationTcpClient* lien = LienActif();
  // Never under ident 0: on the link it would name the relay itself.
  const int32_t identServeur = IdentServeurPret(aReception.Destinataire.IdentConnexion);
  if (!lien || identServeur == 0) {
    RepondreRetransmissionImpossible(aReception);
    return;
  }
  lien->EnvoyerOrdreReseau({identServeur, GE_Unique}, aReception.NomClasse, aReception.AutorisationsSpeciales,
                           aReception.IdentifiantInterlocuteur, aReception.Donnees, aReception.Taille);
}

// Returns true even when nothing could be sent: the request is taken over here and must not be
// handled as if this relay were the data server. The payload goes on unread, under the data
// server's ident.
bool TKrServeurRelais::DemandeIdentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  TCommunicationTcpClient* lien = LienActif();
  const int32_t identServeur = IdentServeurPret(aIdent);
  if (lien && identServeur != 0) lien->TransmettreDemandeIdentification(identServeur, aDonnees, aTaille);
  return true;
}

// Same rule as for identification: forwarded unread when the connection is ready, dropped
// otherwise, and reported as taken in both cases.
bool TKrServeurRelais::DemandeAuthentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  TCommunicationTcpClient* lien = LienActif();
  const int32_t identServeur = IdentServeurPret(aIdent);
  if (lien && identServeur != 0) lien->TransmettreDemandeAuthentification(identServeur, aDonnees, aTaille);
  return true;
}

// Unlike the two requests before it, this one is decoded and rebuilt, because the profile in it
// has to be replaced. Only the requested status is kept from the payload; one that cannot be
// decoded is dropped.
bool TKrServeurRelais::DemandeLogin(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  TCommunicationTcpClient* lien = LienActif();
  const int32_t identServeur = IdentServeurPret(aIdent);
  uint32_t profilDemande = 0;
  TypeStatutConnection statut = NonAutorise;
  if (!lien || identServeur == 0 || !ChargesConnexion::LireDemandeLogin(aDonnees, aTaille, profilDemande, statut))
    return true;
  // Always the relay's own profile, whatever the connection asked for.
  lien->EnvoyerDemandeLogin(identServeur, static_cast<int32_t>(IdentProfilServeur()), statut);
  return true;
}

bool TKrServeurRelais::AnnulerLogin(int32_t aIdent) {
  // A connection the data server has not accepted cannot have logged in; forwarding its
  // cancel under ident 0 would cancel the relay's own login.
  if (IdentServeurDe(aIdent) == 0) return true;
  return TKrServeur::AnnulerLogin(aIdent);
}

// The payload must be exactly 1 byte, which is the only one read. Another size, an unready
// connection or a link that is down drops the request, which still counts as taken.
bool TKrServeurRelais::DemandeModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  TCommunicationTcpClient* lien = LienActif();
  const int32_t identServeur = IdentServeurPret(aIdent);
  if (lien && identServeur != 0 && aTaille == 1) lien->EnvoyerDemandeModeExclusif({identServeur, GE_Unique}, aDonnees[0]);
  return true;
}

// As above with exactly 2 bytes, both handed on in the order received.
bool TKrServeurRelais::QuitterModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  TCommunicationTcpClient* lien = LienActif();
  const int32_t identServeur = IdentServeurPret(aIdent);
  if (lien && identServeur != 0 && aTaille == 2)
    lien->EnvoyerQuitterModeExclusif({identServeur, GE_Unique}, aDonnees[0], aDonnees[1], false);
  return true;
}

// aIdent is the data server's ident here, not a local one. The transport needs no null test of its
// own, because IdentLocalDe returns 0 when there is none.
void TKrServeurRelais::AffecterBaseDemandee(int32_t aIdent, TypeGenreBaseDemandee aGenre, const QString& aBase) {
  if (const int32_t local = IdentLocalDe(aIdent)) CommunicationTcpServeur()->ModifierBaseDemandee(local, aGenre, aBase);
}

// Takes the data server's verdict on an identification, updates the record when it is positive,
// scores it and passes the answer down. The payload must hold at least the fixed header; an answer
// for an ident no longer in the table is dropped.
void TKrServeurRelais::ReponseIdentificationEnfant(int32_t aIdentServeur, const uint8_t* aDonnees, uint32_t aTaille) {
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  uint32_t article = 0;
  TypeClientIP client;
  if (!tcp || aTaille < sizeof(TypeEnteteReponseIdentification) ||
      !tcp->ChercherParIdentServeur(aIdentServeur, article, client))
    return;
  TypeEnteteReponseIdentification entete;
  // Copied instead of cast, since a received buffer promises no alignment for the structure. The
  // payload may be longer than the header, and the whole of it is forwarded.
  std::memcpy(&entete, aDonnees, sizeof entete);
  const bool accepte = entete.Resultat == ResultatIdentificationAcceptee;
  if (accepte) {
    client.GenreUtilisateur = entete.GenreUtilisateur;
    client.IdentUtilisateur = entete.IdentUtilisateur;
    client.Login = entete.Login;
    client.IdentEtendu = entete.IdentEtendu;
    tcp->ModifierClient(article, client, false);
  }
  const int32_t ident = client.IdentConnexion;
  const bool directe = EstDirecte(client);
  // Scored while the copy still holds the address and host name, as it is emptied on the next
  // line. Refusals and acceptances are both recorded, unlike authentication, where a success
  // counts only under a condition.
  Scorer(EvenementIdentification(), client, !accepte);
  client = {};
  // A direct connection does not get the login back; a downstream relay does.
  tcp->EnvoyerReponseIdentification(ident, directe ? 0 : 1, aDonnees, aTaille);
}

// Scores the result, sends the answer down and, on acceptance, switches the connection to ciphered
// traffic. Ident and directness are taken out of the record early, because the copy is emptied
// before anything is sent.
void TKrServeurRelais::ReponseAuthentificationEnfant(int32_t aIdentServeur, const uint8_t* aDonnees,
                                                     uint32_t aTaille) {
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  uint32_t article = 0;
  TypeClientIP client;
  if (!tcp || aTaille < sizeof(TypeEnteteReponseAuthentification) ||
      !tcp->ChercherParIdentServeur(aIdentServeur, article, client))
    return;
  TypeEnteteReponseAuthentification entete;
  std::memcpy(&entete, aDonnees, sizeof entete);
  const int32_t ident = client.IdentConnexion;
  const bool directe = EstDirecte(client);
  // A result other than acceptance counts as a failure. An acceptance is scored only while the
  // record says there are points to recover, and the mark is then cleared and stored, so a later
  // acceptance does not score again.
  if (entete.Resultat != ResultatAuthentificationAcceptee) {
    Scorer(EvenementAuthentification(), client, true);
  } else if (client.PointsBlackListageConnexionARecuperer) {
    Scorer(EvenementAuthentification(), client, false);
    client.PointsBlackListageConnexionARecuperer = false;
    tcp->ModifierClient(article, client, false);
  }
  client = {};
  if (entete.Resultat == ResultatAuthentificationRefusee) {
    tcp->EnvoyerReponseAuthentification(ident, aDonnees, false, aTaille);
  } else if (entete.Resultat == ResultatAuthentificationAcceptee) {
    // The key is taken from the local header and only that field is zeroed: the user fields of the
    // same header are still read further down. The answer is sent from aDonnees, so this does not
    // alter it.
    QString cle = entete.CleSessionClaire.VersString();
    std::memset(&entete.CleSessionClaire, 0, sizeof entete.CleSessionClaire);
    // The answer leaves plain; every later frame with the connection is ciphered.
    tcp->EnvoyerReponseAuthentification(ident, aDonnees, !directe, aTaille);
    TypeInfosFluxDonnees flux;
    flux.PasserEnChiffre(cle);
    cle.fill(QLatin1Char('\0'));
    // Must stay after the send above. Installed earlier, the cipher would apply to the very answer
    // that has to leave plain.
    tcp->EcrireFluxConnexion(ident, flux);
    // The copy was emptied above, so the record is read again by its local ident before the user
    // fields are set. This keeps what the steps in between stored in it, and a connection gone by
    // now is simply skipped.
    if (tcp->ChercherParIdent(ident, article, client)) {
      client.GenreUtilisateur = entete.GenreUtilisateur;
      client.IdentUtilisateur = entete.IdentUtilisateur;
      client.IdentEtendu = entete.IdentEtendu;
      tcp->ModifierClient(article, client, false);
    }
  }
}

// The size must match exactly, as the status and the byte after it are read directly. The answer
// is sent first and the record then read afresh, so a connection that vanished during the send is
// not written back.
void TKrServeurRelais::ReponseLoginEnfant(int32_t aIdentServeur, const uint8_t* aDonnees, uint32_t aTaille) {
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  uint32_t article = 0;
  TypeClientIP client;
  if (!tcp || aTaille != sizeof(TypeReponseLogin) || !tcp->ChercherParIdentServeur(aIdentServeur, article, client))
    return;
  const auto statut = static_cast<TypeStatutConnection>(aDonnees[0]);
  const int32_t ident = client.IdentConnexion;
  tcp->EnvoyerReponseLogin(ident, aDonnees[0], aDonnees[1]);
  if (!tcp->ChercherParIdent(ident, article, client)) return;
  client.Statut = statut;
  // Only a logged-in status goes through ModifierClient with its last argument true; another
  // status is written straight to the table.
  if (EstLogue(statut))
    tcp->ModifierClient(article, client, true);
  else
    (void)tcp->TableClientsConnectes()->ModifierArticle(article, client);
}

// Client side ------------------------------------------------------------------------------

TKrClientRelais::TKrClientRelais() {
  GenreRelais = 2;
  DefinirGenreApplication(GP_Relais);
  // The base constructor must already have created the TCP transport, as it is used without a
  // test. The handlers below capture this; the endpoint owns the transport that holds them.
  TCommunicationTcpClient* tcp = CommunicationTcpClient();
  // Local ident 0 names no connection of the server side, so such an answer is not passed on. The
  // rest completes the announcement made by Annoncer.
  tcp->SurReceptionIdentConnexion = [this](int32_t aIdentLocal, int32_t aIdentServeur) {
    if (aIdentLocal == 0) return;
    if (TKrServeurRelais* serveur = ServeurRelais()) serveur->IdentConnexionEnfantRecue(aIdentLocal, aIdentServeur);
  };
  // A long request of the data server: this side's event, then the server side's.
  tcp->SurDebutRequete = [this](TCommunicationTcpClient*, int32_t) {
    if (TraiterDebutRequete) TraiterDebutRequete();
    if (TKrServeurRelais* serveur = ServeurActif()) serveur->DebutRequete();
  };
  // Runs in the same order as the start: this side's event, then the server side's, and the latter
  // only while its TCP side is active.
  tcp->SurFinRequete = [this](TCommunicationTcpClient*, int32_t) {
    if (TraiterFinRequete) TraiterFinRequete();
    if (TKrServeurRelais* serveur = ServeurActif()) serveur->FinRequete();
  };
  // Only answers meant for a connection behind the relay go down, under its local ident. One whose
  // connection has left finds ident 0 and is dropped.
  tcp->SurReponseOrdreUtil = [this](int32_t aIdent, uint8_t aOctet, int32_t aValeur) {
    if (!EstEnfant(aIdent)) return;
    if (TKrServeurRelais* serveur = ServeurActif()) {
      if (const int32_t local = serveur->IdentLocalDe(aIdent))
        serveur->CommunicationTcp()->EnvoyerReponseOrdreUtil(local, aOctet, aValeur);
    }
  };
}

// Ident 0 covers all the reasons not to send: server side down, an ident that is not a child's, or
// a connection already gone. A non-zero one therefore implies that serveur is not null.
void TKrClientRelais::RepondreModeExclusif(int32_t aIdent, uint32_t aCommande, uint8_t aOctet) {
  TKrServeurRelais* serveur = ServeurActif();
  const int32_t local = serveur && EstEnfant(aIdent) ? serveur->IdentLocalDe(aIdent) : 0;
  if (local != 0) serveur->CommunicationTcp()->EnvoyerOrdre({local, GE_Unique}, aCommande, 0, &aOctet, 1);
}

// Passes the 1-byte verdict to the connection that asked. Another size is dropped, yet the answer
// is still reported as taken.
bool TKrClientRelais::ReponseDemandeModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  if (aTaille == 1) RepondreModeExclusif(aIdent, CM_REPONDRE_DEM_MODE_EXCLUSIF, aDonnees[0]);
  return true;
}

bool TKrClientRelais::ReponseLiberationModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  if (aTaille == 1) RepondreModeExclusif(aIdent, CM_REPONDRE_LIB_MODE_EXCLUSIF, aDonnees[0]);
  return true;
}

// Replays on the server side a change announced by the data server. The idents inside it are the
// data server's and are translated; one that belongs to no connection of this relay becomes 0.
bool TKrClientRelais::ModeExclusifModifie(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  TKrServeurRelais* serveur = ServeurActif();
  TypeModeExclusifModifie modification{};
  if (!serveur || !ChargesConnexion::LireModeExclusifModifie(aDonnees, aTaille, modification)) return true;
  TCommunicationTcp* tcp = serveur->CommunicationTcp();
  // Action, requester and validation are not arguments of ChangerModeExclusif but fields of the
  // transport, so they must be set before the call or the change would go out with the values of
  // the previous one.
  tcp->ActionModeExclusif = static_cast<TypeActionExclusive>(modification.Action);
  tcp->IdentDemandeurModeExclusif = serveur->IdentLocalDe(modification.IdentDemandeur);
  tcp->ValidationModeExclusif = modification.Valider != 0;
  tcp->ChangerModeExclusif(modification.ModeExclusif != 0, modification.GenreProc, serveur->IdentLocalDe(aIdent));
  return true;
}

// The lock has no requester or action, so everything fits in the call and no transport field has
// to be prepared. An unreadable payload is dropped.
bool TKrClientRelais::VerrouModeExclusifModifie(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  TKrServeurRelais* serveur = ServeurActif();
  TypeVerrouModeExclusifModifie modification{};
  if (!serveur || !ChargesConnexion::LireVerrouModeExclusifModifie(aDonnees, aTaille, modification)) return true;
  serveur->CommunicationTcp()->ChangerVerrouModeExclusif(modification.Verrou != 0, modification.GenreProc,
                                                         serveur->IdentLocalDe(aIdent));
  return true;
}

TKrServeurRelais* TKrClientRelais::ServeurRelais() const { return LieComme<TKrServeurRelais>(ClientServeurLie); }

// For sending down: null unless the server side is listening. ServeurRelais ignores that state and
// suits work that only reads or updates the connection table.
TKrServeurRelais* TKrClientRelais::ServeurActif() const {
  TKrServeurRelais* serveur = ServeurRelais();
  return serveur && serveur->EstTcpActif() ? serveur : nullptr;
}

// Answers from the table even when the server side's TCP is inactive; 0 when there is no relay
// server or no matching connection.
int32_t TKrClientRelais::IdentConnexionAssociee(int32_t aIdent) {
  TKrServeurRelais* serveur = ServeurRelais();
  return serveur ? serveur->IdentLocalDe(aIdent) : 0;
}

// Returns false on a refused version, before anything is sent down and with the relay's profile
// unchanged. A record for the relay itself, or one from another transport, takes the inherited
// path.
bool TKrClientRelais::ReceptionHostServeur(TCommunicationIp* aSender, int32_t aIdent,
                                           const TypeEnvoiHostServeur& aHost) {
  if (aSender != CommunicationTcp() || !EstEnfant(aIdent)) return TKrClient::ReceptionHostServeur(aSender, aIdent, aHost);
  // A record for a connection behind the relay is the data server's all the same: its version
  // is checked first, then it goes on to the connection and its profile becomes the relay's.
  if (!AccepterHostServeur(aHost)) return false;
  if (TKrServeurRelais* serveur = ServeurActif()) {
    if (const int32_t local = serveur->IdentLocalDe(aIdent))
      serveur->CommunicationTcp()->EnvoyerOrdre({local, GE_Unique}, CM_ENVOYER_HOST, 0, &aHost, sizeof aHost);
  }
  DefinirIdentProfilServeur(aHost.IdentProfilServeur);
  return true;
}

// For a child, the data server's readiness is turned into the ident message the connection is
// waiting for, carrying its local ident and never the data server's. The inherited handling
// follows in all cases.
void TKrClientRelais::CommunicationPrete(TCommunicationTcp* aSender, int32_t aIdentIntermediaire, int32_t aIdent) {
  if (EstEnfant(aIdent) && EstTcpActif()) {
    if (TKrServeurRelais* serveur = ServeurRelais()) {
      // The connection learns its ident only now that the data server accepted it; a connection
      // behind a downstream relay learns it through that relay, under the relay's ident for it.
      if (const int32_t local = serveur->IdentLocalDe(aIdent)) {
        TypeClientIP client;
        const int32_t intermediaire = serveur->LireClient(local, client) ? client.IdentConnexionIntermediaire : 0;
        client = {};
        serveur->CommunicationTcpServeur()->EnvoyerIdentConnexion({local, GE_Unique}, intermediaire, local);
      }
    }
  }
  TKrClient::CommunicationPrete(aSender, aIdentIntermediaire, aIdent);
}

// Without the link the accepted connections have nobody to be forwarded to. It is called from
// several ends of the same loss; once the server side's TCP is inactive, ServeurActif gives null
// and a further call does nothing. The qualified name selects the common base's Desactiver even if
// a descendant declares its own.
void TKrClientRelais::ArreterServeurLie() {
  if (TKrServeurRelais* serveur = ServeurActif())
    serveur->TKrClientServeur::Desactiver(MDA_ArretFonctionServeur, TransportUdp | TransportTcp, true);
}

void TKrClientRelais::DeconnexionServeur(TCommunicationTcp* aSender, int32_t aIdent, int32_t aIdentServeur) {
  ArreterServeurLie();
  TKrClient::DeconnexionServeur(aSender, aIdent, aIdentServeur);
}

void TKrClientRelais::DesactivationTcp(TCommunicationIp* aSender) {
  ArreterServeurLie();
  TKrClient::DesactivationTcp(aSender);
}

// The ident decides the scope: a child's ident removes that one connection and leaves the link up,
// any other stops the link and then the server side.
void TKrClientRelais::DeconnexionApplicatifRecue(TCommunicationTcp* aSender, int32_t aIdent, uint8_t aCause,
                                                 double aParam) {
  if (EstEnfant(aIdent)) {
    if (TKrServeurRelais* serveur = ServeurActif()) serveur->EnfantRenvoye(aIdent, aCause, aParam);
    TKrClient::DeconnexionApplicatifRecue(aSender, aIdent, aCause, aParam);
    return;
  }
  // The data server sends the relay itself away: both sides stop.
  if (CommunicationTcp()) CommunicationTcp()->Desactiver(MDA_Aucun, true);
  ArreterServeurLie();
  TKrClient::DeconnexionApplicatifRecue(aSender, aIdent, aCause, aParam);
}

// Sorts an order coming down by its addressee. A single addressee gets it alone, under its local
// ident; a broadcast is tried on the relay itself and then repeated to the server side's
// connections. The payload is forwarded as received, even when its class is unknown here.
void TKrClientRelais::ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) {
  const TypeInfosEchange& destinataire = aReception.Destinataire;
  TKrServeurRelais* serveur = ServeurActif();
  // Captures serveur by reference, so it uses the value assigned just before each call. It does
  // not test it: callers must have found it non-null.
  const auto transmettre = [&](const TypeInfosEchange& aVers) {
    serveur->CommunicationTcp()->EnvoyerOrdreReseau(aVers, aReception.NomClasse, aReception.AutorisationsSpeciales,
                                                    aReception.IdentifiantInterlocuteur, aReception.Donnees,
                                                    aReception.Taille);
  };
  const auto connue = [&] { return ClasseOrdreParNom(aReception.NomClasse) != nullptr; };
  switch (destinataire.Genre) {
    case GE_Unique:
      if (!EstEnfant(destinataire.IdentConnexion)) {
        TKrClient::ReceptionOrdreReseauTcp(aReception);
      } else if (serveur) {
        if (const int32_t local = serveur->IdentLocalDe(destinataire.IdentConnexion)) transmettre({local, GE_Unique});
      }
      return;
    case GE_TousConnectesSauf:
    case GE_TousLoguesSauf:
      // The ident in these two kinds names who is left out. When that is the relay itself, it does
      // not execute the order but still passes it on.
      if (destinataire.IdentConnexion != IdentConnexion() && connue())
        (void)DeserialiserEtGererOrdreReseauTcp(aReception, true);
      // Asked again because executing the order may have stopped the server side. The excluded
      // ident is translated too: if 40 is local 12, the broadcast goes out as all except 12; if 40
      // is not connected through this relay, it becomes 0.
      if ((serveur = ServeurActif()))
        transmettre({serveur->IdentLocalDe(destinataire.IdentConnexion), destinataire.Genre});
      return;
    case GE_TousConnectes:
    case GE_TousLogues:
    case GE_TousLoguesAvecBasePublieeDemandee:
      if (connue()) (void)DeserialiserEtGererOrdreReseauTcp(aReception, true);
      // These kinds exclude nobody, so the addressee needs no translation.
      if ((serveur = ServeurActif())) transmettre(destinataire);
      return;
    default:
      return;
  }
}

void TKrClientRelais::ReceptionReponseOrdreReseauTcp(const TypeInfosEchange& aInfos,
                                                     const TypeChaineCourte128& aNomClasse, const uint8_t* aDonnees,
                                                     uint32_t aTaille) {
  // An answer to an order of the relay's own goes to the inherited handling, which matches it to
  // the pending orders. A child's answer must not reach that queue, since matching is by arrival
  // order and would consume another order's place.
  if (!EstEnfant(aInfos.IdentConnexion)) {
    TKrClient::ReceptionReponseOrdreReseauTcp(aInfos, aNomClasse, aDonnees, aTaille);
    return;
  }
  // An answer for a connection that has left meanwhile is dropped.
  TKrServeurRelais* serveur = ServeurActif();
  if (!serveur) return;
  if (const int32_t local = serveur->IdentLocalDe(aInfos.IdentConnexion))
    serveur->CommunicationTcp()->RepondreOrdreReseau({local, GE_Unique}, aNomClasse, aDonnees, aTaille);
}

// Chooses by the addressee in the message, then, when that is 0, by the connection ident it came
// under. A message for a connection that has left still returns true, so no box is shown on the
// relay for it.
bool TKrClientRelais::ReceptionMessageDe(int32_t aIdent, const TypeMessageStr& aMessage) {
  const int32_t destinataire = aMessage.Destinataire;
  if (destinataire == IdentConnexion()) return TKrClient::ReceptionMessageDe(aIdent, aMessage);
  TKrServeurRelais* serveur = ServeurActif();
  if (destinataire != 0) {
    if (const int32_t local = serveur ? serveur->IdentLocalDe(destinataire) : 0)
      serveur->EnvoyerMessageBrut({local, GE_Unique}, aMessage);
    return true;
  }
  // A message to a login's sessions: the data server sends one copy per session, under the
  // session's ident (the relay's own copy is its own).
  if (!EstEnfant(aIdent)) return TKrClient::ReceptionMessageDe(aIdent, aMessage);
  if (const int32_t local = serveur ? serveur->IdentLocalDe(aIdent) : 0)
    serveur->EnvoyerMessageBrut({local, GE_Unique}, aMessage);
  return true;
}

// Answers to the relay's own identification stay with the inherited client; a child's go to the
// server side, which updates its record before answering it.
bool TKrClientRelais::ReponseIdentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  if (!EstEnfant(aIdent)) return TKrClient::ReponseIdentification(aIdent, aDonnees, aTaille);
  if (TKrServeurRelais* serveur = ServeurRelais()) serveur->ReponseIdentificationEnfant(aIdent, aDonnees, aTaille);
  return true;
}

// Same split as for identification. The child's session key is thus handled by the server side and
// does not touch the state of the relay's own link.
bool TKrClientRelais::ReponseAuthentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  if (!EstEnfant(aIdent)) return TKrClient::ReponseAuthentification(aIdent, aDonnees, aTaille);
  if (TKrServeurRelais* serveur = ServeurRelais()) serveur->ReponseAuthentificationEnfant(aIdent, aDonnees, aTaille);
  return true;
}

// Keeps the relay's own login status apart from those of its children, each of which is stored in
// its record by ReponseLoginEnfant.
bool TKrClientRelais::ReponseLogin(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  if (!EstEnfant(aIdent)) return TKrClient::ReponseLogin(aIdent, aDonnees, aTaille);
  if (TKrServeurRelais* serveur = ServeurRelais()) serveur->ReponseLoginEnfant(aIdent, aDonnees, aTaille);
  return true;
}
