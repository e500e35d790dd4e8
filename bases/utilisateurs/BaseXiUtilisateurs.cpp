/*
 * Builds the indexes, references, defaults and merge hooks of the user tables, and answers which
 * group a user has in a profile and what that group allows. Constructors create the indexes;
 * lookups fill a key record and ask one of them for an article number, 0 meaning none. Supervisor,
 * guest, administration group and single profile are numbers kept beside the articles, so each
 * table carries its own through SauverEtat and CopierEtat. In a merge, the inherited CopierDepuis
 * translates a record's references first, then looks for its match by ident or name. The base
 * creates and copies referred tables before those that refer to them.
 */
#include "bases/utilisateurs/BaseXiUtilisateurs.h"

// The text is loaded from the resources at each call; a state outside the three cases gives a null
// QString rather than an error.
QString TexteEtatTamiro(TypeEtatTamiro etat) {
  switch (etat) {
    case ETM_DemandeCreation:
      return LoadResString(TypesBaseUtilisateurs_RS_TamiroNonActive);
    case ETM_EchecCreation:
      return LoadResString(TypesBaseUtilisateurs_RS_TamiroErreurActivation);
    case ETM_Normal:
      return LoadResString(TypesBaseUtilisateurs_RS_TamiroActif);
    default:
      return {};
  }
}

// --- TXiTamiro ---

TXiTamiro::TXiTamiro() : FIndexEtat(CreerIndex(false, {QStringLiteral("Etat")})) {}

// --- TXiUtilisateur ---

TXiUtilisateur::TXiUtilisateur(uint8_t genreBase, TXiTamiro* tamiro)
    : FGenreBase(genreBase),
      FTamiro(tamiro),
      FIndexLogin(CreerIndex(true, {QStringLiteral("LoginUtilisateur")})),
      FIndexNom(CreerIndex(true, {QStringLiteral("NomUtilisateur")})),
      FIndexGenre(CreerIndex(false, {QStringLiteral("GenreUtilisateur")})),
      FIndexTamiro(CreerIndex(false, {QStringLiteral("NumeroTamiro")})) {}

// The last argument is true because a user may have no account: NumeroTamiro 0 is then accepted,
// unlike the references of an assignment.
void TXiUtilisateur::DeclarerReferences() {
  TXiBaseUtilisateurs::DeclarerReferences();
  Referencer(QStringLiteral("NumeroTamiro"), FTamiro, true);
}

// The inherited reset assigns a whole new T{} and must come first, or it would wipe the defaults
// set below. Login and password are held enciphered, so even their empty value goes through
// AffecterValeur.
void TXiUtilisateur::RAZArticle(TypeUtilisateur& enregistrement) {
  TXiBaseUtilisateurs::RAZArticle(enregistrement);
  enregistrement.LoginUtilisateur.AffecterValeur(QString());
  enregistrement.MotDePasse.AffecterValeur(QString());
  enregistrement.AdminPotentiel = true;
  enregistrement.GenreUtilisateur = GU_Standard;
}

// The designated numbers go with the articles: left in place, they would give the supervisor's or
// guest's role to whichever user received the same number later.
void TXiUtilisateur::Vider() {
  TXiBaseUtilisateurs::Vider();
  FNumeroSuperviseur = 0;
  FNumeroInvite = 0;
  FArticlesProteges.Vider();
}

// When the inherited deletion refuses, nothing else changes, so a user that stays keeps its role
// and its protection.
bool TXiUtilisateur::SupprimerArticle(uint32_t numero) {
  if (!TXiBaseUtilisateurs::SupprimerArticle(numero)) return false;
  if (numero == FNumeroSuperviseur) SetNumeroSuperviseur(0);
  if (numero == FNumeroInvite) SetNumeroInvite(0);
  // Only a number that is in the set opens a change of state; once it is removed, NumeroAutorise
  // leaves the answer for it to the inherited check again.
  if (FArticlesProteges.Contient(numero)) {
    MaterialiserTransaction();
    FArticlesProteges.Enlever(numero);
  }
  return true;
}

bool TXiUtilisateur::NumeroAutorise(uint32_t numero) {
  return !FArticlesProteges.Contient(numero) && TXiBaseUtilisateurs::NumeroAutorise(numero);
}

bool TXiUtilisateur::NumeroAutoriseBis(uint32_t numero) {
  return !FArticlesProteges.Contient(numero) && TXiBaseUtilisateurs::NumeroAutoriseBis(numero);
}

