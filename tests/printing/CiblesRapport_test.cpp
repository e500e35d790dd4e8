/*
 * Runs journal reports to the PDF and image targets with no printer, then opens what they produce
 * to check protection, names, page count and image size. RapportPDF ties a report, its target, the
 * owning list and two days of lines together, on top of SansImprimante, which fixes the resolution
 * and resets the global providers afterwards. The file tests go through Lancer, while the image
 * test makes, validates and releases the pages itself. The last test covers the list of targets
 * and the saving of their options.
 */
#include "printing/CiblesRapport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "printing/ImprimableLignesJournal.h"
#include "printing/ImprimanteParDefaut.h"
#include "printing/LecturePdf.h"
#include "support/ui/Captures.h"

namespace {

// No printer, whatever the machine has: pages at the screen's resolution.
struct SansImprimante {
  SansImprimante() {
    // An empty optional stands for "no printer"; a null provider, as in the destructor, puts the
    // default lookup back.
    DefinirFournisseurImprimante([] { return std::optional<TInfosImprimante>(); });
  }
  // Resets the save dialog and the unit converter too, so a test may install either one without
  // cleaning up.
  ~SansImprimante() {
    DefinirFournisseurImprimante(nullptr);
    DefinirEnregistrerLeFichierSous(nullptr);
    DefinirConvertisseurUnitesCourant(nullptr);
  }
};

struct BoitesNotees {
  TypeAfficherMessage ancien = CrochetAfficherMessage;
  static inline QStringList titres;
  BoitesNotees() {
    // The list is static, because the captureless hook can't reach an instance, and would
    // otherwise keep the titles of an earlier test.
    titres.clear();
    CrochetAfficherMessage = [](bool, const QString&, const QString& titre, TypeGenreMessage, TypeBoutonsMessage,
                                QObject*, int32_t, int32_t, int32_t, bool) {
      titres << titre;
      return MR_Ok;
    };
  }
  ~BoitesNotees() { CrochetAfficherMessage = ancien; }
};

// A report of connection-log lines over two days, with its PDF target.
struct RapportPDF {
  // Must stay the first member: it is built before the report and the target, which then find no
  // printer, and it is destroyed after them.
  SansImprimante sansImprimante;
  TRapport rapport;
  TCibleRapportPDF* cible;
  // Owns the target that `cible` points to, and is destroyed before the report that the target
  // refers to.
  TListeCibleRapport cibles;
  RapportPDF() {
    auto c = std::make_unique<TCibleRapportPDF>(&rapport);
    cible = c.get();
    cibles.AjouterCible(std::move(c), TypeCibleRapport::impCiblePDF);
    rapport.SetCibleRapport(cible, TypeCibleRapport::impCiblePDF);
    rapport.Options().Orientation = TPrinterOrientation::poPortrait;
    new TImprimableLignesJournal(&rapport);
    QList<TLigneJournal> lignes;
    // Ten lines on each of 16 and 17 December. The change of day makes the second page, not the
    // number of lines.
    for (int j = 0; j < 2; ++j)
      for (int n = 0; n < 10; ++n)
        lignes << TLigneJournal{QDateTime(QDate(2026, 12, 16 + j), QTime(9, n)), "10.0.0.1", "Connexion"};
    rapport.AjouterSourceImprimable(std::make_unique<TSourceLignesJournal>(lignes));
    // No dialog by default, as nobody is there to answer it; the test of the dialog turns it on
    // again.
    cible->OptionsPDF().ConfirmationRepertoire = false;
  }
};

TInfosPdf Lire(const QString& chemin) { return LireInfosPdf(chemin.toStdString()); }

TEST(CibleRapportPDF, FichierProtegeAuNomAsciiDansLeDossier) {
  QTemporaryDir dossier;
  RapportPDF r;
  r.rapport.Options().NomDuJob = "Relevé des connexions été";
  r.cible->OptionsPDF().Repertoire = dossier.path();
  EXPECT_TRUE(r.rapport.Lancer());
  // Accents are dropped and blanks become underscores: "Relevé des" gives "Releve_des".
  const QString chemin = dossier.filePath("Releve_des_connexions_ete.pdf");
  ASSERT_TRUE(QFile::exists(chemin)) << QDir(dossier.path()).entryList().join(',').toStdString();
  // A copy is kept only when the variable is set. QFile::copy refuses to overwrite, so the copy of
  // an earlier run is removed first.
  if (const QString captures = qEnvironmentVariable("VELIMAR_CAPTURES"); !captures.isEmpty()) {
    QDir().mkpath(captures);
    QFile::remove(QDir(captures).filePath("rapport_journal.pdf"));
    QFile::copy(chemin, QDir(captures).filePath("rapport_journal.pdf"));
  }
  const TInfosPdf i = Lire(chemin);
  EXPECT_TRUE(i.Chiffre);
  EXPECT_EQ(i.R, 6);
  // The rights given by the default options: printing is allowed, changing and extracting are not.
  EXPECT_TRUE(i.Impression);
  EXPECT_FALSE(i.Modification);
  EXPECT_FALSE(i.Extraction);
  EXPECT_EQ(i.Producteur, "Corvane");
  EXPECT_EQ(i.Auteur, "Corvane");
  EXPECT_EQ(i.Pages, 2);  // one page per day
  EXPECT_EQ(r.rapport.NumeroDernierePage(), 0);  // pages released after the run
  // Nothing but the file: no temporary left beside it.
  EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 1);
}

