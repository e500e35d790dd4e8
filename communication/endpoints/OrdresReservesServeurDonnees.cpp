/*
 * Keeps one process-wide list of reserved classes and checks a class against it by inheritance,
 * stopping at the first match. A class name is first resolved through the meta-information.
 */
#include "communication/endpoints/OrdresReservesServeurDonnees.h"

#include <QList>

#include "objectmodel/meta/Classe.h"
#include "objectmodel/meta/MetaInfo.h"

namespace {
QList<const TClasse*>& Reservees() {
  // Built on first use, so classes can be reserved during static initialisation whatever the
  // order.
  static QList<const TClasse*> classes;
  return classes;
}
}  // namespace

void ReserverOrdreAuServeurDeDonnees(const TClasse& classe) {
  if (!Reservees().contains(&classe)) Reservees().append(&classe);
}

bool OrdreReserveAuServeurDeDonnees(const QString& nomClasse) {
  const IPtr<IMetaInfoClasse> meta = Interroger<IMetaInfoClasse>(TSingletonMetaInfo::GetMetaInfoParNom(nomClasse));
  const TClasse* classe = meta ? meta->GetClasse() : nullptr;
  return classe != nullptr && OrdreReserveAuServeurDeDonnees(*classe);
}

bool OrdreReserveAuServeurDeDonnees(const TClasse& classe) {
  for (const TClasse* reservee : Reservees())
    if (classe.HeriteDe(reservee)) return true;
  return false;
}
