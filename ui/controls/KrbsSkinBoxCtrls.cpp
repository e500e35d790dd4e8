/*
 * Wraps Qt's line edit, scroll area and list widget so that they take their look from the skin
 * data. Their paint handlers call PreparerPeinture first, then end in the Qt class's own painting;
 * the edit draws its skin zone in between, underneath the text. The scroll box and the list get
 * their background from a callback registered in the constructor, which runs SetColor on the
 * widget and its viewport.
 */
#include "ui/controls/KrbsSkinBoxCtrls.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "foundation/kernel/ResourceStrings.h"
#include "ui/controls/KrbsSkinCtrls.h"

KR_RESOURCESTRING(KrbsSkinBoxCtrls_RS_Annuler, "Annuler");
KR_RESOURCESTRING(KrbsSkinBoxCtrls_RS_Couper, "Couper");
KR_RESOURCESTRING(KrbsSkinBoxCtrls_RS_Copier, "Copier");
KR_RESOURCESTRING(KrbsSkinBoxCtrls_RS_Coller, "Coller");
KR_RESOURCESTRING(KrbsSkinBoxCtrls_RS_Supprimer, "Supprimer");
KR_RESOURCESTRING(KrbsSkinBoxCtrls_RS_SelectionnerTout, "Sélectionner tout");

