// The TCP server transport holding many idle connections: how fast it accepts them, and the
// resident memory each one costs the server's process. The connections are opened by a child
// process (plain POSIX sockets), so that the server's figures are its own; both processes
// raise their descriptor limit to the hard limit first.
//
//   ServeurTcp_bench --benchmark_filter=ConnexionsInactives/10000
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/Registration.h"
#include "foundation/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/Registration.h"

namespace {

// Resident memory of this process, in bytes.
int64_t MemoireResidente() {
  QFile statut(QStringLiteral("/proc/self/status"));
  if (!statut.open(QIODevice::ReadOnly)) return 0;
  // For a line "VmRSS:   12345 kB", dropping the 6-character label and trimming leaves "12345 kB";
  // the first word times 1024 gives 12,641,280 bytes. The result is 0 when the file cannot be
  // opened or has no such line.
  for (const QByteArray& ligne : statut.readAll().split('\n'))
    if (ligne.startsWith("VmRSS:")) return ligne.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
  return 0;
}

// A process needs no privilege to raise its soft limit as far as its hard one. The child inherits
// the raised limit through fork, so a single call before the fork serves both processes.
void Relever(rlim_t& aLimite) {
  rlimit limite{};
  getrlimit(RLIMIT_NOFILE, &limite);
  limite.rlim_cur = limite.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limite);
  aLimite = limite.rlim_cur;
}

// The child: opens `aNombre` connections, says so on `aPret`, holds them until `aFin` closes.
[[noreturn]] void Clients(uint16_t aPort, int aNombre, int aPret, int aFin) {
  std::vector<int> sockets;
  sockets.reserve(static_cast<size_t>(aNombre));
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(aPort);
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < aNombre; ++i) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // _exit ends the child without running the exit handlers or flushing the output buffers it
    // copied from the parent.
    if (s < 0 || ::connect(s, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) _exit(1);
    sockets.push_back(s);
  }
  const char pret = 1;
  if (::write(aPret, &pret, 1) != 1) _exit(1);
  char fin = 0;
  // Nothing is ever written to this pipe: read blocks until the last write end closes, then
  // returns 0. Leaving the process closes all the sockets at once.
  while (::read(aFin, &fin, 1) > 0) {
  }
  _exit(0);
}

void ConnexionsInactives(benchmark::State& etat) {
  const int nombre = static_cast<int>(etat.range(0));
  rlim_t limite = 0;
  Relever(limite);
  // The margin of 100 covers the descriptors that are not client connections: 10,000 connections
  // require a limit of at least 10,100.
  if (limite < static_cast<rlim_t>(nombre) + 100) {
    etat.SkipWithError("descriptor limit too low");
    return;
  }
  for (auto _ : etat) {
    TCommunicationTcpServeur serveur;
    // Port 0 lets the system pick a free port; the child gets the real one from PortEcoute.
    serveur.PortLocal = QStringLiteral("0");
    serveur.AdresseLocale = QStringLiteral("127.0.0.1");
    if (!serveur.Activer(true)) {
      etat.SkipWithError("cannot listen");
      return;
    }
    QCoreApplication::processEvents();
    // Taken once the server listens and before any client exists, so that the growth measured
    // later comes from the connections.
    const int64_t avant = MemoireResidente();
    int pret[2];
    int fin[2];
    if (::pipe(pret) != 0 || ::pipe(fin) != 0) {
      etat.SkipWithError("pipe");
      return;
    }
    QElapsedTimer chrono;
    chrono.start();
    const pid_t enfant = ::fork();
    // Each process closes the pipe ends it does not use. The child must close its copy of fin[1],
    // or its own read would never see the end of the pipe. Clients does not return, so the child
    // never goes on into the parent's code.
    if (enfant == 0) {
      ::close(pret[0]);
      ::close(fin[1]);
      Clients(serveur.PortEcoute(), nombre, pret[1], fin[0]);
    }
    ::close(pret[1]);
    ::close(fin[0]);
    // Connections are accepted by the events run here; WaitForMoreEvents sleeps until one arrives
    // instead of spinning. The time runs from before the fork until the table holds every client,
    // so it includes the child's start and its connects.
    while (serveur.TableClientsConnectes()->NbArticles() < static_cast<uint32_t>(nombre))
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const double secondes = static_cast<double>(chrono.nsecsElapsed()) / 1e9;
    char octet = 0;
    (void)::read(pret[0], &octet, 1);
    const int64_t apres = MemoireResidente();
    // Only the accepting phase is reported: listening, the memory readings and the teardown stay
    // out of the time.
    etat.SetIterationTime(secondes);
    etat.counters["acceptations_par_s"] = nombre / secondes;
    etat.counters["octets_par_connexion"] = static_cast<double>(apres - avant) / nombre;
    std::printf("%d idle connections: %.0f accepted/s, %.0f bytes of resident memory each\n", nombre,
                nombre / secondes, static_cast<double>(apres - avant) / nombre);
    ::close(fin[1]);
    ::close(pret[0]);
    ::waitpid(enfant, nullptr, 0);
    // The child's exit has closed its sockets, but the server removes the clients only as events
    // run, so the table is emptied before the server is stopped.
    while (serveur.TableClientsConnectes()->NbArticles() > 0)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    serveur.Desactiver(MDA_Aucun, true);
    // Lets events still queued after the stop run while serveur exists; at 10 ms a turn this lasts
    // about 200 ms at most.
    for (int tour = 0; tour < 20; ++tour) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}
BENCHMARK(ConnexionsInactives)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Goes first because it removes the benchmark options from argc and argv before the application
  // reads them.
  benchmark::Initialize(&argc, argv);
  TApplicationConsole application(argc, argv);
  EnregistrerFoundation();
  EnregistrerObjectModel();
  EnregistrerCommunication();
  // Declared here so that the folder receiving the traces outlives the benchmarks; it is deleted
  // when main returns.
  QTemporaryDir dossier;
  TracesCommunication::DefinirEmplacement(dossier.path(), QStringLiteral("ServeurTcp_bench"));
  TCommunicationIp::DefinirPause([](int) {});
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinaliserClasses();
  return 0;
}
