/*
 * Shows a report's pages on screen before printing or generating, and lets the user choose pages
 * and copies. In the preview window, page changes and zoom changes both end in AfficherPage, which
 * draws FPageCourante at FZoom through Dessiner and then refreshes the buttons and fields from the
 * values that result. SetRapport has to be called before the window is shown; without a report,
 * drawing and page changes return at once. The small dialog works on its own TDocumentImprime,
 * which ConfigurerPages fills before running it and reads afterwards. Imprimer finally launches
 * the report.
 */
#include "printing/ApercuImp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/registry/Registre.h"
#include "printing/ErreursImpression.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/listes/QelStringList.h"

namespace {

// Zoom limits in percent. FZoom is stored in a uint8_t, so the upper limit has to stay at or below
// 255.
constexpr int KZoomMin = 20;
constexpr int KZoomMax = 240;
constexpr int KColonneMiniatures = 167;

// The tool bar's pictures, 16 x 16, drawn here.
QIcon ImageBouton(const QString& nom) {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
  p.setBrush(Qt::NoBrush);
  const auto loupe = [&](const QString& signe) {
    p.drawEllipse(QRectF(1.5, 1.5, 10, 10));
    p.drawLine(QPointF(10, 10), QPointF(15, 15));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (signe == "+") p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
  };
  const auto triangle = [&](bool gauche, bool barre) {
    QPolygonF t;
    if (gauche)
      t << QPointF(11, 3) << QPointF(4, 8) << QPointF(11, 13);
    else
      t << QPointF(5, 3) << QPointF(12, 8) << QPointF(5, 13);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawPolygon(t);
    if (barre) p.drawLine(QPointF(gauche ? 3 : 13, 3), QPointF(gauche ? 3 : 13, 13));
  };
  if (nom == "ImpZoom+") loupe("+");
  else if (nom == "ImpZoom-") loupe("-");
  else if (nom == "ImpAjuster") p.drawRect(QRectF(4.5, 1.5, 7, 13));
  else if (nom == "ImpZoomLargeur") {
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
  } else if (nom == "Imp100%") {
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 6));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("1:1"));
  } else if (nom == "ImpPagePremiere") triangle(true, true);
  else if (nom == "ImpPagePrecedente") triangle(true, false);
  else if (nom == "ImpPageSuivante") triangle(false, false);
  else if (nom == "ImpPageDerniere") triangle(false, true);
  else if (nom == "ImpParametres") {
    p.drawRect(QRectF(2.5, 5.5, 11, 6));
    p.drawRect(QRectF(4.5, 1.5, 7, 4));
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
  }
  p.end();
  return QIcon(QPixmap::fromImage(image));
}

QToolButton* Bouton(QWidget* parent, const char* nomObjet, const QString& image, const QString& bulle) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(nomObjet));
  b->setAutoRaise(true);
  b->setFixedSize(25, 25);
  b->setIcon(ImageBouton(image));
  b->setToolTip(bulle);
  return b;
}

