#include "objectmodel/values/Duree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

#include "foundation/kernel/KrExceptions.h"
#include "objectmodel/values/Comparateurs.h"
#include "objectmodel/values/FormateurDuree.h"
#include "objectmodel/meta/RegistresTypes.h"

namespace {

const double Infini = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();
// Another NaN: sign bit set, other payload.
const double AutreNaN = std::bit_cast<double>(0xFFF8000000000123ull);

TEST(Duree, TexteDeDebogage) {
  TFormateurDureePourDebogage f;
  struct Cas {
    double valeur;
    const char* attendu;
  };
  const Cas cas[] = {
      {1.5, "1.5 soit 1 jour 12 heures"},
      {2, "2 soit 2 jours"},
      {0.75, "0.75 soit 18 heures"},
      {-0.5, "-0.5 soit-  12 heures"},
      {1.0 + 1.0 / 24 + 1.0 / 1440, "1.04236111111111 soit 1 jour 1 heure 1 minute"},
      {0, "0"},
      {1e-13, "0"},
      {NaN, "NAN"},
      {Infini, "+ infini"},
      {-Infini, "- infini"},
  };
  for (const Cas& c : cas) EXPECT_EQ(f.DureeEnChaine(TypeDuree::De(c.valeur)), QString::fromUtf8(c.attendu)) << c.valeur;
}

TEST(Duree, LectureDuTexte) {
  TFormateurDureePourDebogage f;
  struct Cas {
    const char* texte;
    double attendu;
  };
  const Cas cas[] = {
      {"1.5 soit 1 jour 12 heures", 1.5}, {"-0.5 soit-  12 heures", -0.5}, {"2", 2},
      {"+ infini", Infini},               {"- infini", -Infini},
  };
  for (const Cas& c : cas) {
    TypeDuree d;
    EXPECT_FALSE(f.TryChaineEnDuree(QString::fromUtf8(c.texte), d)) << c.texte;
    EXPECT_EQ(d.FValeur, c.attendu) << c.texte;
  }
  TypeDuree d = TypeDuree::De(4);
  EXPECT_FALSE(f.TryChaineEnDuree(QStringLiteral("NAN"), d));
  EXPECT_TRUE(d.EstNaN());

  for (const char* faux : {"xyz", "", " 1.5", "1,5", "1.5x soit"}) {
    d = TypeDuree::De(4);
    const IPtr<TErreurChaineEnDuree> erreur = f.TryChaineEnDuree(QString::fromUtf8(faux), d);
    ASSERT_TRUE(erreur) << faux;
    EXPECT_TRUE(erreur->EstErreur());
    EXPECT_TRUE(d.EstNaN()) << faux;
  }
  const IPtr<TErreurChaineEnDuree> erreur = f.TryChaineEnDuree(QStringLiteral("xyz"), d);
  EXPECT_EQ(erreur->GetTexte(), QStringLiteral("Impossible de convertir en durée la chaîne \"xyz\"."));
  EXPECT_EQ(TErreurChaineEnDuree(QStringLiteral("a"), QStringLiteral("(détail)")).GetTexte(),
            QStringLiteral("Impossible de convertir en durée la chaîne \"a\". (détail)"));

  EXPECT_EQ(f.ChaineEnDureeDef(QStringLiteral("xyz"), TypeDuree::De(3)).FValeur, 3);
  EXPECT_EQ(f.ChaineEnDureeDef(QStringLiteral("1.25"), TypeDuree::De(3)).FValeur, 1.25);
  EXPECT_EQ(f.ChaineEnDuree(QStringLiteral("0.5")).FValeur, 0.5);
  try {
    (void)f.ChaineEnDuree(QStringLiteral("xyz"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Impossible de convertir en durée la chaîne \"xyz\"."));
  }
}

TEST(Duree, ComparaisonsALaToleranceParDefaut) {
  const TypeDuree un = TypeDuree::De(1);
  EXPECT_TRUE(un == 1.0 + 1e-13);
  EXPECT_TRUE(un == TypeDuree::De(1.0 + 1e-13));
  EXPECT_FALSE(un == 1.0 + 1e-9);
  EXPECT_TRUE(un < 2.0);
  EXPECT_TRUE(TypeDuree::De(2) > un);
  EXPECT_TRUE(TypeDuree::De(1e-13) == 0.0);
  EXPECT_TRUE(TypeDuree::De(Infini) == Infini);
  EXPECT_TRUE(TypeDuree::De(Infini).EstInfini());
  const TypeDuree aucune = TypeDuree::Aucune();
  EXPECT_TRUE(aucune.EstNaN());
  EXPECT_FALSE(aucune.EstInfini());
  EXPECT_FALSE(aucune < 1.0);
  EXPECT_FALSE(aucune == aucune);
  EXPECT_FALSE(aucune > 1.0);
}

// Every pair is ordered consistently both ways, so sorting descending is the exact reverse.
TEST(Duree, ComparateurDansLesDeuxSens) {
  EXPECT_EQ(TInfosGlobalesComparateurs::GetInfo(TypeInfo<TypeDuree>(), 8), &TComparerDuree::ComparerDurees);
  EXPECT_EQ(TComparerDuree::GetComparateur(), &TComparerDuree::ComparerDurees);
  const double valeurs[] = {NaN, -Infini, -1, 0, 1, 1 + 1e-13, 2, Infini, AutreNaN};
  // Ranks: NaNs first, equal to each other; 1 and 1 + 1e-13 equal.
  const int rangs[] = {0, 1, 2, 3, 4, 4, 5, 6, 0};
  for (size_t i = 0; i < std::size(valeurs); ++i)
    for (size_t j = 0; j < std::size(valeurs); ++j) {
      const TypeDuree a = TypeDuree::De(valeurs[i]);
      const TypeDuree b = TypeDuree::De(valeurs[j]);
      const int attendu = rangs[i] < rangs[j] ? -1 : (rangs[i] > rangs[j] ? 1 : 0);
      EXPECT_EQ(TComparerDuree::ComparerDurees(&a, &b), attendu) << i << " " << j;
      EXPECT_EQ(TComparerDuree::ComparerDureesSelonMode(a, b, 0), attendu) << i << " " << j;
      EXPECT_EQ(TComparerDuree::ComparerDureesSelonMode(a, b, 1), -attendu) << i << " " << j;
    }

  // The real comparer it reuses keeps the two infinities apart.
  EXPECT_EQ(TBaseComparer::ComparerReal(&valeurs[1], &valeurs[7]), -1);
  EXPECT_EQ(TBaseComparer::ComparerReal(&valeurs[7], &valeurs[1]), 1);

  std::vector<TypeDuree> montant;
  for (double v : {2.0, NaN, -1.0, Infini, 0.5, -Infini}) montant.push_back(TypeDuree::De(v));
  std::vector<TypeDuree> descendant = montant;
  std::stable_sort(montant.begin(), montant.end(), [](const TypeDuree& a, const TypeDuree& b) {
    return TComparerDuree::ComparerDureesSelonMode(a, b, 0) < 0;
  });
  std::stable_sort(descendant.begin(), descendant.end(), [](const TypeDuree& a, const TypeDuree& b) {
    return TComparerDuree::ComparerDureesSelonMode(a, b, 1) < 0;
  });
  std::reverse(descendant.begin(), descendant.end());
  ASSERT_EQ(montant.size(), descendant.size());
  for (size_t i = 0; i < montant.size(); ++i)
    EXPECT_EQ(std::bit_cast<uint64_t>(montant[i].FValeur), std::bit_cast<uint64_t>(descendant[i].FValeur)) << i;
  EXPECT_TRUE(montant.front().EstNaN());
  EXPECT_EQ(montant.back().FValeur, Infini);
}

}  // namespace
