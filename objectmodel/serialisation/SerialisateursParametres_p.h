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

}  // namespace kr_serialisateurs