// TColor keeps red in the low byte and blue in the third: 0x00FF8000 gives red 0, green 128, blue
// 255.
QColor Couleur(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The integer a text holds, blanks removed; nothing when it holds none.
std::optional<int> Entier(QString texte) {
  // Blanks inside the number go too, so "1 2" reads as 12. Empty text, letters and values outside
  // int give nothing; a negative number is returned, and the range is left to the caller.
  texte.remove(QRegularExpression(QStringLiteral("\\s")));
  bool ok = false;
  const int n = texte.toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

// Shows the refused text with the reason, then gives the focus back to the field so that the user
// can correct it. The text itself is left as typed; a caller that wants another one sets it
// afterwards, as ValiderPageSaisie does.
void SignalerSaisieInvalide(QLineEdit* edit, const QString& message) {
  (void)AfficherMessage(true, edit->text() + QStringLiteral(" : ") + message, LoadResString(ApercuImp_RS_SaisieInvalide),
                        GB_Simple, BM_Ok);
  edit->setFocus();
}

// --- pages to print ---

TFicheApercuImpConfiguration::TFicheApercuImpConfiguration(QWidget* parent) : QDialog(parent) {
  // Texts that depend on the document are left to Preparer: the caller fills the TDocumentImprime
  // only after construction, so the page number and counts are not known here.
  setObjectName(QStringLiteral("FicheApercuImpConfiguration"));
  setFixedSize(285, 143);
  auto* groupe = new QGroupBox(this);
  groupe->setObjectName(QStringLiteral("GroupBoxSelectionPage"));
  groupe->setGeometry(8, 4, 269, 96);
  RadioBoutonToutesLesPages = new QRadioButton(groupe);
  RadioBoutonToutesLesPages->setObjectName(QStringLiteral("RadioBoutonToutesLesPages"));
  RadioBoutonToutesLesPages->setGeometry(10, 18, 240, 20);
  RadioBoutonPageEnCours = new QRadioButton(groupe);
  RadioBoutonPageEnCours->setObjectName(QStringLiteral("RadioBoutonPageEnCours"));
  RadioBoutonPageEnCours->setGeometry(10, 42, 240, 20);
  RadioBoutonPagesChoisies = new QRadioButton(groupe);
  RadioBoutonPagesChoisies->setObjectName(QStringLiteral("RadioBoutonPagesChoisies"));
  RadioBoutonPagesChoisies->setGeometry(10, 66, 90, 20);
  EditPremierePageImp = new QLineEdit(groupe);
  EditPremierePageImp->setObjectName(QStringLiteral("EditPremierePageImp"));
  EditPremierePageImp->setGeometry(104, 66, 44, 20);
  LabelA = new QLabel(groupe);
  LabelA->setObjectName(QStringLiteral("LabelA"));
  LabelA->setGeometry(154, 66, 20, 20);
  EditDernierePageImp = new QLineEdit(groupe);
  EditDernierePageImp->setObjectName(QStringLiteral("EditDernierePageImp"));
  EditDernierePageImp->setGeometry(176, 66, 44, 20);
  auto* labelCopies = new QLabel(this);
  labelCopies->setObjectName(QStringLiteral("LabelNombreCopies"));
  labelCopies->setText(LoadResString(ApercuImp_RS_NbCopies));
  labelCopies->setGeometry(10, 110, 90, 22);
  EditNombreCopies = new QLineEdit(this);
  EditNombreCopies->setObjectName(QStringLiteral("EditNombreCopies"));
  EditNombreCopies->setGeometry(104, 110, 44, 22);
  BoutonFermer = new QPushButton(LoadResString(ApercuImp_RS_Fermer), this);
  BoutonFermer->setObjectName(QStringLiteral("BoutonFermer"));
  BoutonFermer->setGeometry(197, 108, 80, 26);
  // Four characters keep the numbers at 9999 or less. The filter installed here is what brings
  // focus losses to eventFilter, where the two page fields are checked.
  for (QLineEdit* e : {EditPremierePageImp, EditDernierePageImp, EditNombreCopies}) {
    e->setMaxLength(4);
    e->installEventFilter(this);
  }
  groupe->setTitle(LoadResString(ApercuImp_RS_SelectionPages));
  LabelA->setText(LoadResString(ApercuImp_RS_A));

  // The clicked signal comes from the user's action and not from setChecked, so Preparer has to
  // store the full range itself. An empty document gives the range 0 to 0.
  connect(RadioBoutonToutesLesPages, &QRadioButton::clicked, this, [this] {
    FDocument.PremierePage = FDocument.NombrePage > 0 ? 1 : 0;
    FDocument.DernierePage = FDocument.NombrePage;
  });
  connect(RadioBoutonPageEnCours, &QRadioButton::clicked, this, [this] {
    FDocument.PremierePage = FDocument.PageCourante;
    FDocument.DernierePage = FDocument.PageCourante;
  });
  // The two buttons above change the range without touching the fields, so choosing this one takes
  // the range from the fields again.
  connect(RadioBoutonPagesChoisies, &QRadioButton::clicked, this, [this] {
    FDocument.PremierePage = EditPremierePageImp->text().toInt();
    FDocument.DernierePage = EditDernierePageImp->text().toInt();
  });
  connect(EditNombreCopies, &QLineEdit::textChanged, this, [this](const QString& texte) {
    if (texte.isEmpty() || texte == QLatin1String("0")) {
      // setText calls this handler again with "1", and that inner call stores the count; hence the
      // return. Other text that is not a number gives 0 from toInt and is raised to 1.
      EditNombreCopies->setText(QStringLiteral("1"));
      return;
    }
    FDocument.NombreCopie = std::max(1, texte.toInt());
  });
  connect(BoutonFermer, &QPushButton::clicked, this, &QDialog::accept);
}

void TFicheApercuImpConfiguration::Preparer() {
  // Starts from the whole document again at each show made by the program, whatever range was
  // chosen before; the number of copies is kept.
  TDocumentImprime& d = FDocument;
  setWindowTitle(LoadResString(ApercuImp_RS_PagesAImprimer));
  RadioBoutonToutesLesPages->setText(LoadResString(ApercuImp_RS_Toutes));
  RadioBoutonPageEnCours->setText(LoadResString(ApercuImp_RS_PageEnCours) + QStringLiteral(" (") +
                                  LoadResString(ApercuImp_RS_Numero) + QString::number(d.PageCourante) +
                                  QLatin1Char(')'));
  RadioBoutonPagesChoisies->setText(LoadResString(ApercuImp_RS_Page) + QStringLiteral("s ") +
                                    LoadResString(ApercuImp_RS_De));
  RadioBoutonToutesLesPages->setChecked(true);
  d.PremierePage = d.NombrePage > 0 ? 1 : 0;
  d.DernierePage = d.NombrePage;
  const bool plusieurs = d.NombrePage > 1;
  for (QWidget* w : std::initializer_list<QWidget*>{RadioBoutonPageEnCours, RadioBoutonPagesChoisies,
                                                    EditPremierePageImp, EditDernierePageImp, LabelA})
    w->setEnabled(plusieurs);
  EditPremierePageImp->setText(QString::number(d.PremierePage));
  EditDernierePageImp->setText(QString::number(d.DernierePage));
  const int copies = d.NombreCopie;
  EditNombreCopies->setText(QString::number(copies));
}

void TFicheApercuImpConfiguration::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, for instance after a minimise; preparing
  // again then would throw away the user's choice.
  if (!event->spontaneous()) Preparer();
}

void TFicheApercuImpConfiguration::ValiderPremierePage() {
  const std::optional<int> n = Entier(EditPremierePageImp->text());
  // The first page is checked against the current last page, not against the page count: with a
  // range of 1 to 3, typing 5 puts "1" back until the last page has been raised. Refused text is
  // replaced by the value still in force.
  if (n && *n >= 1 && *n <= FDocument.DernierePage)
    FDocument.PremierePage = *n;
  else
    EditPremierePageImp->setText(QString::number(FDocument.PremierePage));
}

void TFicheApercuImpConfiguration::ValiderDernierePage() {
  const std::optional<int> n = Entier(EditDernierePageImp->text());
  // The last page may go from the first page up to NombrePage. With first page 4 of 10, both 3 and
  // 11 are refused and the field shows the previous last page.
  if (n && *n >= FDocument.PremierePage && *n <= FDocument.NombrePage)
    FDocument.DernierePage = *n;
  else
    EditDernierePageImp->setText(QString::number(FDocument.DernierePage));
}

bool TFicheApercuImpConfiguration::eventFilter(QObject* objet, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (objet == EditPremierePageImp) ValiderPremierePage();
    if (objet == EditDernierePageImp) ValiderDernierePage();
  }
  return QDialog::eventFilter(objet, event);
}

