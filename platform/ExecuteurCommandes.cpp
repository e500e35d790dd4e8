/*
 * Runs programs through QProcess and turns each outcome into a TResultatCommande. Both entry
 * points wait for the child, except for a detached start, and share two helpers that fill in the
 * result: one for a child that did not start, one for a child that ended. A new result already
 * describes a failure, so an early return sets only what differs.
 */
#include "platform/ExecuteurCommandes.h"

#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>

namespace {

// Why a started process did not end on its own.
void NoterFin(const QProcess& p, TResultatCommande& r) {
  r.Lance = p.exitStatus() == QProcess::NormalExit;
  r.CodeSortie = p.exitCode();
  r.Echec = r.Lance ? TEchecCommande::Aucun : TEchecCommande::Interrompu;
  if (!r.Lance) r.ErreurSysteme = p.errorString();
}

// Why a process could not be started.
void NoterNonDemarre(const QString& programme, const QProcess& p, TResultatCommande& r) {
  r.Lance = false;
  // A name with a slash is not looked up in PATH, so a missing "/opt/x" gives NonDemarre, not
  // Introuvable.
  r.Echec = QStandardPaths::findExecutable(programme).isEmpty() && !programme.contains(QLatin1Char('/'))
                ? TEchecCommande::Introuvable
                : TEchecCommande::NonDemarre;
  r.ErreurSysteme = p.errorString();
}

}  // namespace

TResultatCommande TExecuteurProcessus::Executer(const QString& programme, const QStringList& arguments) {
  TResultatCommande r;
  QProcess p;
  p.setProgram(programme);
  p.setArguments(arguments);
  p.start(QIODevice::ReadOnly);
  if (!p.waitForStarted(DelaiMaxMs)) {
    NoterNonDemarre(programme, p, r);
    return r;
  }
  if (!p.waitForFinished(DelaiMaxMs)) {
    // Read before the kill, which makes QProcess replace the error text with that of a crash.
    r.ErreurSysteme = p.errorString();
    p.kill();
    p.waitForFinished(DelaiMaxMs);
    r.Echec = TEchecCommande::DelaiDepasse;
    return r;
  }
  NoterFin(p, r);
  r.Sortie = p.readAllStandardOutput().left(SortieMax);
  r.Erreurs = p.readAllStandardError().left(SortieMax);
  return r;
}

TResultatCommande LancerAvecPkexec(const QString& programme, const QStringList& arguments, bool attendre, int entree) {
  TResultatCommande r;
  const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
  if (pkexec.isEmpty()) {
    r.Echec = TEchecCommande::Introuvable;
    r.ErreurSysteme = QStringLiteral("pkexec");
    return r;
  }
  const QStringList tous = QStringList{programme} + arguments;
  if (!attendre) {
    // Started detached: it outlives this process and is never killed by it.
    if (QProcess::startDetached(pkexec, tous)) {
      r.Lance = true;
      r.CodeSortie = 0;
      r.Echec = TEchecCommande::Aucun;
    }
    return r;
  }
  QProcess p;
  p.setProgram(pkexec);
  p.setArguments(tous);
  p.setInputChannelMode(QProcess::ForwardedInputChannel);
  // Only standard output is forwarded; standard error stays piped so that it can be read after the
  // end.
  p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  // Runs in the child just before the program starts, so it replaces the forwarded input there and
  // leaves the caller's descriptors alone.
  if (entree >= 0) p.setChildProcessModifier([entree] { ::dup2(entree, STDIN_FILENO); });
  p.start();
  if (!p.waitForStarted(-1)) {
    NoterNonDemarre(pkexec, p, r);
    return r;
  }
  // The QProcess must not be destroyed while the program runs (its destructor kills it).
  p.waitForFinished(-1);
  NoterFin(p, r);
  r.Erreurs = p.readAllStandardError().left(ErreursPkexecMax);
  return r;
}
