#include "bases/NetBaseMonoFichier.h"

bool TNetBaseMonoFichier::VersionSuffisante(const QList<uint8_t>& version) {
  return TypeVersion::InferieurOuEgal(TypeVersion::Creer(version), VersionCourante());
}

void TNetBaseMonoFichier::PersistanceEnAttente(TXiClientServeur_* xi) {
  if (xi) xi->SetPersistance(IPtr<IPersistanceXi>(::Creer<TPersistanceBidonPourIdentsAuto>(xi)));
}
