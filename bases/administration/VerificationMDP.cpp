#include "bases/administration/VerificationMDP.h"

#include <QTextStream>
#include <cstdio>

#include "bases/administration/DemandeConnexion.h"
#include "foundation/crypto/EffacementMemoire.h"
#include "foundation/io/KrPath.h"

TypeDemanderVerificationMDP CrochetDemanderVerificationMDP = nullptr;

void DemanderVerificationMDP(IGestionVerificationMDPReseau* verificateur) {
  if (!CrochetDemanderVerificationMDP) CrochetDemanderVerificationMDP = &DemanderVerificationMDPConsole;
  CrochetDemanderVerificationMDP(verificateur);
}

QString ValiderVerificationMDP(IGestionVerificationMDPReseau* verificateur, const QString& nomUtilisateur,
                               const QString& motDePasse) {
  QString majuscules = MajusculesParUnite(motDePasse);
  if (verificateur) verificateur->Verifier(nomUtilisateur, majuscules);
  return majuscules;
}

void DemanderVerificationMDPConsole(IGestionVerificationMDPReseau* verificateur) {
  QString titre;
  QString nom;
  bool nomModifiable = false;
  if (verificateur) verificateur->LireInfos(titre, nom, nomModifiable);
  QTextStream sortie(stderr);
  QTextStream entree(stdin);
  sortie << (titre.isEmpty() ? LoadResString(VerificationMDP_RS_Connexion) : titre) << Qt::endl;
  sortie << LoadResString(VerificationMDP_RS_IdentifiantConnexion) << QStringLiteral(" : ");
  if (nomModifiable) {
    sortie << Qt::flush;
    if (!entree.readLineInto(&nom)) {
      if (verificateur) verificateur->Annuler();
      return;
    }
  } else {
    sortie << nom << Qt::endl;
  }
  sortie << LoadResString(DemandeConnexion_RS_MotDePasse) << QStringLiteral(" : ") << Qt::flush;
  QString motDePasse;
  if (!entree.readLineInto(&motDePasse)) {
    if (verificateur) verificateur->Annuler();
    return;
  }
  QString valide = ValiderVerificationMDP(verificateur, nom, motDePasse);
  EffacerTexte(valide);
  EffacerTexte(motDePasse);
}
