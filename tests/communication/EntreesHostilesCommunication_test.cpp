// Received records found by fuzzing, each once a fault. The older forms of the host records:
// the port, the profile and the version numbers land unaligned in the packed record and used
// to be written through their own types (undefined behaviour the sanitizer reported on the
// first older record received).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtEndian>
#include <cstddef>

#include "communication/transport/EnregistrementsReseau.h"

namespace {

QByteArray Numeros(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  QByteArray r;
  for (uint32_t v : {a, b, c, d})
    for (int i = 0; i < 4; ++i) r.append(static_cast<char>(v >> (8 * i)));
  return r;
}

// A little-endian number of a record, read as bytes (its field may lie unaligned).
template <class T>
uint32_t Numero(const T& r, size_t offset) {
  return qFromLittleEndian<uint32_t>(reinterpret_cast<const uint8_t*>(&r) + offset);
}

TEST(EntreesHostilesCommunication, NumerosDesFormesAnciennesDansUnEnregistrementNonAligne) {
  struct TCas {
    const char* Nom;
    uint32_t Taille;
    int Numeros;
    bool Serveur;
  };
  for (const TCas& c : {TCas{"client 53", 53, 37, false}, TCas{"serveur 109", 109, 89, true},
                        TCas{"serveur 108", 108, 92, true}}) {
    SCOPED_TRACE(c.Nom);
    QByteArray octets(static_cast<int>(c.Taille), '\0');
    octets.replace(c.Numeros, 16, Numeros(21, 0, 3, 0x01020304));
    const auto* p = reinterpret_cast<const uint8_t*>(octets.constData());
    if (c.Serveur) {
      const TypeEnvoiHostServeur r = ConvertirHostServeur(p, c.Taille);
      const size_t v = offsetof(TypeEnvoiHostServeur, VersionBase);
      EXPECT_EQ(Numero(r, v + offsetof(TypeNetVersion, NoVersion)), 21u);
      EXPECT_EQ(Numero(r, v + offsetof(TypeNetVersion, NoRelease)), 3u);
      EXPECT_EQ(Numero(r, v + offsetof(TypeNetVersion, NoSousRelease)), 0x01020304u);
    } else {
      const TypeEnvoiHostClient r = ConvertirHostClient(p, c.Taille);
      const size_t v = offsetof(TypeEnvoiHostClient, Version);
      EXPECT_EQ(Numero(r, v + offsetof(TypeNetVersion, NoVersion)), 21u);
      EXPECT_EQ(Numero(r, v + offsetof(TypeNetVersion, NoRelease)), 3u);
      EXPECT_EQ(Numero(r, v + offsetof(TypeNetVersion, NoSousRelease)), 0x01020304u);
    }
  }
}

}  // namespace
