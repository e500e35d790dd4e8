// The relay's forwarding cost, with the test data server, the test relay and the relay program
// as child processes on 127.0.0.1 and the clients (client endpoints) in this process:
//   - CoteACote: side by side, in 5 repetitions interleaved, of NombreOrdresCoteACote round
//     trips each: a raw TCP echo of 64 bytes (a plain socket echo in this process), the same
//     through HAProxy in TCP mode (when `haproxy` is installed), the echo order straight to the
//     data server, through the test relay (RelaisTest) and through the relay program
//     (RelaisVELIMAR, run as a service); the data server's and each relay's CPU time per
//     order, and the raw echo thread's and HAProxy's per round trip (user + system, from /proc). Each figure is the median of the 5 repetitions, and a
//     table with the ratios is printed at the end;
//   - LatenceEcho: a small echo order through the relay and directly, one after the other;
//     the mean round trips and their ratio relay/direct;
//   - Debit64K: the same with orders of 64 Ki characters; the throughput both ways and its ratio;
//   - MilleClients: 1,000 logged-in clients each keeping one echo order in flight for 3 s,
//     through the relay then directly: orders per second, the relay's CPU and resident memory,
//     the median round trips and their ratio;
//   - DixMilleInactifs: 10,000 plain sockets connected to the relay, each having received its
//     ident (no login): the relay's resident memory.
// The descriptor limit of this process (inherited by the children) is raised to the hard limit.
//
//   relais_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "communication/frames/CryptageInternet.h"
#include "communication/endpoints/KrClient.h"
#include "communication/Registration.h"
#include "communication/transport/TraceSimple.h"
#include "foundation/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "objectmodel/Registration.h"
#include "foundation/kernel/Possession.h"
#include "tools/OutilsReseauTest/OrdreEcho.h"
#include "tools/OutilsReseauTest/OutilsProcessus.h"

