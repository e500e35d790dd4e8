/*
 * Writes a duration as a number of days followed by its breakdown into units, and reads back only
 * the leading number. The base class builds both of its reading forms on TryChaineEnDuree, whose
 * non-null result means failure: one form answers the default, the other raises the error's text.
 */
#include "objectmodel/values/FormateurDuree.h"

#include <cmath>
#include <limits>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"

namespace {

const QString TexteNaN = QStringLiteral("NAN");
const QString TextePlusInfini = QStringLiteral("+ infini");
const QString TexteMoinsInfini = QStringLiteral("- infini");

struct TUnite {
  double Facteur;
  const char* Singulier;
  const char* Pluriel;
};
// Each factor converts what is left of the unit before it: days to hours by 24, hours to minutes
// by 60. The order of the rows is therefore part of the calculation.
constexpr TUnite Unites[] = {
    {1, "jour", "jours"},
    {24, "heure", "heures"},
    {60, "minute", "minutes"},
    {60, "seconde", "secondes"},
    {1000, "milli-seconde", "milli-secondes"},
};

}  // namespace

TErreurChaineEnDuree::TErreurChaineEnDuree(const QString& AChaine, const QString& ADetail)
    : TErreur(Format(LoadResString(FormateurDuree_RS_ChaineEnDureeImpossible_S), {AChaine}) +
              (ADetail.isEmpty() ? QString() : QLatin1Char(' ') + ADetail)) {}

TypeDuree TCustomFormateurDuree::ChaineEnDureeDef(const QString& AChaine, const TypeDuree& ADefaut) {
  TypeDuree d;
  return TryChaineEnDuree(AChaine, d) ? ADefaut : d;
}

TypeDuree TCustomFormateurDuree::ChaineEnDuree(const QString& AChaine) {
  TypeDuree d;
  if (const IPtr<TErreurChaineEnDuree> erreur = TryChaineEnDuree(AChaine, d)) throw Exception(erreur->GetTexte());
  return d;
}

QString TFormateurDureePourDebogage::DureeEnChaine(const TypeDuree& ADuree) {
  double v = ADuree.FValeur;
  if (std::isnan(v)) return TexteNaN;
  if (std::isinf(v)) return v > 0 ? TextePlusInfini : TexteMoinsInfini;
  // The tolerant equality also catches tiny values: 1E-13 day is written "0".
  if (ADuree == 0.0) return QStringLiteral("0");
  QString r = QString::number(v, 'g', 15) + QStringLiteral(" soit");
  if (v < 0) {
    r += QStringLiteral("- ");
    v = -v;
  }
  // 1.5 gives 1 day and leaves 0.5; 0.5 x 24 gives 12 hours and leaves 0, so the smaller units
  // write nothing.
  for (const TUnite& u : Unites) {
    v *= u.Facteur;
    const double k = std::trunc(v);
    if (k == 1)
      r += QStringLiteral(" 1 ") + QLatin1String(u.Singulier);
    else if (k > 1)
      r += QLatin1Char(' ') + QString::number(k, 'f', 0) + QLatin1Char(' ') + QLatin1String(u.Pluriel);
    v -= k;
  }
  return r;
}

IPtr<TErreurChaineEnDuree> TFormateurDureePourDebogage::TryChaineEnDuree(const QString& AChaine, TypeDuree& ADuree) {
  // The special texts are tested before the cut at the first blank, which would reduce "+ infini"
  // to "+".
  if (AChaine == TexteNaN) {
    ADuree = TypeDuree::Aucune();
    return {};
  }
  if (AChaine == TextePlusInfini || AChaine == TexteMoinsInfini) {
    const double infini = std::numeric_limits<double>::infinity();
    ADuree = TypeDuree::De(AChaine == TextePlusInfini ? infini : -infini);
    return {};
  }
  // "1.5 soit 1 jour 12 heures" is cut to "1.5"; the breakdown after the blank is not checked
  // against it.
  const qsizetype blanc = AChaine.indexOf(QLatin1Char(' '));
  const QString tete = blanc < 0 ? AChaine : AChaine.left(blanc);
  bool ok = false;
  const double v = tete.toDouble(&ok);
  if (!ok) {
    ADuree = TypeDuree::Aucune();
    return IPtr<TErreurChaineEnDuree>(Creer<TErreurChaineEnDuree>(AChaine));
  }
  ADuree = TypeDuree::De(v);
  return {};
}

void EnregistrerDurees() { TErreurChaineEnDuree::DeclarerMetaInfoClasse(); }
