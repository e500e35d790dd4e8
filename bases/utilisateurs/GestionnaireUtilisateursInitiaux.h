#pragma once
// The initial-articles manager of the user base's users.

#include <QString>
#include <cstdint>

#include "bases/utilisateurs/GestionnaireArticlesInitiauxUTI.h"

// The supervisor ("SPR", GU_SuperUtilisateur) and the guest ("INV", GU_Invite), found by genre:
// NumeroSuperviseur and NumeroInvite, both protected.
class TGestionnaireUtilisateursInitiaux : public TGestionnaireArticlesInitiauxUTI {
 public:
  using TGestionnaireArticlesInitiauxUTI::TGestionnaireArticlesInitiauxUTI;
  void CreerArticlesInitiaux(bool rechargement) override;
  uint32_t ChercherOuCreerUtilisateur(bool rechargement, const QString& nom, TypeGenreUtilisateur genre,
                                      const TypeLoginCrypte& login);
};
