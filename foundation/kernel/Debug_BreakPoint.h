#pragma once
// The break dialog of the developer aids: a message box with relabelled buttons that lets
// the developer stop in the debugger, continue, or ignore an assertion from then on.
//
// The core shows no window: the message box is a routine that the user-interface layer
// installs with DefinirRoutineBoiteMessageBoutons. Until then the box is written to the
// standard error stream and answers IDNO (so the break dialog continues).

#include <QString>
#include <array>
#include <functional>

// Button identifiers (1 to 11) and the styles the dialog uses.
enum : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
  IDCLOSE = 8,
  IDHELP = 9,
  IDTRYAGAIN = 10,
  IDCONTINUE = 11,
};
enum : unsigned {
  MB_OK = 0x0,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_TASKMODAL = 0x2000,
};

// Labels of the buttons 1 to 11 (Nom[0] for IDOK); an empty label keeps the usual one.
struct TypeNomsBoutons {
  std::array<QString, 11> Nom;
};

// Results of DialogueArret.
enum : int { DA_Continuer = 0, DA_ArretDebogueur = 1, DA_Ignorer = 2 };

using TRoutineBoiteMessageBoutons = std::function<int(const QString& titre, const QString& texte,
                                                      unsigned style, const TypeNomsBoutons& noms)>;

// Installs the routine that shows the box (an empty function restores the default).
void DefinirRoutineBoiteMessageBoutons(TRoutineBoiteMessageBoutons routine);

// A task-modal message box with relabelled buttons; the identifier of the button chosen.
int BoiteMessageBoutons(const QString& titre, const QString& texte, unsigned style,
                        const TypeNomsBoutons& noms);

// The break dialog: DA_Continuer, DA_ArretDebogueur (only when a debugger is attached) or
// DA_Ignorer (after confirmation).
int DialogueArret(const QString& titre, const QString& texte, const QString& texteConfirmation);