namespace {

const QString Login = QStringLiteral("bench");
const QString MotDePasse = QStringLiteral("mot de passe du banc");


// A line of /proc/<pid>/status, in bytes (VmRSS).
int64_t MemoireResidente(qint64 aPid) {
  QFile statut(QStringLiteral("/proc/%1/status").arg(aPid));
  if (!statut.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& ligne : statut.readAll().split('\n'))
    if (ligne.startsWith("VmRSS:")) return ligne.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
  return 0;
}

// User plus system CPU time of a process, in seconds.
// User + system CPU time (seconds) of a process.
double TempsCpu(qint64 aPid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(aPid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray texte = stat.readAll();
  const QList<QByteArray> champs = texte.mid(texte.lastIndexOf(')') + 2).split(' ');
  if (champs.size() < 13) return 0;
  return static_cast<double>(champs[11].toLongLong() + champs[12].toLongLong()) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A child program and its first "PortTcp: <n>" line.
class TProgramme {
 public:
  ~TProgramme() {
    FProcessus.kill();
    FProcessus.waitForFinished(5000);
  }
  QString Demarrer(const QString& aChemin, const QStringList& aArguments) {
    FProcessus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcessus.start(aChemin, aArguments);
    QString sortie;
    const QRegularExpression motif(QStringLiteral("(?m)^PortTcp: (\\d+)$"));
    QString port;
    (void)TournerJusqua([&] {
      sortie += QString::fromUtf8(FProcessus.readAllStandardOutput());
      const QRegularExpressionMatch m = motif.match(sortie);
      if (m.hasMatch()) port = m.captured(1);
      return m.hasMatch() || FProcessus.state() == QProcess::NotRunning;
    });
    return port;
  }
  [[nodiscard]] qint64 Pid() const { return FProcessus.processId(); }
  // What it printed since, dropped (its output must not fill the pipe).
  void Vider() { (void)FProcessus.readAllStandardOutput(); }
  // Whether it printed that text since the last Vider.
  bool APrinte(const QByteArray& aTexte) {
    FSortie += FProcessus.readAllStandardOutput();
    const bool vu = FSortie.contains(aTexte);
    if (vu) FSortie.clear();
    return vu;
  }
  // Starts a program that prints no port, with that environment.
  bool Lancer(const QString& aChemin, const QStringList& aArguments, const QProcessEnvironment& aEnvironnement) {
    FProcessus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcessus.setProcessEnvironment(aEnvironnement);
    FProcessus.start(aChemin, aArguments);
    return FProcessus.waitForStarted();
  }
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
TBanc* Banc = nullptr;

bool Demarrer() {
  Banc = new TBanc;
  const QString fichier = Banc->Dossier.filePath(QStringLiteral("mdp"));
  QFile f(fichier);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write((MotDePasse + QStringLiteral("\n")).toUtf8());
  f.close();
  qputenv("HOME", Banc->Dossier.path().toUtf8());
  // Guests accepted and the relay program's version: the relay program logs in as a relay does.
  Banc->PortDonnees = Banc->Donnees.Demarrer(
      QStringLiteral(VELIMAR_SERVEUR_DONNEES_TEST),
      {QStringLiteral("--login"), Login, QStringLiteral("--mot-de-passe"), fichier, QStringLiteral("--adresse-privilegiee"),
       QStringLiteral("127.0.0.1"), QStringLiteral("--invites"), QStringLiteral("--version"), QStringLiteral(VELIMAR_VERSION)});
  if (Banc->PortDonnees.isEmpty()) return false;
  Banc->PortRelais = Banc->Relais.Demarrer(
      QStringLiteral(VELIMAR_RELAIS_TEST),
      {QStringLiteral("--port-donnees"), Banc->PortDonnees, QStringLiteral("--login"), Login,
       QStringLiteral("--mot-de-passe"), fichier, QStringLiteral("--adresse-privilegiee"), QStringLiteral("127.0.0.1")});
  Banc->Interlocuteur = IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdInterlocuteurEcho));
  return !Banc->PortRelais.isEmpty();
}

// Clients connected to a port and logged in, opened by batches.
std::vector<TPossede<TKrClient>> Loguer(const QString& aPort, int aNombre) {
  std::vector<TPossede<TKrClient>> clients;
  int loguees = 0;
  constexpr int Lot = 100;
  for (int debut = 0; debut < aNombre; debut += Lot) {
    const size_t premier = clients.size();
    for (int i = debut; i < std::min(aNombre, debut + Lot); ++i) {
      TPossede<TKrClient> client(Creer<TKrClient>());
      // A bench with no version of its own: it talks to a server of any version.
      client->OnVerifierVersionServeur = [](const TypeVersion&) { return true; };
      client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
      client->DefinirPortTcpServeur(aPort);
      client->SurReponseLogin = [&loguees](int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection,
                                           TypeResultatReponseLogin r) { loguees += r == LoginOk ? 1 : 0; };
      (void)client->Activer(TransportTcp);
      clients.push_back(std::move(client));
    }
    if (!TournerJusqua([&] {
          return std::all_of(clients.begin() + static_cast<ptrdiff_t>(premier), clients.end(),
                             [](const TPossede<TKrClient>& c) { return c->IdentConnexion() != 0; });
        })) {
      std::fprintf(stderr, "no ident for a client of the batch from %d\n", debut);
      return {};
    }
    const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
    for (size_t i = premier; i < clients.size(); ++i)
      clients[i]->DemanderIdentification(clients[i]->IdentConnexion(), ML_ModeAdministratif, TypeLoginCrypte::De(Login),
                                         TypeMotDePasseCrypte::De(MotDePasse), vide, TypeMotDePasseCrypte::De(QString()));
    if (!TournerJusqua([&] { return loguees == static_cast<int>(clients.size()); })) {
      std::fprintf(stderr, "%d logged in of %zu\n", loguees, clients.size());
      return {};
    }
  }
  for (auto& c : clients) c->SurReponseLogin = {};
  return clients;
}

TPossede<TOrdreEcho> Ordre(const QString& aTexte) {
  TPossede<TOrdreEcho> ordre(Creer<TOrdreEcho>(aTexte, Banc->Interlocuteur.get()));
  ordre->SetReponseAttendue(true);
  return ordre;
}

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

// Side by side ------------------------------------------------------------------------------

constexpr int NombreOrdresCoteACote = 5000;
constexpr int RepetitionsCoteACote = 5;
constexpr int TailleEchoBrut = 64;

// A port of 127.0.0.1 free when asked (bound, then released).
uint16_t PortLibre() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t longueur = sizeof a;
  uint16_t port = 0;
  if (s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &longueur) == 0)
    port = ntohs(a.sin_port);
  if (s >= 0) ::close(s);
  return port;
}