// --- preview ---

TFicheApercuImp::TFicheApercuImp(QWidget* parent) : QDialog(parent) {
  // Builds the widgets and connections once; what depends on the report or on ModeApercu, such as
  // the print button's text and the window size, waits for the first showEvent.
  setObjectName(QStringLiteral("FicheApercuImp"));
  setWindowTitle(LoadResString(ApercuImp_RS_Apercu));
  setSizeGripEnabled(true);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(1090, 712);
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);

  auto* outils = new QWidget(this);
  outils->setObjectName(QStringLiteral("PaletteOutil"));
  outils->setFixedHeight(28);
  auto* lo = new QHBoxLayout(outils);
  lo->setContentsMargins(2, 1, 2, 1);
  lo->setSpacing(2);
  BoutonPremierePage = Bouton(outils, "BoutonPremierePage", "ImpPagePremiere", LoadResString(ApercuImp_RS_PremierePage));
  BoutonPagePrec = Bouton(outils, "BoutonPagePrec", "ImpPagePrecedente", LoadResString(ApercuImp_RS_PagePrecedente));
  EditPage = new QLineEdit(outils);
  EditPage->setObjectName(QStringLiteral("EditPage"));
  EditPage->setFixedWidth(54);
  BoutonPageSuiv = Bouton(outils, "BoutonPageSuiv", "ImpPageSuivante", LoadResString(ApercuImp_RS_PageSuivante));
  BoutonDernierePage = Bouton(outils, "BoutonDernierePage", "ImpPageDerniere", LoadResString(ApercuImp_RS_DernierePage));
  auto* separation = new QWidget(outils);
  // showEvent finds the separator by this object name to give it its colour, so the two have to
  // change together.
  separation->setObjectName(QStringLiteral("PanelSeparation1"));
  separation->setFixedSize(1, 22);
  separation->setAutoFillBackground(true);
  BoutonZoomAjuste = Bouton(outils, "BoutonZoomAjuste", "ImpAjuster", LoadResString(ApercuImp_RS_Ajuster));
  BoutonZoomLargeur = Bouton(outils, "BoutonZoomLargeur", "ImpZoomLargeur", LoadResString(ApercuImp_RS_AjusterLargeur));
  BoutonZoom100 = Bouton(outils, "BoutonZoom100", "Imp100%", LoadResString(ApercuImp_RS_TailleReelle));
  BoutonZoomMoins = Bouton(outils, "BoutonZoomMoins", "ImpZoom-", LoadResString(ApercuImp_RS_ZoomMoins));
  EditZoom = new QLineEdit(outils);
  EditZoom->setObjectName(QStringLiteral("EditZoom"));
  EditZoom->setFixedWidth(49);
  BoutonZoomPlus = Bouton(outils, "BoutonZoomPlus", "ImpZoom+", LoadResString(ApercuImp_RS_ZoomPlus));
  for (QWidget* w : std::initializer_list<QWidget*>{BoutonPremierePage, BoutonPagePrec, EditPage, BoutonPageSuiv,
                                                    BoutonDernierePage, separation, BoutonZoomAjuste,
                                                    BoutonZoomLargeur, BoutonZoom100, BoutonZoomMoins, EditZoom,
                                                    BoutonZoomPlus})
    lo->addWidget(w);
  lo->addStretch();
  FGroupeZoom = new QButtonGroup(this);
  // The checked button of this group is the current fitting mode, which AppliquerModeZoom reads
  // after a resize.
  FGroupeZoom->setExclusive(true);
  for (QToolButton* b : {BoutonZoomAjuste, BoutonZoomLargeur, BoutonZoom100}) {
    b->setCheckable(true);
    FGroupeZoom->addButton(b);
  }
  racine->addWidget(outils);

  auto* milieu = new QHBoxLayout;
  milieu->setSpacing(0);
  auto* panelMiniatures = new QWidget(this);
  panelMiniatures->setObjectName(QStringLiteral("PanelImagesMiniatures"));
  panelMiniatures->setFixedWidth(185);
  auto* lm = new QVBoxLayout(panelMiniatures);
  lm->setContentsMargins(0, 0, 0, 0);
  lm->setSpacing(0);
  ListeMiniatures = new TKrSkinListe(panelMiniatures);
  ListeMiniatures->setObjectName(QStringLiteral("ListeMiniatures"));
  TQelStringList* liste = ListeMiniatures->Liste();
  // With no fixed row, row 0 is page 1. The drawing and selection callbacks get this row and add
  // 1, while AjouterLigneSelection is given the page number itself.
  liste->SetFixedRows(0);
  const int colonne = ListeMiniatures->AjouterColonne(QStringLiteral("Page"), KColonneMiniatures, QString());
  if (auto* c = dynamic_cast<TInfoColonneCallbacks*>(liste->Colonne(colonne)))
    c->SetDrawCell(TQelDrawCellProcObj([this](TQelCustomAbstractList* s, int, int ligne, QRect& r, TListQelDrawState) {
      if (s->Canvas()) DessinerMiniature(*s->Canvas(), ligne + 1, r);
    }));
  liste->SetDefaultRowHeight(KColonneMiniatures);
  ListeMiniatures->SurRequeteSelection = [this](TKrSkinListe*, const TListCoord& cellule) {
    // AfficherPage changes the selection while it rebuilds the list; a request arriving then is
    // refused, or it would start a page change inside the running one. The false passed below
    // leaves the list alone while it handles the request.
    if (FRafraichissementMiniatures) return false;
    AllerALaPage(cellule.Y + 1, false);
    return true;
  };
  // A click keeps the current page's thumbnail selected, then the page view takes the focus.
  ListeMiniatures->OnMouseDown = [this](TKrSkinListe*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    const TypeEnsembleCardinal& selection = ListeMiniatures->Liste()->Selection();
    FLigneMiniature = selection.Count() > 0 ? static_cast<int>(selection.Element(0)) : 0;
  };
  ListeMiniatures->OnMouseUp = [this](TKrSkinListe*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    if (FLigneMiniature > 0) ListeMiniatures->Liste()->AjouterLigneSelection(FLigneMiniature);
    ListeMiniatures->Liste()->update();
    ScrollBox1->setFocus();
  };
  lm->addWidget(ListeMiniatures, 1);
  auto* statuts = new QWidget(panelMiniatures);
  statuts->setObjectName(QStringLiteral("PanelStatuts"));
  statuts->setFixedHeight(20);
  auto* ls = new QHBoxLayout(statuts);
  ls->setContentsMargins(0, 0, 0, 0);
  ls->setSpacing(0);
  PanelZoom = new QLabel(statuts);
  PanelZoom->setObjectName(QStringLiteral("PanelZoom"));
  PanelZoom->setFixedWidth(50);
  PanelPage = new QLabel(statuts);
  PanelPage->setObjectName(QStringLiteral("PanelPage"));
  ls->addWidget(PanelZoom);
  ls->addWidget(PanelPage, 1);
  lm->addWidget(statuts);
  milieu->addWidget(panelMiniatures);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setAlignment(Qt::AlignCenter);
  // The label keeps the size Dessiner gives it, which is what makes the scroll bars appear when
  // the page is larger than the view.
  ScrollBox1->setWidgetResizable(false);
  Image1 = new QLabel;
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setCursor(Qt::SizeAllCursor);
  ScrollBox1->setWidget(Image1);
  milieu->addWidget(ScrollBox1, 1);
  racine->addLayout(milieu, 1);

  PaletteBouton = new QWidget(this);
  PaletteBouton->setObjectName(QStringLiteral("PaletteBouton"));
  PaletteBouton->setFixedHeight(30);
  auto* lb = new QHBoxLayout(PaletteBouton);
  lb->setContentsMargins(6, 2, 6, 2);
  lb->setSpacing(12);
  BoutonImprimer = new QPushButton(PaletteBouton);
  BoutonImprimer->setObjectName(QStringLiteral("BoutonImprimer"));
  BoutonOutilImpression = Bouton(PaletteBouton, "BoutonOutilImpression", "ImpParametres", LoadResString(ApercuImp_RS_Configurer));
  BoutonFermer = new QPushButton(LoadResString(ApercuImp_RS_Fermer), PaletteBouton);
  BoutonFermer->setObjectName(QStringLiteral("BoutonFermer"));
  BoutonImprimer->setMinimumWidth(100);
  lb->addWidget(BoutonImprimer);
  lb->addWidget(BoutonOutilImpression);
  lb->addStretch();
  lb->addWidget(BoutonFermer);
  racine->addWidget(PaletteBouton);

  connect(BoutonPremierePage, &QToolButton::clicked, this, [this] { AllerALaPage(1, true); });
  connect(BoutonPagePrec, &QToolButton::clicked, this, [this] {
    if (FPageCourante > 1) AllerALaPage(FPageCourante - 1, true);
  });
  connect(BoutonPageSuiv, &QToolButton::clicked, this, [this] {
    if (FRapport && FPageCourante < FRapport->NombrePagesApercu()) AllerALaPage(FPageCourante + 1, true);
  });
  connect(BoutonDernierePage, &QToolButton::clicked, this, [this] {
    if (FRapport) AllerALaPage(FRapport->NombrePagesApercu(), true);
  });
  connect(BoutonZoomPlus, &QToolButton::clicked, this, &TFicheApercuImp::ZoomPlus);
  connect(BoutonZoomMoins, &QToolButton::clicked, this, &TFicheApercuImp::ZoomMoins);
  connect(BoutonZoom100, &QToolButton::clicked, this, [this] { SetZoom(100); });
  connect(BoutonZoomAjuste, &QToolButton::clicked, this, &TFicheApercuImp::ZoomAjuste);
  connect(BoutonZoomLargeur, &QToolButton::clicked, this, &TFicheApercuImp::ZoomLargeur);
  connect(EditZoom, &QLineEdit::returnPressed, this, &TFicheApercuImp::ValiderZoomSaisi);
  connect(EditPage, &QLineEdit::returnPressed, this, &TFicheApercuImp::ValiderPageSaisie);
  connect(BoutonImprimer, &QPushButton::clicked, this, [this] {
    try {
      Imprimer();
    } catch (const std::exception& e) {
      // An error no handler took: told, never let through the event loop.
      const auto* k = dynamic_cast<const Exception*>(&e);
      TExceptionImpression::AfficherMessageImpression(k ? k->Message() : QString::fromLocal8Bit(e.what()));
    }
  });
  connect(BoutonOutilImpression, &QToolButton::clicked, this, &TFicheApercuImp::ConfigurerPages);
  connect(BoutonFermer, &QPushButton::clicked, this, &QDialog::reject);
  // The wheel arrives at the scroll area's viewport or at the list, the drag at Image1, and the
  // end of typing at the two fields: eventFilter tells them apart by the object.
  for (QWidget* w : std::initializer_list<QWidget*>{EditZoom, EditPage, Image1, ScrollBox1->viewport(),
                                                    ListeMiniatures->Liste(), panelMiniatures})
    w->installEventFilter(this);
}

