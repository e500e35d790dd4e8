// The merge of the data server's whole user base into the relay's copy: articles are matched by
// ident, then by name; the supervisor is looked up once the merge is done; and the merge is one
// transaction, so the copy ends either fully merged or as it was.
#include <gtest/gtest.h>

#include "bases/utilisateurs/GestionBaseUtilisateurs.h"
#include "support/EssaiBaseUtilisateurs.h"

namespace {

class FusionBaseUtilisateurs : public TEssaiBaseUtilisateurs {
 protected:
  // A base without file.
  static IPtr<TGestionBaseUtilisateurs> Gestion() { return TEssaiBaseUtilisateurs::Gestion(QString()); }
  // The server's whole base read into the copy.
  static void Fusionner(TGestionBaseUtilisateurs& copie, TGestionBaseUtilisateurs& serveur) {
    Lire(copie, Flux(serveur, false), false);
  }
  static void Renommer(TBaseXiUtilisateurs& b, uint32_t numero, const QString& nom, const QString& login = {}) {
    TypeUtilisateur u = b.XiUtilisateur->Enregistrement(numero);
    u.NomUtilisateur = nom;
    if (!login.isEmpty()) u.LoginUtilisateur.AffecterValeur(login);
    ASSERT_TRUE(b.XiUtilisateur->ModifierArticle(numero, u)) << nom.toStdString();
  }
  // Every user of the copy: ident, name, login, e-mail, synchronised.
  static std::string Utilisateurs(TBaseXiUtilisateurs& b) {
    QStringList r;
    for (const uint32_t n : b.XiUtilisateur->ListeNumerosParIdent()) {
      const TypeUtilisateur& u = b.XiUtilisateur->Enregistrement(n);
      r << QStringLiteral("%1 %2 %3 %4 %5")
               .arg(u.Ident)
               .arg(u.NomUtilisateur, u.LoginUtilisateur.LireValeur(), u.Email)
               .arg(u.Synchronise);
    }
    return r.join(QLatin1Char('\n')).toStdString();
  }
  // The assignments as (user name, group name), sorted.
  static std::string Affectations(TBaseXiUtilisateurs& b) {
    QStringList r;
    for (const uint32_t n : b.XiAffectationUtilisateur->ListeNumeros()) {
      const TypeAffectationUtilisateur& a = b.XiAffectationUtilisateur->Enregistrement(n);
      r << b.XiUtilisateur->Enregistrement(a.NumeroUtilisateur).NomUtilisateur + QLatin1Char('/') +
               b.XiGroupeUtilisateurs->Enregistrement(a.NumeroGroupeUtilisateurs).Nom;
    }
    r.sort();
    return r.join(QLatin1Char('\n')).toStdString();
  }
};

// The data server's changes that the copy can only take as a whole: two users who swap their
// names (with and without assignments), logins swapped too, and a supervisor deleted and
// created again (under its name, or under another name with the same login).
TEST_F(FusionBaseUtilisateurs, LesChangementsCroisesSontFusionnesEntierement) {
  const struct {
    const char* Cas;
    bool SansAffectations;
    std::function<void(TBaseXiUtilisateurs&, const TContenuBaseUtilisateursTest&, uint32_t)> Changer;
  } cas[] = {
      {"names swapped", false,
       [](TBaseXiUtilisateurs& b, const TContenuBaseUtilisateursTest& c, uint32_t autre) {
         Renommer(b, c.Prof, QStringLiteral("provisoire"));
         Renommer(b, autre, QStringLiteral("Prof"));
         Renommer(b, c.Prof, QStringLiteral("Autre"));
       }},
      {"names swapped, no assignment", true,
       [](TBaseXiUtilisateurs& b, const TContenuBaseUtilisateursTest& c, uint32_t autre) {
         Renommer(b, c.Prof, QStringLiteral("provisoire"), QStringLiteral("tmp"));
         Renommer(b, autre, QStringLiteral("Prof"), QStringLiteral("prof"));
         Renommer(b, c.Prof, QStringLiteral("Autre"), QStringLiteral("autre"));
       }},
      {"supervisor created again", false,
       [](TBaseXiUtilisateurs& b, const TContenuBaseUtilisateursTest& c, uint32_t) {
         b.XiAffectationUtilisateur->SupprimerArticleVerifie(c.AffectationSuperviseur);
         b.XiUtilisateur->SupprimerArticleVerifie(c.Superviseur);
         const uint32_t nouveau = CreerUtilisateurTest(b, QStringLiteral("Superviseur"), QStringLiteral("SPR"),
                                                       QStringLiteral("neuf"), GU_SuperUtilisateur);
         ASSERT_NE(nouveau, 0u);
         ASSERT_NE(CreerAffectationTest(b, c.Profil, c.Administration, nouveau), 0u);
       }},
      {"supervisor created again under another name", false,
       [](TBaseXiUtilisateurs& b, const TContenuBaseUtilisateursTest& c, uint32_t) {
         b.XiAffectationUtilisateur->SupprimerArticleVerifie(c.AffectationSuperviseur);
         b.XiUtilisateur->SupprimerArticleVerifie(c.Superviseur);
         const uint32_t nouveau = CreerUtilisateurTest(b, QStringLiteral("Chef"), QStringLiteral("SPR"),
                                                       QStringLiteral("neuf"), GU_SuperUtilisateur);
         ASSERT_NE(nouveau, 0u);
         ASSERT_NE(CreerAffectationTest(b, c.Profil, c.Administration, nouveau), 0u);
       }},
  };
  for (const auto& x : cas) {
    SCOPED_TRACE(x.Cas);
    auto serveur = Gestion();
    TBaseXiUtilisateurs& s = *serveur->BaseXi();
    const TContenuBaseUtilisateursTest c = RemplirBaseUtilisateursTest(s);
    const uint32_t autre = CreerUtilisateurTest(s, QStringLiteral("Autre"), QStringLiteral("autre"), QString());
    ASSERT_NE(autre, 0u);
    if (x.SansAffectations) {
      for (const uint32_t n : s.XiAffectationUtilisateur->ListeNumeros()) s.XiAffectationUtilisateur->SupprimerArticleVerifie(n);
    } else {
      ASSERT_NE(CreerAffectationTest(s, c.Profil, c.Profs, autre), 0u);
    }
    auto copie = Gestion();
    ASSERT_NO_THROW(Fusionner(*copie, *serveur));
    TBaseXiUtilisateurs& b = *copie->BaseXi();
    const uint32_t professeur = Utilisateur(b, QStringLiteral("Prof"));

    x.Changer(s, c, autre);
    try {
      Fusionner(*copie, *serveur);
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message().toStdString();
    }
    EXPECT_EQ(Utilisateurs(b), Utilisateurs(s));
    EXPECT_EQ(Affectations(b), Affectations(s));
    ASSERT_NE(b.XiUtilisateur->NumeroSuperviseur(), 0u);
    EXPECT_EQ(b.XiUtilisateur->Enregistrement(b.XiUtilisateur->NumeroSuperviseur()).LoginUtilisateur.LireValeur(),
              "SPR");
    EXPECT_TRUE(b.XiUtilisateur->ArticlesProteges().Contient(b.XiUtilisateur->NumeroSuperviseur()));
    if (QByteArray(x.Cas).startsWith("names")) {
      EXPECT_EQ(b.XiUtilisateur->Enregistrement(professeur).NomUtilisateur, "Autre")
          << "matched by ident: the article keeps its number";
    }
  }
}

// Refuses the deletion of one user, as a table may.
class THookRefusSuppression : public THookXi {
 public:
  THookRefusSuppression(TXiUtilisateur* table, QString nom) : THookXi(table), FNom(std::move(nom)) {}
  bool AvantSuppression(uint32_t, const void* enregistrement) override {
    return static_cast<const TypeUtilisateur*>(enregistrement)->NomUtilisateur != FNom;
  }
  std::unique_ptr<TObjetInstantane> DebutTransaction() override { return nullptr; }
  void Annuler(std::unique_ptr<TObjetInstantane>) override {}
  void Valider(std::unique_ptr<TObjetInstantane>) override {}

