// The side-by-side benchmark of relais_bench: a raw TCP echo of 64 bytes (a plain socket echo
// in this process), the same through HAProxy in TCP mode (when `haproxy` is installed), the
// echo order straight to the data server, through the test relay (RelaisTest) and through the
// relay program (RelaisVELIMAR, run as a service in a folder of the bench), in interleaved
// repetitions; each figure and ratio the median of the repetitions (ImprimerCoteACote).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "relais_banc.h"
#include "tools/OutilsReseauTest/OutilsProcessus.h"

namespace BancRelais {
namespace {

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
  const uint16_t port = PortLibre();
  QProcessEnvironment env;
  if (port == 0 || !PreparerRelaisProgramme(Banc->Dossier.filePath(QStringLiteral("velimar")),
                                            QStringLiteral(VELIMAR_RELAIS), port, MotDePasse, env))
    return {};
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

}  // namespace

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

}  // namespace BancRelais
