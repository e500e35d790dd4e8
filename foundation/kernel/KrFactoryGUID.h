#pragma once
// New GUIDs, in binary, braced text or hexadecimal form. Class methods only.

#include <QString>

#include "foundation/kernel/KrGuid.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TKrFactoryGUID : public TClasseNonInstanciable {
 public:
  // A new random GUID from the system's generator.
  [[nodiscard]] static TGUID CreateTGUID();
  // A new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, 38 characters.
  [[nodiscard]] static QString CreateGUID();
  // A new GUID as 32 upper-case hexadecimal digits: its 16 bytes in memory order.
  [[nodiscard]] static QString CreateGUIDHexa();
  // The 32-digit memory-order form of a given GUID.
  [[nodiscard]] static QString GUIDEnHexa(const TGUID& guid);
};