// Only the login of the key record is filled, since FIndexLogin is built on that field alone. The
// argument is already enciphered and is copied as it is.
uint32_t TXiUtilisateur::ChercherParLogin(const TypeLoginCrypte& login) {
  TypeUtilisateur cle;
  cle.LoginUtilisateur = login;
  return FIndexLogin->ChercherNumero(cle, 1);
}

// The number is not part of any article, so no article change announces it to the transaction; the
// setter does so itself, before writing. 0 means that no user is designated.
void TXiUtilisateur::SetNumeroSuperviseur(uint32_t numero) {
  MaterialiserTransaction();
  FNumeroSuperviseur = numero;
}

void TXiUtilisateur::SetNumeroInvite(uint32_t numero) {
  MaterialiserTransaction();
  FNumeroInvite = numero;
}

// From here on NumeroAutorise and NumeroAutoriseBis refuse the number, until SupprimerArticle,
// Vider or a restored state takes it out of the set.
void TXiUtilisateur::AjouterArticleProtege(uint32_t numero) {
  MaterialiserTransaction();
  FArticlesProteges.Ajouter(numero);
}

// The cast relies on CreerEtat, which makes a TEtatXiUtilisateur for this table. A new field kept
// beside the articles has to be added to that structure, here and in CopierEtat, or a restored
// state would miss it.
void TXiUtilisateur::SauverEtat(TEtatXi& vers) const {
  TXiBaseUtilisateurs::SauverEtat(vers);
  auto& etat = static_cast<TEtatXiUtilisateur&>(vers);
  etat.NumeroSuperviseur = FNumeroSuperviseur;
  etat.NumeroInvite = FNumeroInvite;
  etat.ArticlesProteges = FArticlesProteges;
}

// Mirror of SauverEtat. The fields are assigned directly, not through the setters, which would
// announce the restoration as a new change.
void TXiUtilisateur::CopierEtat(const TEtatXi& de) {
  TXiBaseUtilisateurs::CopierEtat(de);
  const auto& etat = static_cast<const TEtatXiUtilisateur&>(de);
  FNumeroSuperviseur = etat.NumeroSuperviseur;
  FNumeroInvite = etat.NumeroInvite;
  FArticlesProteges = etat.ArticlesProteges;
}

// Article numbers differ from one base to another, idents do not: account number 12 there with
// ident 40 becomes, say, number 3 here if that is where ident 40 lies. An account unknown here
// gives 0, which a user may hold, hence the constant true. The cast holds because CopierDepuis
// passes the same table of the other base.
bool TXiUtilisateur::TraduireReferences(TypeUtilisateur& enregistrement, const TXiBaseUtilisateurs& autre) {
  enregistrement.NumeroTamiro =
      Traduire(enregistrement.NumeroTamiro, static_cast<const TXiUtilisateur&>(autre).FTamiro, FTamiro);
  return true;
}

// Matches on the name alone. A login already held by another user here is not seen at this point;
// the unique login index refuses the write and CopierDepuis keeps the record for its second pass.
uint32_t TXiUtilisateur::ChercherParNom(const TypeUtilisateur& enregistrement) {
  return FIndexNom->ChercherNumero(enregistrement);
}

// Both unique fields must give way, since either one could block an incoming record. For ident 12
// each becomes the character 0x1F followed by "12", distinct from one article to the next as the
// idents are.
bool TXiUtilisateur::ClesProvisoires(TypeUtilisateur& enregistrement) {
  enregistrement.NomUtilisateur = CleProvisoire(enregistrement.Ident);
  enregistrement.LoginUtilisateur.AffecterValeur(CleProvisoire(enregistrement.Ident));
  return true;
}

// --- TXiGroupeUtilisateurs ---

TXiGroupeUtilisateurs::TXiGroupeUtilisateurs(uint8_t /*genreBase*/, TXiTamiro* tamiro)
    : FTamiro(tamiro),
      FIndexNom(CreerIndex(true, {QStringLiteral("Nom")})),
      FIndexAutorisations(CreerIndex(false, {QStringLiteral("Autorisations")})),
      FIndexTamiro(CreerIndex(false, {QStringLiteral("NumeroTamiro")})) {}

void TXiGroupeUtilisateurs::DeclarerReferences() {
  TXiBaseUtilisateurs::DeclarerReferences();
  Referencer(QStringLiteral("NumeroTamiro"), FTamiro, true);
}

// As for users, the inherited reset comes first. A group read from an old file without a delay
// also ends up with 900.
void TXiGroupeUtilisateurs::RAZArticle(TypeGroupeUtilisateurs& enregistrement) {
  TXiBaseUtilisateurs::RAZArticle(enregistrement);
  enregistrement.Autorisations = GA_Modif;
  enregistrement.Droits.clear();
  enregistrement.DelaiDeconnexion = 900;
}

