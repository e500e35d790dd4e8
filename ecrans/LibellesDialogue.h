#pragma once
// The labels of the login dialogs: in the dialog's own font (the one its fields show), as high as
// that font needs, their bottom just above their field, as wide as their caption (the space the
// dialog leaves them at least).

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

inline void PlacerLibelleSurChamp(QLabel& ALibelle, const QWidget& AChamp, int ALargeurMin) {
  ALibelle.setFont(ALibelle.parentWidget() != nullptr ? ALibelle.parentWidget()->font() : ALibelle.font());
  const QFontMetrics fm(ALibelle.font());
  const int hauteur = fm.height();
  const int largeur = std::max(ALargeurMin, fm.horizontalAdvance(ALibelle.text()) + 2);
  ALibelle.setGeometry(AChamp.x(), AChamp.y() - 2 - hauteur, largeur, hauteur);
}
