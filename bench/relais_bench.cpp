// The relay's forwarding cost, with the test data server, the test relay and the relay program
// as child processes on 127.0.0.1 and the clients (client endpoints) in this process:
//   - CoteACote: side by side, in 5 repetitions interleaved, of NombreOrdresCoteACote round
//     trips each: a raw TCP echo of 64 bytes (a plain socket echo in this process), the same
//     through HAProxy in TCP mode (when `haproxy` is installed), the echo order straight to the
//     data server, through the test relay (RelaisTest) and through the relay program
//     (RelaisVELIMAR, run as a service); the data server's and each relay's CPU time per
//     order, and the raw echo thread's and HAProxy's per round trip (user + system, from
//     /proc). Each figure is the median of the 5 repetitions, and a table with the ratios is
//     printed at the end (relais_cote_a_cote.cpp);
//   - LatenceEcho: a small echo order through the relay and directly, one after the other;
//     the mean round trips and their ratio relay/direct;
//   - Debit64K: the same with orders of 64 Ki characters; the throughput both ways and its ratio;
//   - MilleClients: 1,000 logged-in clients each keeping one echo order in flight for 3 s,
//     through the relay then directly: orders per second, the relay's CPU and resident memory,
//     the median round trips and their ratio;
//   - DixMilleInactifs: 10,000 plain sockets connected to the relay, each having received its
//     ident (no login): the relay's resident memory.
// The descriptor limit of this process (inherited by the children) is raised to the hard limit.
// Every program writes in the bench's temporary folder only (HOME and the machine-wide data
// folder point into it). The programs and the logged-in clients: relais_banc.h.
//
//   relais_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "communication/Registration.h"
#include "communication/transport/TraceSimple.h"
#include "foundation/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "objectmodel/Registration.h"
#include "relais_banc.h"
#include "tools/OutilsReseauTest/OutilsProcessus.h"

