#pragma once
// A connection's send and receive flow records: plain frames, or frames ciphered under the
// session key. Both start plain with an empty key and become ciphered together when the
// authentication succeeds; UDP peers always stay plain.

#include <QString>
#include <cstdint>

enum TypeModeFlux : uint8_t { MF_Clair = 1, MF_Chiffre = 2 };

struct TypeFluxDonnees {
  TypeModeFlux Mode = MF_Clair;
  QString CleSession;  // at most 60 UTF-16 units
};

struct TypeInfosFluxDonnees {
  TypeFluxDonnees Format[2];  // [0] sending, [1] receiving
  [[nodiscard]] TypeFluxDonnees& Envoi() { return Format[0]; }
  [[nodiscard]] TypeFluxDonnees& Reception() { return Format[1]; }
  [[nodiscard]] const TypeFluxDonnees& Envoi() const { return Format[0]; }
  [[nodiscard]] const TypeFluxDonnees& Reception() const { return Format[1]; }
  // Both directions ciphered under the session key.
  void PasserEnChiffre(const QString& aCleSession) {
    for (auto& f : Format) f = {MF_Chiffre, aCleSession};
  }
  // Both directions back to plain frames.
  void Reinitialiser() {
    for (auto& f : Format) f = {};
  }
};
