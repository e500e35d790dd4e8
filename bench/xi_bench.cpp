// Xi tables at scale: creating, indexing and looking up 1,000,000 articles.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "foundation/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "objectmodel/Registration.h"
#include "objectmodel/tables/XiType.h"

namespace {
struct TArticleBench {
  QString Nom;
  uint32_t Code = 0;
  int32_t Groupe = 0;
};
}  // namespace
KR_TYPEINFO_RECORD(TArticleBench, KR_CHAMP(TArticleBench, Nom), KR_CHAMP(TArticleBench, Code),
                   KR_CHAMP(TArticleBench, Groupe))
namespace {

constexpr int KNbArticles = 1'000'000;

// Unique keys that grow with the creations, as idents do.
uint32_t CodeDe(int i) { return static_cast<uint32_t>(i) * 3u + 1u; }
// Scattered unique keys: every insertion lands inside the sorted list.
uint32_t CodeDisperse(int i) { return static_cast<uint32_t>(i) * 2654435761u; }

struct TTableBench {
  XiType::TXi<TArticleBench> Table;
  XiType::TIndexComparaison<TArticleBench>* ParCode = nullptr;
  XiType::TIndexComparaison<TArticleBench>* ParGroupe = nullptr;
  XiType::TIndexComparaison<TArticleBench>* ParNom = nullptr;

  explicit TTableBench(bool avecNom) {
    ParCode = Table.CreerIndex(true, {QStringLiteral("Code")});
    ParGroupe = Table.CreerIndex(false, {QStringLiteral("Groupe"), QStringLiteral("!Code")});
    if (avecNom) ParNom = Table.CreerIndex(false, {QStringLiteral("Nom")});
  }
  void Remplir(int nb = KNbArticles, uint32_t (*code)(int) = &CodeDe) {
    TArticleBench a;
    for (int i = 0; i < nb; ++i) {
      a.Code = code(i);
      a.Groupe = static_cast<int32_t>(CodeDisperse(i) % 1000);
      a.Nom = QStringLiteral("Article %1").arg(i % 50000);
      Table.CreerArticle(a);
    }
    benchmark::DoNotOptimize(ParGroupe->Nombre());  // merges the pending non-unique entries
    if (ParNom != nullptr) benchmark::DoNotOptimize(ParNom->Nombre());
  }
};

TTableBench& TableRemplie() {
  static std::unique_ptr<TTableBench> t = [] {
    auto b = std::make_unique<TTableBench>(false);
    b->Remplir();
    return b;
  }();
  return *t;
}

void ParOperation(benchmark::State& state, double operations) {
  state.counters["par_operation"] = benchmark::Counter(
      operations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 1,000,000 creations with a unique integer index and a non-unique two-field index (merged at the end).
void BM_CreerEtIndexer(benchmark::State& state) {
  for (auto _ : state) {
    TTableBench t(false);
    t.Remplir();
  }
  ParOperation(state, KNbArticles);
}
BENCHMARK(BM_CreerEtIndexer)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with a third, non-unique index on a text field (locale comparison, ignoring case).
void BM_CreerEtIndexerTexte(benchmark::State& state) {
  for (auto _ : state) {
    TTableBench t(true);
    t.Remplir();
  }
  ParOperation(state, KNbArticles);
}
BENCHMARK(BM_CreerEtIndexerTexte)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100,000 creations whose unique keys are scattered: the cost of inserting inside a sorted list.
void BM_CreerCleUniqueDispersee(benchmark::State& state) {
  for (auto _ : state) {
    TTableBench t(false);
    t.Remplir(100'000, &CodeDisperse);
  }
  ParOperation(state, 100'000);
}
BENCHMARK(BM_CreerCleUniqueDispersee)->Unit(benchmark::kMillisecond)->Iterations(1);

// 1,000,000 lookups by unique key.
void BM_ChercherParCleUnique(benchmark::State& state) {
  TTableBench& t = TableRemplie();
  TArticleBench cle;
  for (auto _ : state) {
    for (int i = 0; i < KNbArticles; ++i) {
      cle.Code = CodeDe(i);
      benchmark::DoNotOptimize(t.ParCode->ChercherNumero(cle));
    }
  }
  ParOperation(state, KNbArticles);
}
BENCHMARK(BM_ChercherParCleUnique)->Unit(benchmark::kMillisecond);

// Lookups by the first field of a non-unique key (1,000 articles per key).
void BM_CompterParPrefixe(benchmark::State& state) {
  TTableBench& t = TableRemplie();
  TArticleBench cle;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      cle.Groupe = i;
      benchmark::DoNotOptimize(t.ParGroupe->NombreDeCle(cle, 1));
    }
  }
  ParOperation(state, 1000);
}
BENCHMARK(BM_CompterParPrefixe)->Unit(benchmark::kMicrosecond);

// Reading every article through the creation-order iterator.
void BM_ParcourirCreation(benchmark::State& state) {
  TTableBench& t = TableRemplie();
  for (auto _ : state) {
    auto it = t.Table.Iterateur();
    uint64_t somme = 0;
    while (it.Suivant()) somme += it.Courant().Code;
    benchmark::DoNotOptimize(somme);
  }
  ParOperation(state, KNbArticles);
}
BENCHMARK(BM_ParcourirCreation)->Unit(benchmark::kMillisecond);

// Modifying then deleting one article in a hundred inside one transaction, then rolling back.
void BM_TransactionAnnulee(benchmark::State& state) {
  TTableBench& t = TableRemplie();
  for (auto _ : state) {
    t.Table.DebutTransaction();
    TArticleBench a;
    for (uint32_t n = 1; n <= KNbArticles; n += 100) {
      t.Table.LireArticle(n, a);
      a.Groupe += 1;
      t.Table.ModifierArticle(n, a);
      t.Table.SupprimerArticle(n + 1);
    }
    t.Table.Annuler();
  }
  ParOperation(state, KNbArticles / 100 * 2);
}
BENCHMARK(BM_TransactionAnnulee)->Unit(benchmark::kMillisecond)->Iterations(2);
}  // namespace

int main(int argc, char** argv) {
  TApplicationConsole app(argc, argv);
  EnregistrerFoundation();
  EnregistrerObjectModel();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
