#pragma once
// The password dialog of the relay's connection steps: it shows what its verifier
// (IGestionVerificationMDPReseau) gives, hands it the user name and the password typed,
// upper-cased as passwords are stored, and tells it of a cancellation.
//
// DemanderVerificationMDP calls through a program-wide routine that the windowing layer
// replaces with its skinned dialog; until then the console routine serves: it writes on
// standard error and returns at once, and the event loop reads the answer from standard input
// (the password with the terminal's echo off), as a dialog's buttons answer later. At the end
// of the input (Ctrl-D, a file, /dev/null) nobody can answer any more: the console says that no
// password was given and ends the program with status 1 (without a program, the request is
// cancelled). Main thread only.

#include <QString>
#include <cstdint>

#include "foundation/kernel/Interfaces.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(VerificationMDP_RS_Connexion, "Connexion");
KR_RESOURCESTRING(VerificationMDP_RS_IdentifiantConnexion, "Identifiant de connexion");
KR_RESOURCESTRING(VerificationMDP_RS_AucunMotDePasse,
                  "Aucun mot de passe lu sur l'entrée standard (fin de l'entrée) : le programme s'arrête");

class IGestionVerificationMDPReseau : public virtual IInterface {
 public:
  KR_INTERFACE("{1D6C550C-8928-4598-B8A1-CF910CAD8203}");
  // The caption (empty: the dialog's own), the user name, and whether it may be changed.
  virtual void LireInfos(QString& titre, QString& nomUtilisateur, bool& nomModifiable) = 0;
  virtual void Verifier(const QString& nomUtilisateur, const QString& motDePasse) = 0;
  virtual void Annuler() = 0;
};

// Shows the dialog for `verificateur` (null: the dialog only upper-cases what is typed).
using TypeDemanderVerificationMDP = void (*)(IGestionVerificationMDPReseau* verificateur);
// Null until the first call installs the console routine, or until the windowing layer installs
// its own.
extern TypeDemanderVerificationMDP CrochetDemanderVerificationMDP;

void DemanderVerificationMDP(IGestionVerificationMDPReseau* verificateur);

// What the connection steps do with a dialog already asked for, besides asking again: show it
// greyed while the login runs, hide it, free it (at shut-down). The windowing layer installs
// the routine; null: nothing (the console has no window).
enum class TypeEtatVerificationMDP : uint8_t { Grise, Masque, Libere };
using TypeEtatDialogueVerificationMDP = void (*)(TypeEtatVerificationMDP etat);
extern TypeEtatDialogueVerificationMDP CrochetEtatVerificationMDP;
void EtatVerificationMDP(TypeEtatVerificationMDP etat);
void DemanderVerificationMDPConsole(IGestionVerificationMDPReseau* verificateur);
// Whether the console dialog waits for a line.
[[nodiscard]] bool VerificationMDPConsoleEnAttente();
// Ends a console dialog that waits (nothing is called on its verifier) and gives the terminal
// its echo back; the verifier's owner calls it before it goes.
void TerminerVerificationMDPConsole();

// What OK does in any form of the dialog: the password upper-cased unit by unit (the text the
// answer is), handed with the user name to the verifier when there is one.
QString ValiderVerificationMDP(IGestionVerificationMDPReseau* verificateur, const QString& nomUtilisateur,
                               const QString& motDePasse);
