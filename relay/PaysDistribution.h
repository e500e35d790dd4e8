#pragma once
// The country the program is distributed in, and the language code that goes with it.

#include <QString>
#include <cstdint>

// The distribution-country code of this build: 0 (France).
[[nodiscard]] uint8_t PaysDistribution();

// The language code of a distribution-country code: its low 7 bits select "fr", "it", "be",
// "ch", "ne", "al", "an" or "ar" (0 to 7); any other value gives an empty text.
[[nodiscard]] QString CodeLanguePaysDistribution(uint8_t pays = PaysDistribution());