namespace BancRelais {
namespace {

// One synchronous echo; its round trip in seconds (negative when it failed).
double Echo(TKrClient* aClient, const QString& aTexte) {
  TPossede<TOrdreEcho> ordre = Ordre(aTexte);
  IPtr<IResultat> resultat;
  QElapsedTimer chrono;
  chrono.start();
  aClient->EnvoyerOrdreReseauSynchrone(ModeEnvoiTcp, {aClient->IdentConnexion(), GE_Unique}, ordre.get(), 0, resultat);
  const double secondes = static_cast<double>(chrono.nsecsElapsed()) / 1e9;
  return resultat || ordre->Texte != aTexte ? -1 : secondes;
}

void Comparer(benchmark::State& etat, const QString& aTexte, bool aDebit) {
  std::vector<TPossede<TKrClient>> relais = Loguer(Banc->PortRelais, 1);
  std::vector<TPossede<TKrClient>> directs = Loguer(Banc->PortDonnees, 1);
  if (relais.empty() || directs.empty()) {
    etat.SkipWithError("login failed");
    return;
  }
  double totalRelais = 0;
  double totalDirect = 0;
  for (auto _ : etat) {
    const double r = Echo(relais[0].get(), aTexte);
    const double d = Echo(directs[0].get(), aTexte);
    if (r < 0 || d < 0) {
      etat.SkipWithError("echo lost");
      return;
    }
    totalRelais += r;
    totalDirect += d;
    etat.SetIterationTime(r);
  }
  const double n = static_cast<double>(etat.iterations());
  if (aDebit) {
    const double octets = static_cast<double>(aTexte.toUtf8().size()) * 2 * n;  // there and back
    etat.counters["Mio_s_relais"] = octets / totalRelais / (1 << 20);
    etat.counters["Mio_s_direct"] = octets / totalDirect / (1 << 20);
  } else {
    etat.counters["us_relais"] = totalRelais / n * 1e6;
    etat.counters["us_direct"] = totalDirect / n * 1e6;
  }
  etat.counters["ratio_relais_direct"] = totalRelais / totalDirect;
  Banc->Donnees.Vider();
}

void LatenceEcho(benchmark::State& etat) { Comparer(etat, QStringLiteral("écho"), false); }
BENCHMARK(LatenceEcho)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Debit64K(benchmark::State& etat) {
  QString texte(65536, Qt::Uninitialized);
  QRandomGenerator aleas(20261217);
  for (QChar& c : texte) c = QLatin1Char(static_cast<char>('0' + aleas.bounded(75)));
  Comparer(etat, texte, true);
}
BENCHMARK(Debit64K)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

struct TCharge {
  double OrdresParSeconde = 0;
  double Mediane = 0;  // seconds
};

// Every client keeps one echo order in flight for `aDuree` ms.
TCharge Charger(std::vector<TPossede<TKrClient>>& aClients, int64_t aDuree) {
  const size_t n = aClients.size();
  std::vector<TPossede<TOrdreEcho>> ordres;
  for (size_t i = 0; i < n; ++i) ordres.push_back(Ordre(QStringLiteral("écho %1").arg(i)));
  std::vector<int64_t> envoi(n, 0);
  std::vector<double> durees;
  durees.reserve(1 << 20);
  QElapsedTimer chrono;
  chrono.start();
  const auto envoyer = [&](size_t i) {
    IPtr<IResultat> resultat;
    envoi[i] = chrono.nsecsElapsed();
    aClients[i]->EnvoyerOrdreReseauAsynchrone(ModeEnvoiTcp, {aClients[i]->IdentConnexion(), GE_Unique},
                                              ordres[i].get(), 0, resultat);
  };
  for (size_t i = 0; i < n; ++i) envoyer(i);
  int64_t faits = 0;
  while (chrono.elapsed() < aDuree) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const int64_t maintenant = chrono.nsecsElapsed();
    for (size_t i = 0; i < n; ++i) {
      if (aClients[i]->NombreOrdresEnAttente() != 0) continue;
      durees.push_back(static_cast<double>(maintenant - envoi[i]) / 1e9);
      ++faits;
      envoyer(i);
    }
  }
  const double secondes = static_cast<double>(chrono.nsecsElapsed()) / 1e9;
  // The last answers, before the orders go.
  (void)TournerJusqua([&] {
    return std::all_of(aClients.begin(), aClients.end(),
                       [](const TPossede<TKrClient>& c) { return c->NombreOrdresEnAttente() == 0; });
  });
  TCharge charge;
  charge.OrdresParSeconde = static_cast<double>(faits) / secondes;
  if (!durees.empty()) {
    std::nth_element(durees.begin(), durees.begin() + static_cast<ptrdiff_t>(durees.size() / 2), durees.end());
    charge.Mediane = durees[durees.size() / 2];
  }
  return charge;
}

void MilleClients(benchmark::State& etat) {
  const int nombre = static_cast<int>(etat.range(0));
  for (auto _ : etat) {
    std::vector<TPossede<TKrClient>> relais = Loguer(Banc->PortRelais, nombre);
    if (relais.empty()) {
      etat.SkipWithError("login failed");
      return;
    }
    const qint64 pid = Banc->Relais.Pid();
    const double cpuAvant = TempsCpu(pid);
    QElapsedTimer chrono;
    chrono.start();
    const TCharge parRelais = Charger(relais, 3000);
    const double cpu = (TempsCpu(pid) - cpuAvant) / (static_cast<double>(chrono.nsecsElapsed()) / 1e9);
    const int64_t memoire = MemoireResidente(pid);
    relais.clear();
    std::vector<TPossede<TKrClient>> directs = Loguer(Banc->PortDonnees, nombre);
    if (directs.empty()) {
      etat.SkipWithError("login failed");
      return;
    }
    const TCharge directe = Charger(directs, 3000);
    directs.clear();
    etat.SetIterationTime(3);
    etat.counters["ordres_s_relais"] = parRelais.OrdresParSeconde;
    etat.counters["ordres_s_direct"] = directe.OrdresParSeconde;
    etat.counters["cpu_relais"] = cpu;
    etat.counters["Mio_relais"] = static_cast<double>(memoire) / (1 << 20);
    etat.counters["mediane_ms_relais"] = parRelais.Mediane * 1e3;
    etat.counters["mediane_ms_direct"] = directe.Mediane * 1e3;
    etat.counters["ratio_mediane"] = directe.Mediane > 0 ? parRelais.Mediane / directe.Mediane : 0;
    Banc->Donnees.Vider();
  }
}
BENCHMARK(MilleClients)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Plain sockets connected to the relay, each once its ident arrived (first bytes received).
void DixMilleInactifs(benchmark::State& etat) {
  const int nombre = static_cast<int>(etat.range(0));
  rlimit limite{};
  getrlimit(RLIMIT_NOFILE, &limite);
  if (limite.rlim_cur < static_cast<rlim_t>(nombre) + 200) {
    etat.SkipWithError("descriptor limit too low");
    return;
  }
  for (auto _ : etat) {
    const qint64 pid = Banc->Relais.Pid();
    const int64_t avant = MemoireResidente(pid);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(Banc->PortRelais.toUShort());
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> sockets;
    QElapsedTimer chrono;
    chrono.start();
    constexpr int Lot = 200;
    bool echec = false;
    for (int debut = 0; debut < nombre && !echec; debut += Lot) {
      std::vector<pollfd> attente;
      for (int i = debut; i < std::min(nombre, debut + Lot); ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0 || ::connect(s, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) {
          echec = true;
          break;
        }
        sockets.push_back(s);
        attente.push_back({s, POLLIN, 0});
      }
      // Every socket of the batch has its ident before the next batch.
      size_t restants = attente.size();
      while (restants > 0 && !echec) {
        if (::poll(attente.data(), attente.size(), 15000) <= 0) echec = true;
        for (pollfd& p : attente) {
          if (p.fd < 0 || (p.revents & POLLIN) == 0) continue;
          char tampon[256];
          (void)::recv(p.fd, tampon, sizeof tampon, 0);
          p.fd = -1;
          --restants;
        }
      }
    }
    const double secondes = static_cast<double>(chrono.nsecsElapsed()) / 1e9;
    const int64_t apres = MemoireResidente(pid);
    for (const int s : sockets) ::close(s);
    if (echec) {
      etat.SkipWithError("a connection got no ident");
      return;
    }
    etat.SetIterationTime(secondes);
    etat.counters["connexions_s"] = nombre / secondes;
    etat.counters["Mio_relais"] = static_cast<double>(apres) / (1 << 20);
    etat.counters["octets_par_connexion"] = static_cast<double>(apres - avant) / nombre;
  }
  Banc->Donnees.Vider();
}
BENCHMARK(DixMilleInactifs)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace BancRelais

int main(int argc, char** argv) {
  using namespace BancRelais;
  benchmark::Initialize(&argc, argv);
  rlimit limite{};
  getrlimit(RLIMIT_NOFILE, &limite);
  limite.rlim_cur = limite.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limite);
  TApplicationConsole application(argc, argv);
  EnregistrerFoundation();
  EnregistrerObjectModel();
  EnregistrerCommunication();
  TOrdreEcho::DeclarerMetaInfoClasse();
  QTemporaryDir dossier;
  TracesCommunication::DefinirEmplacement(dossier.path(), QStringLiteral("relais_bench"));
  if (!Demarrer()) {
    std::fprintf(stderr, "the data server or the relay did not start\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  ImprimerCoteACote();
  benchmark::Shutdown();
  Banc->Interlocuteur = {};
  delete Banc;
  LaisserFinirSuppressions();
  return 0;
}
