#pragma once
// What the relay benchmarks share (relais_bench.cpp, relais_cote_a_cote.cpp): the child
// programs on 127.0.0.1 (the test data server, the test relay, the relay program), the bench
// that holds them, clients logged in by batches and the /proc readings.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

#include "communication/endpoints/KrClient.h"
#include "foundation/kernel/Possession.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "tools/OutilsReseauTest/OrdreEcho.h"

namespace BancRelais {

inline const QString Login = QStringLiteral("bench");
inline const QString MotDePasse = QStringLiteral("mot de passe du banc");

// The resident memory of a process, in bytes (VmRSS of /proc/<pid>/status).
int64_t MemoireResidente(qint64 aPid);
// User + system CPU time (seconds) of a process.
double TempsCpu(qint64 aPid);

// A child program and its first "PortTcp: <n>" line.
class TProgramme {
 public:
  TProgramme() = default;
  ~TProgramme();
  TProgramme(const TProgramme&) = delete;
  TProgramme& operator=(const TProgramme&) = delete;
  // Its port, empty when it stopped before printing one.
  QString Demarrer(const QString& aChemin, const QStringList& aArguments);
  [[nodiscard]] qint64 Pid() const { return FProcessus.processId(); }
  // What it printed since, dropped (its output must not fill the pipe).
  void Vider() { (void)FProcessus.readAllStandardOutput(); }
  // Whether it printed that text since the last Vider.
  bool APrinte(const QByteArray& aTexte);
  // Starts a program that prints no port, with that environment.
  bool Lancer(const QString& aChemin, const QStringList& aArguments, const QProcessEnvironment& aEnvironnement);
  [[nodiscard]] bool Tourne() const { return FProcessus.state() == QProcess::Running; }

 private:
  QProcess FProcessus;
  QByteArray FSortie;
};

// The programs, started once (the relay program and HAProxy by the side-by-side benchmark).
struct TBanc {
  QTemporaryDir Dossier;
  TProgramme Donnees;
  TProgramme Relais;
  TProgramme RelaisVelimar;
  TProgramme Haproxy;
  QString PortDonnees;
  QString PortRelais;
  QString PortRelaisVelimar;
  IPtr<IInterlocuteur> Interlocuteur;
};
extern TBanc* Banc;

// Starts the data server and the test relay (guests accepted, the relay program's version).
bool Demarrer();

// Clients connected to a port and logged in, opened by batches; empty when one failed.
std::vector<TPossede<TKrClient>> Loguer(const QString& aPort, int aNombre);

// An echo order that waits for its answer.
TPossede<TOrdreEcho> Ordre(const QString& aTexte);

// The side-by-side table (relais_cote_a_cote.cpp), once the benchmarks ran.
void ImprimerCoteACote();

}  // namespace BancRelais