TFicheApercuImp::~TFicheApercuImp() = default;

void TFicheApercuImp::SetRapport(TRapport* rapport) {
  // A null report or one without a page is ignored, and the previous report stays. The report is
  // only pointed to, so it has to outlive its use by the window. FDernierePageImp starts at its
  // last page, for a print made without opening the page dialog.
  if (!rapport || rapport->NumeroDernierePage() <= 0) return;
  FRapport = rapport;
  FDernierePageImp = rapport->NumeroDernierePage();
}

QString TFicheApercuImp::SuffixePlacement() const {
  // Portrait and landscape windows keep separate placements. showEvent and done have to use the
  // same suffix, or a saved placement would not be found again; without a report it is the
  // landscape one.
  return FRapport && FRapport->Options().Orientation == TPrinterOrientation::poPortrait ? QStringLiteral("poPortrait")
                                                                                         : QStringLiteral("poLandscape");
}

void TFicheApercuImp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous() || FMontree) return;
  FMontree = true;
  const bool sortieInterdite = FRapport && FRapport->Options().InterdireSortie;
  BoutonImprimer->setEnabled(!sortieInterdite);
  BoutonOutilImpression->setEnabled(!sortieInterdite);
  switch (ModeApercu) {
    case TypeCibleRapport::impCibleImprimante:
    case TypeCibleRapport::impCibleMail:
      setWindowTitle(LoadResString(ApercuImp_RS_ApercuImpression));
      break;
    case TypeCibleRapport::impCiblePDF:
    case TypeCibleRapport::impCiblePublication:
      setWindowTitle(LoadResString(ApercuImp_RS_ApercuGeneration));
      break;
    default:
      break;
  }
  // Size from the main window (the parent's window, else the screen), then the saved placement.
  const QWidget* principale = parentWidget() ? parentWidget()->window() : nullptr;
  const QRect bureau = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  const QRect reference = principale ? principale->geometry() : bureau;
  const bool paysage = SuffixePlacement() == QLatin1String("poLandscape");
  // A landscape window takes a smaller share of the reference, and both are capped. Portrait over
  // a 1920 x 1000 window: the height is the smaller of 950 and 889, the width the smaller of 1824
  // and 839, so 839 x 889.
  const double taux = paysage ? 0.85 : 0.95;
  const int h = std::min(static_cast<int>(std::floor(reference.height() * taux)), paysage ? 739 : 889);
  const int l = std::min(static_cast<int>(std::floor(reference.width() * taux)), paysage ? 1098 : 839);
  resize(l, h);
  const std::optional<TPlacementFenetre> placement =
      RestaurerPlacementFenetre(QStringLiteral("TFicheApercuImp"), {QStringLiteral("Print")}, SuffixePlacement(), bureau);
  if (placement) {
    // Droite and Bas lie just past the window, as done stores them, so the differences are the
    // width and height. Setting the geometry before maximising gives the window a size to return
    // to.
    setGeometry(placement->Gauche, placement->Haut, placement->Droite - placement->Gauche,
                placement->Bas - placement->Haut);
    if (placement->Maximisee) setWindowState(windowState() | Qt::WindowMaximized);
  } else {
    QRect r(QPoint(0, 0), size());
    r.moveCenter(reference.center());
    move(r.topLeft());
  }
  BoutonFermer->setText(LoadResString(ApercuImp_RS_Fermer));
  const TCibleRapport* cible = FRapport ? FRapport->CibleRapport() : nullptr;
  // Page and copy choices are offered only for a printer target whose options exist and leave
  // UnDocumentParRessource off.
  BoutonOutilImpression->setVisible(ModeApercu == TypeCibleRapport::impCibleImprimante && cible &&
                                    cible->Options() && !cible->Options()->UnDocumentParRessource);
  switch (ModeApercu) {
    case TypeCibleRapport::impCibleImprimante:
      BoutonImprimer->setText(LoadResString(ApercuImp_RS_Imprimer));
      BoutonImprimer->setToolTip(LoadResString(ApercuImp_RS_Imprimer));
      break;
    case TypeCibleRapport::impCibleMail:
      BoutonImprimer->setText(LoadResString(ApercuImp_RS_ImprimerMailer));
      break;
    default:
      BoutonImprimer->setText(LoadResString(ApercuImp_RS_Generer));
      break;
  }
  const TJeuxCouleurs& jeu = ListeMiniatures->JeuCourant();
  for (QWidget* s : findChildren<QWidget*>(QStringLiteral("PanelSeparation1"))) {
    QPalette p = s->palette();
    p.setColor(QPalette::Window, Couleur(jeu.CouleurMoyen2));
    s->setPalette(p);
  }
  BoutonFermer->setFocus();
  // Until this point no zoom button is checked, so the resizes made above leave the zoom alone.
  // AfficherPage(true) then fills the thumbnails, and AppliquerModeZoom fits the page, which draws
  // it again at its final zoom.
  BoutonZoomAjuste->setChecked(true);
  AfficherPage(true);
  AppliquerModeZoom();
}

