// Appending 100,000 modification commands to a base (committed 100 per transaction) and
// reopening the base, which replays them all: commands per second, reopening time.
//
// Measured (RelWithDebInfo, local disk, shared machine): 100,000 commands appended
// in 2.8 s of wall time (about 36,000 per second; 0.4 s of CPU, the rest the appends'
// writes), the base reopened with the 100,000 commands replayed in 1.4 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bases/NetBaseTrans.h"
#include "bases/Registration.h"
#include "communication/Registration.h"
#include "foundation/Registration.h"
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

void Ajouter(TBaseBench* b) {
  for (int i = 0; i < KNbCommandes / KParTransaction; ++i) {
    IPtr<ITransactionBase> t;
    b->NouvelleTransaction(false, t);
    TListeCommandes c;
    for (int j = 0; j < KParTransaction; ++j)
      c.append(IPtr<TCommandeModification>(Creer<TCommandeFausse>(QStringLiteral("eleve %1").arg(j))));
    dynamic_cast<TNetTransaction*>(t.get())->AjouterCommandes(c);
    t->ValiderTransaction();
  }
}

void BM_AjoutCommandes(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dossier;
    const QString nom = dossier.filePath(QStringLiteral("bench.base"));
    TBaseBench* b = Base(nom);
    b->Creer(nom);
    Ajouter(b);
    b->Free();
  }
  state.counters["commandes_par_s"] =
      benchmark::Counter(static_cast<double>(KNbCommandes) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AjoutCommandes)->Unit(benchmark::kMillisecond)->Iterations(2);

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
BENCHMARK(BM_ReouvertureAvecCommandes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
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
