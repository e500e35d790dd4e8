#pragma once
// What the client screen's source files share: the direct list's fixed rows and the text of a
// list cell as the screen draws it. Internal to ecrans/EcranClient*.cpp.

#include <QFont>
#include <QPainter>
#include <QString>

#include "ui/listes/QelAbstractList.h"

namespace ecran_client {

inline constexpr int kLignesFixesDirectes = 2;  // the titles and the creation row
inline constexpr int kLigneCreation = 1;

// A cell's text, from AMarge pixels on the left and 2 from the top, in the list's font.
inline void Texte(TQelCustomAbstractList* ASender, const QRect& ARect, int AMarge, const QString& ATexte,
                  bool AItalique) {
  QPainter* p = ASender->Canvas();
  if (!p) return;
  QFont police = ASender->font();
  police.setItalic(AItalique);
  p->setFont(police);
  p->drawText(ARect.adjusted(AMarge, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, ATexte);
}

}  // namespace ecran_client
