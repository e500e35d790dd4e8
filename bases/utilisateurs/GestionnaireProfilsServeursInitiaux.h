#pragma once
// The initial-articles managers of the user base's server profiles.

#include "bases/utilisateurs/GestionnaireArticlesInitiauxUTI.h"

class TGestionnaireProfilsServeursInitiaux : public TGestionnaireArticlesInitiauxUTI {
 public:
  using TGestionnaireArticlesInitiauxUTI::TGestionnaireArticlesInitiauxUTI;
};

// "MonoProfil", port "49500": its number becomes the profile table's NumeroMonoProfil.
class TGestionnaireProfilsServeursInitiauxMonoProfil : public TGestionnaireProfilsServeursInitiaux {
 public:
  using TGestionnaireProfilsServeursInitiaux::TGestionnaireProfilsServeursInitiaux;
  void CreerArticlesInitiaux(bool rechargement) override;
};