// NumeroGroupe hands this number to the supervisor without looking at the articles, so it must not
// outlive the groups.
void TXiGroupeUtilisateurs::Vider() {
  TXiBaseUtilisateurs::Vider();
  FNumeroGroupeAdministration = 0;
}

// Same order as the other setters: the transaction is told before the number changes.
void TXiGroupeUtilisateurs::SetNumeroGroupeAdministration(uint32_t numero) {
  MaterialiserTransaction();
  FNumeroGroupeAdministration = numero;
}

void TXiGroupeUtilisateurs::SauverEtat(TEtatXi& vers) const {
  TXiBaseUtilisateurs::SauverEtat(vers);
  static_cast<TEtatXiGroupes&>(vers).NumeroGroupeAdministration = FNumeroGroupeAdministration;
}

void TXiGroupeUtilisateurs::CopierEtat(const TEtatXi& de) {
  TXiBaseUtilisateurs::CopierEtat(de);
  FNumeroGroupeAdministration = static_cast<const TEtatXiGroupes&>(de).NumeroGroupeAdministration;
}

// An account that has no counterpart here leaves the group without account instead of leaving the
// group out of the merge.
bool TXiGroupeUtilisateurs::TraduireReferences(TypeGroupeUtilisateurs& enregistrement,
                                               const TXiBaseUtilisateurs& autre) {
  enregistrement.NumeroTamiro =
      Traduire(enregistrement.NumeroTamiro, static_cast<const TXiGroupeUtilisateurs&>(autre).FTamiro, FTamiro);
  return true;
}

uint32_t TXiGroupeUtilisateurs::ChercherParNom(const TypeGroupeUtilisateurs& enregistrement) {
  return FIndexNom->ChercherNumero(enregistrement);
}

// The name is the group's only unique key besides its ident, so changing it is enough to free the
// place.
bool TXiGroupeUtilisateurs::ClesProvisoires(TypeGroupeUtilisateurs& enregistrement) {
  enregistrement.Nom = CleProvisoire(enregistrement.Ident);
  return true;
}

// --- TXiProfilServeur ---

TXiProfilServeur::TXiProfilServeur(uint8_t /*genreBase*/)
    : FIndexNom(CreerIndex(true, {QStringLiteral("Nom")})),
      FIndexPort(CreerIndex(true, {QStringLiteral("PortTcpEcoute")})),
      FIndexEtat(CreerIndex(false, {QStringLiteral("EnService"), QStringLiteral("Charge")})) {}

uint32_t TXiProfilServeur::ChercherParNom(const TypeProfilServeur& enregistrement) {
  return FIndexNom->ChercherNumero(enregistrement);
}

// Name and port each have a unique index, so both are given up. The port is a text field, which is
// why it can hold a key that is no port number.
bool TXiProfilServeur::ClesProvisoires(TypeProfilServeur& enregistrement) {
  enregistrement.Nom = CleProvisoire(enregistrement.Ident);
  enregistrement.PortTcpEcoute = CleProvisoire(enregistrement.Ident);
  return true;
}

void TXiProfilServeur::Vider() {
  TXiBaseUtilisateurs::Vider();
  FNumeroMonoProfil = 0;
}

void TXiProfilServeur::SetNumeroMonoProfil(uint32_t numero) {
  MaterialiserTransaction();
  FNumeroMonoProfil = numero;
}

// The number is saved whatever FCopierMonoProfil says; the choice is made on restoring.
void TXiProfilServeur::SauverEtat(TEtatXi& vers) const {
  TXiBaseUtilisateurs::SauverEtat(vers);
  static_cast<TEtatXiProfils&>(vers).NumeroMonoProfil = FNumeroMonoProfil;
}

// With the flag false, the current number survives a rollback: changed from 3 to 5 in a
// transaction that is undone, it stays 5; with the flag true it returns to 3. The inherited state
// is restored in both cases.
void TXiProfilServeur::CopierEtat(const TEtatXi& de) {
  TXiBaseUtilisateurs::CopierEtat(de);
  if (FCopierMonoProfil) FNumeroMonoProfil = static_cast<const TEtatXiProfils&>(de).NumeroMonoProfil;
}

// --- TXiAffectationUtilisateur ---

