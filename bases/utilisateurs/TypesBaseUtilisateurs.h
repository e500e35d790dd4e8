#pragma once
// The records of the user base: users, user groups, server profiles, a user's group within a
// profile, and online-service accounts. Every record carries an `Ident` that is the same on
// every copy of the base; the `Numero...` fields hold article numbers, which are local to one
// copy. `Synchronise` is the merge's working mark.

#include <netinet/in.h>

#include <QString>
#include <cstdint>
#include <vector>

#include "foundation/kernel/ResourceStrings.h"
#include "foundation/time/KrDateTime.h"
#include "objectmodel/values/ChampsCryptes.h"
#include "objectmodel/meta/TypeInfo.h"

enum TypeGenreUtilisateur : uint8_t {
  GU_SuperUtilisateur = 0,
  GU_Invite = 1,
  GU_ENT = 2,
  GU_SSO = 3,
  GU_Standard = 4,
};
KR_TYPEINFO_ENUMERATION(TypeGenreUtilisateur, "GU_SuperUtilisateur", "GU_Invite", "GU_ENT", "GU_SSO",
                        "GU_Standard")

enum TypeGenreAutorisation : uint8_t {
  GA_Admin = 0,
  GA_Modif = 1,
  GA_ModifRestreinte = 2,
  GA_Consult = 3,
};
KR_TYPEINFO_ENUMERATION(TypeGenreAutorisation, "GA_Admin", "GA_Modif", "GA_ModifRestreinte", "GA_Consult")

enum TypeEtatTamiro : uint8_t {
  ETM_DemandeCreation = 0,
  ETM_EchecCreation = 1,
  ETM_Normal = 2,
  ETM_DemandeModification = 3,
  ETM_EchecModification = 4,
  ETM_Fantome = 5,
  ETM_DemandeSuppression = 6,
};
KR_TYPEINFO_ENUMERATION(TypeEtatTamiro, "ETM_DemandeCreation", "ETM_EchecCreation", "ETM_Normal",
                        "ETM_DemandeModification", "ETM_EchecModification", "ETM_Fantome",
                        "ETM_DemandeSuppression")

KR_RESOURCESTRING(TypesBaseUtilisateurs_RS_TamiroNonActive, "Tamiro non activé");
KR_RESOURCESTRING(TypesBaseUtilisateurs_RS_TamiroErreurActivation, "Erreur d'activation de Tamiro");
KR_RESOURCESTRING(TypesBaseUtilisateurs_RS_TamiroActif, "Tamiro actif");
// The display text of an account state (empty for the states that have none).
[[nodiscard]] QString TexteEtatTamiro(TypeEtatTamiro etat);

// A group's detailed rights: carried and stored, never interpreted here.
using TypeDroitsGroupe = std::vector<uint8_t>;
KR_TYPEINFO_TABLEAU(TypeDroitsGroupe, uint8_t)

struct TypeUtilisateur {
  uint32_t Ident = 0;
  TypeGenreUtilisateur GenreUtilisateur = GU_SuperUtilisateur;
  QString NomUtilisateur;  // unique
  TypeLoginCrypte LoginUtilisateur{};  // unique by decoded login, case ignored
  TypeMotDePasseCrypte MotDePasse{};
  bool MDPModifiable = false;
  bool AdminPotentiel = false;
  QString Email;
  QString IdentifiantLDAP;
  bool Synchronise = false;
  uint32_t NumeroTamiro = 0;  // article number in the online-service accounts, 0 for none
};
KR_TYPEINFO_RECORD(TypeUtilisateur, KR_CHAMP(TypeUtilisateur, Ident), KR_CHAMP(TypeUtilisateur, GenreUtilisateur),
                   KR_CHAMP(TypeUtilisateur, NomUtilisateur), KR_CHAMP(TypeUtilisateur, LoginUtilisateur),
                   KR_CHAMP(TypeUtilisateur, MotDePasse), KR_CHAMP(TypeUtilisateur, MDPModifiable),
                   KR_CHAMP(TypeUtilisateur, AdminPotentiel), KR_CHAMP(TypeUtilisateur, Email),
                   KR_CHAMP(TypeUtilisateur, IdentifiantLDAP), KR_CHAMP(TypeUtilisateur, Synchronise),
                   KR_CHAMP(TypeUtilisateur, NumeroTamiro))