void TFicheApercuImp::done(int resultat) {
  TPlacementFenetre p;
  p.Maximisee = isMaximized();
  // For a maximised window normalGeometry still gives the rectangle it had before. Left plus width
  // is stored because QRect::right() is one less: left 100 and width 839 give 939, from which
  // showEvent gets 839 back.
  const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
  p.Gauche = r.left();
  p.Haut = r.top();
  p.Droite = r.left() + r.width();
  p.Bas = r.top() + r.height();
  (void)SauverPlacementFenetre(QStringLiteral("TFicheApercuImp"), p, {QStringLiteral("Print")}, SuffixePlacement());
  QDialog::done(resultat);
}

void TFicheApercuImp::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (FMontree) AppliquerModeZoom();
}

void TFicheApercuImp::AppliquerModeZoom() {
  if (BoutonZoomAjuste->isChecked())
    ZoomAjuste();
  else if (BoutonZoom100->isChecked())
    SetZoom(100);
  else if (BoutonZoomLargeur->isChecked())
    ZoomLargeur();
}

QSize TFicheApercuImp::MargesEcran() const {
  const TCibleRapport* cible = FRapport ? FRapport->CibleRapport() : nullptr;
  if (!cible || !cible->Options()) return QSize(0, 0);
  const TMarges& m = cible->Options()->MargesNonImprimable;
  const TConvertisseurUnitesImp& conv = ConvertisseurUnitesCourant();
  // Only the left and top margins are used, and Dessiner puts them on both sides. They are
  // converted to screen pixels without the zoom, so they keep their width when it changes;
  // PlacePourLaPage relies on this to compute the room left for the page.
  return QSize(conv.PixelsEnPixelsEcranX(m.GaucheEnPixels()), conv.PixelsEnPixelsEcranY(m.HautEnPixels()));
}

