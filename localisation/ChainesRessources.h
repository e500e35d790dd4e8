#pragma once
// The program's resource strings as the build numbered them: the generated table (names in
// byte order, identifiers from 65535 down, French texts) and the "DRC" text made from the same
// list, a resource of the program (":/DRC"). LoadStr reads the table by identifier (French,
// never translated); IdentifiantChaineRessource gives the identifier of a name.

#include <QString>
#include <cstdint>
#include <span>

struct TChaineRessourceProgramme {
  const char* Nom;
  uint32_t Identifiant;
  const char* Texte;  // UTF-8
};

// Written at build time: sorted by name, the identifier of rank k being 65535 - k.
[[nodiscard]] std::span<const TChaineRessourceProgramme> TableChainesRessources();

// The path of the "DRC" text among the program's resources.
inline constexpr char CheminRessourceDRC[] = ":/DRC";

// The identifier of the resource string of that name, 0 when the program declares none.
[[nodiscard]] uint32_t IdentifiantChaineRessource(const char* ANom);

// The French text of the identifier, empty when the program has none.
[[nodiscard]] QString LoadStr(uint32_t AIdentifiant);
