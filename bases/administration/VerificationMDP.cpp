#include "bases/administration/VerificationMDP.h"

#include <cstdio>
#include <optional>
#include <unistd.h>
#include <utility>

#include "bases/administration/DemandeConnexion.h"
#include "foundation/application/ApplicationCorvane.h"
#include "foundation/crypto/EffacementMemoire.h"
#include "foundation/io/KrPath.h"
#include "platform/SaisieConsole.h"
#include "platform/TexteTerminal.h"

TypeDemanderVerificationMDP CrochetDemanderVerificationMDP = nullptr;
TypeEtatDialogueVerificationMDP CrochetEtatVerificationMDP = nullptr;

void EtatVerificationMDP(TypeEtatVerificationMDP etat) {
  if (CrochetEtatVerificationMDP) CrochetEtatVerificationMDP(etat);
}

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

namespace {

// The console dialog: at most one waits at a time; a new request replaces it.
struct TInviteConsole {
  TSaisieConsole Saisie;
  IGestionVerificationMDPReseau* Verificateur = nullptr;  // the dialog's owner outlives it
  QString Nom;
};

// Never destroyed: TerminerVerificationMDPConsole ends a waiting read at shut-down, while the
// event loop's objects still exist.
TInviteConsole& Invite() {
  static auto* invite = new TInviteConsole;
  return *invite;
}

void Ecrire(const QString& texte) {
  const QByteArray octets = FinsDeLigneTerminal(texte).toLocal8Bit();
  std::fwrite(octets.constData(), 1, static_cast<size_t>(octets.size()), stderr);
  std::fflush(stderr);
}

void AnnulerInvite() {
  IGestionVerificationMDPReseau* verificateur = std::exchange(Invite().Verificateur, nullptr);
  if (verificateur) verificateur->Annuler();
}

// The input ended (Ctrl-D, a file or /dev/null): nobody can answer any more. The program says
// that no password was given and ends with status 1; without a program (a bare dialog), the
// request is cancelled.
void FinDeLEntree() {
  if (!TApplicationCorvane::InstanceEnregistree()) {
    AnnulerInvite();
    return;
  }
  Invite().Verificateur = nullptr;
  EffacerTexte(Invite().Nom);
  // The prompt's line is not complete on a terminal.
  Ecrire(QStringLiteral("\n") + LoadResString(VerificationMDP_RS_AucunMotDePasse) + u'\n');
  TApplicationCorvane::InstanceApplication().ArreterEnEchec(TApplicationCorvane::CodeSortieEchecDemarrage);
}

void DemanderMotDePasseConsole() {
  Ecrire(LoadResString(DemandeConnexion_RS_MotDePasse) + QStringLiteral(" : "));
  Invite().Saisie.Demarrer(true, [](std::optional<QString> motDePasse) {
    if (!motDePasse) {
      FinDeLEntree();
      return;
    }
    // A terminal shows the line's end; a file or a pipe does not.
    if (::isatty(STDIN_FILENO) != 1) Ecrire(QStringLiteral("\n"));
    IGestionVerificationMDPReseau* verificateur = std::exchange(Invite().Verificateur, nullptr);
    const QString nom = std::exchange(Invite().Nom, QString());
    QString valide = ValiderVerificationMDP(verificateur, nom, *motDePasse);
    EffacerTexte(valide);
    EffacerTexte(*motDePasse);
  });
}

}  // namespace

void DemanderVerificationMDPConsole(IGestionVerificationMDPReseau* verificateur) {
  TInviteConsole& invite = Invite();
  invite.Saisie.Arreter();
  invite.Verificateur = verificateur;
  QString titre;
  bool nomModifiable = false;
  invite.Nom.clear();
  if (verificateur) verificateur->LireInfos(titre, invite.Nom, nomModifiable);
  Ecrire((titre.isEmpty() ? LoadResString(VerificationMDP_RS_Connexion) : titre) + u'\n');
  Ecrire(LoadResString(VerificationMDP_RS_IdentifiantConnexion) + QStringLiteral(" : "));
  if (!nomModifiable) {
    Ecrire(invite.Nom + u'\n');
    DemanderMotDePasseConsole();
    return;
  }
  invite.Saisie.Demarrer(false, [](std::optional<QString> nom) {
    if (!nom) {
      FinDeLEntree();
      return;
    }
    Invite().Nom = *nom;
    DemanderMotDePasseConsole();
  });
}

bool VerificationMDPConsoleEnAttente() { return Invite().Saisie.EnCours(); }

void TerminerVerificationMDPConsole() {
  Invite().Saisie.Arreter();
  Invite().Verificateur = nullptr;
  EffacerTexte(Invite().Nom);
}
