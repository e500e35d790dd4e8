/*
 * Finds or creates the supervisor and guest accounts, then gives their numbers to the user table
 * and protects them there. Each is sought in the local table first; the data server's user service
 * is called only for one that is missing outside a reload.
 */
#include "bases/utilisateurs/GestionnaireUtilisateursInitiaux.h"

#include "bases/utilisateurs/I_ServiceUTIUtilisateur.h"

uint32_t TGestionnaireUtilisateursInitiaux::ChercherOuCreerUtilisateur(bool rechargement, const QString& nom,
                                                                       TypeGenreUtilisateur genre,
                                                                       const TypeLoginCrypte& login) {
  TypeUtilisateur cle;
  cle.GenreUtilisateur = genre;
  // The genre alone is the key, so an account whose name has changed is still found; the name and
  // login serve only the creation.
  const uint32_t numero = FBaseXi->XiUtilisateur->IndexGenre()->ChercherNumero(cle);
  if (numero != 0 || rechargement) return numero;
  return CreerADistance<IServiceUTIUtilisateur>(
      [&](IServiceUTIUtilisateur& service, uint32_t& n) { service.CreerUtilisateur(nom, login, genre, n); });
}

void TGestionnaireUtilisateursInitiaux::CreerArticlesInitiaux(bool rechargement) {
  TXiUtilisateur* table = FBaseXi->XiUtilisateur;
  const uint32_t superviseur =
      ChercherOuCreerUtilisateur(rechargement, LoadResString(GestionBaseUtilisateurs_RS_Superviseur),
                                 GU_SuperUtilisateur, TypeLoginCrypte::De(QStringLiteral("SPR")));
  // The number is passed on even when 0, but only a non-zero one designates an article to protect.
  table->SetNumeroSuperviseur(superviseur);
  if (superviseur != 0) table->AjouterArticleProtege(superviseur);
  const uint32_t invite = ChercherOuCreerUtilisateur(rechargement, LoadResString(GestionBaseUtilisateurs_RS_Invite),
                                                     GU_Invite, TypeLoginCrypte::De(QStringLiteral("INV")));
  table->SetNumeroInvite(invite);
  if (invite != 0) table->AjouterArticleProtege(invite);
}
