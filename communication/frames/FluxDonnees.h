#pragma once
// A connection's send and receive flow records: plain frames, or frames ciphered under the
// session key. Both start plain with an empty key and become ciphered together when the
// authentication succeeds; UDP peers always stay plain.
//
// The records are kept inside the connection records, which are copied byte for byte: 128
// bytes each (mode, the session key as a 60-character short string, filler), 256 for the
// pair. A longer key is cut to its first 60 characters, on both sides alike.

#include <QString>
#include <cstdint>

#include "objectmodel/values/ChainesCourtes.h"

enum TypeModeFlux : uint8_t { MF_Clair = 1, MF_Chiffre = 2 };

#pragma pack(push, 1)
struct TypeFluxDonnees {
  TypeModeFlux Mode = MF_Clair;
  TypeChaineCourte60 CleSession{};
  uint8_t Bourrage[5]{};

  TypeFluxDonnees() = default;
  TypeFluxDonnees(TypeModeFlux aMode, const QString& aCleSession) : Mode(aMode) {
    CleSession.DepuisString(aCleSession);
  }
};

struct TypeInfosFluxDonnees {
  TypeFluxDonnees Format[2];  // [0] sending, [1] receiving
  [[nodiscard]] TypeFluxDonnees& Envoi() { return Format[0]; }
  [[nodiscard]] TypeFluxDonnees& Reception() { return Format[1]; }
  [[nodiscard]] const TypeFluxDonnees& Envoi() const { return Format[0]; }
  [[nodiscard]] const TypeFluxDonnees& Reception() const { return Format[1]; }
  // Both directions ciphered under the session key (cut to 60 characters).
  void PasserEnChiffre(const QString& aCleSession) {
    for (auto& f : Format) f = {MF_Chiffre, aCleSession};
  }
  // Both directions back to plain frames.
  void Reinitialiser() {
    for (auto& f : Format) f = {};
  }
};
#pragma pack(pop)

static_assert(sizeof(TypeFluxDonnees) == 128 && sizeof(TypeInfosFluxDonnees) == 256);
static_assert(std::is_trivially_copyable_v<TypeInfosFluxDonnees>);
