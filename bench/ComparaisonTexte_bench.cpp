// Case-insensitive comparison in the user's language: the program's ComparerTexteLocale (one
// collator kept per thread) against a collator built for each call, as the code once did.
#include <benchmark/benchmark.h>

#include <QCollator>

#include "foundation/text/ComparaisonTexte.h"

namespace {

const QString A = QStringLiteral("Paramètres de connexion du serveur");
const QString B = QStringLiteral("PARAMÈTRES DE CONNEXION DU SERVEUR");

void CollateurParThread(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ComparerTexteLocale(A, B, Qt::CaseInsensitive));
}
BENCHMARK(CollateurParThread);

void CollateurParAppel(benchmark::State& state) {
  for (auto _ : state) {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    benchmark::DoNotOptimize(c.compare(A, B));
  }
}
BENCHMARK(CollateurParAppel);

}  // namespace

BENCHMARK_MAIN();
