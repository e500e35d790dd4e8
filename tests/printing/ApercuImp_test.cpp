/*
 * Drives the print preview window and its page-choice dialog as a user would, with typed values,
 * clicks, wheel, drag and keys, then reads the widgets back. A small log report is generated on an
 * A4 page with no printer, shown over a main window of fixed size, and its target answers what the
 * case asks for. Message boxes are replaced by a recorder so that nothing waits for a click. These
 * helpers change global hooks and give them back in their destructors, so they must stay alive as
 * long as the window uses them.
 */
#include "printing/ApercuImp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QWheelEvent>
#include <memory>
#include <optional>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/registry/Registre.h"
#include "printing/CiblesRapport.h"
#include "printing/ImprimableLignesJournal.h"
#include "printing/ImprimanteParDefaut.h"
#include "support/RegistreTemporaire.h"
#include "support/ui/Captures.h"
#include "support/ui/Contraste.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/listes/QelStringList.h"

namespace {

// Records message boxes instead of showing them, for as long as it lives. The lists are static
// because the hook captures nothing, so two recorders alive together would share them; the
// constructor empties them for each case.
struct Boites {
  // Initialised before the constructor's body replaces the hook, so this is the previous one.
  TypeAfficherMessage ancien = CrochetAfficherMessage;
  static inline QStringList textes;
  static inline QStringList titres;
  Boites() {
    textes.clear();
    titres.clear();
    CrochetAfficherMessage = [](bool, const QString& texte, const QString& titre, TypeGenreMessage, TypeBoutonsMessage,
                                QObject*, int32_t, int32_t, int32_t, bool) {
      textes << texte;
      titres << titre;
      // Answers at once as if OK had been pressed; a real box would block the case.
      return MR_Ok;
    };
  }
  ~Boites() { CrochetAfficherMessage = ancien; }
};

// A target of the screen kind whose run answers what it is told, or fails.
class TCibleEssai : public TCibleRapportEcran {
 public:
  using TCibleRapportEcran::TCibleRapportEcran;
  // Set before each click on the print button: Fait makes the run return true, Rien false, and
  // Erreur throws.
  enum class Issue { Fait, Rien, Erreur } issue = Issue::Fait;
  int lancements = 0;
  bool Lancer() override {
    // Counted before the throw, so a failed run counts too.
    ++lancements;
    if (issue == Issue::Erreur) throw EExceptionImpressionAnnoncee(QStringLiteral("Imprimante en panne"));
    return issue == Issue::Fait;
  }
};

// A connection-log report of `jours` pages on the screen (A4), its pages generated.
struct RapportApercu {
  RapportApercu(int jours, TPrinterOrientation orientation) {
    // Declares that there is no printer, so page sizes do not depend on the machine's own.
    DefinirFournisseurImprimante([] { return std::optional<TInfosImprimante>(); });
    cible = std::make_unique<TCibleEssai>(&rapport);
    cible->OptionsImage().RenduImage.FormatDocument = TypeFormatDocument::impA4;
    rapport.SetCibleRapport(cible.get(), TypeCibleRapport::impCibleImprimante);
    rapport.Options().Orientation = orientation;
    new TImprimableLignesJournal(&rapport);
    QList<TLigneJournal> lignes;
    // Four lines per day, from 8:00 to 8:03, and one page per day. The days are those of October,
    // so `jours` must not exceed 31.
    for (int j = 1; j <= jours; ++j)
      for (int n = 0; n < 4; ++n)
        lignes << TLigneJournal{QDateTime(QDate(2026, 10, j), QTime(8, n)), "127.0.0.1", "Connexion"};
    rapport.AjouterSourceImprimable(std::make_unique<TSourceLignesJournal>(lignes));
    // The pages are generated here, so the target, the format, the orientation and the lines must
    // be set before.
    rapport.LancerApercu();
  }
  ~RapportApercu() {
    // The preview is released while the report and its target still exist, as members are
    // destroyed only after this body.
    rapport.LibererApercu();
    DefinirFournisseurImprimante(nullptr);
  }
  // Declared before the target, which is built on its address and therefore destroyed first.
  TRapport rapport;
  std::unique_ptr<TCibleEssai> cible;
};

// A main window of known place and size, for the preview to open over.
struct Fenetres {
  QWidget principale;
  Fenetres() {
    principale.setGeometry(100, 100, 1000, 800);
    principale.show();
  }
};

// Such a report previewed over the main window, in `mode` when one is given (`trace`: the
// report's debug frame drawn).
struct ApercuMontre {
  explicit ApercuMontre(int jours, TPrinterOrientation orientation = TPrinterOrientation::poPortrait,
                        std::optional<TypeCibleRapport> mode = {}, bool trace = false)
      : r(jours, orientation) {
    // The pages already exist at this point; the frame is switched on before the window first
    // draws them.
    if (trace) r.rapport.Options().DebugTrace = true;
    apercu = std::make_unique<TFicheApercuImp>(&f.principale);
    apercu->SetRapport(&r.rapport);
    // Set before show(), so the caption and the buttons already suit the mode when the window
    // appears.
    if (mode) apercu->ModeApercu = *mode;
    apercu->show();
  }
  // Members are destroyed in reverse order: the preview uses both the main window and the report,
  // so it must come after them.
  Fenetres f;
  RapportApercu r;
  std::unique_ptr<TFicheApercuImp> apercu;  // closed first
};

TEST(FicheApercuImp, TailleSelonLOrientationEtPlacementRetrouve) {
  TRegistreTemporaire registre;
  // Placements go to the temporary registry. The guard is declared after it and so closes the
  // registry before the temporary files go.
  InitialiserRegistre(TypeVersion::Creer({21, 0, 0, 15}, QStringLiteral("VELIMAR")), 10);
  const auto fin = qScopeGuard([] { FinaliserRegistre(); });
  // Landscape for printing, then portrait for a document: moved, then closed, the landscape
  // preview keeps its placement.
  const struct {
    TPrinterOrientation orientation;
    TypeCibleRapport mode;
    QSize taille;
    const char* titre;
    const char* bouton;
    bool outilImpression;
  } cas[] = {
      {TPrinterOrientation::poLandscape, TypeCibleRapport::impCibleImprimante, {850, 680}, "Aperçu avant impression",
       "Imprimer", true},
      {TPrinterOrientation::poPortrait, TypeCibleRapport::impCiblePDF, {839, 760}, "Aperçu avant génération",
       "Générer", false},
  };
  for (const auto& c : cas) {
    ApercuMontre a(2, c.orientation, c.mode);
    TFicheApercuImp& apercu = *a.apercu;
    // Read before any move. The second round also shows that the portrait preview does not take
    // the 700 x 500 just stored for the landscape one.
    EXPECT_EQ(apercu.size(), c.taille) << c.titre;
    EXPECT_EQ(apercu.windowTitle(), c.titre);
    EXPECT_EQ(apercu.BoutonImprimer->text(), c.bouton);
    EXPECT_EQ(apercu.BoutonOutilImpression->isVisible(), c.outilImpression) << c.titre;
    if (c.orientation == TPrinterOrientation::poLandscape) apercu.setGeometry(120, 90, 700, 500);
    // Closes the window, which stores its placement for the next one.
    apercu.done(0);
  }
  // No mode is given this time, yet the landscape placement comes back: the orientation is enough
  // to find it.
  ApercuMontre a(2, TPrinterOrientation::poLandscape);
  EXPECT_EQ(a.apercu->geometry(), QRect(120, 90, 700, 500));
  EXPECT_EQ(a.apercu->windowTitle(), "Aperçu");  // no mode: the window's own caption
}

TEST(FicheApercuImp, ZoomSaisiEtBornes) {
  Boites boites;
  ApercuMontre a(5);
  TFicheApercuImp& apercu = *a.apercu;
  EXPECT_TRUE(apercu.BoutonZoomAjuste->isChecked());
  struct Cas {
    const char* texte;
    int zoom;
  };
  // Spaces and the percent sign are ignored, so " 1 2 0%" gives 120. Values outside 20 to 240 are
  // brought to the nearest bound: 15 gives 20 and 500 gives 240.
  for (const Cas& c : {Cas{"150 %", 150}, Cas{"15", 20}, Cas{"500", 240}, Cas{" 1 2 0%", 120}}) {
    apercu.EditZoom->setText(QString::fromUtf8(c.texte));
    apercu.ValiderZoomSaisi();
    EXPECT_EQ(apercu.Zoom(), c.zoom) << c.texte;
    EXPECT_EQ(apercu.EditZoom->text(), QString::number(c.zoom) + "%");
    EXPECT_EQ(apercu.PanelZoom->text(), " " + QString::number(c.zoom) + "%");
  }
  // Bringing a number back within the bounds is silent; only text that is not a number, as below,
  // brings a message, and it leaves the zoom at 120.
  EXPECT_TRUE(boites.textes.isEmpty());
  apercu.EditZoom->setText("abc");
  apercu.ValiderZoomSaisi();
  EXPECT_EQ(boites.titres, QStringList({"Saisie invalide"}));
  EXPECT_EQ(boites.textes, QStringList({"abc : Nombre entier attendu !"}));
  EXPECT_EQ(apercu.Zoom(), 120);

  // The page drawn at its exact zoomed size: A4 portrait at 100 % on a 96 dpi screen.
  apercu.SetZoom(100);
  // 210 mm / 25.4 * 96 = 793.7, rounded to 794, and 297 mm gives 1122.5, rounded to 1123. The page
  // sits 10 pixels inside its image on each side.
  EXPECT_EQ(apercu.RectPage(), QRect(10, 10, 794, 1123));
  EXPECT_EQ(apercu.ImagePage().size(), QSize(10 + 794 + 10, 10 + 1123 + 10));

  apercu.SetZoom(220);
  EXPECT_TRUE(apercu.BoutonZoomPlus->isEnabled());
  // One step is 20 here: 220 goes to 240, the upper bound, and the button goes grey. The same
  // happens below from 40 to 20.
  apercu.BoutonZoomPlus->click();
  EXPECT_EQ(apercu.Zoom(), 240);
  EXPECT_FALSE(apercu.BoutonZoomPlus->isEnabled());
  apercu.SetZoom(40);
  EXPECT_TRUE(apercu.BoutonZoomMoins->isEnabled());
  apercu.BoutonZoomMoins->click();
  EXPECT_EQ(apercu.Zoom(), 20);
  EXPECT_FALSE(apercu.BoutonZoomMoins->isEnabled());

  // A page larger than the view scrolls, by the bars or by dragging it.
  apercu.SetZoom(200);
  // Lets the layout settle, as the scroll bar's range is read next.
  QApplication::processEvents();
  QScrollBar* vertical = apercu.ScrollBox1->verticalScrollBar();
  // Leaves room for the 60-pixel drag, which would otherwise stop at the end of the bar.
  ASSERT_GT(vertical->maximum(), 100);
  vertical->setValue(0);
  // Takes screen positions and converts them at each call: the image moves under the mouse as it
  // scrolls, so a local position kept from the press would be wrong at the next event.
  const auto souris = [&](QEvent::Type type, QPoint ecran) {
    QMouseEvent e(type, apercu.Image1->mapFromGlobal(QPointF(ecran)), QPointF(ecran), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(apercu.Image1, &e);
  };
  const QPoint depart = apercu.ScrollBox1->viewport()->mapToGlobal(QPoint(200, 200));
  souris(QEvent::MouseButtonPress, depart);
  // Pulling the page up by 60 pixels scrolls down by as much, from 0 to 60.
  souris(QEvent::MouseMove, depart - QPoint(0, 60));
  souris(QEvent::MouseButtonRelease, depart - QPoint(0, 60));
  EXPECT_EQ(vertical->value(), 60);
  EXPECT_EQ(apercu.Image1->cursor().shape(), Qt::SizeAllCursor);

  // The whole page fits the view: no scroll bar at all; fitted to the width, no horizontal one.
  apercu.BoutonZoomAjuste->click();
  QApplication::processEvents();
  const QSize vue = apercu.ScrollBox1->size();
  EXPECT_LE(apercu.RectPage().height(), vue.height());
  // The page must also fill more than 80 % of the height: a tiny page would fit too, without being
  // fitted.
  EXPECT_GT(apercu.RectPage().height(), vue.height() * 8 / 10);
  EXPECT_FALSE(apercu.ScrollBox1->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(apercu.ScrollBox1->verticalScrollBar()->isVisible());
  apercu.BoutonZoomLargeur->click();
  QApplication::processEvents();
  EXPECT_FALSE(apercu.ScrollBox1->horizontalScrollBar()->isVisible());
  EXPECT_GT(apercu.RectPage().width(), apercu.ScrollBox1->viewport()->width() * 8 / 10);
}

TEST(FicheApercuImp, PagesSaisiesMoletteEtMiniatures) {
  Boites boites;
  ApercuMontre a(5);
  TFicheApercuImp& apercu = *a.apercu;
  EXPECT_EQ(apercu.PanelPage->text(), " Page 1 sur 5");
  EXPECT_FALSE(apercu.BoutonPagePrec->isEnabled());
  struct Cas {
    const char* texte;
    int page;
  };
  // The word "Page" is optional. Numbers outside the document go to its nearest page: 7 gives 5,
  // the last one, and 0 gives 1.
  for (const Cas& c : {Cas{"Page 7", 5}, Cas{"0", 1}, Cas{"Page 3", 3}, Cas{"4", 4}}) {
    apercu.EditPage->setText(QString::fromUtf8(c.texte));
    apercu.ValiderPageSaisie();
    EXPECT_EQ(apercu.PageCourante(), c.page) << c.texte;
    EXPECT_EQ(apercu.EditPage->text(), "Page " + QString::number(c.page));
  }
  apercu.EditPage->setText("Page x");
  apercu.ValiderPageSaisie();
  EXPECT_EQ(boites.textes, QStringList({"Page x : Nombre entier attendu !"}));
  // The rejected text is replaced by the current page, which has not changed.
  EXPECT_EQ(apercu.EditPage->text(), "Page 4");
  EXPECT_EQ(apercu.PageCourante(), 4);
  // The selection counts thumbnails from 1, like the pages, whereas the TListCoord used below
  // counts from 0: its 1 is page 2.
  EXPECT_TRUE(apercu.ListeMiniatures->Liste()->EstSelectionnee(4));

  // The wheel over the thumbnails turns the pages, over the page the zoom.
  const auto roue = [](QWidget* w, int delta) {
    // 120 is one notch of the wheel, and a negative value turns it towards the user: the next page
    // over the thumbnails, one zoom step more over the page.
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
  };
  roue(apercu.ListeMiniatures->Liste(), -120);
  EXPECT_EQ(apercu.PageCourante(), 5);
  roue(apercu.ListeMiniatures->Liste(), 120);
  EXPECT_EQ(apercu.PageCourante(), 4);
  apercu.SetZoom(100);
  roue(apercu.Image1, -120);
  EXPECT_EQ(apercu.Zoom(), 120);
  roue(apercu.Image1, 120);
  EXPECT_EQ(apercu.Zoom(), 100);
  EXPECT_EQ(apercu.PageCourante(), 4);

  // Keys and a thumbnail's selection request.
  QKeyEvent pageHaut(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
  QApplication::sendEvent(&apercu, &pageHaut);
  EXPECT_EQ(apercu.PageCourante(), 3);
  ASSERT_TRUE(apercu.ListeMiniatures->SurRequeteSelection);
  // Calls the handler directly: it accepts the request and turns to page 2, but the list's own
  // selection does not move and stays on thumbnail 3.
  EXPECT_TRUE(apercu.ListeMiniatures->SurRequeteSelection(apercu.ListeMiniatures, TListCoord{0, 1}));
  EXPECT_EQ(apercu.PageCourante(), 2);
  // A click on the thumbnails: the thumbnail selected before stays selected.
  ASSERT_TRUE(apercu.ListeMiniatures->OnMouseDown && apercu.ListeMiniatures->OnMouseUp);
  // The press notes the selected thumbnail, 3. The selection is emptied in between, as a click
  // beside the thumbnails could do, and the release puts it back.
  apercu.ListeMiniatures->OnMouseDown(apercu.ListeMiniatures, Qt::LeftButton, Qt::NoModifier, 5, 5);
  apercu.ListeMiniatures->Liste()->ViderSelection();
  apercu.ListeMiniatures->OnMouseUp(apercu.ListeMiniatures, Qt::LeftButton, Qt::NoModifier, 5, 5);
  EXPECT_TRUE(apercu.ListeMiniatures->Liste()->EstSelectionnee(3));
  EnregistrerCapture(apercu, QStringLiteral("apercu_impression"));
}

// The thumbnail strip's counters (pages, selected pages) read at 4.5:1 at least in the three
// schemes.
TEST(FicheApercuImp, CompteursDesMiniaturesLisibles) {
  Boites boites;
  ApercuMontre a(5);
  TKrSkinListe& liste = *a.apercu->ListeMiniatures;
  for (const int jeu : KJeuxEssai) {
    const TJeuxCouleurs& j = JeuCouleursIntegre(jeu);
    SCOPED_TRACE(j.Nom.toStdString());
    // Repainted under each scheme in turn, on the same window.
    liste.RecolorerSelonSkin(j, false);
    (void)a.apercu->grab();  // the list's painting fills its counters
    for (TInfosLibelle* compteur : {&liste.LibelleExtraction(), &liste.LibelleSelection()}) {
      QLabel* etiquette = compteur->Label();
      // Contrast means nothing on a hidden or blank label, so both are ruled out before measuring.
      ASSERT_TRUE(etiquette->isVisible());
      ASSERT_FALSE(etiquette->text().trimmed().isEmpty());
      // Only the label is captured, so that its text stands on a single plain background.
      const QImage image = etiquette->grab().toImage();
      EnregistrerCapture(image, QStringLiteral("apercu_compteur_%1_%2").arg(j.Nom, etiquette->text()));
      const double r = ContrasteSurFondUni(image);
      EXPECT_GE(r, KContrasteMinimum) << DecrireContraste(etiquette->text(), r);
    }
  }
}

TEST(FicheApercuImp, CadreDeTraceEnMiseAuPoint) {
  ApercuMontre a(1, TPrinterOrientation::poPortrait, {}, true);
  TFicheApercuImp& apercu = *a.apercu;
  // At the smallest zoom the whole image fits in the view, so its corner can be read in a capture
  // of the window.
  apercu.SetZoom(20);
  const QImage vue = apercu.grab().toImage();
  // Position of the image's corner in the window's own coordinates, those of the capture.
  const QPoint coin = apercu.Image1->mapTo(&apercu, QPoint(0, 0));
  ASSERT_TRUE(vue.rect().contains(coin));
  // The mask drops the alpha byte, leaving the colour alone. The grey frame is at the edge of the
  // image, first read on screen, then in the last column of the image itself.
  EXPECT_EQ(vue.pixel(coin) & 0xFFFFFF, 0xC0C0C0u);
  EXPECT_EQ(apercu.ImagePage().pixel(apercu.ImagePage().width() - 1, 5) & 0xFFFFFF, 0xC0C0C0u);
  // The page's own frame, in black.
  EXPECT_EQ(apercu.ImagePage().pixel(apercu.RectPage().topLeft()) & 0xFFFFFF, 0u);
  EnregistrerCapture(apercu, QStringLiteral("apercu_impression_trace"));
}

TEST(FicheApercuImp, BoutonImprimerSelonLIssue) {
  // The three outcomes run on one window, so their order matters: the two that leave it open come
  // first, and the one that closes it last.
  Boites boites;
  ApercuMontre a(3, TPrinterOrientation::poPortrait, TypeCibleRapport::impCibleImprimante);
  TFicheApercuImp& apercu = *a.apercu;
  RapportApercu& r = a.r;
  EXPECT_EQ(apercu.DernierePageImp(), 3);
  // Nothing went out: the window stays open, no result.
  r.cible->issue = TCibleEssai::Issue::Rien;
  // A run that returns false is neither a success nor an error: no message, no result.
  apercu.BoutonImprimer->click();
  EXPECT_TRUE(apercu.isVisible());
  EXPECT_EQ(apercu.result(), 0);
  // An error: told by the print handler, result 2 pending, still open.
  r.cible->issue = TCibleEssai::Issue::Erreur;
  apercu.BoutonImprimer->click();
  EXPECT_TRUE(apercu.isVisible());
  // The result is already 2 although the window is still open; the later success replaces it with
  // 1.
  EXPECT_EQ(apercu.result(), 2);
  // The exception does not leave the click: its text is shown once and the window goes on working.
  EXPECT_EQ(boites.textes, QStringList({"Imprimante en panne"}));
  // Done: closed with 1.
  r.cible->issue = TCibleEssai::Issue::Fait;
  apercu.BoutonImprimer->click();
  EXPECT_FALSE(apercu.isVisible());
  EXPECT_EQ(apercu.result(), 1);
  // One run per click, the failed one included.
  EXPECT_EQ(r.cible->lancements, 3);
}

TEST(FicheApercuImpConfiguration, PagesEtCopies) {
  {
    // One page: only "Toutes" and the copies.
    TFicheApercuImpConfiguration d;
    // In order: the page count, the page range still at 0, the current page and the number of
    // copies. Preparer() turns this into the state of the controls.
    d.DocumentImprime() = TDocumentImprime{1, 0, 0, 1, 2};
    d.Preparer();
    EXPECT_TRUE(d.RadioBoutonToutesLesPages->isChecked());
    EXPECT_FALSE(d.RadioBoutonPageEnCours->isEnabled());
    EXPECT_FALSE(d.RadioBoutonPagesChoisies->isEnabled());
    EXPECT_FALSE(d.EditPremierePageImp->isEnabled());
    EXPECT_FALSE(d.EditDernierePageImp->isEnabled());
    EXPECT_TRUE(d.EditNombreCopies->isEnabled());
    EXPECT_EQ(d.EditNombreCopies->text(), "2");
    EXPECT_EQ(d.windowTitle(), "Pages à imprimer");
  }
  TFicheApercuImpConfiguration d;
  d.DocumentImprime() = TDocumentImprime{10, 0, 0, 4, 1};
  d.Preparer();
  // A reference to the dialog's own document, so each check below sees the latest edit. Preparer()
  // has already turned the range 0, 0 into 1 to 10.
  TDocumentImprime& doc = d.DocumentImprime();
  EXPECT_EQ(doc.PremierePage, 1);
  EXPECT_EQ(doc.DernierePage, 10);
  EXPECT_EQ(d.RadioBoutonPageEnCours->text(), "Page en cours (n°4)");
  // The current page becomes both ends of the range; the button for all pages then restores 1 to
  // 10 for the checks that follow.
  d.RadioBoutonPageEnCours->click();
  EXPECT_EQ(doc.PremierePage, 4);
  EXPECT_EQ(doc.DernierePage, 4);
  d.RadioBoutonToutesLesPages->click();
  // Narrowed to 6, then 9 is accepted again; 11 is refused.
  struct Cas {
    const char* texte;
    int derniere;
  };
  // Accepting 9 after 6 shows that the limit is the document's 10 pages and not the previous
  // choice. A refused entry keeps the last valid value and writes it back in the field.
  for (const Cas& c : {Cas{"6", 6}, Cas{"9", 9}, Cas{"11", 9}, Cas{"x", 9}}) {
    d.EditDernierePageImp->setText(QString::fromUtf8(c.texte));
    d.ValiderDernierePage();
    EXPECT_EQ(doc.DernierePage, c.derniere) << c.texte;
    EXPECT_EQ(d.EditDernierePageImp->text(), QString::number(c.derniere));
  }
  d.EditPremierePageImp->setText("10");  // past the last page: refused
  d.ValiderPremierePage();
  EXPECT_EQ(doc.PremierePage, 1);
  // 3 lies between 1 and the last page chosen, 9, so it is accepted.
  d.EditPremierePageImp->setText("3");
  d.ValiderPremierePage();
  EXPECT_EQ(doc.PremierePage, 3);
  // No validating call is needed here: the field reacts to the change of text itself, and 0
  // becomes 1, the fewest copies possible.
  d.EditNombreCopies->setText("0");
  EXPECT_EQ(d.EditNombreCopies->text(), "1");
  EXPECT_EQ(doc.NombreCopie, 1);
  d.EditNombreCopies->setText("3");
  EXPECT_EQ(doc.NombreCopie, 3);
}

}  // namespace
