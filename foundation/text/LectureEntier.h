#pragma once
// Decimal integers read from texts, and the message for a text that is not one.

#include <QStringView>
#include <cstdint>

#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(SysConst_RS_EntierInvalide_S, "'%s' n'est pas une valeur entière correcte");

// An optional sign ("-" or "+") then decimal digits only, within the signed 32-bit range: true
// and `valeur` set; false for anything else (empty, spaces, other characters, out of range),
// `valeur` unchanged.
[[nodiscard]] bool LireEntierDecimal(QStringView texte, int32_t& valeur);
// Decimal digits only (an optional "+"), within the unsigned 32-bit range: true and `valeur`
// set; false for anything else, `valeur` unchanged.
[[nodiscard]] bool LireCardinalDecimal(QStringView texte, uint32_t& valeur);

// As LireEntierDecimal, for a text that must hold one: EConvertError with the message above
// (quoting the text) otherwise.
[[nodiscard]] int32_t EntierDecimal(QStringView texte);
