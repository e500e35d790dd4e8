/*
 * Shortens UTF-16 texts to a number of code units.
 */
#include "foundation/text/TexteUtf16.h"

qsizetype LongueurTronquee(QStringView texte, qsizetype maximum) {
  if (maximum <= 0) return 0;
  if (texte.size() <= maximum) return texte.size();
  qsizetype n = maximum;
  // Reading texte[n] is in range: the text is longer than `maximum` here.
  if (texte[n - 1].isHighSurrogate() && texte[n].isLowSurrogate()) --n;
  return n;
}

QString TronquerUtf16(const QString& texte, qsizetype maximum) {
  return texte.left(LongueurTronquee(texte, maximum));
}
