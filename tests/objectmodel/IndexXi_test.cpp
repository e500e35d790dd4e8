/*
 * Runs a typed table and its indexes through creation, change, deletion and rollback, and checks
 * after each step which article numbers an index lists and in what order. The tests attach an
 * index to an empty table, feed it articles built by one small helper, then read the index by
 * list, rank, key or iterator. Articles and ranks both count from 1, so 0 means refused or not
 * found. Two tests use comparators that answer at random, where only the integrity of the contents
 * can be checked, not the order. The last test applies the same demands to the merge sort on its
 * own.
 */
#include "objectmodel/tables/IndexXi.h"

#include <gtest/gtest.h>

#include <random>

#include "objectmodel/values/MergeSort.h"
#include "objectmodel/tables/XiType.h"

namespace {
struct TConnexionXi {
  QString Nom;
  uint32_t Protocole = 0;
  int32_t IdentConnexionParent = 0;
  bool Affiche = false;
};
}  // namespace
// The strings given to CreerIndex are looked up among these registered fields, so a field left out
// here could not serve as a key or filter.
KR_TYPEINFO_RECORD(TConnexionXi, KR_CHAMP(TConnexionXi, Nom), KR_CHAMP(TConnexionXi, Protocole),
                   KR_CHAMP(TConnexionXi, IdentConnexionParent), KR_CHAMP(TConnexionXi, Affiche))
namespace {
using TTableIndex = XiType::TXi<TConnexionXi>;
// Builds search keys as well as articles: a key is an ordinary record in which only the indexed
// fields matter.
TConnexionXi C(const QString& nom, uint32_t protocole = 0, int32_t parent = 0, bool affiche = false) {
  return {nom, protocole, parent, affiche};
}
}  // namespace