TEST(CibleRapportPDF, ImpressionInterditeOuDocumentModifiable) {
  QTemporaryDir dossier;
  {
    RapportPDF r;
    r.rapport.Options().NomDuJob = "sans impression";
    r.cible->OptionsPDF().Repertoire = dossier.path();
    r.cible->OptionsPDF().PDFImprimable = false;
    EXPECT_TRUE(r.rapport.Lancer());
    const TInfosPdf i = Lire(dossier.filePath("sans_impression.pdf"));
    EXPECT_TRUE(i.Chiffre);
    EXPECT_FALSE(i.Impression);
  }
  {
    // A new report, so that the ban on printing set in the first block doesn't carry over.
    RapportPDF r;
    r.rapport.Options().NomDuJob = "libre";
    r.cible->OptionsPDF().Repertoire = dossier.path();
    r.cible->OptionsPDF().PDFModifiable = true;
    EXPECT_TRUE(r.rapport.Lancer());
    const TInfosPdf i = Lire(dossier.filePath("libre.pdf"));
    // A modifiable document is written without encryption, but it still names its producer.
    EXPECT_FALSE(i.Chiffre);
    EXPECT_EQ(i.Producteur, "Corvane");
  }
}

TEST(CibleRapportPDF, UnFichierParDocumentEtDialogue) {
  QTemporaryDir dossier;
  RapportPDF r;
  r.cible->OptionsPDF().UnDocumentParRessource = true;
  r.cible->OptionsPDF().ConfirmationRepertoire = true;
  QString dossierPropose;
  // The lambda refers to locals of this test. It is replaced below, and the destructor of `r`
  // drops the last provider before `dossier` goes.
  DefinirEnregistrerLeFichierSous([&](const QString& d, const QString& nom, const QString& ext, const QString&,
                                      bool confirmer) {
    dossierPropose = d;
    EXPECT_FALSE(confirmer);  // one file per document: no overwrite question
    return QDir(dossier.path()).filePath(nom + "." + ext);
  });
  r.rapport.Options().NomDuJob = "Journal";
  EXPECT_TRUE(r.rapport.Lancer());
  EXPECT_TRUE(QFile::exists(dossier.filePath("Journal_2026-12-16.pdf")));
  EXPECT_TRUE(QFile::exists(dossier.filePath("Journal_2026-12-17.pdf")));
  // The folder of the path chosen in the dialog is stored in the options, although none was set
  // before the run.
  EXPECT_EQ(r.cible->OptionsPDF().Repertoire, dossier.path());

  // Cancelled: nothing written, the unit converter of an open preview kept.
  DefinirEnregistrerLeFichierSous([](const QString&, const QString&, const QString&, const QString&, bool) {
    return QString();
  });
  // 72 is a marker value: a cancelled run that installed its own converter would change it.
  DefinirConvertisseurUnitesCourant(std::make_unique<TConvertisseurUnitesImp>(72, 72, 96, 96));
  EXPECT_FALSE(r.rapport.Lancer());
  EXPECT_EQ(ConvertisseurUnitesCourant().PixelsPerInchPrinterX(), 72);
}

TEST(CibleRapportPDF, UnFichierImpossibleEstDitEtLeLancementEchoue) {
  BoitesNotees boites;
  QTemporaryDir dossier;
  RapportPDF r;
  r.rapport.Options().NomDuJob = "x";
  // The parent folders don't exist, so the file can't be created. The run answers with one message
  // box and false, not with an exception.
  r.cible->OptionsPDF().Repertoire = dossier.filePath("absent/plus/loin");
  EXPECT_FALSE(r.rapport.Lancer());
  ASSERT_EQ(boites.titres.size(), 1);
  EXPECT_EQ(boites.titres[0], "Création de  \"x.pdf\" impossible!");
}

