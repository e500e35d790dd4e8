/*
 * Keeps the editor's hidden native scroll bar and an external bar in step, draws the border over
 * the text and builds the edit menu on demand. The native vertical bar holds the scroll position.
 * Text, range, size, visibility and scroll changes lead to MettreAJourBarre, which copies that
 * position outward, while moves of the external bar come back through BarreDeplacee.
 * FMiseAJourBarre tells the two directions apart, so an update made here does not return as a
 * user's move.
 */
#include "ui/saisie/KrSkinMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

#include "foundation/kernel/ResourceStrings.h"
#include "ui/graphics/JeuxCouleurs.h"

KR_RESOURCESTRING(KrSkinMemo_RS_Annuler, "Annuler");
KR_RESOURCESTRING(KrSkinMemo_RS_Couper, "Couper");
KR_RESOURCESTRING(KrSkinMemo_RS_Copier, "Copier");
KR_RESOURCESTRING(KrSkinMemo_RS_Coller, "Coller");
KR_RESOURCESTRING(KrSkinMemo_RS_Supprimer, "Supprimer");
KR_RESOURCESTRING(KrSkinMemo_RS_SelectionnerTout, "Sélectionner tout");

TKrSkinMemo::TKrSkinMemo(QWidget* AParent)
    : QPlainTextEdit(AParent), TArrondissableDelegue(this), TSkinnableDelegue(this) {
  TKrCustomArrondi& a = Arrondi();
  a.SetRayonCourbure(2);
  a.SetCoinsArrondis(KTousCoinsArrondis);
  a.SetParentRayonCourbure(false);
  a.SetParentCoinsArrondis(false);
  a.SetBordure(true);
  a.SetLargeurBordure(1);
  TKrCouleurActive couleurs;
  couleurs.SetCouleurActive(JeuxCouleursNeutre().CouleurMoyen1);
  couleurs.SetCouleurInactive(JeuxCouleursNeutre().CouleurMoyen1);
  a.SetCouleurBordure(couleurs);
  a.SetMAJRegion(true);
  setFrameShape(QFrame::NoFrame);
  // Turning the policy off hides the native bar but keeps its range and value, which the scrolling
  // code below still reads and sets.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  connect(this, &QPlainTextEdit::textChanged, this, [this] { MettreAJourBarre(); });
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { MettreAJourBarre(); });
}

int32_t TKrSkinMemo::QueryInterface(const TGUID& iid, void** obj) {
  if (TSkinnableDelegue::QueryInterface(iid, obj) == S_OK_) return S_OK_;
  return TArrondissableDelegue::QueryInterface(iid, obj);
}

void TKrSkinMemo::SetVScrollBar(TKrbsSkinScrollBar* ABarre) {
  // Without this, a replaced bar that is still alive would go on scrolling the memo.
  if (FVScrollBar != nullptr) disconnect(FVScrollBar, nullptr, this, nullptr);
  FVScrollBar = ABarre;
  if (ABarre != nullptr) {
    FMiseAJourBarre = true;
    ABarre->setRange(0, 0);
    ABarre->setValue(0);
    FMiseAJourBarre = false;
    connect(ABarre, &QScrollBar::valueChanged, this, [this](int v) { BarreDeplacee(v); });
  }
  MettreAJourBarre();
}

int TKrSkinMemo::LignesVisibles() const {
  // Whole lines only: a 100 pixel viewport with a height of 15 gives 6. The zero test guards the
  // division.
  const int hauteur = fontMetrics().boundingRect(QStringLiteral("Wq")).height();
  return hauteur == 0 ? 1 : viewport()->height() / hauteur;
}

int TKrSkinMemo::NombreLignes() const { return document()->lineCount(); }

// QPlainTextEdit scrolls vertically by lines, not pixels, so the bar's value is already a line
// index.
int TKrSkinMemo::PremiereLigneVisible() const { return verticalScrollBar()->value(); }

void TKrSkinMemo::MettreAJourBarre() {
  if (FVScrollBar == nullptr) return;
  // setRange and setValue can emit valueChanged; the flag makes BarreDeplacee ignore it.
  FMiseAJourBarre = true;
  if (!isVisible()) {
    FVScrollBar->hide();
  } else {
    const int visibles = LignesVisibles();
    const int lignes = NombreLignes();
    if (lignes > visibles) {
      // The range comes before the value, because setValue clamps to the current range. With 20
      // lines and 6 visible, the range is 0..20 and the page step 7.
      FVScrollBar->setRange(0, lignes);
      FVScrollBar->setPageStep(visibles + 1);
      FVScrollBar->setValue(PremiereLigneVisible());
      FVScrollBar->show();
    } else {
      FVScrollBar->setRange(0, 0);
      FVScrollBar->hide();
    }
  }
  FMiseAJourBarre = false;
}

