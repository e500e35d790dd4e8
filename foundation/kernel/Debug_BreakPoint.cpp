#include "foundation/kernel/Debug_BreakPoint.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <mutex>

#include "platform/Debogage.h"

namespace {

std::mutex GVerrou;
TRoutineBoiteMessageBoutons GRoutine;

int BoiteSurErreurStandard(const QString& titre, const QString& texte, unsigned /*style*/,
                           const TypeNomsBoutons& /*noms*/) {
  EcrireChaineDebogage(titre + QStringLiteral("\n") + texte);
  return IDNO;
}

QString NomExecutable() {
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
  noms.Nom[IDYES - 1] = QStringLiteral("Arrêter (INT3)");
  noms.Nom[IDNO - 1] = QStringLiteral("Continuer");
  noms.Nom[IDCANCEL - 1] = QStringLiteral("Tjs ignorer");
  for (;;) {
    const int choix = BoiteMessageBoutons(titre, texte, MB_YESNOCANCEL | MB_ICONSTOP, noms);
    if (choix == IDCANCEL) {
      const int confirmation = BoiteMessageBoutons(
          QStringLiteral("Confirmation"),
          texteConfirmation +
              QStringLiteral("\r\n\r\n(Cliquez sur \"Non\" pour revenir à l'écran précédent)"),
          MB_YESNO | MB_ICONQUESTION, TypeNomsBoutons{});
      if (confirmation == IDYES) return DA_Ignorer;
    } else if (choix == IDYES) {
      if (DebogueurAttache()) return DA_ArretDebogueur;
      BoiteMessageBoutons(
          QStringLiteral("Opération impossible"),
          QStringLiteral("Aucun débugger n'a été détecté.\r\nVeuiller attacher un debugger au "
                         "processus actuel.\r\n\r\n") +
              NomExecutable() + QStringLiteral(" (") + QString::number(QCoreApplication::applicationPid()) +
              QStringLiteral(")"),
          MB_OK | MB_ICONSTOP, TypeNomsBoutons{});
    } else {
      return DA_Continuer;
    }
  }
}
