#pragma once
// Orders that only the data server may have this process run: the user base's change orders
// and the base-load commands change what the relay believes about its users and connections,
// so they are run only when they arrive over the relay's own client link to the data server,
// never from a remote client. The libraries that declare such classes reserve them at
// registration; the endpoints ask OrdreAdmis before running a received order.

#include <QString>

class TClasse;

// Reserves the class and every class derived from it.
void ReserverOrdreAuServeurDeDonnees(const TClasse& classe);
// Whether the class of that meta-information name (any case) is reserved; false for a name
// that designates no known class.
[[nodiscard]] bool OrdreReserveAuServeurDeDonnees(const QString& nomClasse);
// The same for a class already looked up.
[[nodiscard]] bool OrdreReserveAuServeurDeDonnees(const TClasse& classe);
// Whether a received order of that class may run: always over the link to the data server,
// from anywhere else only when its class is not reserved.
[[nodiscard]] inline bool OrdreAdmis(const QString& nomClasse, bool recuDuServeurDeDonnees) {
  return recuDuServeurDeDonnees || !OrdreReserveAuServeurDeDonnees(nomClasse);
}
[[nodiscard]] inline bool OrdreAdmis(const TClasse& classe, bool recuDuServeurDeDonnees) {
  return recuDuServeurDeDonnees || !OrdreReserveAuServeurDeDonnees(classe);
}
