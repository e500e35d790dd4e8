#pragma once
// The program's current in-place input: the interface through which other code (lists, screens,
// dialogs) ends it, its state byte, and the end-key callbacks.
//
// State bits of an input (0 while it runs):
//   1  ended with acceptance (Enter, an accepting key, leaving the field, ending from outside)
//   2  abandoned (Escape, ending from outside with abandon, a required text left empty)
//   4  an error was raised while it ran
//   8  ended otherwise than by Enter (accepting key, leaving the field, ending from outside)
//  16  ended by leaving the field or from outside
// An input counts as accepted when bit 1 is set and bit 2 is not. Each input keeps its own
// state; the program-wide state byte reads the running input's (or the last one's).
//
// Main thread only.

#include <QtGlobal>
#include <cstdint>
#include <functional>

#include "foundation/kernel/Interfaces.h"

constexpr uint8_t KSaisieAcceptee = 1;
constexpr uint8_t KSaisieAbandonnee = 2;
constexpr uint8_t KSaisieErreur = 4;
constexpr uint8_t KSaisieAutreQueEntree = 8;
constexpr uint8_t KSaisieSortie = 16;

[[nodiscard]] constexpr bool EstSaisieAcceptee(uint8_t AEtat) {
  return (AEtat & KSaisieAcceptee) != 0 && (AEtat & KSaisieAbandonnee) == 0;
}

class IControleDynamiqueSaisie : public virtual IInterface {
 public:
  KR_INTERFACE("{58366D2B-98DB-4F02-993B-22A3F5383FA0}");
  // Accepting, unless a required text is left empty: the state gains 1, 8 and 16; otherwise 2.
  virtual void Terminer(bool AAccepter) = 0;
  // Whether the field is showing (not hidden).
  virtual bool EnCours() = 0;
};

// The running input (null when none).
[[nodiscard]] IControleDynamiqueSaisie* ControleDynamiqueSaisie();
// The state byte of the running input, else of the last input that ran (0 before any).
[[nodiscard]] uint8_t EtatSaisieDynamique();

// Whether an input runs: a replaceable routine; by default, a running input exists and its
// EnCours is true.
using TEstEnSaisieDynamique = bool (*)();
extern TEstEnSaisieDynamique EstEnSaisieDynamique;
[[nodiscard]] bool EstEnSaisieDynamiqueParDefaut();

// Ends the running input from outside: its state gains 1 and, with abandon, 2, else 8 and 16.
// False, with no state touched, when no input runs.
bool TerminerSaisieDynamique(bool AAbandon);

// An end-key callback: (key, modifiers, caret at the start, caret at the end, last key byte)
// -> true ends the input as accepted and sets the last key byte.
using TToucheFinSaisie = std::function<bool(int ACle, Qt::KeyboardModifiers AShift, bool ACurseurDebut,
                                            bool ACurseurFin, uint8_t& ADerniereTouche)>;
// Enter -> last key 1, true; other keys false. The default callback.
bool ToucheFinSaisieEntree(int ACle, Qt::KeyboardModifiers AShift, bool ACurseurDebut, bool ACurseurFin,
                           uint8_t& ADerniereTouche);
// Enter -> 1, Tab -> 2, true; other keys false.
bool ToucheFinSaisieEntreeTab(int ACle, Qt::KeyboardModifiers AShift, bool ACurseurDebut, bool ACurseurFin,
                              uint8_t& ADerniereTouche);
