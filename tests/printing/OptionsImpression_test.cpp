/*
 * Checks print options from margins and fonts up to the settings of each target: unit conversion,
 * defaults, bounds, and the trip through a property tree. A fixture installs a 600 dpi converter
 * and an invented default printer before each test, which is what makes the expected pixel figures
 * exact, and hands null to both setters afterwards. The tree tests change some fields, write them
 * out, load the tree into a fresh object and compare, so a load that skipped a changed field would
 * show.
 */
#include "printing/OptionsImpression.h"

#include <gtest/gtest.h>

#include "objectmodel/meta/ErreurTranstypage.h"
#include "printing/ConvertisseurUnitesImp.h"
#include "printing/ImprimanteParDefaut.h"
#include "printing/OptionsCible.h"

namespace {

// The current converter at 600 dpi (screen 96) and a default printer with known figures.
class OptionsImpression : public ::testing::Test {
 protected:
  void SetUp() override {
    DefinirConvertisseurUnitesCourant(std::make_unique<TConvertisseurUnitesImp>(600, 600, 96, 96));
    // The last two figures are the unprintable offsets in device pixels, 100 across and 50 down,
    // from which the printer target derives its margins.
    DefinirFournisseurImprimante([] { return std::optional<TInfosImprimante>(TInfosImprimante{600, 600, 100, 50}); });
  }
  void TearDown() override {
    DefinirConvertisseurUnitesCourant(nullptr);
    DefinirFournisseurImprimante(nullptr);
  }
};

TEST_F(OptionsImpression, MargesEnPixelsEtEnMillimetres) {
  TMarges m;
  m.SetGauche(1.0);
  // 1 cm at 600 dpi is 600 / 2.54 = 236.2 pixels, given as 236.
  EXPECT_EQ(m.GaucheEnPixels(), 236);
  EXPECT_DOUBLE_EQ(m.GaucheEnMillimetres(), 10.0);
  m.SetHaut(0.5);
  // The unit belongs to the whole set of margins: giving one side in pixels switches them all, and
  // the other sides keep their numbers unconverted.
  m.SetHautEnPixels(50);
  EXPECT_EQ(m.Unite(), TypeUniteImp::impPixel);
  EXPECT_EQ(m.Haut(), 50);
  EXPECT_EQ(m.HautEnPixels(), 50);
  EXPECT_EQ(m.GaucheEnPixels(), 1);  // 1.0 read as pixels now
  TMarges pouces;
  pouces.SetUnite(TypeUniteImp::impInch);
  pouces.SetBas(0.5);
  // Half an inch is 300 pixels at 600 dpi, and 12.7 mm.
  EXPECT_EQ(pouces.BasEnPixels(), 300);
  EXPECT_NEAR(pouces.BasEnMillimetres(), 12.7, 1e-6);
  TMarges copie;
  // The unit has to travel with the values, or 0.5 would be read in another unit and the pixels
  // would differ.
  copie.Assign(pouces);
  EXPECT_EQ(copie.Unite(), TypeUniteImp::impInch);
  EXPECT_EQ(copie.BasEnPixels(), 300);
}

TEST_F(OptionsImpression, ValeursParDefautEtLignes) {
  TOptionsRapport r;
  EXPECT_EQ(r.Orientation, TPrinterOrientation::poLandscape);
  EXPECT_EQ(r.MargesPage.Gauche(), 1.0);
  EXPECT_EQ(r.MargePiedPage.Vertical(), 0.3);
  EXPECT_EQ(r.PoliceEntete.Nom(), "Arial");
  TOptionsImprimable i;
  EXPECT_EQ(i.Titre, "Titre non précisé");
  EXPECT_EQ(i.RenduTitre.Police.TailleSouhaitee(), 12);
  EXPECT_TRUE(i.RenduTitre.StylePolice.Contient(TFontStyle::fsBold));
  EXPECT_EQ(i.RenduTitre.Alignement, TAlignment::taCenter);
  EXPECT_EQ(i.Police.TailleSouhaiteeEnPixels(), 67);
  EXPECT_EQ(i.HauteurLigneStd(), 67 + 12 + 12);  // 0.05 cm at 600 dpi: 11.8 -> 12

  struct Cas {
    int g, h, d, b, attendu;
  };
  // Margins of zero still give 1, while 8, 8, 4, 4 gives 3, less than the smallest side. The same
  // object serves all the rows, so each one sets all four sides.
  for (const Cas& c : {Cas{1, 1, 1, 1, 1}, Cas{8, 8, 4, 4, 3}, Cas{0, 0, 0, 0, 1}}) {
    i.MargesTexte.SetUnite(TypeUniteImp::impPixel);
    i.MargesTexte.SetGauche(c.g);
    i.MargesTexte.SetHaut(c.h);
    i.MargesTexte.SetDroite(c.d);
    i.MargesTexte.SetBas(c.b);
    EXPECT_EQ(i.MiniMargeTexteEnPixels(), c.attendu) << c.g << c.h << c.d << c.b;
  }
}

TEST_F(OptionsImpression, EnTetePresente) {
  TOptionsRapport r;
  // Switched off first, so that what follows depends on the database name and the temporary
  // version alone.
  r.AvecDate = false;
  r.AvecPage = false;
  r.AvecEtab = false;
  EXPECT_FALSE(r.EnTetePagePresente());
  // The flag is not enough by itself: a name of blanks counts as none, and the header appears once
  // the name has text.
  r.AvecBase = true;
  r.NomBase = " \t ";
  EXPECT_FALSE(r.EnTetePagePresente());
  r.NomBase = "BASE";
  EXPECT_TRUE(r.EnTetePagePresente());
  // With the database name off again, the temporary version brings the header on its own.
  r.AvecBase = false;
  r.VersionTemporaireOrigineClientServeur = true;
  EXPECT_TRUE(r.EnTetePagePresente());
}

TEST_F(OptionsImpression, ArbreDesOptionsDuRapport) {
  TOptionsRapport r;
  r.Orientation = TPrinterOrientation::poPortrait;
  r.AvecBase = true;
  r.LogoIdent = 7;
  r.Pied = QStringList{"ligne 1", "ligne 2"};
  r.MargesPage.SetHaut(2.5);
  r.PolicePied.SetTailleSouhaitee(11);
  TProprietes arbre;
  r.EcrireProps(arbre);
  // Read by literal path, because a renamed key would still pass a write and a load done by the
  // same class.
  EXPECT_EQ(arbre.Get("Page.Entete.LogoIdent", 0u), 7u);
  EXPECT_DOUBLE_EQ(arbre.Get("Page.Marges.Haut", 0.0), 2.5);
  EXPECT_EQ(arbre.Get("PolicePied.TailleSouhaitee", 0), 11);
  EXPECT_THROW(r.EcrireProps(arbre), EListError);  // writing adds: a second time raises

  TOptionsRapport lu;
  lu.LireProps(arbre);
  EXPECT_EQ(lu.Orientation, TPrinterOrientation::poPortrait);
  EXPECT_TRUE(lu.AvecBase);
  EXPECT_EQ(lu.LogoIdent, 7u);
  EXPECT_EQ(lu.Pied, r.Pied);
  EXPECT_DOUBLE_EQ(lu.MargesPage.Haut(), 2.5);
  EXPECT_EQ(lu.PolicePied.TailleSouhaitee(), 11);
  // A new tree, since writing into the first would raise. Comparing the paths in order shows that
  // a loaded object writes the same keys in the same sequence; the values are checked one by one
  // above.
  TProprietes relu;
  lu.EcrireProps(relu);
  QStringList a, b;
  for (auto e = arbre.GetEnumerator(); e->MoveNext();) a << e->Current().PathProp;
  for (auto e = relu.GetEnumerator(); e->MoveNext();) b << e->Current().PathProp;
  EXPECT_EQ(a, b);

  // A tree holding only "Orientation" = 0 turns portrait and changes nothing else.
  TOptionsRapport seul;
  TProprietes orientation;
  orientation.Ajouter("Orientation", TProprietes::TypeValeurProp::DeInteger(0));
  seul.LireProps(orientation);
  EXPECT_EQ(seul.Orientation, TPrinterOrientation::poPortrait);
  EXPECT_TRUE(seul.AvecDate);
  EXPECT_EQ(seul.MargesPage.Haut(), 1.0);
  // A key of another kind raises.
  TProprietes faux;
  faux.Ajouter("Page.AvecPied", TProprietes::TypeValeurProp::DeInteger(1));
  EXPECT_THROW(seul.LireProps(faux), EExceptionProprieteTypeMismatch);
}

TEST_F(OptionsImpression, ArbreDesOptionsDUnImprimable) {
  TOptionsImprimable i;
  // The changed fields cover an enumeration, a flag and two fonts, one of them nested in the
  // title's rendering.
  i.GestionRenvois = TypeGestionRenvoisImp::impRenvoisApresPage;
  i.EstRenvoisParBloc = true;
  i.RenduTitre.Police.SetNom("Liberation Serif");
  i.PoliceCommentaire.SetTailleMin(2);
  TProprietes arbre;
  i.EcrireProps(arbre);
  TOptionsImprimable lu;
  lu.LireProps(arbre);
  EXPECT_EQ(lu.GestionRenvois, TypeGestionRenvoisImp::impRenvoisApresPage);
  EXPECT_TRUE(lu.EstRenvoisParBloc);
  EXPECT_EQ(lu.RenduTitre.Police.Nom(), "Liberation Serif");
  EXPECT_EQ(lu.PoliceCommentaire.TailleMin(), 2);
}

TEST_F(OptionsImpression, OptionsDesCibles) {
  TOptionsCibleImprimante imprimante;
  // 100 device pixels at 600 dpi: 42.33 tenths of a millimetre, rounded up, / 100 = 0.43 cm.
  EXPECT_DOUBLE_EQ(imprimante.MargesNonImprimable.Gauche(), 0.43);
  EXPECT_DOUBLE_EQ(imprimante.MargesNonImprimable.Droite(), 0.43);
  // 50 device pixels are 21.17 tenths of a millimetre, rounded up to 22, hence 0.22 cm.
  EXPECT_DOUBLE_EQ(imprimante.MargesNonImprimable.Haut(), 0.22);
  imprimante.FormatPapierDisponible = {{"A4", 9}, {"Lettre", 1}};
  imprimante.FormatPapier = 9;
  EXPECT_EQ(imprimante.GetTexteFormatPapier(), "A4");
  // A format code missing from the list of available ones gives an empty text and does not raise.
  imprimante.FormatPapier = 3;
  EXPECT_EQ(imprimante.GetTexteFormatPapier(), "");

  TRenduImage rendu;
  // The two sizes are bounded on opposite sides: X is cut to 3000 at most and Y raised to 300 at
  // least, while 100 for X and 5000 for Y pass as given.
  rendu.SetTailleDocumentPersonnaliseX(5000);
  EXPECT_EQ(rendu.TailleDocumentPersonnaliseX(), 3000);
  rendu.SetTailleDocumentPersonnaliseX(100);
  EXPECT_EQ(rendu.TailleDocumentPersonnaliseX(), 100);
  rendu.SetTailleDocumentPersonnaliseY(100);
  EXPECT_EQ(rendu.TailleDocumentPersonnaliseY(), 300);
  rendu.SetTailleDocumentPersonnaliseY(5000);
  EXPECT_EQ(rendu.TailleDocumentPersonnaliseY(), 5000);
  // The custom sizes set above do not show here: this is A4, 210 by 297 mm, counted in tenths.
  EXPECT_EQ(rendu.TailleDocumentMM(), QSize(2100, 2970));

  TOptionsCiblePDF pdf;
  EXPECT_EQ(pdf.RenduImage.FormatDocument, TypeFormatDocument::impA4);
  pdf.PDFModifiable = true;
  pdf.UnDocumentParRessource = true;
  TProprietes arbre;
  pdf.EcrireProps(arbre);
  TOptionsCiblePDF lu;
  lu.LireProps(arbre);
  EXPECT_TRUE(lu.PDFModifiable);
  EXPECT_TRUE(lu.UnDocumentParRessource);
  // Older layout: the image keys in "ImageHTML".
  TOptionsCibleImage image;
  TProprietes ancien;
  ancien.Ajouter("ImageHTML.FormatDocument", TProprietes::TypeValeurProp::DeInteger(2));
  // Loading applies the same bound as the setter: 9000 comes out as 3000.
  ancien.Ajouter("ImageHTML.TailleDocumentPersonnaliseX", TProprietes::TypeValeurProp::DeInteger(9000));
  image.LireProps(ancien);
  EXPECT_EQ(image.RenduImage.FormatDocument, TypeFormatDocument::impA3);
  EXPECT_EQ(image.RenduImage.TailleDocumentPersonnaliseX(), 3000);

  // Copies between classes.
  TOptionsCiblePDF copie;
  copie.Assign(pdf);
  EXPECT_TRUE(copie.UnDocumentParRessource);
  // Assigning works from one PDF target to another; an image target given to a PDF one, or a PDF
  // target to a printer one, raises.
  EXPECT_THROW(copie.Assign(image), EInvalidCast);
  EXPECT_THROW(imprimante.Assign(pdf), EInvalidCast);
}

TEST_F(OptionsImpression, SansImprimanteLesOptionsDImprimanteNeSeCreentPas) {
  // Replaces the fixture's printer with an empty answer. The constructor itself asks for the
  // printer, so the failure comes at creation and not at first use.
  DefinirFournisseurImprimante([] { return std::optional<TInfosImprimante>(); });
  EXPECT_THROW(TOptionsCibleImprimante(), EImprimanteIndisponible);
}

}  // namespace
