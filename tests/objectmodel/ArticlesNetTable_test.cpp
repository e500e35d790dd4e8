/*
 * Checks a table of articles through one small subclass that can be built in a normal or a raw
 * form, which decides the serialiser it gets and the article size it reports. Data enters the
 * container's value with LireArticle and leaves it with EcrireArticle, whose conversion logs the
 * operation and may answer with an error. A null result stands for success.
 */
#include "objectmodel/tables/ArticlesNetTable.h"

#include <gtest/gtest.h>

#include "objectmodel/values/Erreur.h"
#include "objectmodel/serialisation/SerialisateursParametres.h"

namespace {

struct TArticleTable {
  int32_t Numero;
  QString Nom;
};

}  // namespace

KR_TYPEINFO_RECORD(TArticleTable, KR_CHAMP(TArticleTable, Numero), KR_CHAMP(TArticleTable, Nom))

namespace {

// A table of articles kept in a list; with `brut`, its serialiser is a raw one.
class TTableArticles : public TArticlesNetTable {
 public:
  // FBrut is set in the initialiser list, before InitialiserArticles runs, so an override reached
  // from there can already read it.
  explicit TTableArticles(bool brut) : FBrut(brut) { InitialiserArticles(QStringLiteral("TTableArticles")); }
  ~TTableArticles() override = default;

  void OptionsArticle(TypeOptionsArticle& options) override {
    TArticlesNetTable::OptionsArticle(options);
    if (FBrut) options.SerialisateurDepuisType = 0;
  }
  IPtr<ISerialisateurParametre> InitialiserSerialisateurArticle(const TypeOptionsArticle& options) override {
    // The raw serialiser reports this 24 as the article size; the record one reports
    // sizeof(TArticleTable) instead.
    return CreerSerialisateurArticle(TypeInfo<TArticleTable>(), 24, options);
  }
  IPtr<IResultat> ConvertirVersArticle(void* valeur, void* article, TypeOperationArticle operation) override {
    Operations.push_back(operation);
    *static_cast<TArticleTable*>(article) = *static_cast<TArticleTable*>(valeur);
    // The copy and the log entry come before this check, so a negative Numero still reaches the
    // target and the list although an error is returned.
    if (static_cast<TArticleTable*>(article)->Numero < 0) return IPtr<IResultat>(Creer<TErreur>(QStringLiteral("négatif")));
    return {};
  }
  IPtr<IResultat> ConvertirDepuisArticle(const void* article, void* valeur, uint32_t, bool) override {
    *static_cast<TArticleTable*>(valeur) = *static_cast<const TArticleTable*>(article);
    return {};
  }
  int NombreArticles() override { return 0; }

  std::vector<TypeOperationArticle> Operations;

 private:
  bool FBrut;
};

TEST(ArticlesNetTable, OptionsEtSerialisateur) {
  TTableArticles table(false);
  const TypeOptionsArticle& o = table.Options();
  // Compares the options' first four bytes in memory order, so moving a field breaks it. The
  // explicit length 4 is needed because the expected text starts with a zero byte.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&o), 4), QByteArray("\x00\x01\x01\x00", 4));
  EXPECT_TRUE(dynamic_cast<TSerialisateurParametreRecord*>(table.SerialisateurArticle().get()));
  EXPECT_EQ(table.TailleArticle(), static_cast<int>(sizeof(TArticleTable)));
  ASSERT_TRUE(table.ConteneurTable());
  EXPECT_EQ(table.ConteneurTable()->FNom, "TTableArticles");

  TTableArticles brute(true);
  EXPECT_EQ(brute.Options().SerialisateurDepuisType, 0);
  EXPECT_TRUE(dynamic_cast<TSerialisateurParametreRaw*>(brute.SerialisateurArticle().get()));
  EXPECT_EQ(brute.TailleArticle(), 24);
}

TEST(ArticlesNetTable, ArticlesParLeConteneur) {
  TTableArticles table(false);
  TConteneurParametre* c = table.ConteneurTable();
  const TArticleTable source{12, QStringLiteral("Ana")};
  EXPECT_FALSE(table.LireArticle(&source, c, 1, false));
  TArticleTable cible{0, {}};
  EXPECT_FALSE(table.EcrireArticle(c, &cible, OA_Modification));
  EXPECT_EQ(cible.Numero, 12);
  EXPECT_EQ(cible.Nom, "Ana");
  // A second read empties the value first (the text is released, not leaked).
  const TArticleTable negatif{-1, QStringLiteral("Bo")};
  EXPECT_FALSE(table.LireArticle(&negatif, c, 2, false));
  const IPtr<IResultat> r = table.EcrireArticle(c, &cible, OA_Creation);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetTexte(), "négatif");
  // The refused creation is listed too, after the modification that succeeded.
  EXPECT_EQ(table.Operations, std::vector<TypeOperationArticle>({OA_Modification, OA_Creation}));
  auto autre = table.CreerConteneur(QStringLiteral("autre"));
  EXPECT_EQ(autre->FNom, "autre");
  table.LibererConteneur(autre.get());
}

}  // namespace
