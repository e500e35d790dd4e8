#include "platform/ExecuteurCommandes.h"

#include <QProcess>

TResultatCommande TExecuteurProcessus::Executer(const QString& programme, const QStringList& arguments) {
  TResultatCommande r;
  QProcess p;
  p.setProgram(programme);
  p.setArguments(arguments);
  p.start(QIODevice::ReadOnly);
  if (!p.waitForStarted(DelaiMaxMs)) return r;
  if (!p.waitForFinished(DelaiMaxMs)) {
    p.kill();
    p.waitForFinished(DelaiMaxMs);
    return r;
  }
  r.Lance = p.exitStatus() == QProcess::NormalExit;
  r.CodeSortie = p.exitCode();
  r.Sortie = p.readAllStandardOutput().left(SortieMax);
  r.Erreurs = p.readAllStandardError().left(SortieMax);
  return r;
}
