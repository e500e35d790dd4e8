#pragma once
// Base of the text codings: random texts drawn from an alphabet without look-alike characters
// (no G, I, L, O, 0, 1, 6 in either case), used for session keys and filler characters.

#include <QString>

class TCustomCodage {
 public:
  // ANombreCaracteres characters from "ABCDEFHJKMNPQRSTUVWXYZ", then "2345789" when
  // AAvecChiffres, then the lower-case letters when AMelangerMinEtMaj. With ASansRepetition,
  // and an alphabet longer than the count, no character repeats. Each position is drawn
  // uniformly from the system's cryptographic generator.
  [[nodiscard]] static QString GetRandomString(int ANombreCaracteres, bool ASansRepetition,
                                               bool AAvecChiffres, bool AMelangerMinEtMaj);
  // A uniform value in [0, borne) from the system's cryptographic generator (borne > 0).
  [[nodiscard]] static uint32_t TirerUniforme(uint32_t borne);
};
