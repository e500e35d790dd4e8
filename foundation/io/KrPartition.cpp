/*
 * Answers whether the volume holding a path is remote, and gives its serial number if it is fixed,
 * by filtering what the platform functions report.
 */
#include "foundation/io/KrPartition.h"

#include "platform/Volumes.h"

uint32_t TKrPartition::GetVolumeInformation(const QString& APartionName) {
  TInfosVolume infos;
  if (APartionName.isEmpty() || !LireInfosVolume(APartionName, infos)) return 0;
  if (TypeLecteurDeChemin(APartionName) != TypeLecteur::Fixe) return 0;  // remote, removable, optical...
  return infos.NumeroSerie;
}

bool TKrPartition::EstDisqueDistant(const QString& APartionName) {
  if (APartionName.isEmpty()) return false;
  return TypeLecteurDeChemin(APartionName) == TypeLecteur::Distant;
}
