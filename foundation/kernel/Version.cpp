/*
 * Orders versions and other keys three ways. The helpers store the sign in their last argument and
 * answer whether it settles the order, so a caller can test keys in turn and stop at the first
 * difference, as Comparer does over the version numbers.
 */
#include "foundation/kernel/Version.h"

#include "foundation/text/ComparaisonTexte.h"

TypeVersion TypeVersion::Creer(const QList<uint8_t>& numeros, const QString& nom) { return {numeros, nom}; }

TypeVersion TypeVersion::Tronquer(const TypeVersion& v, int n) {
  TypeVersion r;
  r.NomApplication = v.NomApplication;
  // {21, 3} cut to 4 gives {21, 3, 0, 0}; an n of zero or less gives no numbers.
  for (int i = 0; i < n; ++i) r.Numeros.append(i < v.Numeros.size() ? v.Numeros[i] : uint8_t(0));
  return r;
}

QString TypeVersion::EnChaine(const TypeVersion& v, const QString& separateur, int depuis) {
  QStringList parties;
  for (qsizetype i = qMax(depuis, 0); i < v.Numeros.size(); ++i)
    parties.append(QString::number(v.Numeros[i]));
  return parties.join(separateur);
}

int TypeVersion::Comparer(const TypeVersion& a, const TypeVersion& b) {
  const qsizetype n = qMin(a.Numeros.size(), b.Numeros.size());
  for (qsizetype i = 0; i < n; ++i) {
    int r;
    if (ComparerOctets(a.Numeros[i], b.Numeros[i], r)) return r;
  }
  // Missing numbers are not read as zeros: {21, 0} ranks below {21, 0, 0}.
  return a.Numeros.size() < b.Numeros.size() ? -1 : a.Numeros.size() > b.Numeros.size() ? 1 : 0;
}

namespace {
template <class T>
bool Trois(const T& a, const T& b, int& r) {
  r = a < b ? -1 : (b < a ? 1 : 0);
  return r != 0;
}
int Signe(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

bool ComparerValeursOctet(uint8_t a, uint8_t b, int& r) { return Trois(a, b, r); }
bool ComparerOctets(uint8_t a, uint8_t b, int& r) { return Trois(a, b, r); }
bool ComparerCardinaux(uint32_t a, uint32_t b, int& r) { return Trois(a, b, r); }
bool ComparerReels(double a, double b, int& r) { return Trois(a, b, r); }

bool ComparerMemoire(const void* a, const void* b, size_t longueur, int& r) {
  // memcmp promises only a sign, hence Signe.
  r = longueur == 0 ? 0 : Signe(std::memcmp(a, b, longueur));
  return r != 0;
}

bool ComparerChainesSansCasse(const QString& a, const QString& b, int& r) {
  r = ComparerTexteLocale(a, b, Qt::CaseInsensitive);
  return r != 0;
}

bool ComparerChaines(const QString& a, const QString& b, int& r) {
  r = ComparerTexteLocale(a, b, Qt::CaseSensitive);
  // Collation may rank different texts as equal; comparing code units breaks the tie, so 0 is left
  // for identical strings.
  if (r == 0 && a != b) r = Signe(QString::compare(a, b));
  return r != 0;
}