namespace {
// The control's background colour; a system colour follows the palette.
void AppliquerCouleur(QWidget* AControle, TColor AColor) {
  // Both roles are set because Qt fills edits and item views with Base, but plain widgets and
  // scroll areas with Window.
  QPalette pal = AControle->palette();
  pal.setColor(QPalette::Base, VersQColor(AColor));
  pal.setColor(QPalette::Window, VersQColor(AColor));
  AControle->setPalette(pal);
  AControle->update();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
TKrbsSkinEdit::TKrbsSkinEdit(const QString& ANomObjet, QWidget* AParent)
    : TKrbsSkinControle<QLineEdit>(ANomObjet, true, AParent) {
  resize(width(), 17);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TKrbsSkinEdit::paintEvent(QPaintEvent* AEvent) {
  PreparerPeinture();
  const TObjetSkin* objet = ObjetSkin();
  TKrbsSkinData* skin = GetKrSkinData();
  if (objet != nullptr && skin != nullptr) {
    {
      // The inner block ends this painter before QLineEdit::paintEvent opens its own on the same
      // widget; Qt allows one active painter per widget.
      QPainter p(this);
      const TZoneSkin* zone = isEnabled() ? nullptr : objet->Zone(QStringLiteral("inactif"));
      // A disabled edit whose skin object has no "inactif" zone is drawn with the normal one.
      if (zone == nullptr) zone = objet->Zone(QStringLiteral("normal"));
      if (zone != nullptr) DessinerZone(p, *skin, *zone, rect(), objet->ModeRetaillage, objet->Marges);
    }
    // The text over the skin's face: no frame, no background of its own.
    if (hasFrame()) setFrame(false);
    QPalette pal = palette();
    // Changing the palette sends events and asks for a repaint, so it is touched here only while
    // Base is not yet transparent. An opaque Base would hide the zone drawn above.
    if (pal.color(QPalette::Base) != Qt::transparent) {
      pal.setColor(QPalette::Base, Qt::transparent);
      pal.setColor(QPalette::Text, VersQColor(objet->Couleur(isEnabled() ? QStringLiteral("texte") : QStringLiteral("texteInactif"))));
      setPalette(pal);
    }
    const QRect client = objet->RectangleClient;
    // The client rectangle's left offset serves on both sides: a left of 4 gives 4 pixels at each
    // end, and an empty rectangle gives 2.
    const QMargins marges = client.isEmpty() ? QMargins(2, 0, 2, 0) : QMargins(client.left(), 0, client.left(), 0);
    if (textMargins() != marges) setTextMargins(marges);
  }
  QLineEdit::paintEvent(AEvent);
}

void TKrbsSkinEdit::focusOutEvent(QFocusEvent* AEvent) {
  // Back to the start of the text, as a Home key would.
  QKeyEvent appui(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
  // Both events go straight to the base class's handlers, before it learns that the focus is gone.
  QKeyEvent relache(QEvent::KeyRelease, Qt::Key_Home, Qt::NoModifier);
  QLineEdit::keyPressEvent(&appui);
  QLineEdit::keyReleaseEvent(&relache);
  QLineEdit::focusOutEvent(AEvent);
}

TKrSkinPopupMenu* TKrbsSkinEdit::CreerMenuContextuel() {
  // FMenu is a QPointer, so it is null if the old menu has already been destroyed, and the delete
  // then does nothing.
  delete FMenu;
  FMenu = new TKrSkinPopupMenu(this);
  FMenu->PopupComponent = this;
  const bool selection = hasSelectedText();
  const bool lecture = isReadOnly();
  // The enabled states are computed once, while the menu is built, so the menu has to be rebuilt
  // for each opening, as contextMenuEvent does.
  auto item = [&](const TResourceString& ATexte, bool AActif, auto AAction) {
    QAction* a = FMenu->addAction(LoadResString(ATexte));
    a->setEnabled(AActif);
    QObject::connect(a, &QAction::triggered, this, AAction);
  };
  item(KrbsSkinBoxCtrls_RS_Annuler, isUndoAvailable(), &QLineEdit::undo);
  FMenu->addSeparator();
  item(KrbsSkinBoxCtrls_RS_Couper, selection && !lecture, &QLineEdit::cut);
  item(KrbsSkinBoxCtrls_RS_Copier, selection, &QLineEdit::copy);
  const bool pressePapiers = QApplication::clipboard() != nullptr && !QApplication::clipboard()->text().isEmpty();
  item(KrbsSkinBoxCtrls_RS_Coller, pressePapiers && !lecture, &QLineEdit::paste);
  // Without a selection, del would remove the character after the cursor, hence the selection
  // test.
  item(KrbsSkinBoxCtrls_RS_Supprimer, selection && !lecture, &QLineEdit::del);
  FMenu->addSeparator();
  // Greyed when everything is already selected, and also for an empty edit, where both strings are
  // empty.
  item(KrbsSkinBoxCtrls_RS_SelectionnerTout, selectedText() != text(), &QLineEdit::selectAll);
  return FMenu;
}

void TKrbsSkinEdit::contextMenuEvent(QContextMenuEvent* AEvent) {
  QPointer<TKrSkinPopupMenu> menu = CreerMenuContextuel();
  menu->Popup(AEvent->globalPos().x(), AEvent->globalPos().y());
  // Accepting the event keeps it from going on to the parent widget.
  AEvent->accept();
}

TKrbsSkinPasswordEdit::TKrbsSkinPasswordEdit(QWidget* AParent) : TKrbsSkinEdit(QStringLiteral("passwordedit"), AParent) {
  setEchoMode(QLineEdit::Password);
}

// ---------------------------------------------------------------------------------------------
TKrbsSkinScrollBox::TKrbsSkinScrollBox(QWidget* AParent)
    : TKrbsSkinControle<QScrollArea>(QStringLiteral("scrollbox"), false, AParent) {
  setFrameShape(QFrame::NoFrame);
  // A colour set by hand is replaced when this callback runs.
  SetOnInitialiseSkinData([this](TKrbsSkinData* ASkinData) { SetColor(ASkinData->SkinJeuxCouleurs().CouleurLight); });
}

void TKrbsSkinScrollBox::SetColor(TColor AColor) {
  FColor = AColor;
  AppliquerCouleur(this, AColor);
  viewport()->setAutoFillBackground(true);
  AppliquerCouleur(viewport(), AColor);
}

// In a Qt scroll area this handler receives the viewport's paint events.
void TKrbsSkinScrollBox::paintEvent(QPaintEvent* AEvent) {
  PreparerPeinture();
  QScrollArea::paintEvent(AEvent);
}

// ---------------------------------------------------------------------------------------------
TKrbsSkinListBox::TKrbsSkinListBox(QWidget* AParent)
    : TKrbsSkinControle<QListWidget>(QStringLiteral("listbox"), true, AParent) {
  setFrameShape(QFrame::NoFrame);
  // The list takes ownership of the new bars and deletes the ones they replace.
  setVerticalScrollBar(new TKrbsSkinScrollBar(Qt::Vertical, this));
  setHorizontalScrollBar(new TKrbsSkinScrollBar(Qt::Horizontal, this));
  SetOnInitialiseSkinData([this](TKrbsSkinData* ASkinData) {
    SetColor(ASkinData->SkinJeuxCouleurs().CouleurLight);
    // Fired after SetColor, so a handler can still choose another background.
    if (OnPostInitSkinData) OnPostInitSkinData(ASkinData);
  });
}

void TKrbsSkinListBox::SetColor(TColor AColor) {
  FColor = AColor;
  AppliquerCouleur(this, AColor);
  AppliquerCouleur(viewport(), AColor);
}

void TKrbsSkinListBox::paintEvent(QPaintEvent* AEvent) {
  PreparerPeinture();
  QListWidget::paintEvent(AEvent);
}
