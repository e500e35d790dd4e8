/*
 * Decides whether the supervisor may administer the relay and, if so, makes that user the
 * connected one. ConnecterAdministrateur runs the login dialog and passes the resulting article
 * number to AccepterAdministrateur, which checks the user's kind before changing the connected
 * user. The user table is looked up again on each call, and its absence counts as a refusal.
 */
#include "bases/administration/AdminServeurAuthentification.h"

#include "bases/administration/DemandeConnexion.h"
#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/text/KrFormat.h"

namespace {

void JournaliserSecurite(const QString& genre, const QString& detail) {
  // Without a journal service the event is dropped and the login's outcome stays the same.
  if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(LoadResString(AdminServeurAuthentification_RS_CategorieSecurite), genre,
                               LoadResString(AdminServeurAuthentification_RS_ConnexionAdministrateur), detail, 1);
}

}  // namespace

bool TAdminServeurAuthentification::ConnecterAdministrateur() {
  uint32_t numero = 0;
  // The connected user is set here only once the user is known to be the supervisor.
  const uint32_t ident = DemanderConnexion(LoadResString(AdminServeurAuthentification_RS_ConnexionAdministrateur),
                                           LoginSuperviseur, QString(), numero, true, false, false);
  // Success is judged on the ident, while the table lookup needs the article number; a zero ident
  // skips the second step.
  return ident != 0 && AccepterAdministrateur(numero);
}

bool TAdminServeurAuthentification::AccepterAdministrateur(uint32_t numeroArticle) {
  TXiUtilisateur* utilisateurs = GetXiUtilisateur();
  if (numeroArticle == 0 || !utilisateurs || !utilisateurs->ArticleExiste(numeroArticle)) return false;
  const TypeUtilisateur& u = utilisateurs->Enregistrement(numeroArticle);
  if (u.GenreUtilisateur != GU_SuperUtilisateur) {
    JournaliserSecurite(LoadResString(I_JournalEvenements_RS_PrioriteWarning),
                        Format(LoadResString(AdminServeurAuthentification_RS_PasSuperviseur_S), {u.NomUtilisateur}));
    return false;
  }
  // Copied out first, so that the reference u is not used after the connected user changes.
  const bool motDePasseVide = u.MotDePasse.Longueur() == 0;
  AffecterUtilisateurConnecteConnexion(numeroArticle);
  if (motDePasseVide)
    JournaliserSecurite(LoadResString(I_JournalEvenements_RS_PrioriteWarning),
                        LoadResString(AdminServeurAuthentification_RS_MotDePasseVide));
  return true;
}

bool TAdminServeurAuthentification::MotDePasseSuperviseurValide() {
  TXiUtilisateur* utilisateurs = GetXiUtilisateur();
  if (!utilisateurs) return false;
  const uint32_t numero = utilisateurs->NumeroSuperviseur();
  // A password of length 7 gives false and one of length 8 gives true; having no supervisor also
  // gives false.
  return numero != 0 && utilisateurs->ArticleExiste(numero) &&
         utilisateurs->Enregistrement(numero).MotDePasse.Longueur() >= LongueurMinMotDePasseSuperviseur;
}
