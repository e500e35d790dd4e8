// The CPU cost of one small order, both endpoints in this process: the test data server
// (server endpoint over its user base, logins decided against it) and a client endpoint logged
// in to it over 127.0.0.1, ciphered frames as in the field. Every order goes the whole way:
// serialised, framed, ciphered, written, read, deciphered, checked, authorised, run, answered,
// and the answer read back the same way.
//
//   - EchoSynchrone/<n>: one echo order of n characters at a time ("écho" for 4); the round
//     trip and the process's CPU time (user + system, both endpoints) per order;
//   - EchoCentClients: 100 clients each keeping one echo order in flight; orders per second
//     and CPU time per order.
//
//   ordre_bench [--benchmark_filter=...]
//   ordre_bench --ordres N     N synchronous echo orders after the login, nothing else (for a
//                              profiler: valgrind --tool=callgrind --toggle-collect='*BoucleOrdres*')
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bases/Registration.h"
#include "communication/Registration.h"
#include "communication/endpoints/KrClient.h"
#include "communication/security/ParametreSecuriteClientServeur.h"
#include "foundation/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "objectmodel/Registration.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "foundation/kernel/Possession.h"
#include "tools/OutilsReseauTest/OrdreEcho.h"
#include "tools/OutilsReseauTest/OutilsProcessus.h"
#include "tools/OutilsReseauTest/ServeurDonnees.h"

