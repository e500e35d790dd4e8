#pragma once
// The initial-articles managers of the user base's assignments.

#include <cstdint>

#include "bases/utilisateurs/GestionnaireArticlesInitiauxUTI.h"

class TGestionnaireAffectationsUtilisateursInitiaux : public TGestionnaireArticlesInitiauxUTI {
 public:
  using TGestionnaireArticlesInitiauxUTI::TGestionnaireArticlesInitiauxUTI;
};

// The supervisor and the guest in the group "Administration" of the single profile.
class TGestionnaireAffectationsUtilisateursInitiauxMonoProfil : public TGestionnaireAffectationsUtilisateursInitiaux {
 public:
  using TGestionnaireAffectationsUtilisateursInitiaux::TGestionnaireAffectationsUtilisateursInitiaux;
  void CreerArticlesInitiaux(bool rechargement) override;
  uint32_t ChercherOuCreerAffectation(bool rechargement, uint32_t numeroProfil, uint32_t numeroGroupe,
                                      uint32_t numeroUtilisateur);
};
