/*
 * Resolves a name to a parameter and reads its value as one of eight kinds, every kind getter
 * being an instance of the header's Get or TryGet template. Both templates look the name up
 * through GetParametre and then cast the object to the requested class, so absence and kind
 * mismatch are each handled in one place.
 */
#include "objectmodel/values/DictionnaireParametres.h"

#include "objectmodel/values/Erreur.h"
#include "objectmodel/tables/NetException.h"

void TDictionnaireParametres::AddOrSetValue(const QString& nom, const IPtr<ICustomParametre>& parametre) {
  // A null parameter is stored like any other: ContainsKey and Count then see the name, while
  // GetParametre treats it as absent.
  FParametres.insert(nom, parametre);
}

TCustomParametre* TDictionnaireParametres::GetParametre(const QString& nomParametre) const {
  const auto it = FParametres.constFind(nomParametre);
  // The end test must come first, since *it is not valid there. The returned pointer holds no
  // reference, so replacing or removing the entry can leave it dangling.
  return it == FParametres.constEnd() || !*it ? nullptr : (*it)->Objet();
}

// Get uses its pointer right after this call and so relies on it never returning.
void TDictionnaireParametres::LeverNomInconnu() {
  throw EExceptionLectureFichier(
      IPtr<IResultat>(Creer<TErreur>(LoadResString(Parametres_RS_NomParametreInconnu))));
}

bool TDictionnaireParametres::GetBoolean(const QString& n) const { return Get<TParametreBooleen>(n); }
int32_t TDictionnaireParametres::GetInteger(const QString& n) const { return Get<TParametreInteger>(n); }
uint32_t TDictionnaireParametres::GetCardinal(const QString& n) const { return Get<TParametreCardinal>(n); }
QString TDictionnaireParametres::GetChaine(const QString& n) const { return Get<TParametreString>(n); }
double TDictionnaireParametres::GetReal(const QString& n) const { return Get<TParametreReal>(n); }
TDateTime TDictionnaireParametres::GetDateTime(const QString& n) const { return Get<TParametreDateTime>(n); }
int64_t TDictionnaireParametres::GetInt64(const QString& n) const { return Get<TParametreInt64>(n); }
TypeDomaine TDictionnaireParametres::GetDomaine(const QString& n) const { return Get<TParametreDomaine>(n); }

// A false return leaves v as it was, so a caller can preload a default.
bool TDictionnaireParametres::TryGetBoolean(const QString& n, bool& v) const {
  return TryGet<TParametreBooleen>(n, v);
}
bool TDictionnaireParametres::TryGetInteger(const QString& n, int32_t& v) const {
  return TryGet<TParametreInteger>(n, v);
}
bool TDictionnaireParametres::TryGetCardinal(const QString& n, uint32_t& v) const {
  return TryGet<TParametreCardinal>(n, v);
}
bool TDictionnaireParametres::TryGetChaine(const QString& n, QString& v) const {
  return TryGet<TParametreString>(n, v);
}
bool TDictionnaireParametres::TryGetReal(const QString& n, double& v) const {
  return TryGet<TParametreReal>(n, v);
}
bool TDictionnaireParametres::TryGetDateTime(const QString& n, TDateTime& v) const {
  return TryGet<TParametreDateTime>(n, v);
}
bool TDictionnaireParametres::TryGetInt64(const QString& n, int64_t& v) const {
  return TryGet<TParametreInt64>(n, v);
}
bool TDictionnaireParametres::TryGetDomaine(const QString& n, TypeDomaine& v) const {
  return TryGet<TParametreDomaine>(n, v);
}