 private:
  QString FNom;
};

// A merge that fails half-way leaves the copy as it was.
TEST_F(FusionBaseUtilisateurs, UneFusionQuiEchoueNeChangeRien) {
  auto serveur = Gestion();
  TBaseXiUtilisateurs& s = *serveur->BaseXi();
  const TContenuBaseUtilisateursTest c = RemplirBaseUtilisateursTest(s);
  auto copie = Gestion();
  Fusionner(*copie, *serveur);
  TBaseXiUtilisateurs& b = *copie->BaseXi();
  ASSERT_NE(CreerUtilisateurTest(b, QStringLiteral("Parti"), QStringLiteral("parti"), QString()), 0u);
  b.XiUtilisateur->AjouterHook(new THookRefusSuppression(b.XiUtilisateur, QStringLiteral("Parti")));
  TypeUtilisateur prof = s.XiUtilisateur->Enregistrement(c.Prof);
  prof.Email = QStringLiteral("nouveau@ecole.fr");
  ASSERT_TRUE(s.XiUtilisateur->ModifierArticle(c.Prof, prof));
  const std::string avant = Utilisateurs(b);
  const std::string affectationsAvant = Affectations(b);
  const uint32_t superviseur = b.XiUtilisateur->NumeroSuperviseur();

  EXPECT_THROW(Fusionner(*copie, *serveur), std::exception);
  EXPECT_EQ(Utilisateurs(b), avant);
  EXPECT_EQ(Affectations(b), affectationsAvant);
  EXPECT_EQ(b.XiUtilisateur->NumeroSuperviseur(), superviseur);
  // Nothing stays open: the next merge works once the refusal is gone.
  EXPECT_FALSE(copie->NetBase()->EnTransaction());
}

}  // namespace
