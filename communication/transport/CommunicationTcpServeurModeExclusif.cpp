// The exclusive mode, its lock and the long processing of the server and of each
// connection: the changes, their journal and trace lines, and the notices sent.
#include "communication/transport/CommunicationTcpServeur.h"

#include "communication/security/BlackListageClientServeur.h"
#include "communication/security/ChargesConnexion.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/text/KrFormat.h"

namespace {

// Applies and announces three states, exclusive mode, its lock and long processing, each held by
// the server and by its connections. The Changer methods return true only when they found
// something to change, and the Evenement methods journal and trace a change before handing it to
// the base class. A lock or long-processing change on a connection recomputes the server's state
// from the logged-in connections, whereas exclusive mode is set here on each side separately.
QString TexteBooleen(bool aValeur) {
  return LoadResString(aValeur ? CommunicationTcpServeur_RS_Vrai : CommunicationTcpServeur_RS_Faux);
}

}  // namespace


// A held lock freezes the mode in both directions: with the mode on and locked, asking for false
// returns false and leaves it on.
bool TCommunicationTcpServeur::ChangerModeExclusifPropre(bool aValeur) {
  if (ModeExclusif == aValeur || ModeExclusifVerrouille) return false;
  ModeExclusif = aValeur;
  return true;
}

// The lock tested is the server's, not the connection's own flag, so it blocks the change
// whichever connection is named. An unknown ident also gives false.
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

// An aIdent of 0 targets every connection. Only logged-in clients, HTTP servers and web services
// that asked for the published base are touched, and only when their lock differs from aValeur;
// the result is false when none qualifies.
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
  // The records must be written before this count. The server stays locked while one connection
  // holds a lock: with two holders, releasing the first leaves 1 and keeps the lock, releasing the
  // second leaves 0 and lifts it.
  ChangerVerrouModeExclusif(NombreVerrous() > 0, GenreChangementPropre, 0);
  return !articles.empty();
}

bool TCommunicationTcpServeur::ChangerTraitementLongPropre(bool aValeur) {
  if (TraitementLongEnCours == aValeur) return false;
  TraitementLongEnCours = aValeur;
  return true;
}

// Stores the state on the connection, then asks for the server to be busy if at least one
// logged-in connection is: ending one of two long processings leaves the server busy.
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

// Falls back to the server's own kind when the change is the server's or when the connection has
// no record.
QString TCommunicationTcpServeur::NomGenre(uint8_t aGenre, int32_t aIdent) const {
  if (aGenre == GenreChangementConnexion) {
    const uint32_t article = ArticleParIdent(aIdent);
    if (article != 0) return NomGenreProcess(FTableClientsConnectes->Enregistrement(article).GenreClient);
  }
  return NomGenreProcess(GenreApplication);
}

// Writes nothing when no journal service is available.
void TCommunicationTcpServeur::JournaliserSecurite(const QString& aDetail, const QString& aTexte) {
  if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(LoadResString(BlackListageClientServeur_RS_CategorieSecurite),
                               LoadResString(I_JournalEvenements_RS_PrioriteInfo), aDetail, aTexte, 1);
}

void TCommunicationTcpServeur::EvenementModeExclusif(bool aValeur, uint8_t aGenre, int32_t aIdent) {
  // An action other than AE_ChangementConnexion is written as a manual change.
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
  // The count is read from the table at this moment and covers all logged-in connections, not only
  // aIdent.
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

// Validation, action and requester are read from the members, so these must already describe this
// change when the notice is sent.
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
  // Only the first byte carries the state; the rest goes out as zeros to fill the fixed 403 bytes,
  // the size TraiterEnvoyerTraitementLong also requires of a request.
  uint8_t charge[403] = {};
  charge[0] = aValeur ? 1 : 0;
  EnvoyerOrdre(aDestinataire, CM_TRAITEMENT_LONG_MODIFIE, 0, charge, sizeof charge);
}

// A payload of another size, or one from an unknown connection, is ignored without an answer.
// False is returned only when this transport was destroyed during the change.
bool TCommunicationTcpServeur::TraiterEnvoyerTraitementLong(const TypeInfosEchange& aInfos, const uint8_t* aParametre,
                                                            uint32_t aTaille) {
  if (aTaille != 403 || ArticleParIdent(aInfos.IdentConnexion) == 0) return true;
  const bool demande = aParametre[0] != 0;
  uint8_t reponse = 0;
  // The answer is 1 only when the request starts a processing on an idle server: a start while one
  // already runs gets 0, and so does a stop.
  if (demande != TraitementLongEnCours) {
    const std::shared_ptr<bool> vivant = FVivantServeur;
    ChangerTraitementLong(demande, GenreChangementConnexion, aInfos.IdentConnexion);
    if (!*vivant) return false;
    reponse = demande ? 1 : 0;
  }
  EnvoyerOrdre(DestinataireUnique(aInfos.IdentConnexion), CM_REPONDRE_TRAITEMENT_LONG, 0, &reponse, 1);
  return true;
}
