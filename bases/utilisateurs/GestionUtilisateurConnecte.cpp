/*
 * Holds who is connected (status, user kind, two idents and the scrambled login) and checks logins
 * against the user table. The ident is what is stored; the article number is looked up again when
 * needed, so a vanished user yields 0. State changes that name a user end in AffecterLoginDe,
 * which keeps the login in step with the ident. VerifierLogin only reports and leaves the
 * connected state alone.
 */
#include "bases/utilisateurs/GestionUtilisateurConnecte.h"

#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "foundation/crypto/EffacementMemoire.h"

TGestionUtilisateurConnecte::TGestionUtilisateurConnecte(IPtr<IGestionBaseUtilisateurs> gestionBase)
    : TObjetInterfacable(true), FGestionBase(std::move(gestionBase)) {
  Reinitialiser();
}

// Asked of the manager at each call and not kept, because the manager can free and rebuild its
// base.
TXiUtilisateur* TGestionUtilisateurConnecte::Utilisateurs() const {
  TBaseXiUtilisateurs* base = FGestionBase ? FGestionBase->BaseXi() : nullptr;
  return base ? base->XiUtilisateur : nullptr;
}

uint32_t TGestionUtilisateurConnecte::NumeroDIdent(uint32_t ident) const {
  TXiUtilisateur* utilisateurs = Utilisateurs();
  return ident != 0 && utilisateurs ? utilisateurs->NumeroDIdent(ident) : 0;
}

namespace {
// The login of nobody, scrambled once: the state changes around every order a server runs.
const TypeLoginCrypte& LoginVide() {
  static const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
  return vide;
}
}  // namespace

void TGestionUtilisateurConnecte::AffecterLoginDe(uint32_t numero) {
  TXiUtilisateur* utilisateurs = Utilisateurs();
  // No number, no table or no such article all give the empty login, so the previous user's login
  // does not linger.
  if (numero == 0 || !utilisateurs || !utilisateurs->ArticleExiste(numero)) {
    FLogin = LoginVide();
    return;
  }
  // The user's field as the base holds it, copied: GetLogin normalises it when it is asked for.
  FLogin = utilisateurs->Enregistrement(numero).LoginUtilisateur;
}

TypeLoginCrypte TGestionUtilisateurConnecte::GetLogin() {
  // The login is in plain text only between these lines: it is scrambled anew into r first, so
  // that the plain copy can be wiped before returning.
  QString login = FLogin.LireValeur();
  const TypeLoginCrypte r = TypeLoginCrypte::De(login);
  EffacerTexte(login);
  return r;
}

uint32_t TGestionUtilisateurConnecte::GetNumeroUtilisateur() { return NumeroDIdent(FIdentUtilisateur); }

void TGestionUtilisateurConnecte::LireEtat(TypeStatutConnection& statut, uint8_t& genreUtilisateur,
                                           uint32_t& identEtendu, uint32_t& identUtilisateur) {
  statut = FStatut;
  genreUtilisateur = FGenreUtilisateur;
  identEtendu = FIdentEtendu;
  identUtilisateur = FIdentUtilisateur;
}

void TGestionUtilisateurConnecte::AffecterEtat(TypeStatutConnection statut, uint8_t genreUtilisateur,
                                               uint32_t identEtendu, uint32_t identUtilisateur) {
  // The idents are stored even when the lookup gives 0; only the login is then empty.
  // AffecterEtatOrdre is stricter.
  AffecterEtatNumero(statut, genreUtilisateur, identEtendu, identUtilisateur, NumeroDIdent(identUtilisateur));
}

void TGestionUtilisateurConnecte::AffecterEtatNumero(TypeStatutConnection statut, uint8_t genreUtilisateur,
                                                     uint32_t identEtendu, uint32_t identUtilisateur, uint32_t numero) {
  FStatut = statut;
  FGenreUtilisateur = genreUtilisateur;
  FIdentEtendu = identEtendu;
  FIdentUtilisateur = identUtilisateur;
  AffecterLoginDe(numero);
}