void TKrSkinMemo::BarreDeplacee(int APosition) {
  if (FMiseAJourBarre) return;
  // The native bar clamps to its own range; if it moves, scrollContentsBy sends the resulting
  // position back to the external bar.
  verticalScrollBar()->setValue(APosition);
  viewport()->update();
}

void TKrSkinMemo::paintEvent(QPaintEvent* AEvent) {
  SkinInformations().InitSiNecessaire();
  QPlainTextEdit::paintEvent(AEvent);
  // Painted after the text so that the text does not cover the border. With no frame and no native
  // bars, rect() matches the viewport's coordinates.
  QPainter p(viewport());
  AppliquerArrondis(true, &p, FRegion, rect(), true);
}

void TKrSkinMemo::resizeEvent(QResizeEvent* AEvent) {
  SetMAJRegion(true);
  QPlainTextEdit::resizeEvent(AEvent);
  MettreAJourBarre();
  viewport()->update();
}

void TKrSkinMemo::showEvent(QShowEvent* AEvent) {
  QPlainTextEdit::showEvent(AEvent);
  MettreAJourBarre();
}

void TKrSkinMemo::hideEvent(QHideEvent* AEvent) {
  QPlainTextEdit::hideEvent(AEvent);
  MettreAJourBarre();
}

void TKrSkinMemo::scrollContentsBy(int dx, int dy) {
  QPlainTextEdit::scrollContentsBy(dx, dy);
  MettreAJourBarre();
}

void TKrSkinMemo::wheelEvent(QWheelEvent* AEvent) {
  // One line per wheel message, nothing else.
  const int delta = AEvent->angleDelta().y();
  // Only the sign counts: a delta of 240 still makes one step.
  if (delta < 0)
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  else if (delta > 0)
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  // Accepted even at either end of the text, so the wheel does not go on to scroll a parent.
  AEvent->accept();
}

TKrSkinPopupMenu* TKrSkinMemo::CreerMenuContextuel() {
  // A menu pointer kept from an earlier call is invalid from here on.
  delete FMenu;
  FMenu = new TKrSkinPopupMenu(this);
  FMenu->PopupComponent = this;
  const QTextCursor curseur = textCursor();
  const bool selection = curseur.hasSelection();
  const bool lecture = isReadOnly();
  auto item = [&](const TResourceString& ATexte, bool AActif, auto AAction) {
    QAction* a = FMenu->addAction(LoadResString(ATexte));
    a->setEnabled(AActif);
    QObject::connect(a, &QAction::triggered, this, AAction);
  };
  item(KrSkinMemo_RS_Annuler, document()->isUndoAvailable(), &QPlainTextEdit::undo);
  FMenu->addSeparator();
  item(KrSkinMemo_RS_Couper, selection && !lecture, &QPlainTextEdit::cut);
  item(KrSkinMemo_RS_Copier, selection, &QPlainTextEdit::copy);
  const bool pressePapiers = QApplication::clipboard() != nullptr && !QApplication::clipboard()->text().isEmpty();
  item(KrSkinMemo_RS_Coller, pressePapiers && !lecture, &QPlainTextEdit::paste);
  // The cursor is read again when the command fires, not when the menu is built.
  item(KrSkinMemo_RS_Supprimer, selection && !lecture, [this] { textCursor().removeSelectedText(); });
  FMenu->addSeparator();
  // characterCount includes the final paragraph separator: "abc" counts 4, so a selection of 3
  // disables the command, as does an empty document (0 against 0).
  item(KrSkinMemo_RS_SelectionnerTout, curseur.selectedText().size() != document()->characterCount() - 1,
       &QPlainTextEdit::selectAll);
  if (OnPopup) OnPopup(FMenu);
  return FMenu;
}

void TKrSkinMemo::contextMenuEvent(QContextMenuEvent* AEvent) {
  AEvent->accept();
  if (PopupMenu != nullptr) {
    PopupMenu->popup(AEvent->globalPos());
    return;
  }
  // Held through a QPointer because OnPopup may delete the menu, in which case nothing is shown.
  QPointer<TKrSkinPopupMenu> menu = CreerMenuContextuel();
  // From the keyboard: at the memo's centre.
  const QPoint point = AEvent->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center()) : AEvent->globalPos();
  if (menu != nullptr) menu->Popup(point.x(), point.y());
}
