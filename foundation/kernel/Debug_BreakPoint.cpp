/*
 * Shows a message box with relabelled buttons and turns the answer into a decision for the caller.
 * DialogueArret loops over BoiteMessageBoutons until an answer is final; BoiteMessageBoutons hands
 * the box to the installed routine, or to a text fallback when there is none. The routine is the
 * only shared state, guarded by a mutex that is released before the box is shown.
 */
#include "foundation/kernel/Debug_BreakPoint.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <mutex>

#include "foundation/kernel/ResourceStrings.h"
#include "foundation/text/KrFormat.h"
#include "platform/Debogage.h"

KR_RESOURCESTRING(Debug_BreakPoint_RS_BoutonArreter, "Arrêter (INT3)");
KR_RESOURCESTRING(Debug_BreakPoint_RS_BoutonContinuer, "Continuer");
KR_RESOURCESTRING(Debug_BreakPoint_RS_BoutonToujoursIgnorer, "Tjs ignorer");
KR_RESOURCESTRING(Debug_BreakPoint_RS_Confirmation, "Confirmation");
KR_RESOURCESTRING(Debug_BreakPoint_RS_RevenirEcranPrecedent,
                  "(Cliquez sur \"Non\" pour revenir à l'écran précédent)");
KR_RESOURCESTRING(Debug_BreakPoint_RS_OperationImpossible, "Opération impossible");
KR_RESOURCESTRING(Debug_BreakPoint_RS_AucunDebogueur_SD,
                  "Aucun débugger n'a été détecté.\r\nVeuiller attacher un debugger au processus actuel.\r\n\r\n"
                  "%s (%d)");

namespace {

std::mutex GVerrou;
TRoutineBoiteMessageBoutons GRoutine;

int BoiteSurErreurStandard(const QString& titre, const QString& texte, unsigned /*style*/,
                           const TypeNomsBoutons& /*noms*/) {
  EcrireChaineDebogage(titre + QStringLiteral("\n") + texte);
  // IDNO matters here: DialogueArret ends its loop on it, whereas IDYES without a debugger would
  // make it ask again endlessly.
  return IDNO;
}

QString NomExecutable() {
  // The link names the running executable with its full path; only the file name is kept for the
  // message.
  const QString chemin = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  return QFileInfo(chemin).fileName();
}

}  // namespace

void DefinirRoutineBoiteMessageBoutons(TRoutineBoiteMessageBoutons routine) {
  std::lock_guard verrou(GVerrou);
  GRoutine = std::move(routine);
}

int BoiteMessageBoutons(const QString& titre, const QString& texte, unsigned style,
                        const TypeNomsBoutons& noms) {
  // Works on a copy so that the call runs without the lock. The mutex is not recursive: a routine
  // that showed another box or installed a new routine would otherwise deadlock.
  TRoutineBoiteMessageBoutons routine;
  {
    std::lock_guard verrou(GVerrou);
    routine = GRoutine;
  }
  if (!routine) return BoiteSurErreurStandard(titre, texte, style | MB_TASKMODAL, noms);
  return routine(titre, texte, style | MB_TASKMODAL, noms);
}

int DialogueArret(const QString& titre, const QString& texte, const QString& texteConfirmation) {
  TypeNomsBoutons noms;
  // Identifiers start at 1 and the array at 0, so IDYES (6) is labelled through Nom[5].
  noms.Nom[IDYES - 1] = LoadResString(Debug_BreakPoint_RS_BoutonArreter);
  noms.Nom[IDNO - 1] = LoadResString(Debug_BreakPoint_RS_BoutonContinuer);
  noms.Nom[IDCANCEL - 1] = LoadResString(Debug_BreakPoint_RS_BoutonToujoursIgnorer);
  for (;;) {
    const int choix = BoiteMessageBoutons(titre, texte, MB_YESNOCANCEL | MB_ICONSTOP, noms);
    if (choix == IDCANCEL) {
      const int confirmation = BoiteMessageBoutons(
          LoadResString(Debug_BreakPoint_RS_Confirmation),
          texteConfirmation + QStringLiteral("\r\n\r\n") + LoadResString(Debug_BreakPoint_RS_RevenirEcranPrecedent),
          MB_YESNO | MB_ICONQUESTION, TypeNomsBoutons{});
      // Any answer but IDYES falls through to the next turn of the loop, which shows the first box
      // again.
      if (confirmation == IDYES) return DA_Ignorer;
    } else if (choix == IDYES) {
      if (DebogueurAttache()) return DA_ArretDebogueur;
      // After this message the loop returns to the first box, so a debugger can be attached
      // meanwhile and the stop button tried again.
      BoiteMessageBoutons(
          LoadResString(Debug_BreakPoint_RS_OperationImpossible),
          Format(LoadResString(Debug_BreakPoint_RS_AucunDebogueur_SD),
                 {NomExecutable(), static_cast<int>(QCoreApplication::applicationPid())}),
          MB_OK | MB_ICONSTOP, TypeNomsBoutons{});
    } else {
      return DA_Continuer;
    }
  }
}
