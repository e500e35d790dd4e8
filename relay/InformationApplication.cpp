#include "relay/InformationApplication.h"

#include <algorithm>

#include "relay/PaysDistribution.h"

namespace {

// The relay's product: its version, year, edition code and product code.
constexpr uint8_t NumerosVersionVR[] = {21, 0, 0, 15};
constexpr char NomVersionVR[] = "VELIMAR";
constexpr char AnneeVR[] = "2011";
constexpr char CodeEditionVR[] = "LORKA";
constexpr uint8_t OctetFinalVR = 3;
// The year of a version whose first number is 21, which the rule for other numbers would
// make 2019.
constexpr uint8_t NumeroAnnee2011 = 21;
constexpr int DecalageAnnee = 1998;
// The highest first number written as a plain version ("VELIMAR 8.3.1").
constexpr uint8_t DernierNumeroSansAnnee = 8;
// A count of numbers is taken up to this (a version's numbers are bytes; a larger count would
// only pad zeros).
constexpr int NombreNumerosMaximum = 255;

// The version's first n numbers (padded with zeros), n taken between `minimum` and the maximum.
TypeVersion NumerosGardes(const TypeVersion& version, int n, int minimum) {
  return TypeVersion::Tronquer(version, std::clamp(n, minimum, NombreNumerosMaximum));
}

}  // namespace

TInformationApplication::TInformationApplication(const QString& produit, const TypeVersion& version)
    : TObjetInterfacable(true), FVersion(version), FProduit(produit), FCodeLangue(CodeLanguePaysDistribution()) {}

QString TInformationApplication::FormaterVersion(const TypeVersion& version, int nbNumeros,
                                                 const QString& complement) {
  QString texte;
  if (!version.NomApplication.isEmpty()) {
    texte = version.NomApplication + QLatin1Char(' ');
    if (!complement.isEmpty()) texte += complement + QLatin1Char(' ');
  }
  return texte + TypeVersion::EnChaine(NumerosGardes(version, nbNumeros, 0));
}

TypeVersion VersionRelaisVR() {
  return TypeVersion::Creer({std::begin(NumerosVersionVR), std::end(NumerosVersionVR)}, QString::fromLatin1(NomVersionVR));
}

TInformationApplicationVR::TInformationApplicationVR(const QString& nom, const QString& composant,
                                                     const QString& nomAffiche, uint8_t genre)
    : TInformationApplication(QString::fromLatin1(NomVersionVR), VersionRelaisVR()) {
  FNom = nom;
  FNomAffiche = nomAffiche;
  FAnnee = QString::fromLatin1(AnneeVR);
  FNomAvecAnnee = FNom + QLatin1Char(' ') + FAnnee;
  FComposant = composant;
  FGenre = genre;
  FOctetFinal = OctetFinalVR;
}

QString TInformationApplicationVR::FormaterVersion(const TypeVersion& version, int nbNumeros,
                                                   const QString& complement) {
  (void)complement;
  return TitreProduit(version, false, nbNumeros, false);
}

QString TInformationApplicationVR::TitreProduit(const TypeVersion& version, bool avecRelais, int nbNumeros,
                                                bool avecEdition) {
  const TypeVersion gardes = NumerosGardes(version, nbNumeros, 1);
  if (gardes.Numeros.first() <= DernierNumeroSansAnnee)
    return FNom + QLatin1Char(' ') + TypeVersion::EnChaine(gardes);
  QString titre = avecRelais ? FNomAffiche : FNom;
  if (avecEdition) titre += QLatin1Char(' ') + QString::fromLatin1(CodeEditionVR) + QLatin1Char(' ');
  // A count of 0 is taken as 1, so the year is always there.
  titre += QLatin1Char(' ') + AnneeVersion(version);
  if (gardes.Numeros.size() > 1) titre += QStringLiteral(" - ") + TypeVersion::EnChaine(gardes, QStringLiteral("."), 1);
  return titre;
}

QString TInformationApplicationVR::TitreProduitCourant(bool avecRelais, int nbNumeros, bool avecEdition) {
  return TitreProduit(FVersion, avecRelais, nbNumeros, avecEdition);
}

QString TInformationApplicationVR::AnneeVersion(const TypeVersion& version) {
  const int premier = version.Numeros.isEmpty() ? 0 : version.Numeros.first();
  if (premier == NumeroAnnee2011) return QString::fromLatin1(AnneeVR);
  return QString::number(premier + DecalageAnnee);
}
