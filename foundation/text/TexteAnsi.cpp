/*
 * Converts texts to and from single bytes through one table, Plage80, that both directions share:
 * decoding indexes it by byte, encoding searches it for the character.
 */
#include "foundation/text/TexteAnsi.h"

namespace {

// Characters of the bytes 0x80 to 0x9F; every other byte is the character of its value.
constexpr char16_t Plage80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char OctetDe(char16_t c) {
  // Characters U+0080 to U+009F must go through the table: U+0081 finds itself there, while U+0080
  // has no entry and ends as "?". U+20AC sits at index 0, so it gives byte 0x80.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (Plage80[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

QByteArray StringVersAnsi(QStringView texte) {
  QByteArray r;
  r.reserve(texte.size());
  for (qsizetype i = 0; i < texte.size(); ++i) {
    const QChar c = texte[i];
    // A surrogate without its other half falls through to OctetDe, which finds no entry and also
    // gives one "?".
    if (c.isHighSurrogate() && i + 1 < texte.size() && texte[i + 1].isLowSurrogate()) {
      r.append('?');
      ++i;
    } else {
      r.append(OctetDe(c.unicode()));
    }
  }
  return r;
}

QString AnsiVersString(QByteArrayView octets) {
  QString r(octets.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < octets.size(); ++i) {
    const auto o = static_cast<unsigned char>(octets[i]);
    r[i] = QChar(o >= 0x80 && o < 0xA0 ? Plage80[o - 0x80] : char16_t(o));
  }
  return r;
}
