/*
 * Prints reports of journal lines through the printer target to a virtual printer, then reads the
 * queued jobs back as PDFs to check their page count, text and title. The fixture shares one
 * printer across its tests and notes how many jobs are already there, so that each test looks only
 * at its own. The tests outside the fixture cover the choice of paper, a CUPS server that can't be
 * reached and the rotation of a canvas. Hooks and providers replaced here are global to the
 * process, so each is put back before its test ends.
 */
#include "printing/CibleImprimante.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "printing/CiblesRapport.h"
#include "printing/ImprimableLignesJournal.h"
#include "printing/ImprimanteParDefaut.h"
#include "printing/ImprimanteVirtuelle.h"

namespace {

// The message boxes shown, answered with a given result.
struct Confirmations {
  // Read by the member initialiser, so before the constructor body installs the new hook.
  TypeAfficherMessage ancien = CrochetAfficherMessage;
  // Static because the hook lambda captures nothing and can reach only static storage. The
  // constructor empties the lists, so that one instance doesn't see the boxes of the one before.
  static inline QStringList textes;
  static inline QStringList titres;
  static inline int reponse = MR_Yes;
  explicit Confirmations(int r) {
    textes.clear();
    titres.clear();
    reponse = r;
    CrochetAfficherMessage = [](bool, const QString& texte, const QString& titre, TypeGenreMessage genre,
                                TypeBoutonsMessage boutons, QObject*, int32_t, int32_t, int32_t, bool) {
      // Another kind of box fails the test but still gets its answer, so the run goes on to its
      // end.
      EXPECT_EQ(genre, GB_Confirmation);
      EXPECT_EQ(boutons, BM_Oui | BM_Non);
      textes << texte;
      titres << titre;
      return reponse;
    };
  }
  ~Confirmations() { CrochetAfficherMessage = ancien; }
};

// A connection-log report over `jours` days (one page and one document per day, each day's
// lines saying "evenement-jour-N"), on the printer target.
struct RapportImprime {
  // Declared before `cibles` and therefore destroyed after it: the target holds the report's
  // address and must go first.
  TRapport rapport;
  TCibleRapportImprimante* cible;
  TListeCibleRapport cibles;
  explicit RapportImprime(int jours) {
    // The raw pointer is taken before the move, since `c` is empty afterwards; from then on the
    // target belongs to the list.
    auto c = std::make_unique<TCibleRapportImprimante>(&rapport);
    cible = c.get();
    cibles.AjouterCible(std::move(c), TypeCibleRapport::impCibleImprimante);
    rapport.SetCibleRapport(cible, TypeCibleRapport::impCibleImprimante);
    rapport.Options().Orientation = TPrinterOrientation::poPortrait;
    // The pointer isn't kept: this helper relies on the constructor to tie the object to the
    // report.
    new TImprimableLignesJournal(&rapport);
    QList<TLigneJournal> lignes;
    // Days are dates of November 2026, so `jours` must stay at 30 or below. Each day gets three
    // lines, at 09:00, 09:01 and 09:02.
    for (int j = 1; j <= jours; ++j)
      for (int n = 0; n < 3; ++n)
        lignes << TLigneJournal{QDateTime(QDate(2026, 11, j), QTime(9, n)), "127.0.0.1",
                                QStringLiteral("evenement-jour-%1").arg(j)};
    rapport.AjouterSourceImprimable(std::make_unique<TSourceLignesJournal>(lignes));
  }
};

// The multiline option lets `^` match at the start of the "Pages:" line in the middle of the
// output. Without such a line the result is -1, which can't be mistaken for a page count.
int PagesPdf(const QString& chemin) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
          .match(SortieProgramme(QStringLiteral("pdfinfo"), {chemin}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The number must be followed by a line end or a space, otherwise "evenement-jour-1" would also be
// found in "evenement-jour-12". A day is listed once however many lines it has, and in numeric
// order, not in the order of the text.
QStringList JoursDuTexte(const QString& chemin) {
  QStringList jours;
  const QString texte = SortieProgramme(QStringLiteral("pdftotext"), {chemin, QStringLiteral("-")});
  for (int j = 1; j <= 31; ++j)
    if (texte.contains(QStringLiteral("evenement-jour-%1\n").arg(j)) ||
        texte.contains(QStringLiteral("evenement-jour-%1 ").arg(j)))
      jours << QString::number(j);
  return jours;
}

class CibleRapportImprimante : public ::testing::Test {
 protected:
  // Made once for all the tests of the fixture, so its jobs pile up from one test to the next.
  static void SetUpTestSuite() { imprimante = new TImprimanteVirtuelle; }
  static void TearDownTestSuite() {
    delete imprimante;
    imprimante = nullptr;
  }
  void SetUp() override {
    // A reason means the virtual printer can't be used here. The skip returns from SetUp and the
    // test body isn't run, so a machine without the tools reports no failure.
    if (!imprimante->Raison().isEmpty()) GTEST_SKIP() << imprimante->Raison().toStdString();
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
      GTEST_SKIP() << "pdfinfo and pdftotext missing (package poppler-utils)";
    // Jobs of earlier tests stay in the list; this count is the index where those of the current
    // test begin.
    deja = imprimante->AttendreTravaux(0).size();
  }
  // With `deja` at 3 and `n` at 2, it waits for 5 jobs and returns those from index 3 on. The
  // callers check the size of the list before they index it.
  QStringList Nouveaux(int n) { return imprimante->AttendreTravaux(deja + n).mid(deja); }

  static inline TImprimanteVirtuelle* imprimante = nullptr;
  int deja = 0;
};

TEST_F(CibleRapportImprimante, PagesDeuxATroisSeulement) {
  RapportImprime r(5);
  r.rapport.Options().NomDuJob = "Journal";
  // The preview lays the pages out first, so that the count is known before a range is chosen
  // among them.
  r.rapport.LancerApercu();
  ASSERT_EQ(r.rapport.NumeroDernierePage(), 5);
  r.rapport.SetRangePage(2, 3);
  EXPECT_TRUE(r.rapport.Lancer());
  EXPECT_EQ(r.rapport.NumeroDernierePage(), 0);  // pages released
  const QStringList travaux = Nouveaux(1);
  ASSERT_EQ(travaux.size(), 1);
  EXPECT_EQ(PagesPdf(travaux[0]), 2);
  // One page per day makes the day number stand for the page number: pages 2 and 3 carry days 2
  // and 3.
  EXPECT_EQ(JoursDuTexte(travaux[0]), QStringList({"2", "3"}));
  EXPECT_EQ(TImprimanteVirtuelle::Titre(travaux[0]), "Journal");
}

TEST_F(CibleRapportImprimante, ConfirmationAuDelaDeLaLimite) {
  {
    // 12 pages over a limit of 10: asked; No stops everything, no job queued.
    Confirmations confirmations(MR_No);
    RapportImprime r(12);
    r.cible->Options()->DeclencherAlerteCible = true;
    r.cible->Options()->LimiteAlerteCible = 10;
    const int travauxAvant = imprimante->NombreTravaux();
    // A normal return is the failure here, hence the explicit ADD_FAILURE after the call.
    try {
      r.rapport.Lancer();
      ADD_FAILURE() << "no interruption";
    } catch (const EExceptionImpressionInterruption& e) {
      EXPECT_EQ(e.Message(), "Interruption impression utilisateur");
    }
    EXPECT_EQ(confirmations.titres, QStringList({"Attention !"}));
    EXPECT_EQ(confirmations.textes,
              QStringList({"Vous avez lancé une impression de 12 pages. Confirmez-vous cette impression ?"}));
    EXPECT_EQ(imprimante->NombreTravaux(), travauxAvant);
    EXPECT_EQ(r.rapport.NumeroDernierePage(), 0);
  }
  {
    // 10 pages: nothing asked, printed.
    Confirmations confirmations(MR_No);
    RapportImprime r(10);
    r.cible->Options()->DeclencherAlerteCible = true;
    r.cible->Options()->LimiteAlerteCible = 10;
    // The limit itself is allowed: 10 pages for a limit of 10. The prepared answer is No, so a
    // question asked by mistake would also stop the job.
    EXPECT_TRUE(r.rapport.Lancer());
    EXPECT_TRUE(confirmations.textes.isEmpty());
    const QStringList travaux = Nouveaux(1);
    ASSERT_EQ(travaux.size(), 1);
    EXPECT_EQ(PagesPdf(travaux[0]), 10);
  }
}

TEST_F(CibleRapportImprimante, UnTravailParDocumentEtSonTitre) {
  struct Cas {
    QString nomJob;
    QStringList titres;
  };
  const Cas cas[] = {
      {"Journal", {"Journal_2026-11-01", "Journal_2026-11-02"}},
      {"   ", {"2026-11-01", "2026-11-02"}},  // a blank job name: the document's name alone
  };
  for (const Cas& c : cas) {
    // A new report for each case, so that no option or page is carried over.
    RapportImprime r(2);
    r.cible->Options()->UnDocumentParRessource = true;
    r.rapport.Options().NomDuJob = c.nomJob;
    EXPECT_TRUE(r.rapport.Lancer());
    const QStringList travaux = Nouveaux(2);
    ASSERT_EQ(travaux.size(), 2);
    // SetUp runs once per test, not per case: without this step the second case would read the two
    // jobs of the first.
    deja += 2;
    QStringList titres;
    for (const QString& t : travaux) {
      titres << TImprimanteVirtuelle::Titre(t);
      EXPECT_EQ(PagesPdf(t), 1);
    }
    EXPECT_EQ(titres, c.titres);
  }
}

TEST_F(CibleRapportImprimante, UnePageALItalienneSurUneFeuilleEnPortrait) {
  RapportImprime r(1);
  r.rapport.Options().Orientation = TPrinterOrientation::poLandscape;
  r.rapport.LancerApercu();
  // The printer turned back to portrait after the layout: the page is turned onto the sheet.
  r.cible->Imprimante().setPageOrientation(QPageLayout::Portrait);
  EXPECT_TRUE(r.rapport.Lancer());
  const QStringList travaux = Nouveaux(1);
  ASSERT_EQ(travaux.size(), 1);
  EXPECT_EQ(PagesPdf(travaux[0]), 1);
  const QString infos = SortieProgramme("pdfinfo", {travaux[0]});
  // 595 x 842 points is A4 in portrait; the pattern accepts decimals on the width.
  EXPECT_TRUE(infos.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842"))) << infos.toStdString();
  // Every line of the page landed on the sheet.
  EXPECT_EQ(JoursDuTexte(travaux[0]), QStringList({"1"}));
  const QString texte = SortieProgramme("pdftotext", {travaux[0], "-"});
  // The list of days shows day 1 even if a single line survived, so the three lines are counted as
  // well.
  EXPECT_EQ(texte.count("evenement-jour-1"), 3) << texte.toStdString();
}

TEST_F(CibleRapportImprimante, PapiersOffertsEtConfigurationLue) {
  RapportImprime r(1);
  bool modifie = false;
  // Differs from the A4 code read back below, so that the read has a change to report in
  // `modifie`.
  r.cible->OptionsImprimante().FormatPapier = 0;
  r.cible->LireConfigurationCible(modifie);
  EXPECT_TRUE(modifie);
  // A reference, not a copy: the papers written through `o` further down are what ConfigurerCible
  // applies.
  TOptionsCibleImprimante& o = r.cible->OptionsImprimante();
  EXPECT_EQ(o.FormatPapier, KCodePapierA4);
  ASSERT_EQ(o.FormatPapierDisponible.size(), 3);
  // Sorted by name, with their codes.
  EXPECT_EQ(o.FormatPapierDisponible[0].second, KCodePapierA4);
  EXPECT_EQ(o.FormatPapierDisponible[1].second, 11);  // A5
  EXPECT_EQ(o.FormatPapierDisponible[2].second, 1);   // Letter
  // A4 in tenths of a millimetre, from the printer's pixels (a pixel of 1200 dpi short).
  EXPECT_NEAR(r.rapport.TaillePapier().width(), 2100, 1);
  EXPECT_NEAR(r.rapport.TaillePapier().height(), 2970, 1);
  EXPECT_TRUE(r.rapport.EstFormatA4());
  // An unknown paper becomes A4, which the printer offers.
  o.FormatPapier = 9999;
  ControlerFormatPapier(o);
  EXPECT_EQ(o.FormatPapier, KCodePapierA4);
  // Applied for the run, put back after it.
  o.FormatPapier = 1;
  r.rapport.Options().Orientation = TPrinterOrientation::poLandscape;
  // Called directly instead of through Lancer, so that the printer can be looked at between the
  // two steps.
  r.cible->ConfigurerCible();
  EXPECT_EQ(TCibleRapportImprimante::CodePapier(r.cible->Imprimante().pageLayout().pageSize()), 1);
  EXPECT_EQ(r.cible->Imprimante().pageLayout().orientation(), QPageLayout::Landscape);
  r.cible->RestaurerCible();
  // The options still ask for paper 1 in landscape; the printer goes back to its own earlier
  // state, not to the options.
  EXPECT_EQ(TCibleRapportImprimante::CodePapier(r.cible->Imprimante().pageLayout().pageSize()), KCodePapierA4);
  EXPECT_EQ(r.cible->Imprimante().pageLayout().orientation(), QPageLayout::Portrait);
}

TEST(ControleFormatPapier, OffertGardeSinonA4SinonLePremier) {
  struct Cas {
    int configure;
    QList<TypeFormatPapier> offerts;
    int attendu;
  };
  const QList<TypeFormatPapier> sansA4 = {{"A3", 8}, {"A5", 11}, {"Letter", 1}};
  const QList<TypeFormatPapier> avecA4 = {{"A3", 8}, {"A4", 9}, {"Letter", 1}};
  const Cas cas[] = {
      {1, avecA4, 1},      // offered: kept
      {8, sansA4, 8},      // the first of the list, offered: kept
      {9999, avecA4, 9},   // unknown: A4
      {9999, sansA4, 8},   // unknown, no A4: the first of the list
      {9999, {}, 9999},    // nothing listed: unchanged
  };
  // A fixed printer description keeps the result independent of the machine's own printer.
  DefinirFournisseurImprimante([] { return std::optional<TInfosImprimante>(TInfosImprimante{600, 600, 0, 0}); });
  for (const Cas& c : cas) {
    TOptionsCibleImprimante o;
    o.FormatPapier = static_cast<int16_t>(c.configure);
    o.FormatPapierDisponible = c.offerts;
    ControlerFormatPapier(o);
    EXPECT_EQ(o.FormatPapier, c.attendu) << c.configure;
  }
  DefinirFournisseurImprimante(nullptr);
}

TEST(CibleRapportImprimanteSansServeur, SansImprimanteLaCibleNeSeCreePas) {
  QTemporaryDir dossier;
  // The temporary folder is new and empty, so no socket exists at this path and the connection
  // fails.
  cupsSetServer(dossier.filePath("absent.sock").toLocal8Bit().constData());
  TRapport rapport;
  EXPECT_THROW(TCibleRapportImprimante cible(&rapport), EImprimanteIndisponible);
  // NULL gives CUPS its default server back for the tests that follow.
  cupsSetServer(nullptr);
}

TEST(PivoterCanvas, UnePageALItalienneTientSurLaFeuille) {
  // A portrait sheet of 200 x 300 pixels; a landscape page of 300 x 200 drawn on it.
  QImage feuille(200, 300, QImage::Format_RGB32);
  QPainter canvas(&feuille);
  // Sends (x, y) to (y, 300 - x): the page's far corner (300, 200) lands on (200, 0). Without the
  // shift of 300 the page would lie above the sheet, at negative y.
  PivoterCanvas(canvas, -90, 300);
  const QTransform t = canvas.worldTransform();
  EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(0, 300));
  EXPECT_EQ(t.map(QPointF(300, 0)), QPointF(0, 0));
  EXPECT_EQ(t.map(QPointF(300, 200)), QPointF(200, 0));
  EXPECT_EQ(t.mapRect(QRectF(0, 0, 300, 200)), QRectF(0, 0, 200, 300));
  // The call replaces the transform instead of adding to it, otherwise the quarter turn would
  // remain.
  PivoterCanvas(canvas, 0, 0);
  EXPECT_TRUE(canvas.worldTransform().isIdentity());
}

}  // namespace
