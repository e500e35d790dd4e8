/*
 * Gives a callback a temporary formatter over a memory buffer, for writing or reading. Bytes
 * should be read with the same avecTaille value that wrote them.
 */
#pragma once
// The binary formatters the targets read and write with: with or without sizes, UTF-8, raising.

#include <QBuffer>
#include <functional>
#include <memory>

#include "objectmodel/serialisation/BinaryFormatter.h"

inline std::unique_ptr<TBinaryFormatter> FormatterFuzz(bool avecTaille, QIODevice* flux) {
  if (avecTaille)
    return std::unique_ptr<TBinaryFormatterWithSize>(
        Creer<TBinaryFormatterWithSize>(QStringConverter::Utf8, nullptr, false, flux, true));
  return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatter>(QStringConverter::Utf8, nullptr, false, flux, true));
}

inline QByteArray Ecrire(bool avecTaille, const std::function<void(IFormatter*)>& ecrire) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  // The temporary formatter is destroyed at the end of this statement, before the buffer's bytes
  // are returned.
  ecrire(FormatterFuzz(avecTaille, &flux).get());
  return flux.data();
}

// The array is taken by value because QBuffer needs a modifiable one that outlives it.
inline void Lire(bool avecTaille, QByteArray octets, const std::function<void(IFormatter*)>& lire) {
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  lire(FormatterFuzz(avecTaille, &flux).get());
}
