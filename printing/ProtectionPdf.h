#pragma once
// The libqpdf step of the PDF export: document information and protection of a PDF held in
// memory. Kept apart, with standard types only, since libqpdf's headers build as C++17 only
// (its JSON class holds a vector of itself, which C++20's constexpr vector refuses under clang).

#include <string>

struct TProtectionPdf {
  std::string Producteur;
  std::string Auteur;
  bool Proteger = true;        // AES-256, no user password, printing at most
  bool Imprimable = true;
  std::string MotDePasseProprietaire;
};

// Writes `sortie` from `entree`; false with the reason in `erreur` when libqpdf refuses.
bool ProtegerPdf(const std::string& entree, const TProtectionPdf& protection, std::string& sortie,
                 std::string& erreur);
