/*
 * Reads decimal integers strictly: one shared reader yields a magnitude and a sign, and each
 * public function then applies its own type's range. The output is written only once all checks
 * have passed.
 */
#include "foundation/text/LectureEntier.h"

#include <limits>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"

namespace {
// An optional sign then decimal digits, up to `limite` in magnitude: the magnitude and the sign.
bool LireDecimal(QStringView texte, uint64_t limite, uint64_t& magnitude, bool& negatif) {
  const qsizetype n = texte.size();
  qsizetype i = 0;
  negatif = false;
  if (i < n && (texte[i] == u'-' || texte[i] == u'+')) negatif = texte[i++] == u'-';
  // Refuses an empty text and a sign on its own.
  if (i == n) return false;
  uint64_t v = 0;
  for (; i < n; ++i) {
    const char16_t c = texte[i].unicode();
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
    // Testing after each digit keeps v small enough for the next multiplication by ten, however
    // long the text.
    if (v > limite) return false;
  }
  magnitude = v;
  return true;
}
}  // namespace

bool LireEntierDecimal(QStringView texte, int32_t& valeur) {
  uint64_t v = 0;
  bool negatif = false;
  // The limit is 2147483648, one above the positive maximum, so that "-2147483648" passes; the
  // next test refuses that magnitude without a minus sign.
  if (!LireDecimal(texte, uint64_t{std::numeric_limits<int32_t>::max()} + 1, v, negatif)) return false;
  if (!negatif && v > uint64_t{std::numeric_limits<int32_t>::max()}) return false;
  valeur = negatif ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
  return true;
}

bool LireCardinalDecimal(QStringView texte, uint32_t& valeur) {
  uint64_t v = 0;
  bool negatif = false;
  // "-0" is accepted as 0, while "-1" is refused.
  if (!LireDecimal(texte, std::numeric_limits<uint32_t>::max(), v, negatif) || (negatif && v != 0)) return false;
  valeur = static_cast<uint32_t>(v);
  return true;
}

int32_t EntierDecimal(QStringView texte) {
  int32_t valeur = 0;
  if (!LireEntierDecimal(texte, valeur))
    throw EConvertError(Format(LoadResString(SysConst_RS_EntierInvalide_S), {texte.toString()}));
  return valeur;
}