void TGestionUtilisateurConnecte::ConnecterSuperviseur() {
  FStatut = AutoriseModif;
  FGenreUtilisateur = 0;
  FIdentEtendu = 0;
  TXiUtilisateur* utilisateurs = Utilisateurs();
  const uint32_t numero = utilisateurs ? utilisateurs->NumeroSuperviseur() : 0;
  // Without a supervisor article the status is still AutoriseModif, but with ident 0 and the empty
  // login.
  FIdentUtilisateur = numero != 0 ? utilisateurs->IdentDeNumero(numero) : 0;
  AffecterLoginDe(FIdentUtilisateur != 0 ? numero : 0);
}

void TGestionUtilisateurConnecte::Reinitialiser() {
  FStatut = NonAutorise;
  FGenreUtilisateur = 0;
  FIdentUtilisateur = 0;
  FIdentEtendu = 0;
  FLogin = LoginVide();
}

bool TGestionUtilisateurConnecte::EstSuperUtilisateur() {
  const uint32_t numero = NumeroDIdent(FIdentUtilisateur);
  // A non-zero number proves that the table exists, since NumeroDIdent answers 0 without one. The
  // kind tested is the one in the user's article, not FGenreUtilisateur.
  return numero != 0 && Utilisateurs()->Enregistrement(numero).GenreUtilisateur == GU_SuperUtilisateur;
}

bool TGestionUtilisateurConnecte::EstAdministrateurProfil(uint32_t numeroProfil) {
  const uint32_t numero = NumeroDIdent(FIdentUtilisateur);
  if (numero == 0) return false;
  // The number found above implies a manager and a base, hence no null test.
  TBaseXiUtilisateurs* base = FGestionBase->BaseXi();
  return base->XiAffectationUtilisateur->EstAdministrateur(numero, numeroProfil);
}

bool TGestionUtilisateurConnecte::VerifierLogin(const TypeLoginCrypte& login, const TypeMotDePasseCrypte& motDePasse,
                                                TypeResultatReponseLogin& raison, uint32_t& numeroUtilisateur) {
  // Set before anything can fail, so the early returns below already carry the right reason.
  raison = LoginInconnu;
  numeroUtilisateur = 0;
  try {
    TXiUtilisateur* utilisateurs = Utilisateurs();
    if (!utilisateurs) return false;
    numeroUtilisateur = utilisateurs->ChercherParLogin(login);
    if (numeroUtilisateur == 0 || !utilisateurs->ArticleExiste(numeroUtilisateur)) return false;
    const TypeMotDePasseCrypte& attendu = utilisateurs->Enregistrement(numeroUtilisateur).MotDePasse;
    const bool egaux = TypeMotDePasseCrypte::MotsDePasseEgaux(attendu, motDePasse);
    // On a wrong password numeroUtilisateur keeps the number of the user found, so a non-zero
    // number does not mean that the login succeeded.
    raison = egaux ? LoginOk : MotDePasseIncorrect;
    return egaux;
  } catch (...) {
    // A check reports its outcome, it raises nothing of its own: an unreadable user is unknown.
    raison = LoginInconnu;
    return false;
  }
}

void TGestionUtilisateurConnecte::AffecterEtatOrdre(TypeStatutConnection statut, uint8_t genreUtilisateur,
                                                    uint32_t identEtendu, uint32_t identUtilisateur) {
  // The user's article looked up once per order.
  const uint32_t numero = NumeroDIdent(identUtilisateur);
  // Kind 0 acts under the user ident itself, so an ident without an article resets everything.
  // With ident 12 unknown, kind 0 ends as NonAutorise, while kind 1 keeps the given status and
  // GetIdentEffectif answers identEtendu.
  if (genreUtilisateur == 0 && numero == 0) {
    Reinitialiser();
    return;
  }
  AffecterEtatNumero(statut, genreUtilisateur, identEtendu, identUtilisateur, numero);
}
