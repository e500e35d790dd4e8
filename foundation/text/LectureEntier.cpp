#include "foundation/text/LectureEntier.h"

#include <limits>

bool LireEntierDecimal(QStringView texte, int32_t& valeur) {
  const qsizetype n = texte.size();
  qsizetype i = 0;
  bool negatif = false;
  if (i < n && (texte[i] == u'-' || texte[i] == u'+')) negatif = texte[i++] == u'-';
  if (i == n) return false;
  int64_t v = 0;
  for (; i < n; ++i) {
    const char16_t c = texte[i].unicode();
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  if (negatif) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  valeur = static_cast<int32_t>(v);
  return true;
}
