// The product's identity and titles.

#include "relay/InformationApplication.h"

#include <gtest/gtest.h>

#include "relay/PaysDistribution.h"

namespace {

// Checks how a product describes itself: its identity, the titles built from a version, the year a
// version stands for and the language code of a distribution country. One helper builds versions,
// the other the relay's information object, and the texts that object returns are compared with
// fixed tables. In those tables a first number of 9 or more gives a title with a year and the
// remaining numbers after a dash, while a lower one gives plain dotted numbers. The generic
// information object is tested apart because it formats by other rules.
TypeVersion Version(std::initializer_list<uint8_t> numeros, const QString& nom = {}) {
  return TypeVersion::Creer(QList<uint8_t>(numeros), nom);
}

IPtr<TInformationApplicationVR> InformationRelais() {
  return Creer<TInformationApplicationVR>(QStringLiteral("VELIMAR"), QStringLiteral("RELAIS"),
                                          QStringLiteral(" Relais VELIMAR"), 3);
}

TEST(InformationApplicationVR, IdentiteDuRelais) {
  const IPtr<IInformationApplication> info = InformationRelais();
  EXPECT_EQ(info->GetGenre(), 3);
  const TypeVersion v = info->GetVersion();
  EXPECT_EQ(v.Numeros, QList<uint8_t>({21, 0, 0, 15}));
  EXPECT_EQ(v.NomApplication, QStringLiteral("VELIMAR"));
  EXPECT_EQ(info->GetNom(), QStringLiteral("VELIMAR"));
  EXPECT_EQ(info->GetNomAffichage(), QStringLiteral(" Relais VELIMAR"));
  EXPECT_EQ(info->GetNomEtAnnee(), QStringLiteral("VELIMAR 2011"));
  EXPECT_EQ(info->GetAnnee(), 2011);
  EXPECT_EQ(info->GetProduit(), QStringLiteral("VELIMAR"));
  EXPECT_EQ(info->GetComposant(), QStringLiteral("RELAIS"));
  EXPECT_EQ(info->GetCodeLangue(), QStringLiteral("fr"));
  EXPECT_EQ(info->GetNiveau(), 3);
  // Both interfaces answer from the one object.
  const IPtr<IInformationApplicationVR> vr = Interroger<IInformationApplicationVR>(info);
  ASSERT_TRUE(vr);
  EXPECT_EQ(static_cast<IInformationApplication*>(vr.get()), info.get());
}

// One row of the title table. An initializer_list does not own its numbers; they live as long as
// the array only because the rows are written as braces directly in its declaration.
struct CasTitre {
  std::initializer_list<uint8_t> Numeros;
  bool AvecRelais;
  int NbNumeros;
  bool AvecEdition;
  const char* Attendu;
};

TEST(InformationApplicationVR, TitreProduit) {
  const CasTitre cas[] = {
      {{21, 0, 0, 15}, true, 4, false, " Relais VELIMAR 2011 - 0.0.15"},
      {{21, 0, 0, 15}, false, 1, false, "VELIMAR 2011"},
      {{21, 0, 0, 15}, false, 0, false, "VELIMAR 2011"},  // 0 counts as 1: the year stays
      {{21, 0, 0, 15}, false, 2, true, "VELIMAR LORKA  2011 - 0"},
      {{21, 0, 0, 15}, true, 6, false, " Relais VELIMAR 2011 - 0.0.15.0.0"},
      {{21, 0, 0, 15}, false, -3, false, "VELIMAR 2011"},
      {{22, 1}, false, 2, false, "VELIMAR 2020 - 1"},
      {{9}, false, 1, false, "VELIMAR 2007"},
      {{8, 3, 1}, true, 3, true, "VELIMAR 8.3.1"},
      {{8, 3, 1}, false, 3, false, "VELIMAR 8.3.1"},
      {{8, 3, 1}, false, 2, false, "VELIMAR 8.3"},
      {{8, 3, 1}, true, 0, false, "VELIMAR 8"},
      {{}, false, 2, false, "VELIMAR 0.0"},
  };
  const auto info = InformationRelais();
  for (const CasTitre& c : cas) {
    SCOPED_TRACE(c.Attendu);
    EXPECT_EQ(info->TitreProduit(Version(c.Numeros), c.AvecRelais, c.NbNumeros, c.AvecEdition),
              QString::fromUtf8(c.Attendu));
  }
  EXPECT_EQ(info->TitreProduitCourant(true, 4, false), QStringLiteral(" Relais VELIMAR 2011 - 0.0.15"));
  // A count far beyond a version's numbers is bounded, not a huge allocation.
  EXPECT_TRUE(info->TitreProduit(Version({21}), false, 1 << 30, false).startsWith(QStringLiteral("VELIMAR 2011 - 0.0")));
}

TEST(InformationApplicationVR, AnneeVersion) {
  // The year is 1998 plus the first number, so 22 gives 2020 and an empty version, counted as 0,
  // gives 1998. The exception is 21, which gives 2011 and not 2019.
  const struct {
    std::initializer_list<uint8_t> Numeros;
    const char* Annee;
  } cas[] = {{{22}, "2020"}, {{20}, "2018"}, {{21, 0, 0, 15}, "2011"}, {{9, 1}, "2007"}, {{255}, "2253"}, {{}, "1998"}};
  const auto info = InformationRelais();
  for (const auto& c : cas) EXPECT_EQ(info->AnneeVersion(Version(c.Numeros)), QString::fromLatin1(c.Annee)) << c.Annee;
}

TEST(InformationApplicationVR, FormaterVersionDonneLeTitreSansComplement) {
  const auto info = InformationRelais();
  // The application's title: the own version with one number.
  EXPECT_EQ(info->FormaterVersion(info->GetVersion(), 1, QString()), QStringLiteral("VELIMAR 2011"));
  EXPECT_EQ(info->FormaterVersion(info->GetVersion(), 4, QStringLiteral("bêta")),
            QStringLiteral("VELIMAR 2011 - 0.0.15"));
  QString texte;
  // The product's own name replaces the version's "AUTRE", and the complement is dropped here too.
  info->GetVersionFormatee(Version({8, 3, 1}, QStringLiteral("AUTRE")), 2, texte, QStringLiteral("bêta"));
  EXPECT_EQ(texte, QStringLiteral("VELIMAR 8.3"));
}

TEST(InformationApplication, FormaterVersionGenerique) {
  const IPtr<TInformationApplication> info(Creer<TInformationApplication>(QStringLiteral("PRODUIT"), Version({3, 2, 1}, QStringLiteral("APPLI"))));
  EXPECT_EQ(info->GetGenre(), 9);
  EXPECT_EQ(info->GetProduit(), QStringLiteral("PRODUIT"));
  EXPECT_EQ(info->GetCodeLangue(), QStringLiteral("fr"));
  // Here the name comes from the version, not from the product, and the complement goes between
  // name and numbers.
  EXPECT_EQ(info->FormaterVersion(Version({3, 2, 1}, QStringLiteral("APPLI")), 2, QString()), QStringLiteral("APPLI 3.2"));
  EXPECT_EQ(info->FormaterVersion(Version({3, 2, 1}, QStringLiteral("APPLI")), 3, QStringLiteral("bêta")),
            QStringLiteral("APPLI bêta 3.2.1"));
  // No application name: neither the name nor the complement.
  EXPECT_EQ(info->FormaterVersion(Version({3, 2, 1}), 4, QStringLiteral("bêta")), QStringLiteral("3.2.1.0"));
  EXPECT_EQ(info->FormaterVersion(Version({3, 2, 1}), 0, QString()), QString());
}

TEST(PaysDistribution, CodeLangue) {
  // The top bit of the country is ignored: 135 is 128 + 7 and gives the code of 7, while 136 comes
  // down to 8, which has none. Countries 8 to 127 give an empty code.
  const struct {
    int Pays;
    const char* Code;
  } cas[] = {{0, "fr"}, {1, "it"}, {2, "be"}, {3, "ch"}, {4, "ne"}, {5, "al"}, {6, "an"}, {7, "ar"},
             {8, ""},   {127, ""}, {128, "fr"}, {135, "ar"}, {136, ""}, {255, ""}};
  for (const auto& c : cas)
    EXPECT_EQ(CodeLanguePaysDistribution(static_cast<uint8_t>(c.Pays)), QString::fromLatin1(c.Code)) << c.Pays;
  EXPECT_EQ(PaysDistribution(), 0);
  EXPECT_EQ(CodeLanguePaysDistribution(), QStringLiteral("fr"));
}

}  // namespace
