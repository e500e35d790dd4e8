#pragma once
// What a PDF file says of itself, read with libqpdf (kept apart: libqpdf builds as C++17 only).

#include <string>

struct TInfosPdf {
  bool Lisible = false;
  bool Chiffre = false;
  int R = 0;
  bool Impression = false;
  bool Modification = false;
  bool Extraction = false;
  std::string Producteur;
  std::string Auteur;
  int Pages = 0;
};

// Opens the file with no password, as a reader would.
TInfosPdf LireInfosPdf(const std::string& chemin);
