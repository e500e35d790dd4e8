#pragma once
// UTF-16 helper of the fixed-size text fields: cutting without splitting a surrogate pair.
// (Upper-casing unit by unit, which never changes a length: MajusculesParUnite, KrPath.h.)

#include <QString>

// The number of leading code units to keep when at most `maximum` fit: the whole text when it
// fits, otherwise `maximum`, less one when the cut would leave the first half of a pair.
[[nodiscard]] qsizetype LongueurTronquee(QStringView texte, qsizetype maximum);
// The text cut to at most `maximum` code units, never inside a surrogate pair.
[[nodiscard]] QString TronquerUtf16(const QString& texte, qsizetype maximum);
