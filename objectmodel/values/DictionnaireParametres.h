#pragma once
// A dictionary of named typed parameters (exact, case-sensitive names), read by kind:
// TryGet… answers False for an absent name; Get… raises EExceptionLectureFichier carrying a
// TErreur "Nom de paramètres inconnu". A parameter of another kind raises EInvalidCast.
// Main thread only.

#include <QHash>
#include <QString>
#include <QStringList>

#include "objectmodel/values/Parametres.h"
#include "objectmodel/values/ParametresCalendrier.h"

KR_RESOURCESTRING(Parametres_RS_NomParametreInconnu, "Nom de paramètres inconnu");

class TDictionnaireParametres {
 public:
  TDictionnaireParametres() = default;
  // Copyable: the copies share the parameters.

  // Adds the parameter under the name, replacing any previous one.
  void AddOrSetValue(const QString& nom, const IPtr<ICustomParametre>& parametre);
  void Remove(const QString& nom) { FParametres.remove(nom); }
  [[nodiscard]] bool ContainsKey(const QString& nom) const { return FParametres.contains(nom); }
  [[nodiscard]] qsizetype Count() const { return FParametres.size(); }
  // The names, sorted.
  [[nodiscard]] QStringList Noms() const {
    QStringList noms = FParametres.keys();
    noms.sort();
    return noms;
  }

  // The parameter; null when absent.
  [[nodiscard]] TCustomParametre* GetParametre(const QString& nomParametre) const;

  [[nodiscard]] bool GetBoolean(const QString& nomParametre) const;
  [[nodiscard]] int32_t GetInteger(const QString& nomParametre) const;
  [[nodiscard]] uint32_t GetCardinal(const QString& nomParametre) const;
  [[nodiscard]] QString GetChaine(const QString& nomParametre) const;
  [[nodiscard]] double GetReal(const QString& nomParametre) const;
  [[nodiscard]] TDateTime GetDateTime(const QString& nomParametre) const;
  [[nodiscard]] int64_t GetInt64(const QString& nomParametre) const;
  [[nodiscard]] TypeDomaine GetDomaine(const QString& nomParametre) const;

  bool TryGetBoolean(const QString& nomParametre, bool& valeur) const;
  bool TryGetInteger(const QString& nomParametre, int32_t& valeur) const;
  bool TryGetCardinal(const QString& nomParametre, uint32_t& valeur) const;
  bool TryGetChaine(const QString& nomParametre, QString& valeur) const;
  bool TryGetReal(const QString& nomParametre, double& valeur) const;
  bool TryGetDateTime(const QString& nomParametre, TDateTime& valeur) const;
  bool TryGetInt64(const QString& nomParametre, int64_t& valeur) const;
  bool TryGetDomaine(const QString& nomParametre, TypeDomaine& valeur) const;

  // The value of the parameter of kind class P (TParametreCardinal…): TryGet / Get.
  template <class P>
  bool TryGet(const QString& nomParametre, typename P::TValeur& valeur) const {
    TCustomParametre* p = GetParametre(nomParametre);
    if (!p) return false;
    valeur = Convertir<P>(p)->GetValeur();
    return true;
  }
  template <class P>
  [[nodiscard]] typename P::TValeur Get(const QString& nomParametre) const {
    TCustomParametre* p = GetParametre(nomParametre);
    if (!p) LeverNomInconnu();
    return Convertir<P>(p)->GetValeur();
  }

 private:
  template <class P>
  static P* Convertir(TCustomParametre* p) {
    auto* r = dynamic_cast<P*>(p);
    if (!r) LeverTranstypageInvalide();
    return r;
  }
  [[noreturn]] static void LeverNomInconnu();

  QHash<QString, IPtr<ICustomParametre>> FParametres;
};
