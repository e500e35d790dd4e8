/*
 * Gives durations and week sets the value methods that TParametreDe calls to write and read them,
 * along with their comparison. Each kind is streamed as one plain number, a double or an Int64.
 */
#include "objectmodel/values/ParametresCalendrier.h"

#include "objectmodel/values/FormateurDuree.h"

IPtr<IMetaInfo> TMethodesDuree::DeclarerMetaInfo() {
  return TSingletonMetaInfo::GetMetaInfo(GuidDe("{A826BDB1-A2DC-4F9F-8691-1B72E32AE392}"),
                                         QStringLiteral("TypeDuree"));
}
// Mode 1 (descending) negates the result, as for every other kind.
TypeResultatComparaison TMethodesDuree::Comparer(const TypeDuree& a, const TypeDuree& b, int mode, const void*) {
  return static_cast<TypeResultatComparaison>(TComparerDuree::ComparerDureesSelonMode(a, b, mode));
}
QString TMethodesDuree::Texte(const TypeDuree& v) { return TFormateurDureePourDebogage().DureeEnChaine(v); }
void TMethodesDuree::Serialiser(const TypeDuree& v, IFormatter* f, TClasseFormat) {
  f->EcrireDouble(v.FValeur);
}
void TMethodesDuree::Deserialiser(IFormatter* f, TClasseFormat, TypeDuree& v) {
  double lu = 0;
  // The number goes through lu first, so a failed read (-1) leaves v as it was.
  if (f->LireDouble(lu) != -1) v = TypeDuree::De(lu);
}

IPtr<IMetaInfo> TMethodesParametreDomaine::DeclarerMetaInfo() {
  return TSingletonMetaInfo::GetMetaInfo(GuidDe("{B4FD8BFA-4CC8-44D2-94F4-409DEE7B6160}"),
                                         QStringLiteral("TypeDomaine"));
}
TypeResultatComparaison TMethodesParametreDomaine::Comparer(const TypeDomaine& a, const TypeDomaine& b,
                                                            int mode, const void*) {
  const int64_t x = a.Image();
  const int64_t y = b.Image();
  // With images 3 and 5, x < y gives 1, so 5 comes first before SelonMode applies the mode. An
  // image with its top bit set is negative and falls after the non-negative ones. Testing instead
  // of subtracting avoids overflow between distant images.
  return kr_detail::SelonMode(x < y ? 1 : (x > y ? -1 : 0), mode);
}
void TMethodesParametreDomaine::Serialiser(const TypeDomaine& v, IFormatter* f, TClasseFormat) {
  f->EcrireInt64(v.Image());
}
void TMethodesParametreDomaine::Deserialiser(IFormatter* f, TClasseFormat, TypeDomaine& v) {
  int64_t lu = 0;
  if (f->LireInt64(lu) != -1) v = TypeDomaine::DepuisImage(lu);
}
