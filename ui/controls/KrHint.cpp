/*
 * Shows hint windows that close themselves at the next click, wheel turn, key or change of
 * activation. CalcHintRect measures the text, activation places and shows the window and starts
 * watching the application's events, and hiding it by whatever way stops the watch. The balloon
 * adds a beak pointing at the control: its CalcHintRect also stores the corner radius, and its
 * activation stores the beak's corner, both of which painting needs. It must therefore be measured
 * before it is shown, with the same text.
 */
#include "ui/controls/KrHint.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QScreen>
#include <QThread>
#include <algorithm>

TKrHint::TKrHint(QWidget* AParent) : QWidget(AParent, Qt::ToolTip | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
}

TKrHint::~TKrHint() = default;

QRect TKrHint::CalcHintRect(int AMaxWidth, const QString& AHint, const TKrHintData*) {
  // The zero height only starts the measure: the wrapped text grows past it. A text of 100 x 15
  // gives 106 x 17, from which paintEvent takes a margin of 2 at the sides and 1 above and below.
  QRect r = fontMetrics().boundingRect(QRect(0, 0, std::max(1, AMaxWidth), 0), Qt::TextWordWrap, AHint);
  r.moveTo(0, 0);
  r.adjust(0, 0, 6, 2);
  return r;
}

void TKrHint::ActivateHint(const QRect& ARect, const QString& AHint) {
  FHint = AHint;
  setGeometry(ARect);
  show();
  raise();
  // Installing the filter again while the hint is showing does not double it, so the one removal
  // in hideEvent is enough.
  qApp->installEventFilter(this);
  update();
}

void TKrHint::ActivateHintData(const QRect& ARect, const QString& AHint, std::unique_ptr<TKrHintData> AData) {
  // Without data, the properties and control of the previous activation stay in place.
  if (AData != nullptr) {
    FProprietes = AData->Proprietes;
    FHintControl = AData->HintControl;
  }
  ActivateHint(ARect, AHint);
}

bool TKrHint::ShouldHideHint() {
  // Widgets may be touched only from the application's thread; from another one the hint stays and
  // the answer is false.
  if (QThread::currentThread() != qApp->thread()) return false;
  hide();
  return true;
}

bool TKrHint::IsHintMsg(const QEvent& AEvent) const {
  switch (AEvent.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
      return SensibleClavier();
    default:
      return false;
  }
}

bool TKrHint::eventFilter(QObject* AObjet, QEvent* AEvent) {
  if (isVisible() && AObjet != this && IsHintMsg(*AEvent)) ShouldHideHint();
  // The event is never swallowed: the click that closes the hint still reaches its target.
  return false;
}

void TKrHint::hideEvent(QHideEvent* AEvent) {
  qApp->removeEventFilter(this);
  QWidget::hideEvent(AEvent);
}

void TKrHint::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
  p.setPen(palette().color(QPalette::ToolTipText));
  p.drawText(rect().adjusted(2, 1, -2, -1), Qt::TextWordWrap, FHint);
}

void TKrHintSansAnimation::ActivateHint(const QRect& ARect, const QString& AHint) {
  // The effect is a setting of the whole application, so it is off only while the hint is shown
  // and comes back only if it was on.
  const bool animation = QApplication::isEffectEnabled(Qt::UI_AnimateTooltip);
  if (animation) QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
  TKrHint::ActivateHint(ARect, AHint);
  if (animation) QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, true);
}

TKrHintBulle::TKrHintBulle(QWidget* AParent) : TKrHintSansAnimation(AParent) {
  setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
}

QRect TKrHintBulle::CalcHintRect(int, const QString& AHint, const TKrHintData* AData) {
  QRect r = TKrHintSansAnimation::CalcHintRect(KLargeurTexteMax, AHint, AData);
  // The radius is at most 8 and never more than half a side: a text rectangle of 106 x 17 gives 8,
  // one 12 high gives 6. The width then grows by both radii and the beak, the height by the beak
  // alone, and paintEvent takes the same amounts off again.
  FRayon = std::min({r.width() / 2, r.height() / 2, 8});
  r.adjust(0, 0, 2 * FRayon + KBec, KBec);
  return r;
}