// A socket connected to 127.0.0.1:port without delay on small writes; -1 when it cannot.
int Connecter(uint16_t aPort) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(aPort);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s < 0 || ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    if (s >= 0) ::close(s);
    return -1;
  }
  const int un = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
  return s;
}

// A plain echo server on 127.0.0.1: one thread accepts, one thread per connection sends back
// what it reads until the peer closes. Stopped by its destruction (its connections closed first).
class TEchoBrut {
 public:
  TEchoBrut() {
    FEcoute = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t longueur = sizeof a;
    if (FEcoute < 0 || ::bind(FEcoute, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(FEcoute, 16) != 0 || ::getsockname(FEcoute, reinterpret_cast<sockaddr*>(&a), &longueur) != 0)
      return;
    FPort = ntohs(a.sin_port);
    FAccueil = std::thread([this] {
      for (;;) {
        const int c = ::accept(FEcoute, nullptr, nullptr);
        if (c < 0) return;
        const int un = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
        FConnexions.emplace_back([this, c] {
          sockaddr_in pair{};
          socklen_t taille = sizeof pair;
          clockid_t horloge{};
          if (::getpeername(c, reinterpret_cast<sockaddr*>(&pair), &taille) == 0 &&
              pthread_getcpuclockid(pthread_self(), &horloge) == 0) {
            const std::lock_guard<std::mutex> verrou(FVerrou);
            FHorloges[ntohs(pair.sin_port)] = horloge;
          }
          char tampon[4096];
          ssize_t n = 0;
          while ((n = ::recv(c, tampon, sizeof tampon, 0)) > 0)
            for (ssize_t envoye = 0; envoye < n;) {
              const ssize_t e = ::send(c, tampon + envoye, static_cast<size_t>(n - envoye), MSG_NOSIGNAL);
              if (e <= 0) break;
              envoye += e;
            }
          {
            const std::lock_guard<std::mutex> verrou(FVerrou);
            std::erase_if(FHorloges, [&](const auto& e) { return e.second == horloge; });
          }
          ::close(c);
        });
      }
    });
  }
  ~TEchoBrut() {
    if (FEcoute >= 0) {
      ::shutdown(FEcoute, SHUT_RDWR);
      ::close(FEcoute);
    }
    if (FAccueil.joinable()) FAccueil.join();
    for (std::thread& t : FConnexions) t.join();
  }
  TEchoBrut(const TEchoBrut&) = delete;
  TEchoBrut& operator=(const TEchoBrut&) = delete;
  [[nodiscard]] uint16_t Port() const { return FPort; }
  // CPU time (seconds) of the thread serving the connection from that socket, 0 when none.
  [[nodiscard]] double TempsCpuFil(int aSocketClient) const {
    sockaddr_in local{};
    socklen_t taille = sizeof local;
    if (::getsockname(aSocketClient, reinterpret_cast<sockaddr*>(&local), &taille) != 0) return 0;
    const std::lock_guard<std::mutex> verrou(FVerrou);
    const auto h = FHorloges.find(ntohs(local.sin_port));
    timespec t{};
    if (h == FHorloges.end() || clock_gettime(h->second, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }

 private:
  mutable std::mutex FVerrou;
  std::map<uint16_t, clockid_t> FHorloges;  // the serving thread's CPU clock by the client's port
  int FEcoute = -1;
  uint16_t FPort = 0;
  std::thread FAccueil;
  std::vector<std::thread> FConnexions;  // touched by the accepting thread only, until it ended
};

// Round trips of 64 bytes on a connected socket; the mean in seconds, negative on a failure.
double AllersRetoursBruts(int aSocket, int aNombre) {
  char envoi[TailleEchoBrut];
  char retour[TailleEchoBrut];
  for (int i = 0; i < TailleEchoBrut; ++i) envoi[i] = static_cast<char>('a' + i % 26);
  QElapsedTimer chrono;
  chrono.start();
  for (int i = 0; i < aNombre; ++i) {
    if (::send(aSocket, envoi, sizeof envoi, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof envoi)) return -1;
    for (size_t recu = 0; recu < sizeof retour;) {
      const ssize_t n = ::recv(aSocket, retour + recu, sizeof retour - recu, 0);
      if (n <= 0) return -1;
      recu += static_cast<size_t>(n);
    }
  }
  return static_cast<double>(chrono.nsecsElapsed()) / 1e9 / aNombre;
}

// Turns the event loop until the port of 127.0.0.1 accepts or the program stopped.
bool AttendrePort(TProgramme& aProgramme, uint16_t aPort) {
  return TournerJusqua([&] {
    const int s = Connecter(aPort);
    if (s >= 0) ::close(s);
    return s >= 0 || !aProgramme.Tourne();
  }) && aProgramme.Tourne();
}

// HAProxy in TCP mode, one thread, from a port of 127.0.0.1 to `aCible`; its port, 0 when
// haproxy is not installed or did not start.
uint16_t DemarrerHaproxy(TProgramme& aHaproxy, uint16_t aCible) {
  const QString haproxy = QStandardPaths::findExecutable(QStringLiteral("haproxy"), {QStringLiteral("/usr/sbin"),
                                                                                     QStringLiteral("/usr/bin")});
  if (haproxy.isEmpty()) return 0;
  const uint16_t port = PortLibre();
  const QString configuration = Banc->Dossier.filePath(QStringLiteral("haproxy.cfg"));
  QFile f(configuration);
  if (port == 0 || !f.open(QIODevice::WriteOnly)) return 0;
  f.write(QStringLiteral("global\n  nbthread 1\n  maxconn 100\n"
                         "defaults\n  mode tcp\n  timeout connect 5s\n  timeout client 300s\n  timeout server 300s\n"
                         "frontend entree\n  bind 127.0.0.1:%1\n  default_backend echo\n"
                         "backend echo\n  server echo 127.0.0.1:%2\n")
              .arg(port)
              .arg(aCible)
              .toUtf8());
  f.close();
  if (!aHaproxy.Lancer(haproxy, {QStringLiteral("-db"), QStringLiteral("-f"), configuration},
                       QProcessEnvironment::systemEnvironment()) ||
      !AttendrePort(aHaproxy, port))
    return 0;
  return port;
}

// The relay program run as a service in a folder of the bench, connected to the data server
// and logged in to it (the guest paired with the supervisor, the data server's password); its
// port, empty when it did not come into service.
QString DemarrerRelaisVelimar() {
  QDir dossier(Banc->Dossier.path());
  for (const char* d : {"velimar", "velimar/donnees", "velimar/xdg-data", "velimar/xdg-config", "velimar/machine",
                        "velimar/credentials"})
    if (!dossier.mkpath(QString::fromLatin1(d))) return {};
  const QString racine = dossier.filePath(QStringLiteral("velimar/"));
  for (const QString& f : {QStringLiteral("Config.lng"), QStringLiteral("VELIMAR_fr.rcc")})
    if (!QFile::copy(QFileInfo(QStringLiteral(VELIMAR_RELAIS)).dir().filePath(f), racine + QStringLiteral("donnees/") + f))
      return {};
  const uint16_t port = PortLibre();
  QFile xcfg(racine + QStringLiteral("donnees/RelaisVELIMAR.xcfg"));
  if (port == 0 || !xcfg.open(QIODevice::WriteOnly)) return {};
  xcfg.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ROOT>\r\n  <ParametresConnexionServeur>\r\n"
                            "    <ActivationUDP>false</ActivationUDP>\r\n    <PortTCP>%1</PortTCP>\r\n"
                            "  </ParametresConnexionServeur>\r\n</ROOT>\r\n")
                 .arg(port)
                 .toUtf8());
  xcfg.close();
  QFile secret(racine + QStringLiteral("credentials/motdepasse"));
  if (!secret.open(QIODevice::WriteOnly)) return {};
  secret.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  secret.write(TCryptageInternet::CryptageStringService(MotDePasse, true).toUtf8());
  secret.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VELIMAR_DATA_DIR"), racine + QStringLiteral("donnees"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), racine + QStringLiteral("xdg-data"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), racine + QStringLiteral("xdg-config"));
  env.insert(QStringLiteral("VELIMAR_REGISTRE_MACHINE"), racine + QStringLiteral("machine"));
  env.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), racine + QStringLiteral("credentials"));
  env.insert(QStringLiteral("VELIMAR_ADRESSE_DIFFUSION"), QStringLiteral("127.0.0.1"));
  env.insert(QStringLiteral("VELIMAR_ADRESSE_ECOUTE"), QStringLiteral("127.0.0.1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.remove(QStringLiteral("NOTIFY_SOCKET"));
  Banc->Donnees.Vider();
  if (!Banc->RelaisVelimar.Lancer(QStringLiteral(VELIMAR_RELAIS),
                                  {QStringLiteral("127.0.0.1"), Banc->PortDonnees, QStringLiteral("-svc")}, env) ||
      !AttendrePort(Banc->RelaisVelimar, port) ||
      !TournerJusqua([] { return Banc->Donnees.APrinte("Login: INV"); }))
    return {};
  return QString::number(port);
}

// The figures of one repetition (seconds), or their medians.
struct TCoteACote {
  double Brut = 0;
  double Haproxy = 0;  // 0 without haproxy
  double Direct = 0;
  double RelaisTest = 0;
  double RelaisVelimar = 0;  // 0 when the relay program did not come into service
  double CpuEchoBrut = 0;  // the raw echo's serving thread
  double CpuHaproxy = 0;
  double CpuServeurDirect = 0;
  double CpuServeurRelaisTest = 0;
  double CpuRelaisTest = 0;
  double CpuRelaisVelimar = 0;
};
std::vector<TCoteACote> ResultatsCoteACote;

// Synchronous echo orders one after the other: the mean round trip and the CPU time per order
// of the two processes (seconds); false when an echo was lost.
bool Ordres(TKrClient* aClient, qint64 aPidServeur, qint64 aPidRelais, double& aAllerRetour, double& aCpuServeur,
            double& aCpuRelais) {
  TPossede<TOrdreEcho> ordre = Ordre(QString());
  const QString texte = QStringLiteral("écho");
  const double serveurAvant = TempsCpu(aPidServeur), relaisAvant = aPidRelais ? TempsCpu(aPidRelais) : 0;
  QElapsedTimer chrono;
  chrono.start();
  for (int i = 0; i < NombreOrdresCoteACote; ++i) {
    ordre->Texte = texte;
    IPtr<IResultat> resultat;
    aClient->EnvoyerOrdreReseauSynchrone(ModeEnvoiTcp, {aClient->IdentConnexion(), GE_Unique}, ordre.get(), 0, resultat);
    if (resultat || ordre->Texte != texte) return false;
  }
  aAllerRetour = static_cast<double>(chrono.nsecsElapsed()) / 1e9 / NombreOrdresCoteACote;
  aCpuServeur = (TempsCpu(aPidServeur) - serveurAvant) / NombreOrdresCoteACote;
  aCpuRelais = aPidRelais ? (TempsCpu(aPidRelais) - relaisAvant) / NombreOrdresCoteACote : 0;
  return true;
}

double Mediane(std::vector<double> aValeurs) {
  if (aValeurs.empty()) return 0;
  std::sort(aValeurs.begin(), aValeurs.end());
  return aValeurs[aValeurs.size() / 2];
}

void CoteACote(benchmark::State& etat) {
  TEchoBrut echo;
  TProgramme haproxy;  // goes before the echo server it connects to
  if (echo.Port() == 0) {
    etat.SkipWithError("no echo server");
    return;
  }
  const uint16_t portHaproxy = DemarrerHaproxy(haproxy, echo.Port());
  if (portHaproxy == 0) std::fprintf(stderr, "haproxy is not installed or did not start: its figures are left out\n");
  if (Banc->PortRelaisVelimar.isEmpty()) Banc->PortRelaisVelimar = DemarrerRelaisVelimar();
  if (Banc->PortRelaisVelimar.isEmpty()) std::fprintf(stderr, "the relay program did not come into service\n");
  const int brut = Connecter(echo.Port());
  const int parHaproxy = portHaproxy ? Connecter(portHaproxy) : -1;
  std::vector<TPossede<TKrClient>> directs = Loguer(Banc->PortDonnees, 1);
  std::vector<TPossede<TKrClient>> relais = Loguer(Banc->PortRelais, 1);
  std::vector<TPossede<TKrClient>> velimar;
  if (!Banc->PortRelaisVelimar.isEmpty()) velimar = Loguer(Banc->PortRelaisVelimar, 1);
  const auto fermer = [&] {
    for (const int s : {brut, parHaproxy})
      if (s >= 0) ::close(s);
  };
  if (brut < 0 || directs.empty() || relais.empty()) {
    fermer();
    etat.SkipWithError("a connection or a login failed");
    return;
  }
  const qint64 serveur = Banc->Donnees.Pid();
  for (auto _ : etat) {
    ResultatsCoteACote.clear();
    for (int r = 0; r < RepetitionsCoteACote; ++r) {
      TCoteACote c;
      double inutile = 0;
      const double cpuEcho = echo.TempsCpuFil(brut);
      c.Brut = AllersRetoursBruts(brut, NombreOrdresCoteACote);
      c.CpuEchoBrut = (echo.TempsCpuFil(brut) - cpuEcho) / NombreOrdresCoteACote;
      if (parHaproxy >= 0) {
        const double cpuHaproxy = TempsCpu(haproxy.Pid());
        c.Haproxy = AllersRetoursBruts(parHaproxy, NombreOrdresCoteACote);
        c.CpuHaproxy = (TempsCpu(haproxy.Pid()) - cpuHaproxy) / NombreOrdresCoteACote;
      }
      bool ok = c.Brut > 0 && c.Haproxy >= 0;
      ok = ok && Ordres(directs[0].get(), serveur, 0, c.Direct, c.CpuServeurDirect, inutile);
      ok = ok && Ordres(relais[0].get(), serveur, Banc->Relais.Pid(), c.RelaisTest, c.CpuServeurRelaisTest,
                        c.CpuRelaisTest);
      if (!velimar.empty())
        ok = ok && Ordres(velimar[0].get(), serveur, Banc->RelaisVelimar.Pid(), c.RelaisVelimar, inutile,
                          c.CpuRelaisVelimar);
      Banc->Donnees.Vider();
      if (!ok) {
        fermer();
        etat.SkipWithError("an echo was lost");
        return;
      }
      ResultatsCoteACote.push_back(c);
    }
    etat.SetIterationTime(1);
  }
  fermer();
  const auto mediane = [](double TCoteACote::*aChamp) {
    std::vector<double> v;
    for (const TCoteACote& c : ResultatsCoteACote) v.push_back(c.*aChamp);
    return Mediane(v) * 1e6;
  };
  etat.counters["us_tcp_64"] = mediane(&TCoteACote::Brut);
  etat.counters["us_haproxy_64"] = mediane(&TCoteACote::Haproxy);
  etat.counters["us_direct"] = mediane(&TCoteACote::Direct);
  etat.counters["us_relaistest"] = mediane(&TCoteACote::RelaisTest);
  etat.counters["us_velimar"] = mediane(&TCoteACote::RelaisVelimar);
}
BENCHMARK(CoteACote)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The side-by-side table: each figure the median of the repetitions, each ratio the median of
// the repetitions' ratios.
void ImprimerCoteACote() {
  if (ResultatsCoteACote.empty()) return;
  const auto mediane = [](const std::function<double(const TCoteACote&)>& aValeur) {
    std::vector<double> v;
    for (const TCoteACote& c : ResultatsCoteACote) v.push_back(aValeur(c));
    return Mediane(v);
  };
  const bool haproxy = ResultatsCoteACote.front().Haproxy > 0;
  const bool velimar = ResultatsCoteACote.front().RelaisVelimar > 0;
  std::printf("\nSide by side on 127.0.0.1, median of %d interleaved repetitions of %d round trips each:\n",
              RepetitionsCoteACote, NombreOrdresCoteACote);
  std::printf("  round trip, raw TCP echo of %d bytes        %8.1f us\n", TailleEchoBrut,
              mediane([](const TCoteACote& c) { return c.Brut * 1e6; }));
  if (haproxy) {
    std::printf("  round trip, the same through HAProxy (tcp)  %8.1f us\n",
                mediane([](const TCoteACote& c) { return c.Haproxy * 1e6; }));
    std::printf("    HAProxy adds                              %8.1f us\n",
                mediane([](const TCoteACote& c) { return (c.Haproxy - c.Brut) * 1e6; }));
  }
  std::printf("  round trip, echo order to the data server   %8.1f us\n",
              mediane([](const TCoteACote& c) { return c.Direct * 1e6; }));
  std::printf("  round trip, through RelaisTest              %8.1f us\n",
              mediane([](const TCoteACote& c) { return c.RelaisTest * 1e6; }));
  std::printf("    RelaisTest adds                           %8.1f us\n",
              mediane([](const TCoteACote& c) { return (c.RelaisTest - c.Direct) * 1e6; }));
  if (velimar) {
    std::printf("  round trip, through RelaisVELIMAR           %8.1f us\n",
                mediane([](const TCoteACote& c) { return c.RelaisVelimar * 1e6; }));
    std::printf("    RelaisVELIMAR adds                        %8.1f us\n",
                mediane([](const TCoteACote& c) { return (c.RelaisVelimar - c.Direct) * 1e6; }));
  }
  std::printf("  CPU per round trip, raw echo thread         %8.1f us\n",
              mediane([](const TCoteACote& c) { return c.CpuEchoBrut * 1e6; }));
  if (haproxy)
    std::printf("  CPU per round trip, HAProxy                 %8.1f us\n",
                mediane([](const TCoteACote& c) { return c.CpuHaproxy * 1e6; }));
  std::printf("  CPU per order, data server (direct)         %8.1f us\n",
              mediane([](const TCoteACote& c) { return c.CpuServeurDirect * 1e6; }));
  std::printf("  CPU per order, data server (via RelaisTest) %8.1f us\n",
              mediane([](const TCoteACote& c) { return c.CpuServeurRelaisTest * 1e6; }));
  std::printf("  CPU per order, RelaisTest                   %8.1f us\n",
              mediane([](const TCoteACote& c) { return c.CpuRelaisTest * 1e6; }));
  if (velimar)
    std::printf("  CPU per order, RelaisVELIMAR                %8.1f us\n",
                mediane([](const TCoteACote& c) { return c.CpuRelaisVelimar * 1e6; }));
  std::printf("Ratios:\n");
  std::printf("  RelaisTest / direct round trip              %8.2f\n",
              mediane([](const TCoteACote& c) { return c.RelaisTest / c.Direct; }));
  if (velimar)
    std::printf("  RelaisVELIMAR / direct round trip           %8.2f\n",
                mediane([](const TCoteACote& c) { return c.RelaisVelimar / c.Direct; }));
  if (haproxy) {
    std::printf("  HAProxy / raw TCP round trip                %8.2f\n",
                mediane([](const TCoteACote& c) { return c.Haproxy / c.Brut; }));
    std::printf("  RelaisTest's addition / HAProxy's           %8.2f\n",
                mediane([](const TCoteACote& c) { return (c.RelaisTest - c.Direct) / (c.Haproxy - c.Brut); }));
    if (velimar)
      std::printf("  RelaisVELIMAR's addition / HAProxy's        %8.2f\n",
                  mediane([](const TCoteACote& c) { return (c.RelaisVelimar - c.Direct) / (c.Haproxy - c.Brut); }));
  }
}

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

int main(int argc, char** argv) {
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
