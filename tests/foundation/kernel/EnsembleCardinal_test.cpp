/*
 * Checks a sorted set of unsigned 32-bit values kept in a growing array: insertion, lookup,
 * removal, indexing, iteration, copying and union. De builds a set by successive additions and
 * Elements reads one back through its iterator, so tests can compare plain vectors. Changing a set
 * must leave its existing iterators and copies with the values they had.
 */
#include "foundation/kernel/EnsembleCardinal.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/kernel/KrExceptions.h"

namespace {

std::vector<uint32_t> Elements(const TypeEnsembleCardinal& e) {
  std::vector<uint32_t> r;
  // Suivant returns the current value and advances, so the loop header has no step.
  for (auto it = e.Iterateur(); it.Valide();) r.push_back(it.Suivant());
  return r;
}

TypeEnsembleCardinal De(std::initializer_list<uint32_t> valeurs) {
  TypeEnsembleCardinal e;
  for (uint32_t v : valeurs) e.Ajouter(v);
  return e;
}

TEST(EnsembleCardinal, AjouterTrieSansDoublonEnOrdreNonSigne) {
  TypeEnsembleCardinal e;
  EXPECT_TRUE(e.Ajouter(5));
  EXPECT_TRUE(e.Ajouter(3));
  EXPECT_TRUE(e.Ajouter(9));
  EXPECT_FALSE(e.Ajouter(3));
  EXPECT_EQ(Elements(e), (std::vector<uint32_t>{3, 5, 9}));

  TypeEnsembleCardinal grand;
  // 2147483648 and 4294967295 have the top bit set; a signed comparison would read them as
  // negative and put them before 1.
  grand.Ajouter(4294967295u);
  grand.Ajouter(1);
  grand.Ajouter(2147483648u);
  EXPECT_EQ(Elements(grand), (std::vector<uint32_t>{1, 2147483648u, 4294967295u}));
  EXPECT_TRUE(grand.Contient(2147483648u));
  EXPECT_FALSE(grand.Contient(0));
}

TEST(EnsembleCardinal, TrouverDonneLaPositionDInsertion) {
  const auto e = De({10, 20, 30});
  struct Cas {
    uint32_t valeur;
    bool trouve;
    int position;
  };
  for (const Cas& c :
       {Cas{10, true, 0}, Cas{30, true, 2}, Cas{5, false, 0}, Cas{25, false, 2}, Cas{31, false, 3}}) {
    // Starting at -1 shows that a failed search writes the position too. In {10, 20, 30}, 25
    // belongs before 30, at 2, and 31 belongs at the end, at 3.
    int position = -1;
    EXPECT_EQ(e.Trouver(c.valeur, position), c.trouve) << c.valeur;
    EXPECT_EQ(position, c.position) << c.valeur;
  }
  TypeEnsembleCardinal vide;
  int position = -1;
  EXPECT_FALSE(vide.Trouver(1, position));
  EXPECT_EQ(position, 0);
}

TEST(EnsembleCardinal, LaCapaciteCroitDeMoitie) {
  TypeEnsembleCardinal e;
  std::vector<int> capacites;
  for (uint32_t v = 1; v <= 41; ++v) {
    e.Ajouter(v);
    if (capacites.empty() || capacites.back() != e.Capacite()) capacites.push_back(e.Capacite());
  }
  // Each growth adds half the capacity, rounded down: 27 + 13 = 40, then 40 + 20 = 60. The 41st
  // value forces the last one.
  EXPECT_EQ(capacites, (std::vector<int>{8, 12, 18, 27, 40, 60}));
  EXPECT_EQ(e.Count(), 41);
  // Insertion in the middle of a full array grows it too and keeps the order.
  auto m = De({1, 2, 3, 4, 5, 6, 7, 9});
  EXPECT_EQ(m.Capacite(), 8);
  m.Ajouter(8);
  EXPECT_EQ(m.Capacite(), 12);
  EXPECT_EQ(Elements(m), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(EnsembleCardinal, EnleverElementEtErreurDEtendue) {
  auto e = De({3, 5, 9});
  EXPECT_EQ(e.Element(0), 3u);
  // A negative index counts from the end: -1 is 3 - 1 = 2, value 9, and -3 is index 0. Three
  // elements therefore accept -3 to 2.
  EXPECT_EQ(e.Element(-1), 9u);
  EXPECT_EQ(e.Element(-3), 3u);
  for (int hors : {3, -4, 100}) {
    try {
      (void)e.Element(hors);
      ADD_FAILURE() << hors;
    } catch (const ERangeError& ex) {
      EXPECT_EQ(ex.Message(), QStringLiteral("Erreur de vérification d'étendue"));
    }
  }
  EXPECT_FALSE(e.Enlever(4));
  EXPECT_TRUE(e.Enlever(3));
  EXPECT_TRUE(e.Enlever(9));
  EXPECT_EQ(Elements(e), (std::vector<uint32_t>{5}));
  EXPECT_THROW((void)TypeEnsembleCardinal().Element(0), ERangeError);
}

TEST(EnsembleCardinal, LIterateurGardeSonInstantane) {
  auto e = De({3, 5, 9});
  auto it = e.Iterateur();
  std::vector<uint32_t> vus;
  while (it.Valide()) {
    vus.push_back(it.Suivant());
    // Both changes fall ahead of the iterator, which has only returned 3; an iterator reading the
    // live set would go on with 4 and miss 5.
    if (vus.size() == 1) {
      e.Ajouter(4);
      e.Enlever(5);
    }
  }
  EXPECT_EQ(vus, (std::vector<uint32_t>{3, 5, 9}));
  EXPECT_EQ(Elements(e), (std::vector<uint32_t>{3, 4, 9}));

  // Vider keeps the array; a later addition must not write into the iterator's snapshot.
  auto avant = e.Iterateur();
  e.Vider();
  e.Ajouter(7);
  EXPECT_EQ(Elements(e), (std::vector<uint32_t>{7}));
  std::vector<uint32_t> instantane;
  while (avant.Valide()) instantane.push_back(avant.Suivant());
  EXPECT_EQ(instantane, (std::vector<uint32_t>{3, 4, 9}));
}

TEST(EnsembleCardinal, LesCopiesNeSePartagentPasLesChangements) {
  auto a = De({1, 2, 3});
  auto b = a;
  b.Enlever(2);
  b.Ajouter(10);
  a.Ajouter(0);
  EXPECT_EQ(Elements(a), (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(Elements(b), (std::vector<uint32_t>{1, 3, 10}));
  // Reinitialiser gives up the array as well, hence capacity 0, and the next addition has to
  // allocate again.
  b.Reinitialiser();
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(b.Capacite(), 0);
  EXPECT_TRUE(b.Ajouter(4));
  EXPECT_EQ(Elements(b), (std::vector<uint32_t>{4}));
}

TEST(EnsembleCardinal, Union) {
  struct Cas {
    std::initializer_list<uint32_t> a, b;
    std::vector<uint32_t> attendu;
  };
  const Cas cas[] = {
      {{1, 3, 5}, {2, 3, 6}, {1, 2, 3, 5, 6}},
      {{}, {4, 8}, {4, 8}},
      {{4, 8}, {}, {4, 8}},
      {{}, {}, {}},
      {{1, 2}, {1, 2}, {1, 2}},
      {{4294967295u}, {0}, {0, 4294967295u}},
  };
  for (const Cas& c : cas) {
    const auto a = De(c.a);
    const auto b = De(c.b);
    TypeEnsembleCardinal r;
    a.Union(b, r);
    EXPECT_EQ(Elements(r), c.attendu);
    EXPECT_EQ(r.Count(), static_cast<int>(c.attendu.size()));
  }
  // The result may be one of the operands.
  auto a = De({1, 3});
  // a is both operand and result, so its old values must be read before the result replaces them.
  a.Union(De({2}), a);
  EXPECT_EQ(Elements(a), (std::vector<uint32_t>{1, 2, 3}));
}

}  // namespace