TXiAffectationUtilisateur::TXiAffectationUtilisateur(uint8_t /*genreBase*/, TXiGroupeUtilisateurs* groupes,
                                                     TXiUtilisateur* utilisateurs, TXiProfilServeur* profils)
    : FGroupes(groupes),
      FUtilisateurs(utilisateurs),
      FProfils(profils),
      FIndexProfilUtilisateur(
          CreerIndex(true, {QStringLiteral("NumeroProfilServeur"), QStringLiteral("NumeroUtilisateur")})),
      FIndexGroupe(CreerIndex(false, {QStringLiteral("NumeroGroupeUtilisateurs")})),
      FIndexUtilisateur(CreerIndex(false, {QStringLiteral("NumeroUtilisateur")})) {}

// The last argument is false for all three: an assignment has no meaning without its profile, its
// user and its group.
void TXiAffectationUtilisateur::DeclarerReferences() {
  TXiBaseUtilisateurs::DeclarerReferences();
  Referencer(QStringLiteral("NumeroProfilServeur"), FProfils, false);
  Referencer(QStringLiteral("NumeroUtilisateur"), FUtilisateurs, false);
  Referencer(QStringLiteral("NumeroGroupeUtilisateurs"), FGroupes, false);
}

// The index on profile and user is unique, so there is at most one answer. Callers must test the
// returned number before they use the record.
uint32_t TXiAffectationUtilisateur::ChercherAffectation(uint32_t numeroUtilisateur, uint32_t numeroProfil,
                                                        TypeAffectationUtilisateur& affectation) {
  TypeAffectationUtilisateur cle;
  cle.NumeroProfilServeur = numeroProfil;
  cle.NumeroUtilisateur = numeroUtilisateur;
  const uint32_t numero = FIndexProfilUtilisateur->ChercherNumero(cle);
  LireArticle(numero, affectation);
  return numero;
}

// The test against 0 matters: while no supervisor is designated its number is 0 too, and user 0
// would otherwise receive the administration group. For the supervisor the profile is not looked
// at.
uint32_t TXiAffectationUtilisateur::NumeroGroupe(uint32_t numeroUtilisateur, uint32_t numeroProfil) {
  if (numeroUtilisateur != 0 && numeroUtilisateur == FUtilisateurs->NumeroSuperviseur())
    return FGroupes->NumeroGroupeAdministration();
  TypeAffectationUtilisateur affectation;
  return ChercherAffectation(numeroUtilisateur, numeroProfil, affectation) != 0
             ? affectation.NumeroGroupeUtilisateurs
             : 0;
}

// When the result is 0, `groupe` keeps what the caller had in it.
uint32_t TXiAffectationUtilisateur::LireGroupeUtilisateur(uint32_t numeroUtilisateur, uint32_t numeroProfil,
                                                          TypeGroupeUtilisateurs& groupe) {
  const uint32_t numero = NumeroGroupe(numeroUtilisateur, numeroProfil);
  if (numero != 0) groupe = FGroupes->LireArticleExistant(numero);
  return numero;
}

// The guest gets no special treatment here: with an assignment in the profile, it has the level of
// that group.
TypeGenreAutorisation TXiAffectationUtilisateur::AutorisationsUtilisateur(uint32_t numeroUtilisateur,
                                                                          uint32_t numeroProfil) {
  if (!FUtilisateurs->ArticleExiste(numeroUtilisateur)) return GA_Consult;
  const uint32_t groupe = NumeroGroupe(numeroUtilisateur, numeroProfil);
  return FGroupes->ArticleExiste(groupe) ? FGroupes->Enregistrement(groupe).Autorisations : GA_Consult;
}

// User 0 is turned away first because undesignated guest and supervisor numbers are also 0. The
// guest test precedes the supervisor's, so a number designated as both is not an administrator.
// The supervisor needs neither an assignment nor an administration group.
bool TXiAffectationUtilisateur::EstAdministrateur(uint32_t numeroUtilisateur, uint32_t numeroProfil) {
  if (numeroUtilisateur == 0) return false;
  if (numeroUtilisateur == FUtilisateurs->NumeroInvite()) return false;
  if (numeroUtilisateur == FUtilisateurs->NumeroSuperviseur()) return true;
  TypeAffectationUtilisateur affectation;
  if (ChercherAffectation(numeroUtilisateur, numeroProfil, affectation) == 0) return false;
  const uint32_t groupe = affectation.NumeroGroupeUtilisateurs;
  return FGroupes->ArticleExiste(groupe) && FGroupes->Enregistrement(groupe).Autorisations == GA_Admin;
}

