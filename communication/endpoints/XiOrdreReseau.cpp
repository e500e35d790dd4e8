/*
 * Registers network orders in a vector sorted by id, finds them by binary search and runs their
 * handlers. Both registration forms end in the one that inserts. The lookups share Position and
 * differ in what they hand out: a raw pointer, a shared entry or a copy.
 */
#include "communication/endpoints/XiOrdreReseau.h"

#include <algorithm>

#include "foundation/kernel/KrExceptions.h"

void TXiOrdreReseau::EnregistrerOrdre(uint32_t aOrdreId, const QString& aNom, uint32_t aTailleMin,
                                      uint32_t aTailleMax, TypeTraitementOrdre aTraitement) {
  auto o = std::make_shared<TypeOrdreReseau>();
  o->OrdreID = aOrdreId;
  o->Nom = aNom;
  o->TailleMin = std::min(aTailleMin, TailleMaxTrame);
  o->TailleMax = std::min(aTailleMax, TailleMaxTrame);
  o->TraitementOrdre = std::move(aTraitement);
  // Insertion goes after entries of equal id, while Position stops at the first. Adding 5 to 3, 5,
  // 8 gives 3, 5, 5, 8 and lookups still find the older 5, so a duplicate does not replace it.
  const auto position = std::upper_bound(
      FOrdres.begin(), FOrdres.end(), aOrdreId,
      [](uint32_t id, const std::shared_ptr<const TypeOrdreReseau>& e) { return id < e->OrdreID; });
  FOrdres.insert(position, std::move(o));
}

void TXiOrdreReseau::EnregistrerOrdre(uint32_t aOrdreId, TypeTraitementOrdre aTraitement) {
  const TypeDefinitionOrdre* d = DefinitionOrdre(aOrdreId);
  if (!d)
    throw EArgumentException(QStringLiteral("Ordre réseau 0x%1 inconnu du protocole").arg(aOrdreId, 0, 16));
  EnregistrerOrdre(aOrdreId, QString::fromLatin1(d->Nom), d->TailleMin, d->TailleMax, std::move(aTraitement));
}

std::vector<std::shared_ptr<const TypeOrdreReseau>>::const_iterator TXiOrdreReseau::Position(
    uint32_t aOrdreId) const {
  const auto it = std::lower_bound(
      FOrdres.begin(), FOrdres.end(), aOrdreId,
      [](const std::shared_ptr<const TypeOrdreReseau>& e, uint32_t id) { return e->OrdreID < id; });
  // The search stops at the first id not below the one sought: 4 in a table of 3, 5 lands on 5,
  // hence the equality test.
  return it != FOrdres.end() && (*it)->OrdreID == aOrdreId ? it : FOrdres.end();
}

const TypeOrdreReseau* TXiOrdreReseau::ChercherOrdre(uint32_t aOrdreId) const {
  const auto it = Position(aOrdreId);
  return it != FOrdres.end() ? it->get() : nullptr;
}

std::shared_ptr<const TypeOrdreReseau> TXiOrdreReseau::ChercherEntree(uint32_t aOrdreId) const {
  const auto it = Position(aOrdreId);
  return it != FOrdres.end() ? *it : nullptr;
}

bool TXiOrdreReseau::ChercherOrdre(uint32_t aOrdreId, TypeOrdreReseau& aOrdre) const {
  const TypeOrdreReseau* o = ChercherOrdre(aOrdreId);
  if (!o) return false;
  aOrdre = *o;
  return true;
}

bool TXiOrdreReseau::ExecuterTraitement(const TypeOrdreReseau& aOrdre, const sockaddr_in& aAdresseDistant,
                                        const TypeInfosEchange& aInfosEchange, uint32_t aOrdreId,
                                        const uint8_t* aParametre, uint32_t aTaille) {
  if (!aOrdre.TraitementOrdre) return false;
  // The handler takes references; local copies keep them valid even if it changes or destroys the
  // objects the caller passed.
  const sockaddr_in adresse = aAdresseDistant;
  const TypeInfosEchange infos = aInfosEchange;
  try {
    return aOrdre.TraitementOrdre(adresse, infos, aOrdreId, aParametre, aTaille);
  } catch (const Exception&) {
    return false;
  }
}