// A landscape report exported page by page as PNG: each image has its page's own size and
// orientation, and the right-hand end of the header line (date, page rank) is on it.
TEST(CibleRapportPDF, LaPageEnPaysageExporteeEnImagePaysage) {
  RapportPDF r;
  r.rapport.Options().Orientation = TPrinterOrientation::poLandscape;
  r.rapport.Options().AvecDate = true;
  r.rapport.Options().AvecPage = true;
  // Lancer isn't used here, so the test must follow the order itself: generate, validate, read the
  // pages, then release them.
  r.rapport.GenererPages();
  r.rapport.ValiderGenerationPage();
  ASSERT_EQ(r.rapport.NumeroDernierePage(), 2);
  EXPECT_FALSE(r.rapport.EstFormatA4()) << "A4 only in portrait";
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    r.rapport.AffecterPageDansStreamImage(page, png);
    QImage image;
    ASSERT_TRUE(image.loadFromData(png.data(), "PNG"));
    EnregistrerCapture(image, QStringLiteral("rapport_paysage_page%1").arg(page));
    // 297 mm at 96 dpi is 1122.5 pixels and 210 mm is 793.7, rounded to 1123 and 794.
    EXPECT_EQ(image.size(), QSize(1123, 794)) << "A4 landscape in 96-dpi screen pixels";
    // Ink in the right-hand third of the header band (the date and the page rank).
    int encre = 0;
    // Covers rows 0 to 98 and columns 748 to 1122. A page cut at portrait width, 794 pixels, would
    // lose nearly all of this area.
    for (int y = 0; y < image.height() / 8; ++y)
      for (int x = image.width() * 2 / 3; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++encre;
    // A threshold above zero, so that a few stray dark pixels don't pass for text.
    EXPECT_GT(encre, 20);
  }
  r.rapport.LibererPages();
}

TEST(ListeCibleRapport, UneCibleParGenreEtLeursOptions) {
  SansImprimante sansImprimante;
  TRapport rapport;
  TListeCibleRapport liste;
  liste.AjouterCible(std::make_unique<TCibleRapportPDF>(&rapport), TypeCibleRapport::impCiblePDF);
  // A target given for the kind "none" isn't kept under it: the lookup below finds nothing.
  liste.AjouterCible(std::make_unique<TCibleRapportPDF>(&rapport), TypeCibleRapport::impCibleAucune);
  EXPECT_EQ(liste.Cible(TypeCibleRapport::impCibleAucune), nullptr);
  EXPECT_EQ(liste.Cible(TypeCibleRapport::impCibleImprimante), nullptr);
  // The cast relies on the kind: the target added for impCiblePDF above is a TCibleRapportPDF.
  auto* pdf = static_cast<TCibleRapportPDF*>(liste.Cible(TypeCibleRapport::impCiblePDF));
  ASSERT_NE(pdf, nullptr);
  pdf->OptionsPDF().PDFModifiable = true;
  TProprietes arbre;
  liste.EcrireOptions(arbre);
  // The default passed is false, so a missing key can't pass for the saved value.
  EXPECT_TRUE(arbre.Get("OptionsCiblePDF.PDFModifiable", false));
  // Changed between writing and reading, so that the true found afterwards can only come from the
  // tree.
  pdf->OptionsPDF().PDFModifiable = false;
  liste.LireOptions(arbre);
  EXPECT_TRUE(pdf->OptionsPDF().PDFModifiable);
  TCibleRapportEcran ecran(&rapport);
  EXPECT_FALSE(ecran.Lancer());
  // The image target's own size by default; A4 portrait at the screen's 96 dpi, then landscape.
  QSize taille;
  ecran.TaillePageImprimable(taille);
  EXPECT_EQ(taille, QSize(1024, 768));
  // From here the size comes from the paper and the report's orientation, no longer from the
  // image's own size.
  ecran.OptionsImage().RenduImage.FormatDocument = TypeFormatDocument::impA4;
  rapport.Options().Orientation = TPrinterOrientation::poPortrait;
  ecran.TaillePageImprimable(taille);
  EXPECT_EQ(taille, QSize(794, 1123));
  rapport.Options().Orientation = TPrinterOrientation::poLandscape;
  ecran.TaillePageImprimable(taille);
  EXPECT_EQ(taille, QSize(1123, 794));
}

}  // namespace
