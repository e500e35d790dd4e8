#pragma once
// The kinds and states a connection record uses: the kind of a process and its display name,
// the status of a connection (logged in or asking), the base a client asked for and the login
// mode. Each is one byte.

#include <QString>
#include <cstdint>

// Kind of a process.
enum TypeGenreProcess : uint8_t {
  GP_Inconnu = 0,
  GP_Controleur = 1,
  GP_Serveur = 2,
  GP_Client = 3,
  GP_ServeurHttp = 4,
  GP_Relais = 5,
  GP_ServiceWeb = 6,
};
// The name journal texts give a kind ("Inconnu", "Controleur", ...); "Inconnu" for a value
// outside the enumeration (the byte can come from a peer).
[[nodiscard]] QString NomGenreProcess(TypeGenreProcess genre);

// Status of a connection: granted (below DemandeModif) or asked for.
enum TypeStatutConnection : uint8_t {
  AutoriseModif = 0,
  AutoriseModifRestreinte = 1,
  AutoriseConsult = 2,
  DemandeModif = 3,
  DemandeModifRestreinte = 4,
  DemandeConsult = 5,
  NonAutorise = 6,
  DemandeInvite = 7,
  DemandeAdmin = 8,
  DemandeAutomatique = 9,
};
// A connection counts as logged in when its status is below DemandeModif.
[[nodiscard]] constexpr bool EstLogue(TypeStatutConnection statut) { return statut < DemandeModif; }

// The base a client asked for.
enum TypeGenreBaseDemandee : uint8_t {
  GBD_Nul = 0,
  GBD_BasePubliee = 1,
  GBD_BaseAnneePrecedente = 2,
  GBD_BaseArchive = 3,
  GBD_BaseSauvegarde = 4,
};

enum TypeModeDeLogin : uint8_t {
  ML_ModeAdministratif = 0,
  ML_ModeEnseignant = 1,
  ML_VieScolaire = 2,
};
