/*
 * Checks how a login and password are judged against the user base, and how the service keeps the
 * current user as four values: status, user kind, extended ident and ident. The fixture fills an
 * installed base, then builds the service over it, so each test changes records through the base
 * and reads the effect through the service. Checking a login only answers with a reason and a user
 * number, while separate calls set, save and restore the state. Login, number and rights are then
 * looked up from the stored ident, so a state can name somebody the base doesn't hold.
 */
#include "bases/utilisateurs/GestionUtilisateurConnecte.h"

#include <gtest/gtest.h>

#include "support/BaseUtilisateursFactice.h"

namespace {

// A base with a supervisor (empty password), a guest, a teacher with a password and one
// administration profile, and the service over it.
class UtilisateurConnecte : public ::testing::Test {
 protected:
  void SetUp() override {
    TBaseXiUtilisateurs& b = Installee.Base();
    Profil = CreerProfilTest(b, QStringLiteral("MonoProfil"), QStringLiteral("49500"));
    Admin = CreerGroupeTest(b, QStringLiteral("Administration"), GA_Admin);
    Superviseur = CreerUtilisateurTest(b, QStringLiteral("Superviseur"), QStringLiteral("SPR"), QString(),
                                       GU_SuperUtilisateur);
    Invite = CreerUtilisateurTest(b, QStringLiteral("Invité"), QStringLiteral("INV"), QString(), GU_Invite);
    Prof = CreerUtilisateurTest(b, QStringLiteral("Prof"), QStringLiteral("Durand"), QStringLiteral("secret"));
    b.XiUtilisateur->SetNumeroSuperviseur(Superviseur);
    b.XiUtilisateur->SetNumeroInvite(Invite);
    b.XiGroupeUtilisateurs->SetNumeroGroupeAdministration(Admin);
    // The guest is deliberately put in the administration group of this profile, so that a refusal
    // of administrator rights can't be explained by a missing assignment.
    CreerAffectationTest(b, Profil, Admin, Invite);
  }
  // The state stores idents while the creation helpers return numbers; this turns one into the
  // other for the expectations.
  uint32_t Ident(uint32_t numero) { return Installee.Base().XiUtilisateur->IdentDeNumero(numero); }