QSize TFicheApercuImp::TaillePageEcran(int page, int zoom) const {
  if (!FRapport) return QSize(0, 0);
  const QSize papier = FRapport->TaillePapierPage(page);  // tenths of a millimetre
  const QPoint ecran = TConvertisseurUnitesImp::PixelsPerInchScreen();
  // An inch is 254 tenths of a millimetre. An A4 page of 2100 x 2970 on a 96-pixel-per-inch screen
  // gives 794 x 1123 at 100 %.
  return QSize(static_cast<int>(std::lround(papier.width() / 254.0 * ecran.x() * zoom / 100.0)),
               static_cast<int>(std::lround(papier.height() / 254.0 * ecran.y() * zoom / 100.0)));
}

void TFicheApercuImp::AfficherPage(bool avecMiniatures) {
  if (!FRapport) return;
  // Dessiner lowers FZoom by 20 and draws nothing when it cannot get its image, so later passes
  // try smaller ones: from 240, then 220, then 200. The zoom shown below is read after this, as it
  // may have changed.
  for (int passe = 1; passe <= 3; ++passe) Dessiner();
  if (avecMiniatures) {
    FRafraichissementMiniatures = true;
    TQelStringList* liste = ListeMiniatures->Liste();
    liste->ViderSelection();
    liste->SetRowCount(FRapport->NombrePagesApercu());
    liste->SetDefaultRowHeight(KColonneMiniatures);  // square cells
    liste->AjouterLigneSelection(FPageCourante);
    liste->RendreSelectionVisible();
    liste->update();
    FRafraichissementMiniatures = false;
  }
  MettreAJourCurseur();
  const int n = FRapport->NombrePagesApercu();
  BoutonPageSuiv->setEnabled(FPageCourante < n);
  BoutonDernierePage->setEnabled(FPageCourante < n);
  BoutonPagePrec->setEnabled(FPageCourante > 1);
  BoutonPremierePage->setEnabled(FPageCourante > 1);
  // The buttons are enabled only where a whole step of 20 stays within the limits: 220 can still
  // go to 240, and 40 to 20.
  BoutonZoomPlus->setEnabled(FZoom <= 220);
  BoutonZoomMoins->setEnabled(FZoom >= 40);
  const QString zoom = QString::number(FZoom) + QLatin1Char('%');
  const QString page = LoadResString(ApercuImp_RS_Page) + QLatin1Char(' ') + QString::number(FPageCourante);
  EditZoom->setText(zoom);
  EditPage->setText(page);
  PanelZoom->setText(QLatin1Char(' ') + zoom);
  PanelPage->setText(QLatin1Char(' ') + page + QLatin1Char(' ') + LoadResString(ApercuImp_RS_Sur) + QLatin1Char(' ') +
                     QString::number(n));
}

void TFicheApercuImp::Dessiner() {
  const QPicture* page = FRapport->GetPage(FPageCourante);
  const QSize marges = MargesEcran();
  // The exact zoomed page, moved by the device's non-printable margins.
  FRectPage = QRect(QPoint(10, 10), TaillePageEcran(FPageCourante, FZoom)).translated(marges.width(), marges.height());
  // The paper is widened by the margins on both sides, and 10 pixels are left around it. With
  // margins of 16 and a 794 x 1123 page, FRectPage starts at 26, 26, this area at 10, 10 with 826
  // x 1155, and the image measures 846 x 1175.
  const QRect zonePage = FRectPage.adjusted(-marges.width(), -marges.height(), marges.width(), marges.height());
  const QSize taille(zonePage.right() + 1 + 10, zonePage.bottom() + 1 + 10);
  QImage image(taille, QImage::Format_RGB32);
  // A null image usually means that the memory for it could not be had; the smaller zoom is left
  // for AfficherPage's next pass, and the picture shown until now stays in place.
  if (image.isNull() && FZoom > KZoomMin) {
    FZoom = static_cast<uint8_t>(std::max(KZoomMin, FZoom - 20));
    return;
  }
  const TJeuxCouleurs& jeu = ListeMiniatures->JeuCourant();
  image.fill(Couleur(jeu.CouleurLight));
  QPainter p(&image);
  const bool trace = FRapport->Options().DebugTrace;
  if (trace) {
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(0, 0), taille).adjusted(0, 0, -1, -1));
  }
  p.fillRect(zonePage, palette().color(QPalette::Base));
  if (page) {
    const double ppi = ConvertisseurUnitesCourant().PixelsPerInchPrinterX();
    const QPoint ecran = TConvertisseurUnitesImp::PixelsPerInchScreen();
    // From printer pixels to zoomed screen pixels: at 50 % with 96 pixels per inch on screen and
    // 600 on the printer, 0.5 * 96 / 600 = 0.08. The vertical factor is corrected for a screen
    // whose two resolutions differ.
    const double echelle = FZoom / 100.0 * ecran.x() / ppi;
    p.save();
    // The clip is set before translating and scaling, because FRectPage is in image pixels; it
    // keeps the page's drawing out of the margins and the border.
    p.setClipRect(FRectPage);
    p.translate(FRectPage.topLeft());
    p.scale(echelle, echelle * ecran.y() / ecran.x());
    JouerPage(p, *page);
    p.restore();
  }
  if (trace) {
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(FRectPage.adjusted(0, 0, -1, -1));
  }
  p.end();
  FImagePage = image;
  Image1->setPixmap(QPixmap::fromImage(image));
  Image1->resize(image.size());
}

