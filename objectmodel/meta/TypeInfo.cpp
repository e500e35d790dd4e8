/*
 * Turns a type kind into its spelled name by using the kind's ordinal as an index into a table.
 */
#include "objectmodel/meta/TypeInfo.h"

QString NomTypeKind(TTypeKind kind) {
  // Must keep the order of TTypeKind; a kind added after tkProcedure reads "tkUnknown" until its
  // name is added.
  static const char* const noms[] = {"tkUnknown",   "tkInteger",  "tkChar",     "tkEnumeration", "tkFloat",
                                     "tkString",    "tkSet",      "tkClass",    "tkMethod",      "tkWChar",
                                     "tkLString",   "tkWString",  "tkVariant",  "tkArray",       "tkRecord",
                                     "tkInterface", "tkInt64",    "tkDynArray", "tkUString",     "tkClassRef",
                                     "tkPointer",   "tkProcedure"};
  const auto i = static_cast<size_t>(kind);
  return i < std::size(noms) ? QString::fromLatin1(noms[i]) : QStringLiteral("tkUnknown");
}