  TBaseUtilisateursInstallee Installee;
  // Built from Installee by a member initializer, so it must stay declared after it: members are
  // initialized in declaration order and destroyed in reverse.
  IPtr<TGestionUtilisateurConnecte> Gestion{
      Creer<TGestionUtilisateurConnecte>(IPtr<IGestionBaseUtilisateurs>(Installee.Gestion.get()))};
  uint32_t Profil = 0, Admin = 0, Superviseur = 0, Invite = 0, Prof = 0;
};

TEST_F(UtilisateurConnecte, VerifierLogin) {
  // A password stored as given, in mixed case: no typed password (upper-cased) matches it.
  TypeUtilisateur brut = Installee.Base().XiUtilisateur->Enregistrement(Prof);
  // The record is a copy of the teacher's, so it needs its own ident, name and login before being
  // added as another user.
  brut.Ident = Installee.Base().XiUtilisateur->NouvelIdent();
  brut.NomUtilisateur = QStringLiteral("Brut");
  brut.LoginUtilisateur.AffecterValeur(QStringLiteral("brut"));
  brut.MotDePasse.AffecterValeurBrute(QStringLiteral("MiXte"));
  const uint32_t numBrut = Installee.Base().XiUtilisateur->CreerArticle(brut);

  // A wrong password still reports the number of the user whose login matched; only an unknown
  // login gives 0. Logins are compared after trimming and without regard to case, so "  durand \t"
  // finds the teacher.
  const struct {
    const char* cas;
    QString login;
    QString motDePasse;
    TypeResultatReponseLogin raison;
    uint32_t numero;
  } cas[] = {
      {"right login and password", QStringLiteral("DURAND"), QStringLiteral("SECRET"), LoginOk, Prof},
      {"login and password typed in lower case, with spaces", QStringLiteral("  durand \t"),
       QStringLiteral("secret"), LoginOk, Prof},
      {"wrong password", QStringLiteral("Durand"), QStringLiteral("secrets"), MotDePasseIncorrect, Prof},
      {"empty password for a user who has one", QStringLiteral("Durand"), QString(), MotDePasseIncorrect, Prof},
      {"unknown login", QStringLiteral("Dupont"), QStringLiteral("secret"), LoginInconnu, 0},
      {"empty supervisor password", QStringLiteral("spr"), QString(), LoginOk, Superviseur},
      {"a password given to a supervisor who has none", QStringLiteral("SPR"), QStringLiteral("x"),
       MotDePasseIncorrect, Superviseur},
      {"raw mixed-case password", QStringLiteral("brut"), QStringLiteral("MiXte"), MotDePasseIncorrect, numBrut},
  };
  // Sets a known state first, so that the checks after the loop can show that no attempt, accepted
  // or refused, replaced it.
  Gestion->AffecterEtat(AutoriseConsult, 0, 0, Ident(Invite));
  for (const auto& c : cas) {
    // Both outputs start at values no case expects, so an output left unwritten fails the
    // comparison.
    TypeResultatReponseLogin raison = ConnexionRefusee;
    uint32_t numero = 12345;
    const bool ok = Gestion->VerifierLogin(TypeLoginCrypte::De(c.login), TypeMotDePasseCrypte::De(c.motDePasse),
                                           raison, numero);
    EXPECT_EQ(ok, c.raison == LoginOk) << c.cas;
    EXPECT_EQ(raison, c.raison) << c.cas;
    EXPECT_EQ(numero, c.numero) << c.cas;
  }
  EXPECT_EQ(Gestion->GetIdentUtilisateur(), Ident(Invite)) << "the check leaves the state alone";
  EXPECT_EQ(Gestion->GetStatut(), AutoriseConsult);

  // Without a base every login is unknown.
  Installee.Gestion->Base.reset();
  TypeResultatReponseLogin raison = LoginOk;
  uint32_t numero = 1;
  // The same supervisor login with an empty password is accepted in the table above, so the
  // refusal here comes from the base being gone.
  EXPECT_FALSE(Gestion->VerifierLogin(TypeLoginCrypte::De(QStringLiteral("SPR")), TypeMotDePasseCrypte::De({}),
                                      raison, numero));
  EXPECT_EQ(raison, LoginInconnu);
  EXPECT_EQ(numero, 0u);
}

TEST_F(UtilisateurConnecte, EtatsSuccessifs) {
  EXPECT_EQ(Gestion->GetStatut(), NonAutorise);
  EXPECT_EQ(Gestion->GetIdentUtilisateur(), 0u);
  EXPECT_EQ(Gestion->GetNumeroUtilisateur(), 0u);
  EXPECT_EQ(Gestion->GetLogin().LireValeur(), QString());
  EXPECT_FALSE(Gestion->EstAdministrateurProfil(Profil));
  EXPECT_FALSE(Gestion->EstSuperUtilisateur());

  Gestion->ConnecterSuperviseur();
  EXPECT_EQ(Gestion->GetStatut(), AutoriseModif);
  EXPECT_EQ(Gestion->GetIdentUtilisateur(), Ident(Superviseur));
  EXPECT_EQ(Gestion->GetNumeroUtilisateur(), Superviseur);
  EXPECT_EQ(Gestion->GetLogin().LireValeur(), QStringLiteral("SPR"));
  EXPECT_TRUE(Gestion->EstSuperUtilisateur());
  // The supervisor has no assignment in the fixture: the right comes from being the supervisor,
  // which is why 999, a profile never created here, passes too.
  EXPECT_TRUE(Gestion->EstAdministrateurProfil(Profil));
  EXPECT_TRUE(Gestion->EstAdministrateurProfil(999)) << "whatever the profile";

  // With user kind 0 the extended ident 77 is stored but not used: the effective ident is the
  // teacher's own. Kind 3 below, with the same two idents, switches it to 77.
  Gestion->AffecterEtat(AutoriseModifRestreinte, 0, 77, Ident(Prof));
  EXPECT_EQ(Gestion->GetLogin().LireValeur(), QStringLiteral("DURAND"));
  EXPECT_EQ(Gestion->GetIdentEffectif(), Ident(Prof));
  EXPECT_FALSE(Gestion->EstSuperUtilisateur());
  EXPECT_FALSE(Gestion->EstAdministrateurProfil(Profil));
  Gestion->AffecterEtat(AutoriseConsult, 3, 77, Ident(Prof));
  EXPECT_EQ(Gestion->GetIdentEffectif(), 77u) << "a non-zero user kind names the extended ident";

  Gestion->AffecterEtat(AutoriseConsult, 0, 0, 4242);
  EXPECT_EQ(Gestion->GetLogin().LireValeur(), QString()) << "an ident that designates nobody";
  EXPECT_EQ(Gestion->GetNumeroUtilisateur(), 0u);

  // The supervisor's number designates nobody any more.
  Installee.Base().XiUtilisateur->SetNumeroSuperviseur(0);
  Gestion->ConnecterSuperviseur();
  EXPECT_EQ(Gestion->GetIdentUtilisateur(), 0u);
  // The status is granted even though no user was found, so here a status of AutoriseModif doesn't
  // imply a non-zero ident.
  EXPECT_EQ(Gestion->GetStatut(), AutoriseModif);
  Gestion->Reinitialiser();
  EXPECT_EQ(Gestion->GetStatut(), NonAutorise);
}

TEST_F(UtilisateurConnecte, EtatSauveEtRestaure) {
  // The saver below is constructed without arguments, so the service has to be registered for it
  // to be found.
  TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                     IPtr<IGestionUtilisateurConnecte>(Gestion.get()));
  Gestion->AffecterEtat(AutoriseModif, 0, 5, Ident(Prof));
  try {
    // The saved state comes back in the destructor, which runs while the exception unwinds the
    // block, before the catch is entered. The object must therefore be a named local declared
    // before the state is changed.
    TEtatUtilisateurConnecteSauve sauve;
    Gestion->AffecterEtat(AutoriseConsult, 2, 9, Ident(Invite));
    EXPECT_EQ(Gestion->GetLogin().LireValeur(), QStringLiteral("INV"));
    throw Exception(QStringLiteral("l'ordre échoue"));
  } catch (const Exception&) {
  }
  // The dictionary is shared by the whole process, so the entry is removed here rather than left
  // for later tests, once the saver has finished with it.
  TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
  TypeStatutConnection statut{};
  // Starts at 9 because the restored kind is 0: a zero start would pass even if the read wrote
  // nothing.
  uint8_t genre = 9;
  uint32_t etendu = 0, ident = 0;
  Gestion->LireEtat(statut, genre, etendu, ident);
  EXPECT_EQ(statut, AutoriseModif);
  EXPECT_EQ(genre, 0);
  EXPECT_EQ(etendu, 5u);
  EXPECT_EQ(ident, Ident(Prof));
  EXPECT_EQ(Gestion->GetLogin().LireValeur(), QStringLiteral("DURAND"));
}

