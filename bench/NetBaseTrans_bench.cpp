// Commits of a base: commits per second of wall time with one command per commit and with 100,
// and the disk syncs each commit costs (one fdatasync: a commit is durable when it returns);
// reopening a base of 100,000 appended commands, which replays them all.
//
// Measured (RelWithDebInfo, ext4 on a shared virtual machine under load): about 240 commits per
// second of wall time with one command per commit and with 100 (one fdatasync each, about
// 4 ms: the sync is the whole cost; about 24,000 commands per second at 100 per commit); the
// base of 100,000 commands reopened in 0.9 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bases/NetBaseTrans.h"
#include "bases/Registration.h"
#include "communication/Registration.h"
#include "foundation/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "objectmodel/Registration.h"
#include "tests/support/BaseFichierFausse.h"

namespace {

constexpr int KNbCommandes = 100000;
constexpr int KParTransaction = 100;

class TListeBench : public TListeNetFormatterClass {
 protected:
  void Remplir(const TClasseNetFormatter*& ecriture, std::vector<const TClasseNetFormatter*>& lecture) override {
    lecture = {&TNetDatabaseFormatter::ClasseNet()};
    ecriture = lecture.front();
  }
};

// Counts the commands replayed instead of running them.
class TBaseBench : public TNetBaseTrans {
 public:
  using TNetBaseTrans::TNetBaseTrans;
  int Rejouees = 0;
  void ExecuterCommande(IInterface*) override { ++Rejouees; }
};

TBaseBench* Base(const QString& nom) {
  auto* b = Creer<TBaseBench>(0, IPtr<IListeNetFormatterClass>(Creer<TListeBench>()), nom, QStringLiteral(".base"));
  b->SetVersionProgramme(TypeVersion::Creer({2, 1, 0, 5}, QStringLiteral("Bench")));
  b->SetFlagControle(true);
  return b;
}

// `validations` commits of `parValidation` commands each.
void Valider(TBaseBench* b, int validations, int parValidation) {
  for (int i = 0; i < validations; ++i) {
    IPtr<ITransactionBase> t;
    b->NouvelleTransaction(false, t);
    TListeCommandes c;
    for (int j = 0; j < parValidation; ++j)
      c.append(IPtr<TCommandeModification>(Creer<TCommandeFausse>(QStringLiteral("eleve %1").arg(j))));
    dynamic_cast<TNetTransaction*>(t.get())->AjouterCommandes(c);
    t->ValiderTransaction();
  }
}

void Ajouter(TBaseBench* b) { Valider(b, KNbCommandes / KParTransaction, KParTransaction); }

// Argument: commands per commit. The time is wall time: the syncs are the cost.
void BM_Validations(benchmark::State& state) {
  const int parValidation = static_cast<int>(state.range(0));
  constexpr int KValidations = 1000;
  QTemporaryDir dossier;
  const QString nom = dossier.filePath(QStringLiteral("bench.base"));
  TBaseBench* b = Base(nom);
  b->Creer(nom);
  uint64_t synchronisations = 0;
  for (auto _ : state) {
    const uint64_t avant = TFichierReseau::NombreSynchronisations();
    Valider(b, KValidations, parValidation);
    synchronisations += TFichierReseau::NombreSynchronisations() - avant;
  }
  b->Free();
  const double validations = static_cast<double>(KValidations) * static_cast<double>(state.iterations());
  state.counters["validations_par_s"] = benchmark::Counter(validations, benchmark::Counter::kIsRate);
  state.counters["commandes_par_s"] =
      benchmark::Counter(validations * parValidation, benchmark::Counter::kIsRate);
  state.counters["syncs_par_validation"] = static_cast<double>(synchronisations) / validations;
}
BENCHMARK(BM_Validations)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ReouvertureAvecCommandes(benchmark::State& state) {
  QTemporaryDir dossier;
  const QString nom = dossier.filePath(QStringLiteral("bench.base"));
  {
    TBaseBench* b = Base(nom);
    b->Creer(nom);
    Ajouter(b);
    b->Free();
  }
  for (auto _ : state) {
    TBaseBench* b = Base(nom);
    b->Ouvrir(nom);
    if (b->Rejouees != KNbCommandes) state.SkipWithError("commandes manquantes");
    b->Free();
  }
}
BENCHMARK(BM_ReouvertureAvecCommandes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  TApplicationConsole app(argc, argv);
  EnregistrerFoundation();
  EnregistrerObjectModel();
  EnregistrerCommunication();
  EnregistrerBases();
  TCommandeFausse::DeclarerMetaInfoClasse();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
