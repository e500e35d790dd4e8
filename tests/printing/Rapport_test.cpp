/*
 * Generates real report pages without a printer and checks where blocks land, how pages are
 * counted and which pixels result. CibleEssai supplies 600 dpi paper whose pages are QPictures,
 * ImprimableEssai supplies blocks and records their rectangles and page numbers, and Moteur ties a
 * target to a TRapport. A test sets options, calls GenererPages, then reads those records or
 * replays a page into a QImage after ValiderGenerationPage. Between two generations in one test
 * LibererPages drops the old pages, unless a failed generation has already done so.
 */
#include "printing/Rapport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <functional>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "printing/ImprimableLignesJournal.h"
#include "support/HorlogeManuelle.h"
#include "support/ui/Captures.h"

namespace {

// The pixel numbers expected below follow from this value: a 1 cm margin is 600 / 2.54 = 236
// pixels. Changing it means recomputing them.
constexpr int KDpi = 600;
// A4 at 600 dpi: 210 x 297 mm.
const QSize KA4Portrait(4961, 7016);

// A target at 600 dpi whose pages are pictures; it notes the orientations it is given.
class CibleEssai : public TCibleRapport {
 public:
  // Initialiser is called from this constructor because virtual calls reach the overrides below
  // only once construction has got to this class.
  explicit CibleEssai(TRapport* r) : TCibleRapport(r) {
    Initialiser();
    r->SetCibleRapport(this, TypeCibleRapport::impCiblePDF);
  }
  std::unique_ptr<TOptionsCible> CreerOptions() override { return std::make_unique<TOptionsCible>(); }
  std::unique_ptr<TConvertisseurUnitesImp> CreerConvertisseur() override {
    // 600 dpi for the page and 96 for the screen; the PNG test relies on this ratio.
    return std::make_unique<TConvertisseurUnitesImp>(KDpi, KDpi, 96, 96);
  }
  // Follows the orientation held in the options at the time of the call, so width and height swap
  // when the engine changes it during a generation.
  QSize Papier() const {
    return Rapport()->Options().Orientation == TPrinterOrientation::poPortrait ? KA4Portrait : KA4Portrait.transposed();
  }
  void LireTaillesPage(QSize& papier) override {
    papier = Papier();
    Rapport()->SetTaillePage(papier);
  }
  // The whole sheet is printable, so the position of the body depends on the margins in the
  // options alone.
  void TaillePageImprimable(QSize& taille) override { taille = Papier(); }
  // This size is in tenths of a millimetre, unlike the pixel sizes above.
  void ConfigurerCible() override { Rapport()->SetTaillePapier(QSize(2100, 2970)); }
  // The painter records into the picture, so the picture is created first and must outlive the
  // painter.
  void CreerMetafileEtCanvas(std::unique_ptr<QPicture>& page, std::unique_ptr<QPainter>& canvas) override {
    page = std::make_unique<QPicture>();
    canvas = std::make_unique<QPainter>(page.get());
  }
  void OrienterCible(TPrinterOrientation o) override { Orientations << o; }
  bool Lancer() override { return true; }
  QList<TPrinterOrientation> Orientations;
};

// A printable of n blocks of a given size; what each block does is configurable.
class ImprimableEssai : public TImprimable {
 public:
  // Zero gutters in pixels let blocks stack without gaps, so the number per page is a plain
  // division of heights. Tests may drop the pointer they get from new, since the printable is
  // attached to the report through its base.
  ImprimableEssai(TRapport* r, int n, QSize taille) : TImprimable(r), FN(n), FTaille(taille) {
    SetOptions(std::make_unique<TOptionsImprimable>());
    Options()->GouttieresBlocs.SetUnite(TypeUniteImp::impPixel);
    Options()->GouttieresBlocs.SetHorizontal(0);
    Options()->GouttieresBlocs.SetVertical(0);
  }
  // The rectangle and page are noted before SurBloc runs, so a block that then throws or returns
  // false still counts in the records. False means that nothing was printed.
  bool ImprimerBloc(TBlocImpression& bloc, bool) override {
    Rects << bloc.Rect();
    Pages << Rapport()->NumeroDernierePage();
    if (SurBloc) return SurBloc(FI, bloc);
    return true;
  }
  void TailleProchainBloc(bool, bool, TypeOptionsBloc& options, QSize& taille) override {
    options = OptionsBloc::impBlocHauteurFixe;
    taille = FTaille;
  }
  // Restarting at 0 lets the same printable run again for a further source or a further
  // generation.
  void Reinitialiser() override { FI = 0; }
  void Terminer() override {
    ++Termines;
    TImprimable::Terminer();
  }
  void BlocSuivant() override { ++FI; }
  bool EstTermine() override { return FI >= FN; }
  bool AvecRenvois() override { return RenvoisSansFin; }
  // Without an orientation of its own, the printable takes the one from the base class.
  TPrinterOrientation GetOrientationCourante() override { return Orientation ? *Orientation : TImprimable::GetOrientationCourante(); }

