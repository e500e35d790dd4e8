#pragma once
// The administrator authentication of the relay (IAdministrationAuthentification): the login
// dialog for the supervisor "SPR". Only the user base's supervisor (GU_SuperUtilisateur) is
// accepted, whatever user the login designates. An empty supervisor password is accepted,
// as sites rely on it, but every such login is written to the "Sécurité" journal as a warning.
// Holds nothing. Main thread only.

#include "bases/administration/I_AdministrationAuthentification.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(AdminServeurAuthentification_RS_ConnexionAdministrateur, "Connexion de l'administrateur");
KR_RESOURCESTRING(AdminServeurAuthentification_RS_CategorieSecurite, "Sécurité");
KR_RESOURCESTRING(AdminServeurAuthentification_RS_MotDePasseVide,
                  "Le superviseur s'est connecté avec un mot de passe vide.");
KR_RESOURCESTRING(AdminServeurAuthentification_RS_PasSuperviseur_S,
                  "Connexion de l'administrateur refusée : l'utilisateur \"%s\" n'est pas le superviseur.");

// The supervisor's login.
inline const QString LoginSuperviseur = QStringLiteral("SPR");
// The shortest supervisor password MotDePasseSuperviseurValide accepts.
inline constexpr int LongueurMinMotDePasseSuperviseur = 8;

class TAdminServeurAuthentification : public TObjetInterfacable, public virtual IAdministrationAuthentification {
 public:
  TAdminServeurAuthentification() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IAdministrationAuthentification)

  // DemanderConnexion (caption AdminServeurAuthentification_RS_ConnexionAdministrateur, login
  // "SPR" locked, empty password, profile checked); the accepted user must be a
  // GU_SuperUtilisateur, who then becomes the connected user. A refused user is journalled.
  bool ConnecterAdministrateur() override;
  bool MotDePasseSuperviseurValide() override;
  bool AdministrationVerrouillee() override { return false; }

  // The decision on the user DemanderConnexion accepted (article number, 0 for none): true for a
  // supervisor, made the connected user (with the empty-password warning); false otherwise.
  static bool AccepterAdministrateur(uint32_t numeroArticle);
};
