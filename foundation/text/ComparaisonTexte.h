#pragma once
// Comparison of texts in the order of the user's language, with or without case. Each thread
// keeps its own collator: building a QCollator costs several times the comparison itself, and
// one collator may not be shared between threads.

#include <QString>

// -1, 0 or 1. Follows the default locale (QLocale()) of the moment of the call.
[[nodiscard]] int ComparerTexteLocale(const QString& a, const QString& b, Qt::CaseSensitivity casse);
