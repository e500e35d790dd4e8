/*
 * Gives a window's controls the keys its focused widget leaves unused, and tells them where the
 * focus goes. One dispatcher, owned by the application, filters key presses and listens to
 * focusChanged. Both paths gather the window's participating controls afresh through ControlesDe,
 * so controls need no registration and may come and go. The caption helpers supply the upper-case
 * accelerator that controls can compare with the character they are offered.
 */
#include "ui/controls/ControleDialogue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {
constexpr const char* KNomDispatcheur = "_DispatcheurDialogue";

// Walks the children by hand: while a parent deletes its children (a focused child then moves the
// focus), its child list holds null entries that findChildren would follow.
void AjouterControles(QObject* AParent, QList<IControleDialogue*>& AControles) {
  for (QObject* o : AParent->children()) {
    if (o == nullptr || !o->isWidgetType()) continue;
    auto* w = static_cast<QWidget*>(o);
    if (w->isWindow()) continue;  // a child window has its own dispatcher
    // A control is listed before its descendants, and plain widgets are searched as well, so a
    // control nested in a panel is found.
    if (auto* c = dynamic_cast<IControleDialogue*>(w)) AControles.append(c);
    AjouterControles(w, AControles);
  }
}

QList<IControleDialogue*> ControlesDe(QWidget* AFenetre) {
  QList<IControleDialogue*> controles;
  if (AFenetre != nullptr) AjouterControles(AFenetre, controles);
  return controles;
}
}  // namespace

QChar Accelerateur(const QString& ACaption) {
  // Stops one short of the end, so a trailing "&" names nothing. In "R&&D &ok" the pair is skipped
  // as a whole and the result is 'O'.
  for (qsizetype i = 0; i + 1 < ACaption.size(); ++i) {
    if (ACaption[i] != u'&') continue;
    if (ACaption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return ACaption[i + 1].toUpper();
  }
  return {};
}

QString TexteSansAccelerateur(const QString& ACaption) {
  QString texte;
  texte.reserve(ACaption.size());
  for (qsizetype i = 0; i < ACaption.size(); ++i) {
    // "R&&D &ok" gives "R&D ok"; a trailing single "&" disappears too.
    if (ACaption[i] == u'&') {
      if (i + 1 < ACaption.size() && ACaption[i + 1] == u'&') {
        texte += u'&';
        ++i;
      }
      continue;
    }
    texte += ACaption[i];
  }
  return texte;
}

// Being a child of the application, the dispatcher is destroyed with it.
TDispatcheurDialogue::TDispatcheurDialogue() : QObject(qApp) {
  setObjectName(QString::fromLatin1(KNomDispatcheur));
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, &TDispatcheurDialogue::FocusChange);
}

void TDispatcheurDialogue::Installer(QWidget* AControle) {
  (void)AControle;
  if (qApp == nullptr) return;
  // The class has no meta-object of its own, so the type alone would match any child of the
  // application: the name is what identifies the dispatcher.
  if (qApp->findChild<TDispatcheurDialogue*>(QString::fromLatin1(KNomDispatcheur), Qt::FindDirectChildrenOnly) == nullptr)
    new TDispatcheurDialogue();
}

void TDispatcheurDialogue::NotifierFocus(QWidget* AControle) {
  if (AControle == nullptr) return;
  QWidget* fenetre = AControle->window();
  QWidget* focus = fenetre->focusWidget();
  for (IControleDialogue* c : ControlesDe(fenetre)) c->ChangementFocus(focus);
}

void TDispatcheurDialogue::FocusChange(QWidget* AAncien, QWidget* ANouveau) {
  if (ANouveau != nullptr)
    for (IControleDialogue* c : ControlesDe(ANouveau->window())) c->ChangementFocus(ANouveau);
  // The old window hears of the loss only when the focus really left it; a move within one window
  // has already been told above.
  if (AAncien != nullptr && (ANouveau == nullptr || AAncien->window() != ANouveau->window()))
    for (IControleDialogue* c : ControlesDe(AAncien->window())) c->ChangementFocus(nullptr);
}

bool TDispatcheurDialogue::eventFilter(QObject* AObjet, QEvent* AEvent) {
  if (AEvent->type() != QEvent::KeyPress || !AObjet->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(AObjet);
  auto* touche = static_cast<QKeyEvent*>(AEvent);
  // Qt passes an unaccepted key press from parent to parent, so reaching the window means that no
  // widget on the way took it. Returning false lets the event continue normally.
  if (widget->isWindow()) return Touche(widget, *touche, false);
  // Alt with a character goes to the accelerators before the focused widget.
  if ((touche->modifiers() & Qt::AltModifier) != 0) return Touche(widget->window(), *touche, true);
  return false;
}

bool TDispatcheurDialogue::Touche(QWidget* AFenetre, QKeyEvent& AEvent, bool AAccelerateursSeulement) {
  const int k = AEvent.key();
  // A control's handler may close the window: the list is taken once and each entry is
  // checked before use.
  QList<QPointer<QWidget>> controles;
  // QPointer watches QObjects only, hence the cast to QWidget; the interface is recovered by a
  // second cast at each use.
  for (IControleDialogue* c : ControlesDe(AFenetre)) controles.append(dynamic_cast<QWidget*>(c));
  if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
    if (AAccelerateursSeulement) return false;
    for (const QPointer<QWidget>& w : controles) {
      if (w == nullptr) continue;
      if (auto* c = dynamic_cast<IControleDialogue*>(w.data()); c != nullptr && c->ToucheDialogue(AEvent)) return true;
    }
    return false;
  }
  QString texte = AEvent.text();
  // The text can be empty when a modifier is held; Qt's codes for A to Z and 0 to 9 equal their
  // characters.
  if (texte.isEmpty() && ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)))
    texte = QChar(static_cast<char16_t>(k));
  // Shift and the keypad do not count as modifiers here, while Ctrl refuses the character.
  const Qt::KeyboardModifiers m = AEvent.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (texte.size() != 1 || !texte[0].isPrint() || (m != Qt::NoModifier && m != Qt::AltModifier)) return false;
  const QChar caractere = texte[0].toUpper();
  for (const QPointer<QWidget>& w : controles) {
    if (w == nullptr) continue;
    if (auto* c = dynamic_cast<IControleDialogue*>(w.data()); c != nullptr && c->CaractereDialogue(caractere)) return true;
  }
  return false;
}
