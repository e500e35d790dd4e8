/*
 * Checks the sorted associations for string and cardinal keys: order of traversal, removal,
 * distinct values and ownership of objects. One value, given at construction, stands for "no
 * pair": storing it removes the key, and reading an absent key returns it. For objects, nullptr
 * plays that part. Traversals pass the current key or value back in at each step, so the tests
 * follow what the variables hold after the last element too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/kernel/AssociationTriee.h"

namespace {

// Collects each distinct value once, in the order the association gives them. The tests call it
// only on associations built with true as second argument.
template <class A>
std::vector<uint32_t> ValeursDistinctes(A& a) {
  std::vector<uint32_t> r;
  uint32_t v = 0;
  for (bool ok = a.PremiereValeur(v); ok; ok = a.ValeurSuivante(v)) r.push_back(v);
  return r;
}

// Counts its own destructions.
struct TObjetCompteAssocie {
  // The counter is not owned and must outlive every object that points to it.
  explicit TObjetCompteAssocie(int* compteur) : Compteur(compteur) {}
  ~TObjetCompteAssocie() { ++*Compteur; }
  int* Compteur;
};

}  // namespace

TEST(AssociationStringCardinal, ClesOrdinalesEtValeurNulle) {
  TAssociationStringCardinal a(0, false);
  a.SetValeur(QStringLiteral("A"), 5);
  a.SetValeur(QStringLiteral("a"), 7);
  EXPECT_EQ(a.NombreElements(), 2);
  QString cle;
  uint32_t valeur;
  ASSERT_TRUE(a.PremierePaire(cle, valeur));
  EXPECT_EQ(cle, QStringLiteral("A"));  // "A" sorts before "a"
  // 0 is the null value here, so this removes the pair instead of storing a zero.
  a.SetValeur(QStringLiteral("A"), 0);
  EXPECT_EQ(a.NombreElements(), 1);
  EXPECT_FALSE(a.Existe(QStringLiteral("A")));
  EXPECT_EQ(a.GetValeur(QStringLiteral("A")), 0u);
  EXPECT_EQ(a.GetValeur(QStringLiteral("a")), 7u);
  a.SetValeur(QStringLiteral("absent"), 0);  // no pair to remove
  EXPECT_EQ(a.NombreElements(), 1);
}

TEST(AssociationStringCardinal, ValeurNulleChoisie) {
  // With another null value, 0 becomes an ordinary value that can be stored and found.
  TAssociationStringCardinal a(0xFFFFFFFFu, false);
  a.SetValeur(QStringLiteral("zéro"), 0);
  EXPECT_TRUE(a.Existe(QStringLiteral("zéro")));
  EXPECT_EQ(a.GetValeur(QStringLiteral("autre")), 0xFFFFFFFFu);
}

TEST(AssociationStringCardinal, ValeursDistinctesDansLOrdre) {
  TAssociationStringCardinal a(0, true);
  a.SetValeur(QStringLiteral("x"), 9);
  a.SetValeur(QStringLiteral("y"), 3);
  a.SetValeur(QStringLiteral("z"), 3);
  // "y" and "z" share the value 3, which is listed once.
  EXPECT_EQ(ValeursDistinctes(a), (std::vector<uint32_t>{3, 9}));
  a.SetValeur(QStringLiteral("x"), 1);  // a changed value moves in the value order
  EXPECT_EQ(ValeursDistinctes(a), (std::vector<uint32_t>{1, 3}));
  // The value 3 leaves the list because both of its keys are removed.
  a.SetValeur(QStringLiteral("y"), 0);
  a.SetValeur(QStringLiteral("z"), 0);
  EXPECT_EQ(ValeursDistinctes(a), (std::vector<uint32_t>{1}));
}

TEST(AssociationStringObject, ObjetPartageLibereAvecSaDerniereCle) {
  int detruits = 0;
  {
    TAssociationStringObject<TObjetCompteAssocie> a(true, true);
    auto* partage = new TObjetCompteAssocie(&detruits);
    a.SetValeur(QStringLiteral("un"), partage);
    a.SetValeur(QStringLiteral("deux"), partage);
    // Removes one key only; the object lives on because "deux" still refers to it.
    a.SetValeur(QStringLiteral("un"), nullptr);
    EXPECT_EQ(detruits, 0);
    a.SetValeur(QStringLiteral("deux"), nullptr);
    EXPECT_EQ(detruits, 1);

    auto* b = new TObjetCompteAssocie(&detruits);
    a.SetValeur(QStringLiteral("b1"), b);
    a.SetValeur(QStringLiteral("b2"), b);
    a.SetValeur(QStringLiteral("c"), new TObjetCompteAssocie(&detruits));
    // Two objects under three keys: the count goes from 1 to 3, not to 4, so the shared one is not
    // destroyed twice.
    a.Vider();  // each distinct object once
    EXPECT_EQ(detruits, 3);
    a.SetValeur(QStringLiteral("d"), new TObjetCompteAssocie(&detruits));
  }  // destruction empties the association
  EXPECT_EQ(detruits, 4);
}

TEST(AssociationStringObject, NonProprietaireEtParcours) {
  int detruits = 0;
  // These objects live on the stack, so an association that destroyed them would corrupt the
  // program; the count must still be 0 after Vider.
  TObjetCompteAssocie o1(&detruits), o2(&detruits);
  TAssociationStringObject<TObjetCompteAssocie> a(false, false);
  a.SetValeur(QStringLiteral("b"), &o2);
  a.SetValeur(QStringLiteral("a"), &o1);
  QString cle;
  TObjetCompteAssocie* objet = nullptr;
  ASSERT_TRUE(a.Premier(cle, objet));
  EXPECT_EQ(cle, QStringLiteral("a"));
  EXPECT_EQ(objet, &o1);
  ASSERT_TRUE(a.Suivant(cle, objet));
  EXPECT_EQ(cle, QStringLiteral("b"));
  // Past the last pair the key is cleared, unlike the cardinal association, which leaves it alone.
  EXPECT_FALSE(a.Suivant(cle, objet));
  EXPECT_TRUE(cle.isEmpty());
  ASSERT_TRUE(a.Suivant(cle, objet));  // starts again at the first pair
  EXPECT_EQ(cle, QStringLiteral("a"));
  ASSERT_TRUE(a.PremiereCle(cle));
  ASSERT_TRUE(a.CleSuivante(cle));
  EXPECT_EQ(cle, QStringLiteral("b"));
  a.Vider();
  EXPECT_EQ(detruits, 0);
  EXPECT_FALSE(a.Premier(cle, objet));
}

TEST(AssociationCardinalCardinal, CasLimites) {
  TAssociationCardinalCardinal a(0, false);
  a.SetValeur(7, 3);
  EXPECT_EQ(a.GetValeur(7), 3u);
  a.SetValeur(7, 0);
  EXPECT_FALSE(a.Existe(7));
  EXPECT_EQ(a.GetValeur(8), 0u);

  // The largest key would be -1 if read as signed and would then come before 1.
  a.SetValeur(0xFFFFFFFFu, 1);
  a.SetValeur(1, 1);
  uint32_t cle = 0;
  ASSERT_TRUE(a.Premier(cle));
  EXPECT_EQ(cle, 1u);
  ASSERT_TRUE(a.Suivant(cle));
  EXPECT_EQ(cle, 0xFFFFFFFFu);  // unsigned order
  EXPECT_FALSE(a.Suivant(cle));
  EXPECT_EQ(cle, 0xFFFFFFFFu);  // left as it was

  // Counts the slots in use before a removal and an insertion, which together must not need a new
  // one.
  const int emplacements = a.EmplacementsUtilises();
  a.SetValeur(1, 0);
  a.SetValeur(42, 5);  // reuses the freed slot
  EXPECT_EQ(a.EmplacementsUtilises(), emplacements);

  a.Vider();
  EXPECT_FALSE(a.Premier(cle));
  // An emptied association can be filled again.
  a.SetValeur(2, 2);
  EXPECT_EQ(a.GetValeur(2), 2u);
  EXPECT_EQ(a.NombreElements(), 1);
}

TEST(AssociationCardinalCardinal, ValeursDistinctesEtGrandVolume) {
  TAssociationCardinalCardinal a(0, true);
  a.SetValeur(10, 3);
  a.SetValeur(20, 3);
  a.SetValeur(30, 9);
  EXPECT_EQ(ValeursDistinctes(a), (std::vector<uint32_t>{3, 9}));

  TAssociationCardinalCardinal b(0, true);
  // The values run from 500 down to 1, so none is the null value and all 500 pairs are stored. The
  // next loop removes those with an odd i, leaving 250.
  for (uint32_t i = 1; i <= 500; ++i) b.SetValeur(i * 7919u, 501 - i);
  for (uint32_t i = 1; i <= 500; i += 2) b.SetValeur(i * 7919u, 0);
  EXPECT_EQ(b.NombreElements(), 250);
  uint32_t precedente = 0, cle = 0;
  for (bool ok = b.Premier(cle); ok; ok = b.Suivant(cle)) {
    EXPECT_GT(cle, precedente);
    // Dividing the key by 7919 gives i back: key 15838 is i = 2, with value 499.
    EXPECT_EQ(b.GetValeur(cle), 501 - cle / 7919u);
    precedente = cle;
  }
  const auto valeurs = ValeursDistinctes(b);
  // An even i gives an odd value, so the values left are 1, 3, up to 499, all different.
  EXPECT_EQ(valeurs.size(), 250u);
  EXPECT_TRUE(std::is_sorted(valeurs.begin(), valeurs.end()));
}