  // Receives the index of the block, counted from 0. When empty, the block is accepted as printed.
  std::function<bool(int, TBlocImpression&)> SurBloc;
  std::optional<TPrinterOrientation> Orientation;
  bool RenvoisSansFin = false;
  QList<QRect> Rects;
  QList<int> Pages;
  int Termines = 0;

 private:
  int FN;
  QSize FTaille;
  int FI = 0;
};

// An engine with the target, no header, no footer, 1 cm margins, portrait.
struct Moteur {
  // Declared first, so it exists when the target is built with its address and is still alive when
  // the target is destroyed.
  TRapport rapport;
  CibleEssai* cible = new CibleEssai(&rapport);
  std::unique_ptr<CibleEssai> proprietaire{cible};
  // With header and footer parts off, the body starts right at the margin; tests switch on only
  // what they measure.
  Moteur() {
    TOptionsRapport& o = rapport.Options();
    o.Orientation = TPrinterOrientation::poPortrait;
    o.AvecDate = false;
    o.AvecPage = false;
    o.AvecEtab = false;
    o.AvecCopyright = false;
    o.AvecPied = false;
  }
  // The target goes while the report is still there. The current converter is shared beyond this
  // object, so it is cleared to keep it from reaching the next test.
  ~Moteur() {
    proprietaire.reset();
    DefinirConvertisseurUnitesCourant(nullptr);
  }
};

// Records the boxes instead of showing them.
struct BoitesMuettes {
  TypeAfficherMessage ancien = CrochetAfficherMessage;
  // Static because the hook is a lambda without captures and has no object to write to; the
  // constructor therefore clears what an earlier test left.
  static inline QStringList textes;
  BoitesMuettes() {
    textes.clear();
    CrochetAfficherMessage = [](bool, const QString& t, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*,
                                int32_t, int32_t, int32_t, bool) {
      textes << t;
      return MR_Ok;
    };
  }
  ~BoitesMuettes() { CrochetAfficherMessage = ancien; }
};

TEST(Rapport, UneSourceSansPageVideEnTeteEtDeuxiemeSourceSurUneNouvellePage) {
  Moteur m;
  auto* i = new ImprimableEssai(&m.rapport, 3, QSize(1000, 500));
  m.rapport.AjouterSourceImprimable(std::make_unique<TSourceImprimable>());
  // Three blocks of 500 pixels take 1500, well within one page.
  m.rapport.GenererPages();
  EXPECT_EQ(m.rapport.NumeroDernierePage(), 1);  // the first page is not a forced break
  EXPECT_EQ(i->Pages, (QList<int>{1, 1, 1}));
  EXPECT_EQ(i->Rects[0].topLeft(), QPoint(236, 236));  // no header: the body starts at the top margin
  // Pages are numbered from 1, and a number outside the generated range gives null instead of
  // raising.
  EXPECT_EQ(m.rapport.GetPage(0), nullptr);
  EXPECT_EQ(m.rapport.GetPage(-1), nullptr);
  EXPECT_EQ(m.rapport.GetPage(2), nullptr);
  EXPECT_NE(m.rapport.GetPage(1), nullptr);
  EXPECT_EQ(m.rapport.GetCanevasPage(0), nullptr);
  m.rapport.LibererPages();

  // A second source starts on a new page, or goes on with SautPageForcer false.
  i->Pages.clear();
  m.rapport.AjouterSourceImprimable(std::make_unique<TSourceImprimable>());
  m.rapport.GenererPages();
  // The printable runs in full for each source, hence three blocks on page 1 and three more on
  // page 2.
  EXPECT_EQ(i->Pages, (QList<int>{1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(i->Rects[3].topLeft(), QPoint(236, 236));
  m.rapport.LibererPages();
  i->Pages.clear();
  m.rapport.ViderSourcesImprimable();
  m.rapport.AjouterSourceImprimable(std::make_unique<TSourceImprimable>());
  auto suite = std::make_unique<TSourceImprimable>();
  suite->SautPageForcer = false;
  m.rapport.AjouterSourceImprimable(std::move(suite));
  m.rapport.GenererPages();
  EXPECT_EQ(i->Pages, (QList<int>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(m.rapport.CibleRapport()->ListeDocuments().NombrePagesTotal(), 1);
}

TEST(Rapport, RienDImprimeEtBlocPlusGrandQueLaPage) {
  BoitesMuettes boites;
  Moteur m;
  auto* vide = new ImprimableEssai(&m.rapport, 2, QSize(1000, 500));
  // Refusing both blocks leaves the report with nothing printed, which GenererPages reports by
  // raising.
  vide->SurBloc = [](int, TBlocImpression&) { return false; };
  try {
    m.rapport.GenererPages();
    FAIL();
  } catch (const EExceptionImpressionAucuneDonnee& e) {
    EXPECT_EQ(e.Message(), "Aucune donnée à imprimer !");
    // Traiter shows the message through the hook, where BoitesMuettes records it.
    EXPECT_TRUE(TExceptionImpression::Traiter(e));
  }
  EXPECT_EQ(boites.textes, QStringList{"Aucune donnée à imprimer !"});
  EXPECT_EQ(m.rapport.NumeroDernierePage(), 0);
  // Removed so that the next generation has only the oversized printable to deal with.
  delete vide;

  auto* grand = new ImprimableEssai(&m.rapport, 1, QSize(100000, 100000));
  m.rapport.GenererPages();
  ASSERT_EQ(grand->Rects.size(), 1);
  // A block larger than the body is cut down to the body and printed once, rather than pushed from
  // page to page without end.
  EXPECT_EQ(grand->Rects[0].size(), m.rapport.TaillePage());
}

TEST(Rapport, PagesPleinesPaysageEtOrientationRendue) {
  Moteur m;
  auto* i = new ImprimableEssai(&m.rapport, 30, QSize(4000, 1000));
  m.rapport.GenererPages();
  // A body of 7016 - 2 x 236 = 6544 holds six blocks of 1000 a page.
  EXPECT_EQ(m.rapport.NumeroDernierePage(), 5);
  EXPECT_EQ(i->Pages.count(1), 6);
  m.rapport.LibererPages();

  auto* paysage = new ImprimableEssai(&m.rapport, 1, QSize(1000, 1000));
  paysage->Orientation = TPrinterOrientation::poLandscape;
  m.rapport.GenererPages();
  EXPECT_TRUE(m.cible->Orientations.contains(TPrinterOrientation::poLandscape));
  EXPECT_EQ(paysage->Pages.last(), m.rapport.NumeroDernierePage());
  // TaillePage keeps the dimensions of the last page set up, while the orientation option below is
  // put back, so the two may disagree after a generation.
  EXPECT_GT(m.rapport.TaillePage().width(), m.rapport.TaillePage().height());  // page set-up redone
  EXPECT_EQ(m.rapport.Options().Orientation, TPrinterOrientation::poPortrait);  // restored at the end
}

TEST(Rapport, ErreursPendantLaGeneration) {
  Moteur m;
  auto* i = new ImprimableEssai(&m.rapport, 4, QSize(1000, 500));
  // An error already told counts as nothing printed; generation goes on.
  i->SurBloc = [](int n, TBlocImpression&) {
    if (n == 1) throw EExceptionImpressionErreur("dit");
    return true;
  };
  m.rapport.GenererPages();
  // The block that threw was recorded first, so all four are there.
  EXPECT_EQ(i->Rects.size(), 4);
  m.rapport.LibererPages();

  // Anything else: Terminer, every page freed, orientation restored, the converter freed.
  i->SurBloc = [](int n, TBlocImpression&) -> bool {
    if (n == 2) throw Exception("panne");
    return true;
  };
  // The generation above also called Terminer, so the count restarts to isolate the failing one.
  i->Termines = 0;
  EXPECT_THROW(m.rapport.GenererPages(), Exception);
  EXPECT_EQ(i->Termines, 1);
  EXPECT_EQ(m.rapport.NumeroDernierePage(), 0);
  EXPECT_EQ(m.rapport.Options().Orientation, TPrinterOrientation::poPortrait);

  // A second generation while one runs raises.
  i->SurBloc = [&](int, TBlocImpression&) {
    // The inner call raises and the macro absorbs it, so the outer generation carries on to its
    // end.
    EXPECT_THROW(m.rapport.GenererPages(), EExceptionImpression);
    return true;
  };
  m.rapport.GenererPages();
  m.rapport.LibererPages();

  // A printable that announces footnotes for ever ends the generation with its name.
  i->SurBloc = nullptr;
  i->RenvoisSansFin = true;
  i->Options()->Titre = "Sans fin";
  i->Options()->GestionRenvois = TypeGestionRenvoisImp::impRenvoisAucun;
  // AvecRenvois keeps answering true, so this limit is what brings the generation to an end.
  m.rapport.SetLimiteBlocsRenvois(20);
  try {
    m.rapport.GenererPages();
    FAIL();
  } catch (const EExceptionImpression& e) {
    EXPECT_TRUE(e.Message().contains("Sans fin"));
  }
  EXPECT_EQ(m.rapport.NumeroDernierePage(), 0);
}

TEST(Rapport, UneSourceAbandonneeLaisseLesAutres) {
  Moteur m;
  auto* i = new ImprimableEssai(&m.rapport, 2, QSize(1000, 500));
  int appels = 0;
  i->SurBloc = [&](int, TBlocImpression&) {
    // appels runs on across both sources, unlike the block index, so only the very first block
    // throws: 1 + 2 = 3 calls.
    if (++appels == 1) throw EAbortImpressionSource();
    return true;
  };
  m.rapport.AjouterSourceImprimable(std::make_unique<TSourceImprimable>());
  m.rapport.AjouterSourceImprimable(std::make_unique<TSourceImprimable>());
  m.rapport.GenererPages();
  EXPECT_EQ(appels, 3);  // one block of the first source, both of the second
}

// A progress window that asks to stop after a number of steps.
class ProgressionEssai : public TObjetInterfacable, public virtual IProgression {
 public:
  KR_INTERFACES(TObjetInterfacable, IProgression)
  int Pas = 0;
  int Arret = 2;
  bool InterruptionDemandee() override { return Pas >= Arret; }
  void AfficherTexte(const QString&) override {}
  void SetTexteInfoProgression(const QString&) override {}
  void SetValeur(uint32_t) override {}
  void SetValeurMin(uint32_t) override {}
  void SetValeurMax(uint32_t) override {}
  // Counts calls and ignores the amount, so Arret is a number of steps, not a total of progress.
  void Avancer(uint32_t) override { ++Pas; }
  void SetOptions(uint8_t) override {}
  uint8_t GetOptions() override { return 0; }
  void Afficher() override {}
  void Masquer() override {}
};

TEST(Rapport, InterruptionParLaProgression) {
  Moteur m;
  auto* i = new ImprimableEssai(&m.rapport, 5, QSize(1000, 500));
  IPtr<ProgressionEssai> p(Creer<ProgressionEssai>());
  m.rapport.SetProgression(p);
  i->SurBloc = [&](int, TBlocImpression&) {
    m.rapport.Progresser(1);
    return true;
  };
  try {
    m.rapport.GenererPages();
    FAIL();
  } catch (const EExceptionImpressionInterruption& e) {
    EXPECT_EQ(e.Message(), "Interruption impression utilisateur");
    EXPECT_TRUE(TExceptionImpression::Traiter(e));
  }
  EXPECT_EQ(m.rapport.NumeroDernierePage(), 0);
  // The second block brings Pas to 2, yet a third is recorded before the stop: the request is not
  // acted on between the two.
  EXPECT_EQ(i->Rects.size(), 3);
}

TEST(Rapport, MiseEnPageA600Dpi) {
  Moteur m;
  TOptionsRapport& o = m.rapport.Options();
  o.AvecPied = true;
  o.Pied = QStringList{"un", "deux", "trois"};
  auto* i = new ImprimableEssai(&m.rapport, 1, QSize(100, 100));
  m.rapport.GenererPages();
  // Three lines of 67 pixels and a footer margin of 71 (0.3 cm).
  EXPECT_EQ(m.rapport.HauteurReelPiedPage(), 3 * 67 + 71);
  EXPECT_EQ(i->Rects[0].topLeft(), QPoint(236, 236));
  // The footer of 272 is taken from the height only: the body measures 4489 x 6272.
  EXPECT_EQ(m.rapport.TaillePage(), QSize(4961 - 2 * 236, 7016 - 2 * 236 - 272));
  EXPECT_TRUE(m.rapport.EstFormatA4());
  EXPECT_TRUE(m.rapport.EstFormatEnveloppeAutorise());
  // 5 mm narrower and 2 mm longer than A4 is still accepted, but the same size turned on its side
  // is not.
  m.rapport.SetTaillePapier(QSize(2050, 2990));
  EXPECT_TRUE(m.rapport.EstFormatA4());
  m.rapport.SetTaillePapier(QSize(2990, 2050));
  EXPECT_FALSE(m.rapport.EstFormatA4());

  // With a header of 8 points the body starts below it.
  m.rapport.LibererPages();
  o.AvecDate = true;
  i->Rects.clear();
  m.rapport.GenererPages();
  // 8 points at 600 dpi are 8 x 600 / 72 = 67 pixels.
  EXPECT_EQ(i->Rects[0].topLeft(), QPoint(236, 236 + 67));
}

// The temporary-version mark prints the footer lines even without AvecPied: their room is kept
// under the body, so that the last body line never runs into them.
TEST(Rapport, LesLignesDePiedDeLaVersionTemporaireOntLeurPlace) {
  Moteur m;
  TOptionsRapport& o = m.rapport.Options();
  o.AvecPied = false;
  o.VersionTemporaireOrigineClientServeur = true;
  o.Pied = QStringList{"un", "deux"};
  new ImprimableEssai(&m.rapport, 1, QSize(100, 100));
  m.rapport.GenererPages();
  // Two lines of 67 pixels and the footer margin of 71.
  EXPECT_EQ(m.rapport.HauteurReelPiedPage(), 2 * 67 + 71);
  // Besides the footer room of 205, one more height of 67 leaves the body, which gives 6272.
  EXPECT_EQ(m.rapport.TaillePage().height(), 7016 - 2 * 236 - (2 * 67 + 71) - 67);
  // Without the mark and without AvecPied the lines take no room.
  m.rapport.LibererPages();
  o.VersionTemporaireOrigineClientServeur = false;
  m.rapport.GenererPages();
  // The footer margin stays even when no line is printed.
  EXPECT_EQ(m.rapport.HauteurReelPiedPage(), 71);
}

TEST(Rapport, TexteDeLEnTete) {
  // A fixed clock makes the date and time in the header text exact.
  THorlogeManuelleInstallee horloge(QDateTime(QDate(2011, 3, 5), QTime(12, 0)));
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  Moteur m;
  TOptionsRapport& o = m.rapport.Options();
  o.AvecDate = true;
  o.AvecBase = true;
  o.NomBase = "BASE";
  EXPECT_EQ(m.rapport.TexteDroiteEntete(), "05/03/2011 12:00 - BASE");
  // The locale's separators; "/" and ":" when its formats have only blanks.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(m.rapport.TexteDroiteEntete(), "05.03.2011 12:00 - BASE");
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(m.rapport.TexteDroiteEntete(), "05/03/2011 12:00 - BASE");
  o.AvecDate = false;
  o.AvecBase = false;
  o.AvecPage = true;
  // Pages are registered by hand, so the page text can be checked without generating anything.
  for (int n = 1; n <= 3; ++n) m.cible->ListeDocuments().AjouterPage("Doc", n, TPrinterOrientation::poPortrait);
  EXPECT_EQ(m.rapport.TexteDroiteEntete(), "Page 3");
  QLocale::setDefault(QLocale::c());
}

TEST(Rapport, LaPageRejoueeAuxPixelsDuPeripherique) {
  Moteur m;
  new ImprimableEssai(&m.rapport, 1, QSize(236, 236));
  auto* i = static_cast<ImprimableEssai*>(m.rapport.GetImprimable(0));
  i->SurBloc = [](int, TBlocImpression& bloc) {
    bloc.Canvas()->setPen(Qt::black);
    bloc.EncadrerRect(bloc.Rect(), TypeTraitsCellule{TypeTraitCellule::impTraitCadre});
    return true;
  };
  m.rapport.GenererPages();
  m.rapport.ValiderGenerationPage();
  QImage page(KA4Portrait / 4, QImage::Format_RGB32);  // a quarter of the page is enough
  // 600 dpi is 600 / 0.0254 = 23622 dots per metre. With the image at the recording's resolution,
  // page coordinates can be used directly as pixel coordinates.
  page.setDotsPerMeterX(23622);
  page.setDotsPerMeterY(23622);
  page.fill(Qt::white);
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter p(&page);
    JouerPage(p, *m.rapport.GetPage(1));
  }
  EXPECT_EQ(page.pixel(236, 236), qRgb(0, 0, 0));
  // A QRect 236 wide starting at 236 ends at 471, yet the frame's far corner is expected at 472.
  // The two white checks below show that the inside is not filled and that nothing is drawn left
  // of the frame.
  EXPECT_EQ(page.pixel(236 + 236, 236 + 236), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(300, 300), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(230, 236), qRgb(255, 255, 255));

  QBuffer png;
  png.open(QIODevice::WriteOnly);
  m.rapport.AffecterPageDansStreamImage(1, png);
  QImage ecran;
  ASSERT_TRUE(ecran.loadFromData(png.data(), "PNG"));
  // 4961 x 96 / 600 = 794 and 7016 x 96 / 600 = 1123.
  EXPECT_EQ(ecran.size(), QSize(794, 1123));  // A4 in 96-dpi screen pixels
  QBuffer rien;
  rien.open(QIODevice::WriteOnly);
  // A page that does not exist writes nothing and raises nothing.
  m.rapport.AffecterPageDansStreamImage(7, rien);
  EXPECT_TRUE(rien.data().isEmpty());
}

// Page n played at one eighth of its size.
QImage PageReduite(const TRapport& r, int n) {
  QImage image(KA4Portrait / 8, QImage::Format_RGB32);
  image.setDotsPerMeterX(23622);
  image.setDotsPerMeterY(23622);
  image.fill(Qt::white);
  QPainter p(&image);
  p.scale(0.125, 0.125);
  // Page n must exist: GetPage gives null outside the range and the result is dereferenced here.
  JouerPage(p, *r.GetPage(n));
  return image;
}

TEST(Rapport, FeuilleMassicoteeEtTracesDeMiseAuPoint) {
  Moteur m;
  // Five does not fill a grid, so the sheet is rounded up to six cells, and the loops below check
  // all six.
  m.rapport.Options().NbRepetitionsPourMassicotage = 5;  // 2 x 3 copies in portrait
  auto* i = new ImprimableEssai(&m.rapport, 1, QSize(80, 80));
  i->SurBloc = [](int, TBlocImpression& bloc) {
    bloc.PeindreRect(bloc.Rect(), clBlack);
    return true;
  };
  m.rapport.GenererPages();
  m.rapport.ValiderGenerationPage();
  ASSERT_EQ(m.rapport.NumeroDernierePage(), 1);
  const QImage feuille = PageReduite(m.rapport, 1);
  EnregistrerCapture(feuille, "rapport_massicotage");
  // Margins shared out over the grid: the body starts at (236 / 2, 236 / 3) of each cell.
  for (int ligne = 0; ligne < 3; ++ligne)
    for (int colonne = 0; colonne < 2; ++colonne) {
      // Cells are 4961 / 2 = 2480 wide and 7016 / 3 = 2338 high. Adding 40 aims at the middle of
      // the 80-pixel block and 8 is the reduction: the second column gives (118 + 2480 + 40) / 8 =
      // 329.
      const int x = (118 + 2480 * colonne + 40) / 8;
      const int y = (78 + 2338 * ligne + 40) / 8;
      EXPECT_EQ(feuille.pixel(x, y), qRgb(0, 0, 0)) << colonne << "," << ligne;
    }
  m.rapport.LibererPages();

  // The header band outlined in pure blue.
  m.rapport.Options().NbRepetitionsPourMassicotage = 1;
  m.rapport.Options().AvecDate = true;
  m.rapport.Options().DebugTrace = true;
  m.rapport.GenererPages();
  m.rapport.ValiderGenerationPage();
  QImage page(QSize(1200, 400), QImage::Format_RGB32);
  page.setDotsPerMeterX(23622);
  page.setDotsPerMeterY(23622);
  page.fill(Qt::white);
  {
    QPainter p(&page);
    JouerPage(p, *m.rapport.GetPage(1));
  }
  int bleus = 0;
  // Row 236 is the top edge of the header band. Counting blue pixels, with a threshold far below
  // the width scanned, does not require an unbroken line.
  for (int x = 236; x < 1200; ++x) bleus += page.pixel(x, 236) == qRgb(0, 0, 255);
  EXPECT_GT(bleus, 100);
}

TEST(Rapport, OptionsEnArbre) {
  Moteur m;
  new ImprimableEssai(&m.rapport, 1, QSize(10, 10));
  m.rapport.Options().NomBase = "B";
  TProprietes arbre;
  EXPECT_TRUE(m.rapport.EcrireOptions(arbre));
  EXPECT_TRUE(arbre.ProprieteExiste("OptionsRapport.Page.Entete.Date"));
  // Printables are numbered from 1 in the tree, although GetImprimable counts from 0.
  EXPECT_TRUE(arbre.ProprieteExiste("Imprimable1.OptionsImprimable.Police.Nom"));
  EXPECT_FALSE(m.rapport.EcrireOptions(arbre));  // "OptionsRapport" is there already
  // Changed after saving, so the portrait value found below can only come from the tree.
  m.rapport.Options().Orientation = TPrinterOrientation::poLandscape;
  EXPECT_TRUE(m.rapport.LireOptions(arbre));
  EXPECT_EQ(m.rapport.Options().Orientation, TPrinterOrientation::poPortrait);
  TProprietes vide;
  // A tree without the saved options raises instead of leaving the current ones in place.
  EXPECT_THROW(m.rapport.LireOptions(vide), EExceptionProprieteInexistante);
}

TEST(ImprimableLignesJournal, UnDocumentParJourEtNumerosDePage) {
  Moteur m;
  auto* journal = new TImprimableLignesJournal(&m.rapport);
  QList<TLigneJournal> lignes;
  // 120 lines a minute apart run from 08:00 to 09:59, so none slips into the next day, and they
  // are enough to need more than one page.
  for (int j = 0; j < 2; ++j)
    for (int n = 0; n < 120; ++n)
      lignes << TLigneJournal{QDateTime(QDate(2026, 12, 16 + j), QTime(8, 0).addSecs(n * 60)), "10.0.0." + QString::number(n),
                              "Connexion"};
  m.rapport.AjouterSourceImprimable(std::make_unique<TSourceLignesJournal>(lignes));
  m.rapport.GenererPages();
  TListeDocuments& docs = m.cible->ListeDocuments();
  ASSERT_EQ(docs.Count(), 2);
  EXPECT_EQ(docs.GetDocument(0)->Nom(), "2026-12-16");
  EXPECT_EQ(docs.GetDocument(1)->Nom(), "2026-12-17");
  const int pagesJour1 = docs.GetDocument(0)->Pages().Count();
  EXPECT_GT(pagesJour1, 1);
  EXPECT_EQ(docs.NombrePagesTotal(), m.rapport.NumeroDernierePage());
  // The second day starts on a page of its own.
  EXPECT_EQ(docs.GetDocument(1)->Pages().Get(0).FNumeroPage, pagesJour1 + 1);

  // The page number is written into the rectangle reserved on the page.
  m.rapport.ValiderGenerationPage();
  // Full size this time, because the number sits near the right edge, outside a quarter-size crop.
  QImage page(KA4Portrait, QImage::Format_RGB32);
  page.setDotsPerMeterX(23622);
  page.setDotsPerMeterY(23622);
  page.fill(Qt::white);
  {
    QPainter p(&page);
    JouerPage(p, *m.rapport.GetPage(1));
  }
  EnregistrerCapture(page.scaled(page.size() / 4, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                     "rapport_journal_page1");
  int encre = 0;
  // Top right of the body, where the title band holds the number.
  for (int y = 236; y < 236 + 150; ++y)
    for (int x = 4961 - 236 - 400; x < 4961 - 236; ++x) encre += page.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(encre, 50);
  EXPECT_EQ(journal->Options()->Titre, "Journal des connexions");
}

}  // namespace
