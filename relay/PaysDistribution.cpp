/*
 * Maps a country code to a language text through a fixed table.
 */
#include "relay/PaysDistribution.h"

#include <array>

uint8_t PaysDistribution() { return 0; }

QString CodeLanguePaysDistribution(uint8_t pays) {
  static constexpr std::array<const char*, 8> codes = {"fr", "it", "be", "ch", "ne", "al", "an", "ar"};
  // Bit 7 is dropped: 0x82 gives "be".
  const unsigned indice = pays & 0x7Fu;
  return indice < codes.size() ? QString::fromLatin1(codes[indice]) : QString();
}