struct TypeGroupeUtilisateurs {
  uint32_t Ident = 0;
  QString Nom;  // unique
  TypeGenreAutorisation Autorisations = GA_Admin;
  TypeDroitsGroupe Droits;
  bool DeconnexionAuto = false;
  uint32_t DelaiDeconnexion = 0;
  bool Synchronise = false;
  uint32_t NumeroTamiro = 0;
};
KR_TYPEINFO_RECORD(TypeGroupeUtilisateurs, KR_CHAMP(TypeGroupeUtilisateurs, Ident),
                   KR_CHAMP(TypeGroupeUtilisateurs, Nom), KR_CHAMP(TypeGroupeUtilisateurs, Autorisations),
                   KR_CHAMP(TypeGroupeUtilisateurs, Droits), KR_CHAMP(TypeGroupeUtilisateurs, DeconnexionAuto),
                   KR_CHAMP(TypeGroupeUtilisateurs, DelaiDeconnexion),
                   KR_CHAMP(TypeGroupeUtilisateurs, Synchronise), KR_CHAMP(TypeGroupeUtilisateurs, NumeroTamiro))

// One data server configuration.
struct TypeProfilServeur {
  uint32_t Ident = 0;
  QString Nom;            // unique
  QString PortTcpEcoute;  // unique
  QString BaseAssociee;
  QString PosteHote;
  sockaddr_in AdresseHote{};
  bool Charge = false;
  bool EnService = false;
  bool Iconifier = false;
  bool DemarrerEnService = false;
  TDateTime HeureActivation = 0;
  bool Synchronise = false;
};
KR_TYPEINFO_RECORD(TypeProfilServeur, KR_CHAMP(TypeProfilServeur, Ident), KR_CHAMP(TypeProfilServeur, Nom),
                   KR_CHAMP(TypeProfilServeur, PortTcpEcoute), KR_CHAMP(TypeProfilServeur, BaseAssociee),
                   KR_CHAMP(TypeProfilServeur, PosteHote), KR_CHAMP_BRUT(TypeProfilServeur, AdresseHote),
                   KR_CHAMP(TypeProfilServeur, Charge), KR_CHAMP(TypeProfilServeur, EnService),
                   KR_CHAMP(TypeProfilServeur, Iconifier), KR_CHAMP(TypeProfilServeur, DemarrerEnService),
                   KR_CHAMP(TypeProfilServeur, HeureActivation), KR_CHAMP(TypeProfilServeur, Synchronise))

// A user's group within one server profile.
struct TypeAffectationUtilisateur {
  uint32_t Ident = 0;
  uint32_t NumeroProfilServeur = 0;
  uint32_t NumeroGroupeUtilisateurs = 0;
  uint32_t NumeroUtilisateur = 0;
  bool Synchronise = false;
};
KR_TYPEINFO_RECORD(TypeAffectationUtilisateur, KR_CHAMP(TypeAffectationUtilisateur, Ident),
                   KR_CHAMP(TypeAffectationUtilisateur, NumeroProfilServeur),
                   KR_CHAMP(TypeAffectationUtilisateur, NumeroGroupeUtilisateurs),
                   KR_CHAMP(TypeAffectationUtilisateur, NumeroUtilisateur),
                   KR_CHAMP(TypeAffectationUtilisateur, Synchronise))

// An online-service account.
struct TypeTamiro {
  uint32_t Ident = 0;
  QString Email;
  TypeMotDePasseCrypte MotDePasse{};
  QString Guid;
  TypeEtatTamiro Etat = ETM_DemandeCreation;
  QString Details;
  bool Synchronise = false;
};
KR_TYPEINFO_RECORD(TypeTamiro, KR_CHAMP(TypeTamiro, Ident), KR_CHAMP(TypeTamiro, Email),
                   KR_CHAMP(TypeTamiro, MotDePasse), KR_CHAMP(TypeTamiro, Guid), KR_CHAMP(TypeTamiro, Etat),
                   KR_CHAMP(TypeTamiro, Details), KR_CHAMP(TypeTamiro, Synchronise))
