#pragma once
// The version record and the three-way comparison helpers of the sorted tables.

#include <QList>
#include <QString>
#include <cstdint>

struct TypeVersion {
  QList<uint8_t> Numeros;  // most significant first: 21.0.0.15 is {21, 0, 0, 15}
  QString NomApplication;

  static TypeVersion Creer(const QList<uint8_t>& numeros, const QString& nom = {});
  // The first n numbers, padded with zeros up to n.
  static TypeVersion Tronquer(const TypeVersion& v, int n);
  // Numbers from position `depuis` (0-based) joined by the separator; empty past the end.
  static QString EnChaine(const TypeVersion& v, const QString& separateur = QStringLiteral("."),
                          int depuis = 0);

  // Comparisons on the numbers only (the name is ignored); a version that is a prefix of a
  // longer one is lower.
  static int Comparer(const TypeVersion& a, const TypeVersion& b);
  static bool Egal(const TypeVersion& a, const TypeVersion& b) { return Comparer(a, b) == 0; }
  static bool Different(const TypeVersion& a, const TypeVersion& b) { return Comparer(a, b) != 0; }
  static bool Inferieur(const TypeVersion& a, const TypeVersion& b) { return Comparer(a, b) < 0; }
  static bool InferieurOuEgal(const TypeVersion& a, const TypeVersion& b) { return Comparer(a, b) <= 0; }
  static bool Superieur(const TypeVersion& a, const TypeVersion& b) { return Comparer(a, b) > 0; }
  static bool SuperieurOuEgal(const TypeVersion& a, const TypeVersion& b) { return Comparer(a, b) >= 0; }
};

// Each sets `resultat` to -1, 0 or 1 and answers whether the values differ.
bool ComparerValeursOctet(uint8_t a, uint8_t b, int& resultat);
bool ComparerOctets(uint8_t a, uint8_t b, int& resultat);
bool ComparerCardinaux(uint32_t a, uint32_t b, int& resultat);
bool ComparerMemoire(const void* a, const void* b, size_t longueur, int& resultat);
bool ComparerChainesSansCasse(const QString& a, const QString& b, int& resultat);
bool ComparerChaines(const QString& a, const QString& b, int& resultat);
bool ComparerReels(double a, double b, int& resultat);
