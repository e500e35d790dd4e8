#include "communication/transport/EnregistrementsReseau.h"

#include <cstring>

namespace {

// Copies `taille` bytes of the source at `depuis` into the record at `vers`. The fields of the
// packed records lie unaligned: they are written as bytes, never through their own type.
template <class T>
void Copier(T& r, size_t vers, const uint8_t* source, size_t depuis, size_t taille) {
  std::memcpy(reinterpret_cast<uint8_t*>(&r) + vers, source + depuis, taille);
}

// The four version numbers of an older record, read from `depuis` into the version record at
// offset `version` of `r`. The version record lies unaligned in the packed record, so no
// reference to it is made: the numbers, little-endian on both sides, are copied as bytes.
template <class T>
void CopierNumeros(T& r, size_t version, const uint8_t* source, size_t depuis) {
  Copier(r, version + offsetof(TypeNetVersion, NoVersion), source, depuis, 4 * sizeof(quint32_le));
}
static_assert(offsetof(TypeNetVersion, NoSousRelease) - offsetof(TypeNetVersion, NoVersion) ==
              3 * sizeof(quint32_le));

constexpr size_t TailleNoms = sizeof(TypeChaineCourte50Ansi) + sizeof(TypeChaineCourte31Ansi);  // 83

}  // namespace

TypeEnvoiHostClient ConvertirHostClient(const uint8_t* aOctets, uint32_t aTaille) {
  TypeEnvoiHostClient r;
  std::memset(&r, 0, sizeof r);
  if (aTaille == sizeof(TypeEnvoiHostClient)) {
    std::memcpy(&r, aOctets, sizeof r);
  } else if (aTaille == 53) {
    Copier(r, 0, aOctets, 0, 1 + sizeof(TypeChaineCourte31Ansi));
    CopierNumeros(r, offsetof(TypeEnvoiHostClient, Version), aOctets, 37);
  }
  return r;
}

TypeEnvoiHostServeur ConvertirHostServeur(const uint8_t* aOctets, uint32_t aTaille) {
  TypeEnvoiHostServeur r;
  std::memset(&r, 0, sizeof r);
  switch (aTaille) {
    case sizeof(TypeEnvoiHostServeur):
      std::memcpy(&r, aOctets, sizeof r);
      break;
    case 361:  // the same without IdentifiantBase
      std::memcpy(&r, aOctets, 361);
      break;
    case 360:
      Copier(r, 0, aOctets, 0, TailleNoms);
      Copier(r, offsetof(TypeEnvoiHostServeur, PortTCP), aOctets, 84, sizeof(quint16_le));
      Copier(r, offsetof(TypeEnvoiHostServeur, VersionBase), aOctets, 88, sizeof(TypeNetVersion));
      break;
    case 109:
      Copier(r, 0, aOctets, 0, TailleNoms);
      Copier(r, offsetof(TypeEnvoiHostServeur, PortTCP), aOctets, 83, sizeof(quint16_le));
      CopierNumeros(r, offsetof(TypeEnvoiHostServeur, VersionBase), aOctets, 89);
      Copier(r, offsetof(TypeEnvoiHostServeur, IdentProfilServeur), aOctets, 105, sizeof(quint32_le));
      break;
    case 108:
      Copier(r, 0, aOctets, 0, TailleNoms);
      Copier(r, offsetof(TypeEnvoiHostServeur, PortTCP), aOctets, 84, sizeof(quint16_le));
      CopierNumeros(r, offsetof(TypeEnvoiHostServeur, VersionBase), aOctets, 92);
      break;
    default:
      break;
  }
  return r;
}