namespace {

const QString Login = QStringLiteral("bench");
const QString MotDePasse = QStringLiteral("mot de passe du banc");


// CPU time of this process (user + system), in seconds.
double TempsCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TServeurDonneesTest* Serveur = nullptr;
IPtr<IInterlocuteur> Interlocuteur;

// Clients connected to the server and logged in.
std::vector<TPossede<TKrClient>> Loguer(int aNombre) {
  std::vector<TPossede<TKrClient>> clients;
  int loguees = 0;
  const QString port = QString::number(Serveur->PortTcp());
  for (int i = 0; i < aNombre; ++i) {
    TPossede<TKrClient> client(Creer<TKrClient>());
    client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
    client->DefinirPortTcpServeur(port);
    client->SurReponseLogin = [&loguees](int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection,
                                         TypeResultatReponseLogin r) { loguees += r == LoginOk ? 1 : 0; };
    (void)client->Activer(TransportTcp);
    clients.push_back(std::move(client));
  }
  if (!TournerJusqua([&] {
        return std::all_of(clients.begin(), clients.end(),
                           [](const TPossede<TKrClient>& c) { return c->IdentConnexion() != 0; });
      }))
    return {};
  const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
  for (auto& c : clients)
    c->DemanderIdentification(c->IdentConnexion(), ML_ModeAdministratif, TypeLoginCrypte::De(Login),
                              TypeMotDePasseCrypte::De(MotDePasse), vide, TypeMotDePasseCrypte::De(QString()));
  if (!TournerJusqua([&] { return loguees == aNombre; })) return {};
  for (auto& c : clients) c->SurReponseLogin = {};
  return clients;
}

TPossede<TOrdreEcho> Ordre(const QString& aTexte) {
  TPossede<TOrdreEcho> ordre(Creer<TOrdreEcho>(aTexte, Interlocuteur.get()));
  ordre->SetReponseAttendue(true);
  return ordre;
}

// One synchronous echo; false when it did not come back unchanged.
bool Echo(TKrClient* aClient, TOrdreEcho* aOrdre, const QString& aTexte) {
  aOrdre->Texte = aTexte;
  IPtr<IResultat> resultat;
  aClient->EnvoyerOrdreReseauSynchrone(ModeEnvoiTcp, {aClient->IdentConnexion(), GE_Unique}, aOrdre, 0, resultat);
  return !resultat && aOrdre->Texte == aTexte;
}

// N echo orders in a row: what a profiler is pointed at.
__attribute__((noinline)) int BoucleOrdres(TKrClient* aClient, int aNombre) {
  TPossede<TOrdreEcho> ordre = Ordre(QString());
  const QString texte = QStringLiteral("écho");
  int revenus = 0;
  for (int i = 0; i < aNombre; ++i) revenus += Echo(aClient, ordre.get(), texte) ? 1 : 0;
  return revenus;
}

// A text of that many characters, words drawn by a fixed generator (it compresses about as well
// as the orders' data); "écho" for 4.
QString Texte(int64_t aLongueur) {
  if (aLongueur == 4) return QStringLiteral("écho");
  static const char* const mots[] = {"élève ", "classe ", "note ", "2024 ", "professeur ", "cours ", "salle ",
                                     "absence ", "devoir ", "matière ", "12.5 ", "trimestre ", "groupe "};
  QString texte;
  uint32_t x = 12345u;
  while (texte.size() < aLongueur) {
    x = x * 1103515245u + 12345u;
    texte += QString::fromUtf8(mots[(x >> 16) % 13]);
  }
  texte.truncate(aLongueur);
  return texte;
}

void EchoSynchrone(benchmark::State& etat) {
  std::vector<TPossede<TKrClient>> clients = Loguer(1);
  if (clients.empty()) {
    etat.SkipWithError("login failed");
    return;
  }
  TPossede<TOrdreEcho> ordre = Ordre(QString());
  const QString texte = Texte(etat.range(0));
  const double cpuAvant = TempsCpu();
  for (auto _ : etat) {
    if (!Echo(clients[0].get(), ordre.get(), texte)) {
      etat.SkipWithError("echo lost");
      return;
    }
  }
  const double n = static_cast<double>(etat.iterations());
  etat.counters["cpu_us_par_ordre"] = (TempsCpu() - cpuAvant) / n * 1e6;
}
BENCHMARK(EchoSynchrone)->Arg(4)->Arg(200)->Arg(800)->Arg(3000)->Arg(8000)->Arg(30000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void EchoCentClients(benchmark::State& etat) {
  const int nombre = static_cast<int>(etat.range(0));
  std::vector<TPossede<TKrClient>> clients = Loguer(nombre);
  if (clients.empty()) {
    etat.SkipWithError("login failed");
    return;
  }
  std::vector<TPossede<TOrdreEcho>> ordres;
  for (int i = 0; i < nombre; ++i) ordres.push_back(Ordre(QStringLiteral("écho %1").arg(i)));
  const auto envoyer = [&](size_t i) {
    IPtr<IResultat> resultat;
    clients[i]->EnvoyerOrdreReseauAsynchrone(ModeEnvoiTcp, {clients[i]->IdentConnexion(), GE_Unique},
                                             ordres[i].get(), 0, resultat);
  };
  int64_t faits = 0;
  const double cpuAvant = TempsCpu();
  QElapsedTimer chrono;
  chrono.start();
  for (auto _ : etat) {
    for (size_t i = 0; i < clients.size(); ++i) envoyer(i);
    // Every client's order back before the next round.
    if (!TournerJusqua([&] {
          return std::all_of(clients.begin(), clients.end(),
                             [](const TPossede<TKrClient>& c) { return c->NombreOrdresEnAttente() == 0; });
        })) {
      etat.SkipWithError("echo lost");
      return;
    }
    faits += nombre;
  }
  const double secondes = static_cast<double>(chrono.nsecsElapsed()) / 1e9;
  etat.counters["ordres_s"] = static_cast<double>(faits) / secondes;
  etat.counters["cpu_us_par_ordre"] = (TempsCpu() - cpuAvant) / static_cast<double>(faits) * 1e6;
}
BENCHMARK(EchoCentClients)->Arg(100)->Iterations(200)->Unit(benchmark::kMillisecond);

// The value of "--ordres N" (removed from the arguments), 0 without it.
int LireNombreOrdres(int& argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--ordres") != 0) continue;
    const int n = std::atoi(argv[i + 1]);
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    return std::max(n, 1);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int ordres = LireNombreOrdres(argc, argv);
  if (ordres == 0) benchmark::Initialize(&argc, argv);
  TApplicationConsole application(argc, argv);
  EnregistrerFoundation();
  EnregistrerObjectModel();
  EnregistrerCommunication();
  EnregistrerBases();
  PreparerEcho();
  int code = 0;
  {
    TServeurDonneesTest serveur;
    serveur.Peupler(Login, MotDePasse);
    serveur.Publier();
    serveur.Serveur().BlackListe().AutorisationIP(QStringLiteral("127.0.0.1"),
                                                  ParametreSecuriteClientServeur_AdressePrivilegiee);
    if (!serveur.Demarrer(QStringLiteral("127.0.0.1"), QStringLiteral("0"))) {
      std::fprintf(stderr, "the server did not start\n");
      return 1;
    }
    Serveur = &serveur;
    Interlocuteur = IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdInterlocuteurEcho));
    if (ordres > 0) {
      std::vector<TPossede<TKrClient>> clients = Loguer(1);
      const double avant = TempsCpu();
      const int revenus = clients.empty() ? 0 : BoucleOrdres(clients[0].get(), ordres);
      std::printf("%d of %d echo orders came back, %.1f us of CPU each (both endpoints)\n", revenus, ordres,
                  (TempsCpu() - avant) / ordres * 1e6);
      code = revenus == ordres ? 0 : 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
    Interlocuteur = {};
    Serveur = nullptr;
  }
  LaisserFinirSuppressions();
  return code;
}