void TFicheApercuImp::MettreAJourCurseur() {
  const bool defilement = ScrollBox1->horizontalScrollBar()->isVisible() || ScrollBox1->verticalScrollBar()->isVisible();
  Image1->setCursor(defilement ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void TFicheApercuImp::DessinerMiniature(QPainter& canvas, int page, const QRect& cellule) {
  if (!FRapport || page < 1 || page > FRapport->NombrePagesApercu()) return;
  const QPicture* image = FRapport->GetPage(page);
  const QSize taille = TaillePageEcran(page, 100);
  const int ligne = canvas.fontMetrics().height();
  const QRect zone = cellule.adjusted(5, ligne, -5, -5);
  if (image && !taille.isEmpty() && !zone.isEmpty()) {
    // The smaller ratio makes the whole page fit. A 167 x 167 cell with a 15-pixel text line
    // leaves 157 x 147; for a 794 x 1123 page the ratios are 0.198 and 0.131, so the height
    // decides and the page becomes 103 pixels wide.
    const double taux = std::min(static_cast<double>(zone.width()) / taille.width(),
                                 static_cast<double>(zone.height()) / taille.height());
    QRect r(QPoint(0, 0), QSize(static_cast<int>(taille.width() * taux), static_cast<int>(taille.height() * taux)));
    r.moveCenter(zone.center());
    canvas.fillRect(r, Qt::white);
    canvas.setPen(Qt::black);  // a selected cell's pen is the highlight's
    const double ppi = ConvertisseurUnitesCourant().PixelsPerInchPrinterX();
    const QPoint ecran = TConvertisseurUnitesImp::PixelsPerInchScreen();
    const double echelle = taux * ecran.x() / ppi;
    // Clip, shift and scale have to be undone before the page number, which is placed in the
    // cell's own coordinates.
    canvas.save();
    canvas.setClipRect(r);
    canvas.translate(r.topLeft());
    canvas.scale(echelle, echelle);
    JouerPage(canvas, *image);
    canvas.restore();
  }
  const QString numero = QString::number(page);
  const QRect texte(cellule.left() + 2, cellule.top() + 2, canvas.fontMetrics().horizontalAdvance(numero) + 4, ligne);
  canvas.fillRect(texte, page == FPageCourante ? QApplication::palette().color(QPalette::Highlight)
                                               : Couleur(ListeMiniatures->JeuCourant().CouleurLight));
  canvas.drawText(texte, Qt::AlignCenter, numero);
}

void TFicheApercuImp::SetZoom(int zoom) {
  // Clamping comes before the narrowing to uint8_t: 300 would otherwise wrap to 44 instead of
  // stopping at 240. The fitting methods rely on it too, as their result can fall outside the
  // limits.
  FZoom = static_cast<uint8_t>(std::clamp(zoom, KZoomMin, KZoomMax));
  AfficherPage(false);
}

void TFicheApercuImp::AllerALaPage(int page, bool avecMiniatures) {
  if (!FRapport) return;
  // The inner max keeps the bounds in order for a report without pages, since std::clamp needs the
  // low one not to exceed the high one. Page 15 of 10 goes to 10, page 0 to 1.
  FPageCourante = std::clamp(page, 1, std::max(1, FRapport->NombrePagesApercu()));
  AfficherPage(avecMiniatures);
}

void TFicheApercuImp::ZoomPlus() { SetZoom(FZoom > 220 ? KZoomMax : FZoom + 20); }

void TFicheApercuImp::ZoomMoins() { SetZoom(FZoom < 40 ? KZoomMin : FZoom - 20); }

// The room the page may take in the view: the view inside its frame, less the 10-pixel border
// around the page and the non-printable margins on each side (so that a fitted page shows no
// scroll bar).
QSize TFicheApercuImp::PlacePourLaPage() const {
  const QSize marges = MargesEcran();
  // maximumViewportSize is the view without scroll bars, so the result does not depend on the bars
  // now shown. A 640 x 700 view with margins of 16 leaves 587 x 647, since 2 * 26 + 1 = 53 goes
  // off each way.
  return ScrollBox1->maximumViewportSize() - QSize(2 * (10 + marges.width()) + 1, 2 * (10 + marges.height()) + 1);
}

void TFicheApercuImp::ZoomAjuste() {
  const QSize page = TaillePageEcran(FPageCourante, 100);
  if (page.isEmpty()) return;
  const QSize place = PlacePourLaPage();
  const double h = static_cast<double>(place.height()) / page.height();
  const double l = static_cast<double>(place.width()) / page.width();
  // The smaller ratio keeps the whole page in view, and one percent is taken off as a reserve.
  // With 587 x 647 for a 794 x 1123 page: 0.739 and 0.576, so 57 - 1 = 56 %.
  SetZoom(static_cast<int>(std::floor(std::min(h, l) * 100)) - 1);
}

// Fitted to the width, the page is taller than the view: the vertical bar's room is kept.
void TFicheApercuImp::ZoomLargeur() {
  const QSize page = TaillePageEcran(FPageCourante, 100);
  if (page.isEmpty()) return;
  const int barre = ScrollBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox1);
  // Only the width counts. With a bar of 16 pixels, 587 - 16 = 571 over a page 794 wide gives 71 -
  // 1 = 70 %.
  const double l = static_cast<double>(PlacePourLaPage().width() - barre) / page.width();
  SetZoom(static_cast<int>(std::floor(l * 100)) - 1);
}

void TFicheApercuImp::ValiderZoomSaisi() {
  QString texte = EditZoom->text();
  const qsizetype pourcent = texte.indexOf(QLatin1Char('%'));
  // What follows the first "%" is dropped, so the "75%" that AfficherPage writes can be read back.
  // A number out of range is clamped by SetZoom, and the field then shows the zoom in use.
  if (pourcent >= 0) texte.truncate(pourcent);
  const std::optional<int> n = Entier(texte);
  if (!n) {
    SignalerSaisieInvalide(EditZoom, LoadResString(ApercuImp_RS_EntierAttendu));
    return;
  }
  SetZoom(*n);
}

void TFicheApercuImp::ValiderPageSaisie() {
  QString texte = EditPage->text().trimmed();
  const QString mot = LoadResString(ApercuImp_RS_Page);
  // The translated word that AfficherPage puts before the number is optional: "Page 3" and "3"
  // both give 3 when the word is "Page".
  if (texte.startsWith(mot)) texte = texte.mid(mot.size());
  const std::optional<int> n = Entier(texte);
  if (!n) {
    SignalerSaisieInvalide(EditPage, LoadResString(ApercuImp_RS_EntierAttendu));
    EditPage->setText(mot + QLatin1Char(' ') + QString::number(FPageCourante));
    return;
  }
  AllerALaPage(*n, true);
}

void TFicheApercuImp::Imprimer() {
  if (!FRapport) return;
  TRapport& r = *FRapport;
  try {
    if (TCibleRapport* cible = r.CibleRapport()) cible->ConfigurerCible();
    r.AfficherProgression();
    // For mail and publication LibererApercu is called and the chosen range is not passed on; the
    // other targets get the range set in ConfigurerPages, or the one in force since SetRapport.
    if (ModeApercu == TypeCibleRapport::impCibleMail || ModeApercu == TypeCibleRapport::impCiblePublication)
      r.LibererApercu();
    else
      r.SetRangePage(FPremierePageImp, FDernierePageImp);
    const bool fait = r.Lancer();
    r.MasquerProgression();
    if (fait) accept();
  } catch (const std::exception& e) {
    // Progress has to be hidden on this path too. An error that Traiter does not take is thrown
    // again and reaches the handler on the print button.
    r.MasquerProgression();
    setResult(2);  // cancelled by the error; the window stays open
    if (!TExceptionImpression::Traiter(e)) throw;
  }
}

void TFicheApercuImp::ConfigurerPages() {
  if (!FRapport) return;
  TFicheApercuImpConfiguration dialogue(this);
  // A reference into the dialog, whose showEvent calls Preparer: the fields have to be filled
  // before exec, and read while the dialog object still exists.
  TDocumentImprime& d = dialogue.DocumentImprime();
  d.NombrePage = FRapport->NombrePagesApercu();
  d.PageCourante = FPageCourante;
  // Only a TOptionsCibleImprimante gives a number of copies here; with other options the dialog
  // starts at 1 and the count is not written back.
  auto* options = FRapport->CibleRapport() ? dynamic_cast<TOptionsCibleImprimante*>(FRapport->CibleRapport()->Options())
                                           : nullptr;
  d.NombreCopie = options ? options->NbCopies : 1;
  dialogue.exec();
  // The result of exec is not looked at: however the dialog is closed, its range is taken, which
  // is the whole document if nothing was chosen.
  FPremierePageImp = d.PremierePage;
  FDernierePageImp = d.DernierePage;
  if (options && d.NombreCopie != options->NbCopies) {
    options->NbCopies = d.NombreCopie;
    FRapport->CibleRapport()->ConfigurerCible();
  }
}

void TFicheApercuImp::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
      if (FPageCourante > 1) AllerALaPage(FPageCourante - 1, true);
      // The key is taken even on the first page, so it does not go on to QDialog; keys not listed
      // here, Escape among them, do.
      return;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
      if (FRapport && FPageCourante < FRapport->NombrePagesApercu()) AllerALaPage(FPageCourante + 1, true);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

bool TFicheApercuImp::eventFilter(QObject* objet, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusOut:
      if (objet == EditZoom) ValiderZoomSaisi();
      if (objet == EditPage) ValiderPageSaisie();
      break;
    case QEvent::Wheel: {
      const auto* roue = static_cast<QWheelEvent*>(event);
      const bool haut = roue->angleDelta().y() > 0;
      // Over the list or its panel the wheel turns pages, elsewhere it changes the zoom. Returning
      // true keeps the list and the scroll area from scrolling as well.
      if (objet == ListeMiniatures->Liste() || objet == ListeMiniatures->parentWidget()) {
        if (haut && FPageCourante > 1) AllerALaPage(FPageCourante - 1, true);
        if (!haut && FRapport && FPageCourante < FRapport->NombrePagesApercu()) AllerALaPage(FPageCourante + 1, true);
      } else {
        haut ? ZoomMoins() : ZoomPlus();
      }
      return true;
    }
    case QEvent::MouseButtonPress:
      if (objet == Image1) {
        FBoutonSouris = true;
        // Screen coordinates are used for the drag because Image1 itself moves under the pointer
        // as the view scrolls.
        FDernierPoint = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      }
      break;
    case QEvent::MouseMove:
      if (objet == Image1) {
        if (FBoutonSouris) {
          const QPoint point = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
          const QPoint d = point - FDernierPoint;
          // Subtracting makes the page follow the pointer: 30 pixels to the right lower the
          // horizontal value by 30. The bar itself stops at its ends.
          ScrollBox1->horizontalScrollBar()->setValue(ScrollBox1->horizontalScrollBar()->value() - d.x());
          ScrollBox1->verticalScrollBar()->setValue(ScrollBox1->verticalScrollBar()->value() - d.y());
          FDernierPoint = point;
        }
        MettreAJourCurseur();
      }
      break;
    case QEvent::MouseButtonRelease:
      if (objet == Image1) FBoutonSouris = false;
      break;
    default:
      break;
  }
  return QDialog::eventFilter(objet, event);
}
