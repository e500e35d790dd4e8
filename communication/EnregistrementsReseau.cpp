/*
 * Turns host records of several byte layouts into the current structures. The byte count alone
 * selects the layout: a current-size record is copied whole, an older one in parts from fixed
 * offsets. The result is zeroed first, so fields an old layout lacks stay zero and an unrecognised
 * size gives an all-zero record.
 */
#include "communication/EnregistrementsReseau.h"

#include <cstring>

namespace {

// Copies `taille` bytes of the source at `depuis` into the record at `vers`.
template <class T>
void Copier(T& r, size_t vers, const uint8_t* source, size_t depuis, size_t taille) {
  std::memcpy(reinterpret_cast<uint8_t*>(&r) + vers, source + depuis, taille);
}

// The four version numbers of an older record, read from `depuis` into a version record.
void CopierNumeros(TypeNetVersion& v, const uint8_t* source, size_t depuis) {
  // Offsets such as 37 and 89 are not multiples of four; qFromLittleEndian accepts unaligned
  // bytes.
  v.NoVersion = qFromLittleEndian<uint32_t>(source + depuis);
  v.NoSousVersion = qFromLittleEndian<uint32_t>(source + depuis + 4);
  v.NoRelease = qFromLittleEndian<uint32_t>(source + depuis + 8);
  v.NoSousRelease = qFromLittleEndian<uint32_t>(source + depuis + 12);
}

constexpr size_t TailleNoms = sizeof(TypeChaineCourte50Ansi) + sizeof(TypeChaineCourte31Ansi);  // 83

}  // namespace

TypeEnvoiHostClient ConvertirHostClient(const uint8_t* aOctets, uint32_t aTaille) {
  TypeEnvoiHostClient r;
  std::memset(&r, 0, sizeof r);
  if (aTaille == sizeof(TypeEnvoiHostClient)) {
    std::memcpy(&r, aOctets, sizeof r);
  } else if (aTaille == 53) {
    Copier(r, 0, aOctets, 0, 1 + sizeof(TypeChaineCourte31Ansi));
    // Four 4-byte numbers from offset 37 end exactly with the record: 37 + 16 = 53.
    CopierNumeros(r.Version, aOctets, 37);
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
      r.PortTCP = qFromLittleEndian<uint16_t>(aOctets + 84);
      Copier(r, offsetof(TypeEnvoiHostServeur, VersionBase), aOctets, 88, sizeof(TypeNetVersion));
      break;
    case 109:
      Copier(r, 0, aOctets, 0, TailleNoms);
      // The port follows the 83 name bytes directly here; the 360 and 108 layouts skip one byte
      // and hold it at 84.
      r.PortTCP = qFromLittleEndian<uint16_t>(aOctets + 83);
      CopierNumeros(r.VersionBase, aOctets, 89);
      r.IdentProfilServeur = qFromLittleEndian<uint32_t>(aOctets + 105);
      break;
    case 108:
      Copier(r, 0, aOctets, 0, TailleNoms);
      r.PortTCP = qFromLittleEndian<uint16_t>(aOctets + 84);
      // 92 + 16 = 108: the numbers end this layout, so IdentProfilServeur stays zero.
      CopierNumeros(r.VersionBase, aOctets, 92);
      break;
    default:
      break;
  }
  return r;
}