TEST_F(UtilisateurConnecte, UtilisateurDUnOrdre) {
  // The guest stays the guest: it never runs an order as the supervisor.
  Gestion->AffecterEtatOrdre(AutoriseConsult, 0, 0, Ident(Invite));
  EXPECT_EQ(Gestion->GetIdentUtilisateur(), Ident(Invite));
  EXPECT_FALSE(Gestion->EstAdministrateurProfil(Profil)) << "though assigned to the administration group";
  EXPECT_FALSE(Gestion->EstSuperUtilisateur());
  // A connection with no user of the base has no right at all.
  Gestion->AffecterEtatOrdre(AutoriseModif, 0, 0, 0);
  EXPECT_EQ(Gestion->GetStatut(), NonAutorise);
  EXPECT_EQ(Gestion->GetIdentUtilisateur(), 0u);
  Gestion->AffecterEtatOrdre(AutoriseModif, 0, 0, 4242);
  EXPECT_EQ(Gestion->GetStatut(), NonAutorise);
  // An extended user is identified outside the user base.
  Gestion->AffecterEtatOrdre(AutoriseConsult, 2, 31, 0);
  EXPECT_EQ(Gestion->GetStatut(), AutoriseConsult);
  EXPECT_EQ(Gestion->GetIdentEffectif(), 31u);
  Gestion->AffecterEtatOrdre(AutoriseModifRestreinte, 0, 0, Ident(Prof));
  EXPECT_EQ(Gestion->GetStatut(), AutoriseModifRestreinte);
  EXPECT_EQ(Gestion->GetNumeroUtilisateur(), Prof);
}

}  // namespace
