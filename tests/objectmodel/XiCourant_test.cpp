/*
 * Drives the window of a table, which holds one current article, an editable copy of its record in
 * Contenu and the index last used to move. Searches take their key from Contenu and then overwrite
 * it with the article found, or clear it when there is none. Operations on the table itself also
 * refresh or clear the window when they touch the current article. The outcome is left in a status
 * that is static and per thread, so it must be read before another windowed table changes it.
 */
#include "objectmodel/tables/XiCourant.h"

#include <gtest/gtest.h>

#include <thread>

#include "objectmodel/tables/XiType.h"

namespace {
struct TFicheCourant {
  QString Nom;
  uint32_t Code = 0;
};
}  // namespace
KR_TYPEINFO_RECORD(TFicheCourant, KR_CHAMP(TFicheCourant, Nom), KR_CHAMP(TFicheCourant, Code))
namespace {

using TTableCourante = XiType::TXiC<TFicheCourant>;

// A table of codes 10, 20, 30 (numbers 1, 2, 3) with a unique index on Code.
struct TTableCodes {
  // Table must stay the first member, since the initializers of ParCode and G both use it. The
  // index exists before the articles are created in the constructor body.
  TTableCourante Table;
  XiType::TIndexComparaison<TFicheCourant>* ParCode = Table.CreerIndex(true, {QStringLiteral("Code")});
  XiType::TGestionCourant<TFicheCourant>& G = *Table.Courant();
  TTableCodes() {
    for (uint32_t c : {10u, 20u, 30u}) Table.CreerArticle(TFicheCourant{QStringLiteral("n%1").arg(c), c});
  }
};

TEST(XiCourant, ChercherDonneLeStatutDeLaCle) {
  struct Cas {
    uint32_t cle;
    int statut;
    uint32_t numero;
    uint32_t codeFenetre;
  };
  // An exact key gives status 1. A missing key lands on the next higher one with status 2: 15
  // finds 20, and 5 finds 10. Above the last key, 31 finds nothing and gives 0.
  for (const Cas& c : {Cas{20, 1, 2, 20}, Cas{15, 2, 2, 20}, Cas{5, 2, 1, 10}, Cas{31, 0, 0, 0}}) {
    SCOPED_TRACE(c.cle);
    TTableCodes t;
    t.G.Contenu = TFicheCourant{QStringLiteral("x"), c.cle};
    t.G.Chercher(t.ParCode);
    EXPECT_EQ(TXiCourant::StatutXiCourant(), c.statut);
    EXPECT_EQ(t.Table.Statut(), c.statut);
    EXPECT_EQ(t.G.NumeroArticleCourant(), c.numero);
    EXPECT_EQ(t.G.Contenu.Code, c.codeFenetre);
    if (c.statut == 0) {
      EXPECT_TRUE(t.G.Contenu.Nom.isEmpty()) << "the window is cleared";
    }
  }
}

TEST(XiCourant, ParcoursParIndex) {
  TTableCodes t;
  // Reculer without a current article goes to the last rank; Avancer past the end clears.
  EXPECT_TRUE(t.G.Reculer(t.ParCode));
  EXPECT_EQ(t.G.Contenu.Code, 30u);
  EXPECT_EQ(t.G.IndexCourant(), t.ParCode);
  EXPECT_FALSE(t.G.Avancer(t.ParCode));
  EXPECT_EQ(TXiCourant::StatutXiCourant(), 0);
  EXPECT_EQ(t.G.NumeroArticleCourant(), 0u);
  EXPECT_EQ(t.G.Contenu.Code, 0u);
  // From no article, Avancer starts at rank 1.
  EXPECT_TRUE(t.G.Avancer(t.ParCode));
  EXPECT_EQ(t.G.Contenu.Code, 10u);
  // The move starts from the current article, number 1, and follows the order of the index passed
  // in, so changing index between two moves is allowed.
  EXPECT_TRUE(t.G.Avancer(&t.Table.IndexCreation()));
  EXPECT_EQ(t.G.Contenu.Code, 20u);
  EXPECT_EQ(TXiCourant::StatutXiCourant(), 1) << "the creation order has no key";
  EXPECT_TRUE(t.G.AccederAuDernier(t.ParCode));
  EXPECT_EQ(t.G.NumeroArticleCourant(), 3u);
  EXPECT_TRUE(t.G.AccederAuPremier(t.ParCode));
  EXPECT_EQ(t.G.NumeroArticleCourant(), 1u);
  // Ranks run from 1 to 3 here, so both 0 and 4 are refused.
  EXPECT_FALSE(t.G.AccederParRang(t.ParCode, 4));
  EXPECT_FALSE(t.G.AccederParRang(t.ParCode, 0));
}

TEST(XiCourant, SauverRestaurer) {
  TTableCodes t;
  EXPECT_FALSE(t.G.Restaurer()) << "empty stack";
  EXPECT_EQ(t.G.NumeroArticleCourant(), 0u);
  t.G.AccederParRang(t.ParCode, 2);
  t.G.Sauver();
  t.G.Acceder(3);
  EXPECT_EQ(t.G.IndexCourant(), nullptr);
  // Sets an index again before restoring, so the null index checked below shows that Restaurer
  // brings back the article but not the index.
  t.G.AccederParRang(t.ParCode, 1);
  EXPECT_TRUE(t.G.Restaurer());
  EXPECT_EQ(t.G.NumeroArticleCourant(), 2u);
  EXPECT_EQ(t.G.Contenu.Code, 20u);
  EXPECT_EQ(t.G.IndexCourant(), nullptr);
  EXPECT_EQ(t.G.NbSauvegardes(), 0);

  // A number saved before a rollback that removed it reads nothing.
  t.Table.DebutTransaction();
  // This article gets number 4 and exists only inside the transaction, so the saved position
  // points at nothing once Annuler has run.
  const uint32_t n = t.Table.CreerArticle(TFicheCourant{QStringLiteral("n40"), 40});
  t.G.Acceder(n);
  t.G.Sauver();
  t.Table.Annuler();
  EXPECT_EQ(t.G.NumeroArticleCourant(), 0u) << "the rollback re-reads the current article";
  EXPECT_FALSE(t.G.Restaurer());
  EXPECT_EQ(TXiCourant::StatutXiCourant(), 0);
}

TEST(XiCourant, OperationsDeLaTableSurLaFenetre) {
  TTableCodes t;
  t.G.Acceder(2);
  // Deleting another article leaves the window; deleting the current one clears it.
  EXPECT_TRUE(t.Table.SupprimerArticle(1));
  EXPECT_EQ(t.G.Contenu.Code, 20u);
  // Status 0 here reports the deletion that succeeded; it does not mean that the window is empty,
  // since it still shows article 2.
  EXPECT_EQ(TXiCourant::StatutXiCourant(), 0);
  EXPECT_FALSE(t.Table.SupprimerArticle(7));
  EXPECT_EQ(TXiCourant::StatutXiCourant(), KStatutXiSuppressionInexistant);
  EXPECT_TRUE(t.Table.SupprimerArticle(2));
  EXPECT_EQ(t.G.NumeroArticleCourant(), 0u);
  EXPECT_TRUE(t.G.Contenu.Nom.isEmpty());

  // Modifying the current article from another record refreshes the window.
  t.G.AccederParRang(t.ParCode, 1);
  ASSERT_EQ(t.G.NumeroArticleCourant(), 3u);
  EXPECT_TRUE(t.Table.ModifierArticle(3, TFicheCourant{QStringLiteral("trente"), 30}));
  EXPECT_EQ(t.G.Contenu.Nom, QStringLiteral("trente"));
  EXPECT_EQ(t.G.IndexCourant(), nullptr);
  EXPECT_FALSE(t.Table.ModifierArticle(9, TFicheCourant{}));
  EXPECT_EQ(TXiCourant::StatutXiCourant(), KStatutXiModificationInexistant);

  // Changes in the window are dropped by AnnulerModifications.
  t.G.Contenu.Nom = QStringLiteral("brouillon");
  EXPECT_TRUE(t.G.AnnulerModifications());
  EXPECT_EQ(t.G.Contenu.Nom, QStringLiteral("trente"));

  t.Table.Vider();
  EXPECT_EQ(t.G.NumeroArticleCourant(), 0u);
  EXPECT_TRUE(t.G.Contenu.Nom.isEmpty());
}

TEST(XiCourant, CreerEtAcceder) {
  TTableCodes t;
  t.G.Acceder(1);
  // Editing the window does not change article 1; CreerEtAcceder stores the content as a new
  // article, number 4, and makes it current.
  t.G.Contenu = TFicheCourant{QStringLiteral("n40"), 40};
  EXPECT_EQ(t.G.CreerEtAcceder(), 4u);
  EXPECT_EQ(t.G.NumeroArticleCourant(), 4u);
  EXPECT_EQ(TXiCourant::StatutXiCourant(), 1);
  // Refused by the unique index: 0, the current article kept, status -2.
  t.G.Contenu.Code = 20;
  EXPECT_EQ(t.G.CreerEtAcceder(), 0u);
  EXPECT_EQ(t.G.NumeroArticleCourant(), 4u);
  EXPECT_EQ(TXiCourant::StatutXiCourant(), KStatutXiCreationRefusee);
  EXPECT_EQ(t.Table.NbArticles(), 4u);
}

TEST(XiCourant, TableSansFenetre) {
  XiType::TXi<TFicheCourant> t;
  EXPECT_EQ(t.GestionCourant(), nullptr);
  EXPECT_EQ(TXiCourant::GestionCourant(nullptr), nullptr);
  TTableCodes avecFenetre;
  // Puts the thread's status at 1 first, so that any change made by the table without a window
  // would show.
  avecFenetre.G.Acceder(1);
  ASSERT_EQ(TXiCourant::StatutXiCourant(), 1);
  EXPECT_EQ(t.CreerArticle(TFicheCourant{}), 1u);
  EXPECT_FALSE(t.SupprimerArticle(5));
  EXPECT_EQ(TXiCourant::StatutXiCourant(), 1) << "a table without a window leaves the status";
}

TEST(XiCourant, StatutParThread) {
  TTableCodes t;
  t.G.Acceder(1);
  // A starting value that differs from the expected 0 proves that the thread wrote its own status.
  // The join must come before the read.
  int vuAilleurs = -100;
  std::thread([&] { vuAilleurs = TXiCourant::StatutXiCourant(); }).join();
  EXPECT_EQ(vuAilleurs, 0);
  EXPECT_EQ(TXiCourant::StatutXiCourant(), 1);
}
}  // namespace
