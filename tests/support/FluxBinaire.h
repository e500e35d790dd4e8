#pragma once
// Writes and reads values through the binary formatter over a memory stream.

#include <QBuffer>
#include <functional>

#include "objectmodel/serialisation/BinaryFormatter.h"

// The bytes `ecrire` writes.
inline QByteArray EcrireBinaire(const std::function<void(IFormatter*)>& ecrire) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  ecrire(&f);
  return flux.data();
}

// Lets `lire` read `octets`.
inline void LireBinaire(QByteArray octets, const std::function<void(IFormatter*)>& lire) {
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(&flux);
  lire(&f);
}
