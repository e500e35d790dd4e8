#pragma once
// Durations as text. TCustomFormateurDuree is the base of the duration formatters;
// TFormateurDureePourDebogage writes "1.5 soit 1 jour 12 heures" and reads back the leading
// number ("NAN", "+ infini" and "- infini" for the special values).

#include <QString>

#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/values/Duree.h"
#include "objectmodel/values/Erreur.h"

KR_RESOURCESTRING(FormateurDuree_RS_ChaineEnDureeImpossible_S, "Impossible de convertir en durée la chaîne \"%s\".");

// The error of a text that is no duration: the message above, then a blank and the detail
// when one is given.
class TErreurChaineEnDuree : public TErreur {
  KR_OBJET_SERIALISABLE(TErreurChaineEnDuree, TErreur)

 public:
  explicit TErreurChaineEnDuree(const QString& AChaine, const QString& ADetail = {});
  // The virtual constructor (an empty error).
  template <class B>
  requires std::same_as<B, bool>
  explicit TErreurChaineEnDuree(B /*libererSurZero*/) : TErreur(QString()) {}
};

class TCustomFormateurDuree {
 public:
  TCustomFormateurDuree() = default;
  virtual ~TCustomFormateurDuree() = default;
  TCustomFormateurDuree(const TCustomFormateurDuree&) = delete;
  TCustomFormateurDuree& operator=(const TCustomFormateurDuree&) = delete;

  [[nodiscard]] virtual QString DureeEnChaine(const TypeDuree& ADuree) = 0;
  // Null on success; otherwise the error, which the caller then holds.
  [[nodiscard]] virtual IPtr<TErreurChaineEnDuree> TryChaineEnDuree(const QString& AChaine, TypeDuree& ADuree) = 0;

  // The duration read, or ADefaut when the text is none.
  [[nodiscard]] TypeDuree ChaineEnDureeDef(const QString& AChaine, const TypeDuree& ADefaut);
  // The duration read; raises Exception with the error's text when the text is none.
  [[nodiscard]] TypeDuree ChaineEnDuree(const QString& AChaine);
};

class TFormateurDureePourDebogage : public TCustomFormateurDuree {
 public:
  // "NAN", "+ infini", "- infini", "0"; otherwise the value ("." for decimals), " soit" and
  // the days, hours, minutes, seconds and milliseconds it makes.
  QString DureeEnChaine(const TypeDuree& ADuree) override;
  // "NAN", "+ infini", "- infini", or the text up to its first blank read as a number with
  // "." for decimals; on failure the duration is NaN.
  IPtr<TErreurChaineEnDuree> TryChaineEnDuree(const QString& AChaine, TypeDuree& ADuree) override;
};

// Declares the serialisable error class (object model's registration).
void EnregistrerDurees();