QRect TKrHintBulle::Placer(QRect ARect, const QRect& AControle, const QRect& AMoniteur, int& ACoin) {
  const int w = ARect.width(), h = ARect.height();
  const QPoint t = AControle.topLeft();
  const QPoint b(AControle.left() + AControle.width(), AControle.top() + AControle.height());
  // Right and bottom are exclusive here, as the placement reasons in edges.
  auto droite = [&] { return ARect.left() + w; };
  auto bas = [&] { return ARect.top() + h; };
  // Closes any vertical gap, so that the hint touches the control's lower or upper edge.
  if (b.y() < ARect.top())
    ARect.moveTop(b.y());
  else if (bas() < t.y())
    ARect.moveTop(t.y() - h);
  const int mDroite = AMoniteur.left() + AMoniteur.width(), mBas = AMoniteur.top() + AMoniteur.height();
  if (bas() > mBas) ARect.moveTop(mBas - h);
  if (droite() > mDroite) ARect.moveLeft(mDroite - w);
  // Left and top are corrected last, so a hint larger than the screen keeps its beginning visible.
  if (ARect.left() < AMoniteur.left()) ARect.moveLeft(AMoniteur.left());
  if (ARect.top() < AMoniteur.top()) ARect.moveTop(AMoniteur.top());
  bool gauche = false;
  // A hint reaching past the control on both sides is moved until its right edge, where the beak
  // is, stands at the control's middle.
  if (ARect.left() < t.x() && b.x() < droite()) {
    ARect.moveLeft((t.x() + b.x()) / 2 - w);
  } else if (ARect.left() >= t.x()) {
    gauche = true;
  }
  bool haut = false;
  // For a control from y = 1040 to 1060 on a screen 1080 high, a hint 50 high is first pushed up
  // to 1030. That is above the control's top, so it moves to 1000, and its lower edge with the
  // beak ends at 1050, the control's middle.
  if (ARect.top() >= t.y()) {
    haut = true;
  } else if (b.y() < bas()) {
    ARect.moveTop((t.y() + b.y()) / 2 - h);
  }
  ACoin = haut ? (gauche ? cbHautGauche : cbHautDroit) : (gauche ? cbBasGauche : cbBasDroit);
  return ARect;
}

QRegion TKrHintBulle::RegionBulle(int W, int H, int r, int ACoin) {
  QRect arrondi;
  QPolygon triangle;
  switch (ACoin) {
    case cbHautGauche:
      arrondi = QRect(QPoint(10, 10), QPoint(W, H));
      // With r = 8 the beak runs from (0, 0) to (10, 18) and (18, 10), the two ends of the body's
      // rounded corner, so no gap shows between them.
      triangle << QPoint(10, r + 10) << QPoint(0, 0) << QPoint(r + 10, 10);
      break;
    case cbHautDroit:
      arrondi = QRect(QPoint(0, 10), QPoint(W - 10, H));
      triangle << QPoint(W - r - 10, 10) << QPoint(W, 0) << QPoint(W - 10, r + 10);
      break;
    case cbBasGauche:
      arrondi = QRect(QPoint(10, 0), QPoint(W, H - 10));
      triangle << QPoint(10, H - r - 10) << QPoint(0, H) << QPoint(r + 10, H - 10);
      break;
    default:
      arrondi = QRect(QPoint(0, 0), QPoint(W - 10, H - 10));
      triangle << QPoint(W - 10, H - r - 10) << QPoint(W, H) << QPoint(W - r - 10, H - 10);
      break;
  }
  QPainterPath chemin;
  chemin.addRoundedRect(arrondi, r, r);
  // These rectangles include their last point and so reach past W and H; the final intersection
  // trims them.
  return QRegion(chemin.toFillPolygon().toPolygon()).united(QRegion(triangle, Qt::OddEvenFill)) & QRegion(0, 0, W, H);
}

void TKrHintBulle::ActivateHintData(const QRect& ARect, const QString& AHint, std::unique_ptr<TKrHintData> AData) {
  QRect r = ARect;
  if (AData != nullptr && AData->HintControl != nullptr) {
    QWidget* c = AData->HintControl;
    const QRect controle(c->mapToGlobal(QPoint(0, 0)), c->size());
    // A point outside every screen gives null, hence the fall back to the primary one.
    QScreen* ecran = QGuiApplication::screenAt(ARect.topLeft());
    if (ecran == nullptr) ecran = QGuiApplication::primaryScreen();
    r = Placer(ARect, controle, ecran != nullptr ? ecran->geometry() : QRect(), FCoin);
  }
  TKrHintSansAnimation::ActivateHintData(r, AHint, std::move(AData));
  FRegionAFaire = true;
  update();
}

void TKrHintBulle::paintEvent(QPaintEvent*) {
  const QRegion region = RegionBulle(width(), height(), FRayon, FCoin);
  // The mask needs the window's final size, so it waits for the first paint after an activation;
  // later paints leave it alone.
  if (FRegionAFaire) {
    setMask(region);
    FRegionAFaire = false;
  }
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
  // The outline: the region's edge pixels in black.
  const QRegion interieur = region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1) & region.translated(0, -1);
  for (const QRect& r : region - interieur) p.fillRect(r, Qt::black);
  QRect texte = rect();
  if (FCoin == cbHautGauche || FCoin == cbBasGauche)
    texte.setLeft(texte.left() + KBec);
  else
    texte.setRight(texte.right() - KBec);
  if (FCoin == cbHautGauche || FCoin == cbHautDroit)
    texte.setTop(texte.top() + KBec);
  else
    texte.setBottom(texte.bottom() - KBec);
  texte.adjust(FRayon, 1, -FRayon, -1);
  p.setPen(palette().color(QPalette::ToolTipText));
  p.drawText(texte, Qt::TextWordWrap, FHint);
}
