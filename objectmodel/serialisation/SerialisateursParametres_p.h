#pragma once
// Private to the parameter serialisers: what their files share about value bytes and
// containers.

#include <vector>

#include "objectmodel/serialisation/SerialisateursParametres.h"

namespace kr_serialisateurs {

inline uint8_t* Octets(void* adresse, int64_t decalage) { return static_cast<uint8_t*>(adresse) + decalage; }

// A container whose value is a zero-filled block of bytes.
class TConteneurOctets : public TConteneurParametre {
 public:
  TConteneurOctets(const QString& nom, int32_t taille)
      : TConteneurParametre(nom, nullptr), FValeur(static_cast<size_t>(qMax(0, taille)) + 1, 0) {
    FAdresseValeur = FValeur.data();
  }
  std::vector<uint8_t> FValeur;
};

template <class C>
C* En(TConteneurParametre* conteneur) {
  return static_cast<C*>(conteneur);
}

// Reads a value of `parametre` into its container, then copies it into `place`, which owns it
// from then on (the container only mirrors it). A value read in part is copied into place
// too before the error goes on, so that its owner empties it.
inline void LireEnPlace(TInfoParametreServiceInvocable& parametre, TConteneurParametre* conteneur, IFormatter* f,
                        bool contenuSeul, void* place) {
  try {
    parametre.DeserialiserValeur(conteneur, f, contenuSeul);
  } catch (...) {
    parametre.CopierValeur(conteneur->FAdresseValeur, place, false);
    throw;
  }
  parametre.CopierValeur(conteneur->FAdresseValeur, place, false);
}

}  // namespace kr_serialisateurs
