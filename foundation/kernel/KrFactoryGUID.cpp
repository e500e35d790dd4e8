/*
 * Draws random GUIDs from QUuid and renders them as braced text or as the hexadecimal of their
 * memory-order bytes.
 */
#include "foundation/kernel/KrFactoryGUID.h"

#include <QUuid>

#include "foundation/crypto/CryptographieMS.h"

TGUID TKrFactoryGUID::CreateTGUID() {
  const QUuid u = QUuid::createUuid();
  TGUID g;
  g.D1 = u.data1;
  g.D2 = u.data2;
  g.D3 = u.data3;
  for (int i = 0; i < 8; ++i) g.D4[static_cast<size_t>(i)] = u.data4[i];
  return g;
}

QString TKrFactoryGUID::CreateGUID() { return CreateTGUID().EnChaine(); }

QString TKrFactoryGUID::CreateGUIDHexa() { return GUIDEnHexa(CreateTGUID()); }

QString TKrFactoryGUID::GUIDEnHexa(const TGUID& guid) {
  // EnOctets puts D1 to D3 low byte first, so a D1 of 0x01020304 begins 04030201 here.
  const auto octets = guid.EnOctets();
  return OctetsEnHexa(octets.data(), static_cast<qsizetype>(octets.size()));
}
