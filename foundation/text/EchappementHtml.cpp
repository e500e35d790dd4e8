/*
 * Replaces five characters by character references in a single pass over the source, so the "&" of
 * a reference just written is not escaped again.
 */
#include "foundation/text/EchappementHtml.h"

QString EchapperHtml(const QString& texte) {
  QString r;
  r.reserve(texte.size() + texte.size() / 8);
  for (const QChar c : texte) {
    switch (c.unicode()) {
      case u'&':
        r += QLatin1String("&amp;");
        break;
      case u'<':
        r += QLatin1String("&lt;");
        break;
      case u'>':
        r += QLatin1String("&gt;");
        break;
      case u'"':
        r += QLatin1String("&quot;");
        break;
      case u'\'':
        r += QLatin1String("&#39;");  // "&apos;" is not HTML 4
        break;
      default:
        r += c;
    }
  }
  return r;
}