TEST(IndexXi, UnIndexUniqueRefuseEtEstNommeCommeLeHookQuiRefuse) {
  TTableIndex t;
  auto* index = t.CreerIndex(true, {QStringLiteral("Nom")});
  EXPECT_EQ(t.CreerArticle(C(QStringLiteral("Alpha"))), 1u);
  EXPECT_EQ(t.CreerArticle(C(QStringLiteral("beta"))), 2u);
  // Text keys ignore case, so "ALPHA" collides with article 1. The refusal shows three ways:
  // number 0, the status, and HookRefus pointing at the index that objected.
  EXPECT_EQ(t.CreerArticle(C(QStringLiteral("ALPHA"))), 0u);
  EXPECT_EQ(t.Statut(), KStatutXiCreationRefusee);
  EXPECT_EQ(t.HookRefus(), index);
  EXPECT_FALSE(t.ModifierArticle(2, C(QStringLiteral("alpha"))));
  EXPECT_EQ(t.Statut(), KStatutXiModificationRefusee);
  EXPECT_EQ(t.HookRefus(), index);
  // The refused creation and the refused change leave no trace: article 2 is still found under
  // "beta".
  EXPECT_EQ(index->ListeNumeros(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(index->ToString(), QStringLiteral("TIndexComparaison_ [Nom]"));
  EXPECT_EQ(index->ChercherNumero(C(QStringLiteral("BETA"))), 2u);
  EXPECT_EQ(index->ChercherNumero(C(QStringLiteral("gamma"))), 0u);
}

TEST(IndexXi, MilleArticlesNonUniquesTriesParCleEtNumero) {
  TTableIndex t;
  auto* index = t.CreerIndex(false, {QStringLiteral("Protocole")});
  std::mt19937 alea(42);
  // The fixed seed makes each run identical. With 37 possible keys for 1000 articles, at least one
  // key occurs 28 times or more, so the ordering of equal keys is really exercised.
  for (int i = 0; i < 1000; ++i) t.CreerArticle(C(QString(), alea() % 37));
  EXPECT_EQ(index->Nombre(), 1000);
  const std::vector<uint32_t> ordre = index->ListeNumeros();
  for (size_t i = 1; i < ordre.size(); ++i) {
    const auto& a = t.Enregistrement(ordre[i - 1]);
    const auto& b = t.Enregistrement(ordre[i]);
    // Equal keys must follow in increasing article number, which makes the order strict and leaves
    // no room for a duplicate.
    ASSERT_TRUE(a.Protocole < b.Protocole || (a.Protocole == b.Protocole && ordre[i - 1] < ordre[i])) << i;
  }
  TConnexionXi cle = C(QString(), 5);
  const auto numeros = index->NumerosDeCle(cle);
  EXPECT_EQ(index->NombreDeCle(cle), static_cast<int>(numeros.size()));
  for (uint32_t n : numeros) EXPECT_EQ(t.Enregistrement(n).Protocole, 5u);
  EXPECT_EQ(index->ArticlesDeCle(cle).size(), numeros.size());
}

TEST(IndexXi, FiltreSurUnChampBooleen) {
  TTableIndex t;
  auto* affiches = t.CreerIndex(false, {QStringLiteral("Nom")}, QStringLiteral("Affiche"));
  auto* caches = t.CreerIndex(false, {QStringLiteral("Nom")}, QStringLiteral("!Affiche"));
  t.CreerArticle(C(QStringLiteral("c"), 0, 0, true));
  t.CreerArticle(C(QStringLiteral("b"), 0, 0, false));
  t.CreerArticle(C(QStringLiteral("a"), 0, 0, true));
  EXPECT_EQ(affiches->ListeNumeros(), (std::vector<uint32_t>{3, 1}));
  EXPECT_EQ(caches->ListeNumeros(), (std::vector<uint32_t>{2}));
  // Only the filter field changes, yet the article has to leave one index and enter the other.
  // There it lands after article 2, because "c" follows "b".
  t.ModifierArticle(1, C(QStringLiteral("c"), 0, 0, false));
  EXPECT_EQ(affiches->ListeNumeros(), (std::vector<uint32_t>{3}));
  EXPECT_EQ(caches->ListeNumeros(), (std::vector<uint32_t>{2, 1}));
  EXPECT_THROW(t.CreerIndex(false, {QStringLiteral("Nom")}, QStringLiteral("Absent")),
               EExceptionErreurCreationIndex);
}

TEST(IndexXi, CleDescendantePuisAscendantePuisNumero) {
  TTableIndex t;
  // The "!" prefix reverses the order of that key field alone. In a filter, as in the test above,
  // it negates the boolean.
  auto* index = t.CreerIndex(false, {QStringLiteral("!Protocole"), QStringLiteral("IdentConnexionParent")});
  const struct {
    uint32_t protocole;
    int32_t parent;
  } lignes[] = {{1, 5}, {2, -1}, {1, -3}, {2, -1}, {3, 0}};
  for (const auto& l : lignes) t.CreerArticle(C(QString(), l.protocole, l.parent));
  // Protocole 3 comes first (article 5), then the two equal keys (2, -1) by number (2, 4), then
  // Protocole 1 with parent -3 before 5 (articles 3, 1).
  EXPECT_EQ(index->ListeNumeros(), (std::vector<uint32_t>{5, 2, 4, 3, 1}));
}

TEST(IndexXi, ModifierLaCleDUnArticleUniqueLeDeplace) {
  TTableIndex t;
  auto* index = t.CreerIndex(true, {QStringLiteral("IdentConnexionParent")});
  for (int32_t i : {10, 20, 30, 40}) t.CreerArticle(C(QString(), 0, i));
  // Key 10 becomes 35, so article 1 moves from the front to between 30 and 40.
  ASSERT_TRUE(t.ModifierArticle(1, C(QString(), 0, 35)));
  EXPECT_EQ(index->ListeNumeros(), (std::vector<uint32_t>{2, 3, 1, 4}));
  ASSERT_TRUE(t.ModifierArticle(4, C(QString(), 0, 5)));
  EXPECT_EQ(index->ListeNumeros(), (std::vector<uint32_t>{4, 2, 3, 1}));
  // The key stays 30 while another field changes. A unique index must not take the article's own
  // entry for a duplicate.
  ASSERT_TRUE(t.ModifierArticle(3, C(QStringLiteral("même clé"), 0, 30)));
  EXPECT_EQ(index->ListeNumeros(), (std::vector<uint32_t>{4, 2, 3, 1}));
  EXPECT_EQ(index->RangDeNumero(3), 3);
  EXPECT_EQ(index->RangDeNumero(1), 4);
  // NumeroDeRang and RangDeNumero are inverses over ranks 1 to 4; rank 5 is past the end and gives
  // 0.
  EXPECT_EQ(index->NumeroDeRang(1), 4u);
  EXPECT_EQ(index->NumeroDeRang(5), 0u);
}

TEST(IndexXi, ParcoursPendantUneSuppression) {
  TTableIndex t;
  auto* index = t.CreerIndex(false, {QStringLiteral("Nom")});
  // Numbers follow creation, so d, a, c, b are 1 to 4 and the sorted walk is 2, 4, 3, 1.
  for (const char* nom : {"d", "a", "c", "b"}) t.CreerArticle(C(QString::fromLatin1(nom)));
  // Sorted index: deleting the current article ends the walk.
  XiType::TIterateurXi<TConnexionXi> it = index->Iterateur();
  ASSERT_TRUE(it.Suivant());
  EXPECT_EQ(it.Courant().Nom, QStringLiteral("a"));
  ASSERT_TRUE(it.Suivant());
  EXPECT_EQ(it.Courant().Nom, QStringLiteral("b"));
  t.SupprimerArticle(it.Numero);
  // Articles 3 and 1 still follow in the index, but the iterator has lost its position with
  // article 4. It then stands on the empty article instead of a stale one.
  EXPECT_FALSE(it.Suivant());
  EXPECT_EQ(it.Article(), t.ArticleVide());

  // Creation order: the walk goes on, skipping nothing.
  auto creation = t.Iterateur();
  QStringList vus;
  while (creation.Suivant()) {
    vus.append(creation.Courant().Nom);
    if (creation.Numero == 2) t.SupprimerArticle(2);
  }
  EXPECT_EQ(vus, (QStringList{QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("c")}));
}

TEST(IndexXi, IndexDeCreationAvecNumerosLibres) {
  TTableIndex t;
  for (int i = 0; i < 20; ++i) t.CreerArticle(C(QString()));
  // Leaves 1, 4, 5, 6, 10, 12, 14, 16, 18, 19, 20, with gaps of different lengths, so a rank no
  // longer equals a number: rank 5 is article 10.
  for (uint32_t n : {2u, 3u, 7u, 8u, 9u, 11u, 13u, 15u, 17u}) t.SupprimerArticle(n);
  TIndexXi& creation = t.IndexCreation();
  const std::vector<uint32_t> existants = t.ListeNumeros();
  ASSERT_EQ(creation.Nombre(), static_cast<int>(existants.size()));
  for (size_t r = 0; r < existants.size(); ++r) {
    EXPECT_EQ(creation.NumeroDeRang(static_cast<int>(r) + 1), existants[r]);
    EXPECT_EQ(creation.RangDeNumero(existants[r]), static_cast<int>(r) + 1);
  }
  EXPECT_EQ(creation.NumeroDeRang(0), 0u);
  EXPECT_EQ(creation.NumeroDeRang(static_cast<int>(existants.size()) + 1), 0u);
  // A deleted number has no rank, even though larger numbers are still in use.
  EXPECT_EQ(creation.RangDeNumero(7), 0);
}

TEST(IndexXi, RollbackSansTraceDesArticlesNonUniquesCrees) {
  TTableIndex t;
  auto* index = t.CreerIndex(false, {QStringLiteral("Nom")});
  t.CreerArticle(C(QStringLiteral("m")));
  EXPECT_EQ(index->Nombre(), 1);
  t.DebutTransaction();
  // Nothing reads the index between these creations and the rollback; the second half of the test
  // does read it, to cover the other path.
  t.CreerArticle(C(QStringLiteral("z")));
  t.CreerArticle(C(QStringLiteral("a")));
  t.Annuler();
  EXPECT_EQ(index->Nombre(), 1);
  EXPECT_EQ(index->ListeNumeros(), (std::vector<uint32_t>{1}));
  // Same, with the pending entries merged inside the level before the rollback.
  t.DebutTransaction();
  t.CreerArticle(C(QStringLiteral("z")));
  t.CreerArticle(C(QStringLiteral("a")));
  // The new articles are numbered 2 and 3 again, so the first rollback gave its numbers back.
  // Sorted by name, a, m, z are articles 3, 1, 2.
  EXPECT_EQ(index->ListeNumeros(), (std::vector<uint32_t>{3, 1, 2}));
  t.Annuler();
  EXPECT_EQ(index->ListeNumeros(), (std::vector<uint32_t>{1}));
}

TEST(IndexXi, RechercheParPrefixeDeCle) {
  TTableIndex t;
  auto* index = t.CreerIndex(true, {QStringLiteral("Protocole"), QStringLiteral("IdentConnexionParent")});
  for (uint32_t p : {1u, 2u, 3u})
    for (int32_t i : {1, 2}) t.CreerArticle(C(QString(), p, i));
  // Parent 99 exists nowhere. With one key field compared it is ignored and articles 3 and 4
  // match; with the whole key nothing does.
  const TConnexionXi cle = C(QString(), 2, 99);
  EXPECT_EQ(index->NombreDeCle(cle, 1), 2);
  EXPECT_EQ(index->NumerosDeCle(cle, 1), (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(index->ChercherNumero(cle), 0u);
  bool egal = false;
  // The rank returned is that of the first match: articles 1 and 2 hold Protocole 1 and come
  // before it.
  EXPECT_EQ(index->RangDeCle(cle, 1, egal), 3);
  EXPECT_TRUE(egal);
  // No article has the key (3, 0), yet the walk returns both articles of Protocole 3.
  auto it = index->IterateurCle(C(QString(), 3, 0));
  QList<int32_t> parents;
  while (it.Suivant()) parents.append(it.Courant().IdentConnexionParent);
  EXPECT_EQ(parents, (QList<int32_t>{1, 2}));
}

TEST(IndexXi, ChercherIndexSurChampsEtIndexDeReferencement) {
  TTableIndex t;
  auto* nonUnique = t.CreerIndex(false, {QStringLiteral("Protocole"), QStringLiteral("Nom")});
  auto* filtre = t.CreerIndex(true, {QStringLiteral("Nom")}, QStringLiteral("Affiche"));
  auto* unique = t.CreerIndex(true, {QStringLiteral("Nom"), QStringLiteral("Protocole")});
  (void)filtre;
  // The filtered index starts with Nom too and was created earlier, but it lacks the articles its
  // filter excludes, so it is passed over.
  EXPECT_EQ(ChercherIndexSurChamps(t, {QStringLiteral("Nom")}), unique);
  EXPECT_EQ(ChercherIndexSurChamps(t, {QStringLiteral("Protocole")}), nonUnique);
  // Neither case nor field order counts here: nonUnique has these fields in the order asked, and
  // the unique index still wins.
  EXPECT_EQ(ChercherIndexSurChamps(t, {QStringLiteral("protocole"), QStringLiteral("nom")}), unique);
  EXPECT_EQ(ChercherIndexSurChamps(t, {QStringLiteral("IdentConnexionParent")}), nullptr);
  // Ownership of the comparator passes to the call. The field that had no index just before is
  // then found through the new one.
  auto* interne =
      CreerIndexReferencement(t, std::make_unique<TComparateurChamps>(
                                     QStringList{QStringLiteral("IdentConnexionParent")}, t.InfosChamps()));
  EXPECT_EQ(interne->ToString(),
            QStringLiteral("IndexReferencement : TIndexComparaison_ [IdentConnexionParent]"));
  EXPECT_EQ(ChercherIndexSurChamps(t, {QStringLiteral("IdentConnexionParent")}), interne);
}

TEST(IndexXi, IndexSurUneFonctionDeComparaison) {
  TTableIndex t;
  auto* index = t.CreerIndexComparaison(
      false,
      [](void*, const TConnexionXi& a, const TConnexionXi& b, int) {
        return a.Nom.size() < b.Nom.size() ? -1 : a.Nom.size() > b.Nom.size() ? 1 : 0;
      },
      nullptr);
  for (const char* nom : {"ccc", "a", "bb", "d"}) t.CreerArticle(C(QString::fromLatin1(nom)));
  // Lengths are 3, 1, 2, 1, so "a" and "d" tie and are ordered by number, 2 before 4.
  EXPECT_EQ(index->ListeNumeros(), (std::vector<uint32_t>{2, 4, 3, 1}));
}

TEST(IndexXi, UneComparaisonIncoherenteNeLaissePasDeNumeroPerime) {
  TTableIndex t;
  // Being static, the generator can be used by the lambdas below without a capture.
  static std::mt19937 alea(3);
  auto* index = t.CreerIndexComparaison(
      true,
      [](void*, const TConnexionXi&, const TConnexionXi&, int) { return static_cast<int>(alea() % 3) - 1; },
      nullptr);
  auto* nonUnique = t.CreerIndexComparaison(
      false,
      [](void*, const TConnexionXi&, const TConnexionXi&, int) { return static_cast<int>(alea() % 3) - 1; },
      nullptr);
  for (int tour = 0; tour < 2000; ++tour) {
    // Numbers from 1 to 60 keep the table small, so creations, changes and deletions keep hitting
    // the same articles.
    const uint32_t n = alea() % 60 + 1;
    if (t.ArticleExiste(n) && alea() % 2)
      t.SupprimerArticle(n);
    else if (t.ArticleExiste(n))
      t.ModifierArticle(n, C(QString(), static_cast<uint32_t>(tour)));
    else
      t.CreerArticle(C(QString()));
    // The result is dropped on purpose: the call mixes 40 index reads into the updates.
    if (tour % 50 == 0) (void)nonUnique->Nombre();
  }
  for (TIndexComparaison_* i :
       {static_cast<TIndexComparaison_*>(index), static_cast<TIndexComparaison_*>(nonUnique)}) {
    std::vector<uint32_t> numeros = i->ListeNumeros();
    for (uint32_t n : numeros) EXPECT_TRUE(t.ArticleExiste(n));
    // Sorting brings equal numbers together, since adjacent_find only sees neighbours.
    std::sort(numeros.begin(), numeros.end());
    EXPECT_TRUE(std::adjacent_find(numeros.begin(), numeros.end()) == numeros.end());
  }
  // A non-unique index without filter refuses nothing, so it must hold exactly as many entries as
  // the table has articles.
  EXPECT_EQ(nonUnique->Nombre(), static_cast<int>(t.NbArticles()));
}

TEST(MergeSort, TrieStablementEtResteSurAvecUnComparateurIncoherent) {
  std::mt19937 alea(7);
  std::vector<std::pair<int, int>> v;
  // The second member records the insertion order, so the check below can tell whether equal keys
  // kept it.
  for (int i = 0; i < 5000; ++i) v.emplace_back(static_cast<int>(alea() % 100), i);
  TMergeSort<std::pair<int, int>>::Sort(v, [](const auto& a, const auto& b) { return a.first - b.first; });
  for (size_t i = 1; i < v.size(); ++i)
    ASSERT_TRUE(v[i - 1].first < v[i].first ||
                (v[i - 1].first == v[i].first && v[i - 1].second < v[i].second));

  // The tolerance of ComparerReal is not transitive, and a random comparator is worse: the sort
  // must stay within its array and keep every element.
  std::vector<double> reels;
  for (int i = 0; i < 3000; ++i) reels.push_back(1.0 + (alea() % 1000) * 4e-13);
  reels.push_back(std::numeric_limits<double>::quiet_NaN());
  TMergeSort<double>::Sort(reels, [](double a, double b) { return TBaseComparer::ComparerReal(&a, &b); });
  EXPECT_EQ(reels.size(), 3001u);
  std::vector<int> entiers(2000);
  for (int i = 0; i < 2000; ++i) entiers[static_cast<size_t>(i)] = i;
  TMergeSort<int>::Sort(entiers, [&alea](int, int) { return static_cast<int>(alea() % 3) - 1; });
  // Sorting again with a sound order must give 0 to 1999 exactly, which shows that no element was
  // lost or copied twice.
  std::sort(entiers.begin(), entiers.end());
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(entiers[static_cast<size_t>(i)], i);

  int tableau[3] = {3, 2, 1};
  auto cmp = [](int a, int b) { return a - b; };
  // Bounds are a start and an exclusive end: reversed, negative and past-the-length ranges are
  // refused, while 1 to 3 is valid and leaves element 0 alone.
  EXPECT_THROW(TMergeSort<int>::SortRange(tableau, 3, 2, 1, cmp), EArgumentException);
  EXPECT_THROW(TMergeSort<int>::SortRange(tableau, 3, -1, 1, cmp), EArgumentException);
  EXPECT_THROW(TMergeSort<int>::SortRange(tableau, 3, 0, 4, cmp), EArgumentException);
  TMergeSort<int>::SortRange(tableau, 3, 1, 3, cmp);
  EXPECT_EQ(tableau[0], 3);
  EXPECT_EQ(tableau[1], 1);
}
