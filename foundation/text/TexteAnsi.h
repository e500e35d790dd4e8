#pragma once
// The single-byte code page of stored and exchanged texts: Windows-1252, through our own
// table. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for
// the control characters of the same value, so every byte converts both ways.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// One byte per character; a character the code page cannot hold becomes "?" (one "?" for a
// surrogate pair).
[[nodiscard]] QByteArray StringVersAnsi(QStringView texte);
[[nodiscard]] QString AnsiVersString(QByteArrayView octets);
