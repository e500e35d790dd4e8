/*
 * Makes sure that the supervisor and the guest each have an assignment in the single profile,
 * looking up the group and both users by their resource names and creating through the assignment
 * service what is absent.
 */
#include "bases/utilisateurs/GestionnaireAffectationsUtilisateursInitiaux.h"

#include "bases/utilisateurs/I_ServiceUTIAffectationUtilisateur.h"

uint32_t TGestionnaireAffectationsUtilisateursInitiauxMonoProfil::ChercherOuCreerAffectation(
    bool rechargement, uint32_t numeroProfil, uint32_t numeroGroupe, uint32_t numeroUtilisateur) {
  TypeAffectationUtilisateur cle;
  cle.NumeroProfilServeur = numeroProfil;
  cle.NumeroUtilisateur = numeroUtilisateur;
  // The key holds profile and user but not the group: an assignment already placing the user in
  // another group is returned unchanged.
  const uint32_t numero = FBaseXi->XiAffectationUtilisateur->IndexProfilUtilisateur()->ChercherNumero(cle);
  // A reload only searches, so 0 then means that there is no assignment.
  if (numero != 0 || rechargement) return numero;
  return CreerADistance<IServiceUTIAffectationUtilisateur>(
      [&](IServiceUTIAffectationUtilisateur& service, uint32_t& n) {
        service.CreerAffectationUtilisateur(numeroProfil, numeroUtilisateur, numeroGroupe, n);
      });
}

void TGestionnaireAffectationsUtilisateursInitiauxMonoProfil::CreerArticlesInitiaux(bool rechargement) {
  const uint32_t profil = FBaseXi->XiProfilServeur->GetNumeroMonoProfil();
  TypeGroupeUtilisateurs groupe;
  groupe.Nom = LoadResString(GestionBaseUtilisateurs_RS_Administration);
  const uint32_t administration = FBaseXi->XiGroupeUtilisateurs->IndexNom()->ChercherNumero(groupe);
  for (const auto* nom : {&GestionBaseUtilisateurs_RS_Superviseur, &GestionBaseUtilisateurs_RS_Invite}) {
    TypeUtilisateur utilisateur;
    utilisateur.NomUtilisateur = LoadResString(*nom);
    const uint32_t numero = FBaseXi->XiUtilisateur->IndexNom()->ChercherNumero(utilisateur);
    // If the profile, the group or this user is not found, the assignment is skipped without an
    // error.
    if (profil != 0 && administration != 0 && numero != 0)
      (void)ChercherOuCreerAffectation(rechargement, profil, administration, numero);
  }
}
