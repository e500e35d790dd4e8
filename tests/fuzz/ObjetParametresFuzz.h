#pragma once
// A serialisable object with a property of every kind (TParametreDomaine declared first), read by
// parametres_types_fuzz and written into its seeds by fuzz_corpus.

#include "objectmodel/values/ArrayOfString.h"
#include "objectmodel/values/ParametresCalendrier.h"
#include "objectmodel/serialisation/Serializable.h"

class TObjetParametresFuzz : public TSerializable {
  KR_SERIALIZABLE(TObjetParametresFuzz, TSerializable, ProprieteDe<QString>("Texte", 0),
                  ProprieteDe<uint32_t>("Nombre", 1), ProprieteDe<int32_t>("Entier", 2),
                  ProprieteDe<int64_t>("Grand", 3), ProprieteDe<bool>("Drapeau", 4),
                  ProprieteDe<float>("Simple", 5), ProprieteDe<double>("Reel", 6),
                  ProprieteNommee("Quand", TTypeKind::tkFloat, "TDateTime", 7),
                  ProprieteDe<TObjetSerialisable*>("Objet", 8), ProprieteDe<IPtr<IInterface>>("Service", 9),
                  ProprieteDe<TypeDuree>("Duree", 10), ProprieteDe<TypeDomaine>("Semaines", 11))
 public:
  using TSerializable::Parametre;
  using TSerializable::TSerializable;
};

// The readers of parametres_types_fuzz, selected by bits 2-7 of the input's first byte (modulo
// their number): the parameter kinds in this order, the array of texts, then TObjetParametresFuzz
// read as an object.
inline const TClasseObjetSerialisable* const KClassesParametresFuzz[] = {
    &TParametreBooleen::Classe(), &TParametreCardinal::Classe(),  &TParametreDateTime::Classe(),
    &TParametreInt64::Classe(),   &TParametreInteger::Classe(),   &TParametreReal::Classe(),
    &TParametreString::Classe(),  &TParametreInterface::Classe(), &TParametreObject::Classe(),
    &TParametreSingle::Classe(),  &TParametreDuree::Classe(),     &TParametreDomaine::Classe(),
    &TArrayOfString::Classe(),
};
// The array of texts among them.
inline constexpr int KLecteurArrayFuzz = 12;
inline constexpr int KNombreLecteursParametresFuzz = static_cast<int>(std::size(KClassesParametresFuzz)) + 1;
