// The black list on the paths every connection and message takes: admission of an address
// (with its machine) among a full entry table and many address rules, and the scoring of one
// event.
#include <benchmark/benchmark.h>

#include <QString>

#include "communication/security/BlackListageClientServeur.h"

namespace {

QString Adresse(int i) {
  return QStringLiteral("10.%1.%2.%3").arg(i / 65536 % 256).arg(i / 256 % 256).arg(i % 256);
}

// `regles` privileged single addresses and controlled intervals, and a full entry table.
void Preparer(TClassBlackListageClientServeur& b, int regles) {
  b.BLackListageUniquementParIP = false;
  b.LimiteBlackListage = {3000, 300};
  for (int i = 0; i < regles; ++i) {
    b.AutorisationIP(QStringLiteral("192.168.%1.%2").arg(i / 256 % 256).arg(i % 256),
                     ParametreSecuriteClientServeur_AdressePrivilegiee);
    b.AutorisationPlageIP(QStringLiteral("172.16.%1.1").arg(i % 256),
                          QStringLiteral("172.16.%1.200").arg(i % 256),
                          ParametreSecuriteClientServeur_AdresseControlee);
  }
  for (int i = 0; i < static_cast<int>(b.LimiteNombreEnregistrementBlackList); ++i)
    b.EnregistrerResultatEvenement(QStringLiteral("Connexion"), Adresse(i), QStringLiteral("poste"), true,
                                   QStringLiteral("Connexion"));
}

void Admission(benchmark::State& etat) {
  TClassBlackListageClientServeur b;
  Preparer(b, static_cast<int>(etat.range(0)));
  b.GererParInterdiction = etat.range(1) != 0;
  int i = 0;
  for (auto _ : etat) {
    TDateTime delai = 0;
    benchmark::DoNotOptimize(b.AutoriserEvenement(i % 2 ? Adresse(i % 400) : QStringLiteral("172.16.7.100"),
                                                  QStringLiteral("poste"), delai));
    ++i;
  }
}
BENCHMARK(Admission)->Args({10, 1})->Args({1000, 1})->Args({10, 0})->Args({1000, 0});

void ScoreDUnEvenement(benchmark::State& etat) {
  TClassBlackListageClientServeur b;
  Preparer(b, 10);
  b.DeclarerEvenement(QStringLiteral("Connexion"), true, true, 0, 0);  // scores without listing
  int i = 0;
  for (auto _ : etat) {
    b.EnregistrerResultatEvenement(QStringLiteral("Connexion"), Adresse(i % 400), QStringLiteral("poste"),
                                   true, QStringLiteral("Connexion"));
    ++i;
  }
}
BENCHMARK(ScoreDUnEvenement);

}  // namespace

BENCHMARK_MAIN();
