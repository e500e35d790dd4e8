/*
 * Exercises the tables of a user base with no file involved: default values, unique indexes,
 * refusal to delete a referenced article, rights, transactions and merging. Accounts, users,
 * groups, profiles and assignments are separate tables that refer to one another by article
 * number, 0 meaning no article. Tests build their contents from a new base, or from TBaseDroits, a
 * filled one whose creation order fixes the numbers some tests write as literals. Rights are
 * worked out from an assignment, which ties a user to a group within a profile, and from the
 * supervisor, guest and administration group numbers that the tables hold beside their articles.
 * Those designations must follow rollbacks, deletions and emptying, as the articles do.
 */
#include "bases/utilisateurs/BaseXiUtilisateurs.h"

#include <gtest/gtest.h>

#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "support/BaseUtilisateursFactice.h"

namespace {

// Each call gives a separate base, so numbering starts again and the first article created in a
// table gets number 1. IndexUniques and TBaseDroits count on it.
std::unique_ptr<TBaseXiUtilisateurs> NouvelleBase() { return TBaseXi::Creer<TBaseXiUtilisateurs>(false, 2); }

// The position of each table is checked as well as its pointer, so moving or inserting a table
// shows up here. The defaults are then read back from articles passed through InitialiserArticle.
TEST(BaseXiUtilisateurs, TablesDansLOrdreEtValeursParDefaut) {
  auto base = NouvelleBase();
  ASSERT_EQ(base->NombreTables(), 5);
  EXPECT_EQ(base->Table(0), base->XiTamiro);
  EXPECT_EQ(base->Table(1), base->XiUtilisateur);
  EXPECT_EQ(base->Table(2), base->XiGroupeUtilisateurs);
  EXPECT_EQ(base->Table(3), base->XiProfilServeur);
  EXPECT_EQ(base->Table(4), base->XiAffectationUtilisateur);

  TypeUtilisateur u;
  // The name is filled beforehand to prove that InitialiserArticle clears what the article held,
  // and does not merely set the fields that have a default. The group's Droits and the profile's
  // Iconifier below are dirtied for the same reason.
  u.NomUtilisateur = QStringLiteral("reste");
  base->XiUtilisateur->InitialiserArticle(&u);
  EXPECT_EQ(u.GenreUtilisateur, GU_Standard);
  EXPECT_TRUE(u.AdminPotentiel);
  EXPECT_TRUE(u.Synchronise);
  EXPECT_FALSE(u.MDPModifiable);
  EXPECT_TRUE(u.NomUtilisateur.isEmpty());
  EXPECT_EQ(u.LoginUtilisateur.LireValeur(), QString());
  EXPECT_EQ(u.MotDePasse.Longueur(), 0);
  // 136 hexadecimal digits stand for 68 bytes. A login never enciphered would leave them all at
  // zero, while LireValeur above could still answer an empty text, so the stored form needs its
  // own check.
  EXPECT_NE(u.LoginUtilisateur.LireHexa(), QString(136, QLatin1Char('0'))) << "an enciphered empty login";

  TypeGroupeUtilisateurs g;
  g.Droits = {1, 2};
  base->XiGroupeUtilisateurs->InitialiserArticle(&g);
  EXPECT_EQ(g.Autorisations, GA_Modif);
  EXPECT_EQ(g.DelaiDeconnexion, 900u);
  EXPECT_TRUE(g.Droits.empty());
  EXPECT_TRUE(g.Synchronise);

  TypeProfilServeur p;
  p.Iconifier = true;
  base->XiProfilServeur->InitialiserArticle(&p);
  EXPECT_TRUE(p.Synchronise);
  EXPECT_FALSE(p.Iconifier);
  EXPECT_FALSE(p.DemarrerEnService);

  TypeAffectationUtilisateur a;
  base->XiAffectationUtilisateur->InitialiserArticle(&a);
  EXPECT_TRUE(a.Synchronise);
  TypeTamiro t;
  base->XiTamiro->InitialiserArticle(&t);
  EXPECT_TRUE(t.Synchronise);

  EXPECT_EQ(TexteEtatTamiro(ETM_Normal), QStringLiteral("Tamiro actif"));
  // A state without a text gives an empty string rather than an error.
  EXPECT_EQ(TexteEtatTamiro(ETM_Fantome), QString());
}

// A refused creation answers 0, which is never an article number. The base first receives one
// accepted article per table, then each attempt collides with one of them on a single unique key.
TEST(BaseXiUtilisateurs, IndexUniques) {
  auto base = NouvelleBase();
  // The first user of a new base takes number 1. The assignments below and the search by login
  // write that 1 directly.
  ASSERT_NE(CreerUtilisateurTest(*base, QStringLiteral("Bob"), QStringLiteral("bob"), QStringLiteral("x")), 0u);
  const uint32_t profil = CreerProfilTest(*base, QStringLiteral("P1"), QStringLiteral("49500"));
  const uint32_t groupe = CreerGroupeTest(*base, QStringLiteral("Profs"), GA_Modif);
  ASSERT_NE(profil, 0u);
  ASSERT_NE(groupe, 0u);
  ASSERT_NE(CreerAffectationTest(*base, profil, groupe, 1), 0u);

  // Every attempt changes the fields that are not under test, so only the intended index can
  // refuse it: the second "Bob" has the login "b2", and the second port 49500 has the profile name
  // "P2". The login "  BOB " collides with "bob" because case and surrounding spaces do not count.
  const struct {
    const char* cas;
    // Held as a function so that the creation runs inside the loop, one case at a time, and not
    // while the array is being built.
    std::function<uint32_t()> creer;
  } refus[] = {
      {"login in another case, with spaces",
       [&] { return CreerUtilisateurTest(*base, QStringLiteral("Autre"), QStringLiteral("  BOB "), QString()); }},
      {"same user name", [&] { return CreerUtilisateurTest(*base, QStringLiteral("Bob"), QStringLiteral("b2"), {}); }},
      {"same group name", [&] { return CreerGroupeTest(*base, QStringLiteral("Profs"), GA_Admin); }},
      {"same profile name", [&] { return CreerProfilTest(*base, QStringLiteral("P1"), QStringLiteral("1")); }},
      {"same profile port", [&] { return CreerProfilTest(*base, QStringLiteral("P2"), QStringLiteral("49500")); }},
      {"second assignment of a user in a profile", [&] { return CreerAffectationTest(*base, profil, groupe, 1); }},
  };
  for (const auto& c : refus) EXPECT_EQ(c.creer(), 0u) << c.cas;
  // Both refused users must leave no trace: a creation that answered 0 after adding its article
  // would be caught here.
  EXPECT_EQ(base->XiUtilisateur->NbArticles(), 1u);

  // The search normalises as the index does: a leading space, a trailing tab and a capital still
  // find user 1. The longer "bobby" finds nothing, so the comparison is on the whole login and not
  // on its beginning.
  EXPECT_EQ(base->XiUtilisateur->ChercherParLogin(TypeLoginCrypte::De(QStringLiteral(" Bob\t"))), 1u);
  EXPECT_EQ(base->XiUtilisateur->ChercherParLogin(TypeLoginCrypte::De(QStringLiteral("bobby"))), 0u);
}

// One assignment refers to a profile, a group and a user at once, so it is enough to block the
// deletion of all three.
TEST(BaseXiUtilisateurs, UnArticleReferenceNePeutEtreSupprime) {
  auto base = NouvelleBase();
  const uint32_t u = CreerUtilisateurTest(*base, QStringLiteral("Bob"), QStringLiteral("bob"), {});
  const uint32_t p = CreerProfilTest(*base, QStringLiteral("P"), QStringLiteral("1"));
  const uint32_t g = CreerGroupeTest(*base, QStringLiteral("G"), GA_Modif);
  // Its result is not tested here, but a refused assignment would leave nothing referenced and the
  // three expectations below would fail.
  CreerAffectationTest(*base, p, g, u);
  EXPECT_THROW(base->XiUtilisateur->SupprimerArticleVerifie(u), EExceptionReferencementArticleSurSuppression);
  EXPECT_THROW(base->XiGroupeUtilisateurs->SupprimerArticleVerifie(g), EExceptionReferencementArticleSurSuppression);
  EXPECT_THROW(base->XiProfilServeur->SupprimerArticleVerifie(p), EExceptionReferencementArticleSurSuppression);
}

// A base with a supervisor, a guest, an administrator, a teacher and a user without group, in
// one profile; "Administration" is the administration group.
struct TBaseDroits {
  // Members are initialised in the order of their declaration, so Base has to stay first: the
  // others create articles in it. That order also sets the numbers: Superviseur is user 1, Invite
  // 2, Directeur 3, Prof 4, SansGroupe 5 and AutreSuper 6. Inserting a user in the middle shifts
  // those after it.
  std::unique_ptr<TBaseXiUtilisateurs> Base = NouvelleBase();
  uint32_t Profil = CreerProfilTest(*Base, QStringLiteral("MonoProfil"), QStringLiteral("49500"));
  uint32_t Admin = CreerGroupeTest(*Base, QStringLiteral("Administration"), GA_Admin);
  uint32_t Profs = CreerGroupeTest(*Base, QStringLiteral("Profs"), GA_ModifRestreinte);
  uint32_t Superviseur =
      CreerUtilisateurTest(*Base, QStringLiteral("Superviseur"), QStringLiteral("SPR"), {}, GU_SuperUtilisateur);
  uint32_t Invite = CreerUtilisateurTest(*Base, QStringLiteral("Invité"), QStringLiteral("INV"), {}, GU_Invite);
  uint32_t Directeur = CreerUtilisateurTest(*Base, QStringLiteral("Directeur"), QStringLiteral("dir"), {});
  uint32_t Prof = CreerUtilisateurTest(*Base, QStringLiteral("Prof"), QStringLiteral("prof"), {});
  uint32_t SansGroupe = CreerUtilisateurTest(*Base, QStringLiteral("Seul"), QStringLiteral("seul"), {});
  uint32_t AutreSuper =
      CreerUtilisateurTest(*Base, QStringLiteral("Root"), QStringLiteral("root"), {}, GU_SuperUtilisateur);
  // The assignments get numbers 1 (guest), 2 (administrator) and 3 (teacher), which later tests
  // delete by literal number. The administration group is deliberately not designated here: tests
  // that need it call SetNumeroGroupeAdministration, and DroitsDesUtilisateurs first checks what
  // happens without it.
  TBaseDroits() {
    Base->XiUtilisateur->SetNumeroSuperviseur(Superviseur);
    Base->XiUtilisateur->SetNumeroInvite(Invite);
    CreerAffectationTest(*Base, Profil, Admin, Invite);
    CreerAffectationTest(*Base, Profil, Admin, Directeur);
    CreerAffectationTest(*Base, Profil, Profs, Prof);
  }
};

// Three answers are compared for each user and profile: the level of rights, whether the user
// counts as an administrator, and whether the user may enter the profile. They are independent, as
// the table of cases shows.
TEST(BaseXiUtilisateurs, DroitsDesUtilisateurs) {
  TBaseDroits b;
  TXiAffectationUtilisateur& a = *b.Base->XiAffectationUtilisateur;
  // Both numbers lie well beyond those TBaseDroits hands out, so they designate no article.
  const uint32_t inconnu = 99;
  const uint32_t autreProfil = 77;
  // Without a known administration group, the supervisor only consults.
  EXPECT_EQ(a.AutorisationsUtilisateur(b.Superviseur, b.Profil), GA_Consult);
  EXPECT_EQ(a.NumeroGroupe(b.Superviseur, b.Profil), 0u);
  // From here the supervisor draws its rights from this group, although no assignment names it.
  b.Base->XiGroupeUtilisateurs->SetNumeroGroupeAdministration(b.Admin);

  // The telling rows are those where the answers part. The supervisor keeps GA_Admin on a missing
  // profile but may not enter it. The guest has GA_Admin through its group and is still no
  // administrator. A super-user without assignment may enter, yet only with GA_Consult, like
  // anyone who has no group.
  const struct {
    const char* qui;
    uint32_t utilisateur;
    uint32_t profil;
    TypeGenreAutorisation autorisations;
    bool administrateur;
    bool autorise;
  } cas[] = {
      {"supervisor", b.Superviseur, b.Profil, GA_Admin, true, true},
      {"supervisor, profile missing", b.Superviseur, autreProfil, GA_Admin, true, false},
      {"guest in the administration group", b.Invite, b.Profil, GA_Admin, false, true},
      {"administrator", b.Directeur, b.Profil, GA_Admin, true, true},
      {"teacher", b.Prof, b.Profil, GA_ModifRestreinte, false, true},
      {"user without group", b.SansGroupe, b.Profil, GA_Consult, false, false},
      {"super-user without assignment", b.AutreSuper, b.Profil, GA_Consult, false, true},
      {"missing user", inconnu, b.Profil, GA_Consult, false, false},
      {"administrator, profile missing", b.Directeur, autreProfil, GA_Consult, false, false},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(a.AutorisationsUtilisateur(c.utilisateur, c.profil), c.autorisations) << c.qui;
    EXPECT_EQ(a.EstAdministrateur(c.utilisateur, c.profil), c.administrateur) << c.qui;
    EXPECT_EQ(a.UtilisateurAutorise(c.utilisateur, c.profil), c.autorise) << c.qui;
  }

  TypeGroupeUtilisateurs groupe;
  // The group's number is the result and its contents go into the last argument. The teacher's
  // group comes from assignment 3.
  EXPECT_EQ(a.LireGroupeUtilisateur(b.Prof, b.Profil, groupe), b.Profs);
  EXPECT_EQ(groupe.Nom, QStringLiteral("Profs"));
  TypeAffectationUtilisateur affectation;
  EXPECT_NE(a.ChercherAffectation(b.Prof, b.Profil, affectation), 0u);
  EXPECT_EQ(affectation.NumeroGroupeUtilisateurs, b.Profs);
  EXPECT_EQ(a.ChercherAffectation(b.SansGroupe, b.Profil, affectation), 0u);
  // No group has number 55. The supervisor's group is the designated one, so reading it must throw
  // rather than hand back an article that does not exist.
  b.Base->XiGroupeUtilisateurs->SetNumeroGroupeAdministration(55);
  EXPECT_THROW(a.LireGroupeUtilisateur(b.Superviseur, b.Profil, groupe), EExceptionArticleInexistant);
}

// The supervisor, guest, protected and administration numbers are state kept beside the articles.
// This test follows them through two rollbacks and an emptying.
TEST(BaseXiUtilisateurs, EtatDesTablesSuitLesTransactionsEtVider) {
  TBaseDroits b;
  TXiUtilisateur& u = *b.Base->XiUtilisateur;
  u.AjouterArticleProtege(b.Superviseur);
  u.AjouterArticleProtege(b.Invite);
  // A protected number is refused by both NumeroAutorise and NumeroAutoriseBis, while an ordinary
  // user's number is accepted.
  EXPECT_FALSE(u.NumeroAutorise(b.Superviseur));
  EXPECT_FALSE(u.NumeroAutoriseBis(b.Invite));
  EXPECT_TRUE(u.NumeroAutorise(b.Prof));
  b.Base->XiGroupeUtilisateurs->SetNumeroGroupeAdministration(b.Admin);
  b.Base->XiProfilServeur->SetNumeroMonoProfil(b.Profil);

  TypeTransactionBaseXi tr;
  tr.DebutTransaction(b.Base.get());
  // Everything changed between here and the rollback is designation only, no article is touched,
  // so the checks that follow concern that state alone.
  u.SetNumeroSuperviseur(b.Prof);
  u.AjouterArticleProtege(b.Prof);
  b.Base->XiGroupeUtilisateurs->SetNumeroGroupeAdministration(b.Profs);
  b.Base->XiProfilServeur->SetNumeroMonoProfil(0);
  tr.Rollback();
  EXPECT_EQ(u.NumeroSuperviseur(), b.Superviseur);
  EXPECT_TRUE(u.NumeroAutorise(b.Prof));
  EXPECT_EQ(b.Base->XiGroupeUtilisateurs->NumeroGroupeAdministration(), b.Admin);
  EXPECT_EQ(b.Base->XiProfilServeur->GetNumeroMonoProfil(), 0u) << "not restored while CopierMonoProfil is off";

  // The first rollback left this number at 0, so it has to be set again before the second attempt,
  // this time with CopierMonoProfil on. The only difference between the two attempts is that flag.
  b.Base->XiProfilServeur->SetNumeroMonoProfil(b.Profil);
  b.Base->XiProfilServeur->SetCopierMonoProfil(true);
  tr.DebutTransaction(b.Base.get());
  b.Base->XiProfilServeur->SetNumeroMonoProfil(0);
  tr.Rollback();
  EXPECT_EQ(b.Base->XiProfilServeur->GetNumeroMonoProfil(), b.Profil);

  // Emptying must forget the designations too. A number left behind would later point at whichever
  // new article receives it.
  b.Base->Vider();
  EXPECT_EQ(u.NumeroSuperviseur(), 0u);
  EXPECT_EQ(u.NumeroInvite(), 0u);
  EXPECT_EQ(u.ArticlesProteges().Count(), 0);
  EXPECT_EQ(b.Base->XiGroupeUtilisateurs->NumeroGroupeAdministration(), 0u);
  EXPECT_EQ(b.Base->XiProfilServeur->GetNumeroMonoProfil(), 0u);
}

// Numbers of deleted articles are given out again, so a deletion has to clear each designation of
// the number. Otherwise the next user created would inherit the supervisor's place.
TEST(BaseXiUtilisateurs, UnNumeroReutiliseNeDesignePlusLeSuperviseur) {
  TBaseDroits b;
  TXiUtilisateur& u = *b.Base->XiUtilisateur;
  u.AjouterArticleProtege(b.Superviseur);
  // Done before the guest is deleted, so that no assignment still names that user. The supervisor
  // has none and can go directly.
  b.Base->XiAffectationUtilisateur->SupprimerArticle(1);  // the guest's assignment
  ASSERT_TRUE(u.SupprimerArticle(b.Superviseur));
  ASSERT_TRUE(u.SupprimerArticle(b.Invite));
  EXPECT_EQ(u.NumeroSuperviseur(), 0u);
  EXPECT_EQ(u.NumeroInvite(), 0u);
  // Numbers 1 and 2 are free at this point, and the new user takes 1, which was the supervisor's.
  const uint32_t nouveau = CreerUtilisateurTest(*b.Base, QStringLiteral("Nouveau"), QStringLiteral("n"), {});
  EXPECT_EQ(nouveau, b.Superviseur) << "the smallest free number is given again";
  EXPECT_FALSE(b.Base->XiAffectationUtilisateur->EstAdministrateur(nouveau, b.Profil));
  // Number 1 was protected at the start of the test; the deletion must have lifted that as well.
  EXPECT_TRUE(u.NumeroAutorise(nouveau));
}

// Both bases are built by the same steps, so their articles begin with the same idents and
// numbers. The other one is then altered until numbers no longer agree, which makes a merge that
// trusted numbers instead of idents fail.
TEST(BaseXiUtilisateurs, Fusion) {
  TBaseDroits ici;
  TBaseDroits autre;
  TBaseXiUtilisateurs& a = *autre.Base;
  // The other base: the teacher is gone (with its assignment), a new user "Zoé" with a new
  // ident is in the teachers' group, the administrator is renamed, and its articles sit at
  // other numbers than here (one account first).
  TypeTamiro compte;
  a.XiTamiro->InitialiserArticle(&compte);
  compte.Ident = 40;
  compte.Email = QStringLiteral("z@exemple.fr");
  const uint32_t numCompte = a.XiTamiro->CreerArticle(compte);
  // Assignment 3 is the teacher's, the last one made by the TBaseDroits constructor. It goes
  // before the user it refers to.
  ASSERT_TRUE(a.XiAffectationUtilisateur->SupprimerArticle(3));
  ASSERT_TRUE(a.XiUtilisateur->SupprimerArticle(autre.Prof));
  TypeUtilisateur zoe;
  a.XiUtilisateur->InitialiserArticle(&zoe);
  zoe.Ident = 50;
  zoe.NomUtilisateur = QStringLiteral("Zoé");
  zoe.LoginUtilisateur.AffecterValeur(QStringLiteral("zoe"));
  zoe.NumeroTamiro = numCompte;
  const uint32_t numZoe = a.XiUtilisateur->CreerArticle(zoe);
  // Number 4 now means Zoé there and the teacher here: the same number for two people, told apart
  // only by ident.
  EXPECT_EQ(numZoe, autre.Prof) << "the teacher's number reused there";
  CreerAffectationTest(a, autre.Profil, autre.Profs, numZoe);
  TypeUtilisateur directeur = a.XiUtilisateur->Enregistrement(autre.Directeur);
  directeur.NomUtilisateur = QStringLiteral("Directrice");
  a.XiUtilisateur->ModifierArticle(autre.Directeur, directeur);

  TBaseXiUtilisateurs& b = *ici.Base;
  const uint32_t numDirecteurAvant = ici.Directeur;
  const uint32_t identProf = b.XiUtilisateur->IdentDeNumero(ici.Prof);
  // The order of the three steps carries the merge. Marking sets Synchronise to false everywhere,
  // copying sets it again on the articles found in the other base, and the last step deletes those
  // still unmarked. New articles start with Synchronise true, so without the marking the departed
  // teacher would stay.
  b.MarquerNonSynchronises();
  EXPECT_FALSE(b.XiUtilisateur->Enregistrement(ici.Prof).Synchronise);
  b.CopierDepuis(a);
  b.SupprimerNonSynchronises();

  EXPECT_EQ(b.XiUtilisateur->Enregistrement(numDirecteurAvant).NomUtilisateur, QStringLiteral("Directrice"))
      << "an unchanged ident keeps its number";
  EXPECT_EQ(b.XiUtilisateur->NumeroDIdent(identProf), 0u) << "the teacher is gone, with its assignment";
  const uint32_t zoeIci = b.XiUtilisateur->NumeroDIdent(50);
  ASSERT_NE(zoeIci, 0u);
  // Equal counts show that nothing was duplicated and that nothing absent from the other base
  // remains.
  EXPECT_EQ(b.XiUtilisateur->NbArticles(), a.XiUtilisateur->NbArticles());
  EXPECT_EQ(b.XiAffectationUtilisateur->NbArticles(), a.XiAffectationUtilisateur->NbArticles());
  // References designate this base's articles of the same idents.
  EXPECT_EQ(b.XiUtilisateur->Enregistrement(zoeIci).NumeroTamiro, b.XiTamiro->NumeroDIdent(40));
  // The group is compared with this base's own number, as the reference had to be translated on
  // the way.
  EXPECT_EQ(b.XiAffectationUtilisateur->NumeroGroupe(zoeIci, ici.Profil), ici.Profs);
  for (const uint32_t n : b.XiUtilisateur->ListeNumeros())
    EXPECT_TRUE(b.XiUtilisateur->Enregistrement(n).Synchronise);
}

TEST(BaseXiUtilisateurs, Accesseurs) {
  // Before any base is installed the accessors answer null instead of failing.
  EXPECT_EQ(GetXiUtilisateur(), nullptr);
  EXPECT_EQ(GetXiTamiro(), nullptr);
  TBaseUtilisateursInstallee installee;
  EXPECT_EQ(GetXiProfilServeur(), installee.Base().XiProfilServeur);
  EXPECT_EQ(GetXiGroupeUtilisateurs(), installee.Base().XiGroupeUtilisateurs);
  EXPECT_EQ(GetXiUtilisateur(), installee.Base().XiUtilisateur);
  EXPECT_EQ(GetXiAffectationUtilisateur(), installee.Base().XiAffectationUtilisateur);
  EXPECT_EQ(GetXiTamiro(), installee.Base().XiTamiro);
  // With Lever set the accessor answers null although the base is still installed, so callers have
  // one single case to test for.
  installee.Gestion->Lever = true;
  EXPECT_EQ(GetXiUtilisateur(), nullptr);
}

}  // namespace
