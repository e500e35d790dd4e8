// Cost of the cardinal set's operations: appending in increasing order (no search, growth by
// half), inserting in random order, lookups, and walking an iterator while the set changes.
#include <benchmark/benchmark.h>

#include <random>

#include "foundation/kernel/EnsembleCardinal.h"

static void AjoutCroissant(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    TypeEnsembleCardinal e;
    for (uint32_t v = 0; v < n; ++v) e.Ajouter(v);
    benchmark::DoNotOptimize(e.Count());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(AjoutCroissant)->RangeMultiplier(8)->Range(64, 1 << 18)->Complexity(benchmark::oN);

static void AjoutAleatoire(benchmark::State& state) {
  std::mt19937 alea(42);
  std::vector<uint32_t> valeurs(static_cast<size_t>(state.range(0)));
  for (auto& v : valeurs) v = alea();
  for (auto _ : state) {
    TypeEnsembleCardinal e;
    for (uint32_t v : valeurs) e.Ajouter(v);
    benchmark::DoNotOptimize(e.Count());
  }
}
BENCHMARK(AjoutAleatoire)->RangeMultiplier(8)->Range(64, 1 << 14);

static void Contient(benchmark::State& state) {
  TypeEnsembleCardinal e;
  for (uint32_t v = 0; v < static_cast<uint32_t>(state.range(0)); ++v) e.Ajouter(v * 3);
  uint32_t cle = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(e.Contient(cle));
    cle += 7;
  }
}
BENCHMARK(Contient)->RangeMultiplier(16)->Range(16, 1 << 20);

// The first change after making an iterator copies the array once; later ones do not.
static void IterationPendantLesChangements(benchmark::State& state) {
  TypeEnsembleCardinal e;
  for (uint32_t v = 0; v < static_cast<uint32_t>(state.range(0)); ++v) e.Ajouter(2 * v);
  for (auto _ : state) {
    uint64_t somme = 0;
    for (auto it = e.Iterateur(); it.Valide();) {
      const uint32_t v = it.Suivant();
      somme += v;
      if (v % 64 == 0) {
        e.Ajouter(v + 1);
        e.Enlever(v + 1);
      }
    }
    benchmark::DoNotOptimize(somme);
  }
}
BENCHMARK(IterationPendantLesChangements)->RangeMultiplier(8)->Range(64, 1 << 16);

BENCHMARK_MAIN();