// Existence is settled first because the record is read next. The free pass depends on the user's
// genre, not on NumeroSuperviseur: a designated supervisor of another genre gets in only if an
// administration group is set.
bool TXiAffectationUtilisateur::UtilisateurAutorise(uint32_t numeroUtilisateur, uint32_t numeroProfil) {
  if (!FUtilisateurs->ArticleExiste(numeroUtilisateur) || !FProfils->ArticleExiste(numeroProfil)) return false;
  if (FUtilisateurs->Enregistrement(numeroUtilisateur).GenreUtilisateur == GU_SuperUtilisateur) return true;
  if (numeroUtilisateur == FUtilisateurs->NumeroInvite()) return true;
  return NumeroGroupe(numeroUtilisateur, numeroProfil) != 0;
}

// One reference without counterpart here is enough to return false, and CopierDepuis then leaves
// the assignment out. Profiles, users and groups must therefore be merged before this table.
bool TXiAffectationUtilisateur::TraduireReferences(TypeAffectationUtilisateur& enregistrement,
                                                   const TXiBaseUtilisateurs& autre) {
  const auto& a = static_cast<const TXiAffectationUtilisateur&>(autre);
  enregistrement.NumeroProfilServeur = Traduire(enregistrement.NumeroProfilServeur, a.FProfils, FProfils);
  enregistrement.NumeroUtilisateur = Traduire(enregistrement.NumeroUtilisateur, a.FUtilisateurs, FUtilisateurs);
  enregistrement.NumeroGroupeUtilisateurs =
      Traduire(enregistrement.NumeroGroupeUtilisateurs, a.FGroupes, FGroupes);
  return enregistrement.NumeroProfilServeur != 0 && enregistrement.NumeroUtilisateur != 0 &&
         enregistrement.NumeroGroupeUtilisateurs != 0;
}

// CopierDepuis calls this after TraduireReferences, so the pair looked up already consists of this
// base's numbers.
uint32_t TXiAffectationUtilisateur::ChercherParNom(const TypeAffectationUtilisateur& enregistrement) {
  return FIndexProfilUtilisateur->ChercherNumero(enregistrement);
}

// --- TBaseXiUtilisateurs ---

TBaseXiUtilisateurs::TBaseXiUtilisateurs(bool temporaire, uint8_t genreBase)
    : FTemporaire(temporaire), FGenreBase(genreBase) {}

// Each constructor receives the pointers of tables made just before it. Created too early, a table
// would keep a null pointer, and Traduire would turn the references concerned into 0.
void TBaseXiUtilisateurs::CreerTables() {
  XiTamiro = AjouterTable<TXiTamiro>();
  XiUtilisateur = AjouterTable<TXiUtilisateur>(FGenreBase, XiTamiro);
  XiGroupeUtilisateurs = AjouterTable<TXiGroupeUtilisateurs>(FGenreBase, XiTamiro);
  XiProfilServeur = AjouterTable<TXiProfilServeur>(FGenreBase);
  XiAffectationUtilisateur =
      AjouterTable<TXiAffectationUtilisateur>(FGenreBase, XiGroupeUtilisateurs, XiUtilisateur, XiProfilServeur);
}

// First step of a merge. CopierDepuis reads the flag to tell merged articles from waiting ones: an
// article left at true would neither be matched by name nor be deleted at the end.
void TBaseXiUtilisateurs::MarquerNonSynchronises() {
  XiTamiro->MarquerNonSynchronises();
  XiUtilisateur->MarquerNonSynchronises();
  XiGroupeUtilisateurs->MarquerNonSynchronises();
  XiProfilServeur->MarquerNonSynchronises();
  XiAffectationUtilisateur->MarquerNonSynchronises();
}

// Traduire finds an ident only if its article is already here, so accounts come before users and
// groups, and assignments last. With assignments first, those of a newly arrived user would be
// dropped.
void TBaseXiUtilisateurs::CopierDepuis(TBaseXiUtilisateurs& autre) {
  XiTamiro->CopierDepuis(*autre.XiTamiro);
  XiUtilisateur->CopierDepuis(*autre.XiUtilisateur);
  XiGroupeUtilisateurs->CopierDepuis(*autre.XiGroupeUtilisateurs);
  XiProfilServeur->CopierDepuis(*autre.XiProfilServeur);
  XiAffectationUtilisateur->CopierDepuis(*autre.XiAffectationUtilisateur);
}

// Last step of a merge: what is still unsynchronised was matched by nothing in CopierDepuis. Run
// before the copy, it would go after every marked article.
void TBaseXiUtilisateurs::SupprimerNonSynchronises() {
  XiAffectationUtilisateur->SupprimerNonSynchronises();
  XiUtilisateur->SupprimerNonSynchronises();
  XiGroupeUtilisateurs->SupprimerNonSynchronises();
  XiProfilServeur->SupprimerNonSynchronises();
  XiTamiro->SupprimerNonSynchronises();
}
