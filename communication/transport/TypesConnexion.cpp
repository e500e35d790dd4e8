/*
 * Finds a process kind's journal name by using its value as table index, so the names must follow
 * the enumeration's order.
 */
#include "communication/transport/TypesConnexion.h"

#include <array>

QString NomGenreProcess(TypeGenreProcess genre) {
  static constexpr std::array<const char*, 7> Noms = {"Inconnu",     "Controleur", "Serveur",   "Client",
                                                      "ServeurHttp", "Relais",     "ServiceWeb"};
  return QString::fromLatin1(genre < Noms.size() ? Noms[genre] : Noms[GP_Inconnu]);
}
