/*
 * Converts a GUID between its fields, its text and its 16 memory-order bytes. The text writes D1,
 * D2 and D3 high digit first while the byte form stores them low byte first, so the two orders are
 * not interchangeable. DepuisChaine leaves the parsing to TryDepuisChaine and turns a refusal into
 * an exception.
 */
#include "foundation/kernel/KrGuid.h"

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"

KR_RESOURCESTRING(SysConst_RS_GuidInvalide_S, "'%s' n'est pas un GUID valide");

QString TGUID::EnChaine() const {
  return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", D1, D2, D3, D4[0], D4[1],
                           D4[2], D4[3], D4[4], D4[5], D4[6], D4[7]);
}

bool TGUID::TryDepuisChaine(const QString& texte, TGUID& guid) {
  QString t = texte.trimmed();
  if (t.startsWith(u'{')) {
    if (!t.endsWith(u'}')) return false;
    t = t.mid(1, t.size() - 2);
  }
  if (t.size() != 36 || t[8] != u'-' || t[13] != u'-' || t[18] != u'-' || t[23] != u'-') return false;
  QString hex = t;
  hex.remove(u'-');
  // A dash outside the four fixed positions leaves fewer than 32 digits and is refused here.
  if (hex.size() != 32) return false;
  uint8_t b[16];
  for (int i = 0; i < 16; ++i) {
    bool ok = false;
    const uint v = hex.mid(2 * i, 2).toUInt(&ok, 16);
    if (!ok) return false;
    b[i] = static_cast<uint8_t>(v);
  }
  TGUID g;
  g.D1 = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  g.D2 = static_cast<uint16_t>((b[4] << 8) | b[5]);
  g.D3 = static_cast<uint16_t>((b[6] << 8) | b[7]);
  for (int i = 0; i < 8; ++i) g.D4[i] = b[8 + i];
  // Assigned only once everything has parsed, so a refused text leaves the caller's value
  // untouched.
  guid = g;
  return true;
}

TGUID TGUID::DepuisChaine(const QString& texte) {
  TGUID g;
  if (!TryDepuisChaine(texte, g))
    throw EConvertError(Format(LoadResString(SysConst_RS_GuidInvalide_S), {texte}));
  return g;
}

std::array<uint8_t, 16> TGUID::EnOctets() const {
  std::array<uint8_t, 16> r{};
  r[0] = uint8_t(D1);
  r[1] = uint8_t(D1 >> 8);
  r[2] = uint8_t(D1 >> 16);
  r[3] = uint8_t(D1 >> 24);
  r[4] = uint8_t(D2);
  r[5] = uint8_t(D2 >> 8);
  r[6] = uint8_t(D3);
  r[7] = uint8_t(D3 >> 8);
  for (int i = 0; i < 8; ++i) r[8 + i] = D4[i];
  return r;
}

// Inverse of EnOctets: bytes 94 F8 05 9F give D1 0x9F05F894. The pointer must cover 16 readable
// bytes.
TGUID TGUID::DepuisOctets(const uint8_t* o) {
  TGUID g;
  g.D1 = uint32_t(o[0]) | (uint32_t(o[1]) << 8) | (uint32_t(o[2]) << 16) | (uint32_t(o[3]) << 24);
  g.D2 = static_cast<uint16_t>(o[4] | (o[5] << 8));
  g.D3 = static_cast<uint16_t>(o[6] | (o[7] << 8));
  for (int i = 0; i < 8; ++i) g.D4[i] = o[8 + i];
  return g;
}
