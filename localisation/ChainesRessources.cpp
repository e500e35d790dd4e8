/*
 * Finds resource strings in the generated table, by binary search for a name and by direct index
 * for an identifier.
 */
#include "localisation/ChainesRessources.h"

#include <algorithm>
#include <cstring>

uint32_t IdentifiantChaineRessource(const char* ANom) {
  const auto table = TableChainesRessources();
  const auto it = std::lower_bound(table.begin(), table.end(), ANom, [](const auto& c, const char* nom) {
    // The search relies on the table being in strcmp order.
    return std::strcmp(c.Nom, nom) < 0;
  });
  return it != table.end() && std::strcmp(it->Nom, ANom) == 0 ? it->Identifiant : 0;
}

QString LoadStr(uint32_t AIdentifiant) {
  const auto table = TableChainesRessources();
  // Refusing larger identifiers first keeps the unsigned subtraction from wrapping. With 65535 at
  // the front, 65533 gives rank 2.
  if (table.empty() || AIdentifiant > table.front().Identifiant) return {};
  const std::size_t rang = table.front().Identifiant - AIdentifiant;
  return rang < table.size() ? QString::fromUtf8(table[rang].Texte) : QString();
}
