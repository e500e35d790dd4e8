// Speed of the binary value encoding: simple values, texts and objects written to and read
// from a memory stream by both binary formatters.
#include <benchmark/benchmark.h>

#include <QBuffer>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"
#include "objectmodel/Registration.h"

namespace {

// Times the encoding and decoding of values in a buffer held in memory. A benchmark opens one
// QBuffer and one formatter, then on each iteration writes a batch from position 0, rewinds and
// reads the batch back, so reads must match writes in type, number and order. The sample object,
// one integer and one short text, goes through the same cycle by way of its own write and read
// methods.
class TObjetBench : public TObjetSerialisable {
  KR_OBJET_SERIALISABLE(TObjetBench, TObjetSerialisable)
 public:
  using TObjetSerialisable::TObjetSerialisable;
  void Serialiser(IFormatter* f, TClasseFormat) override {
    f->EcrireInteger(Nombre);
    f->EcrireString(Texte);
  }
  void Deserialiser(IFormatter* f, TClasseFormat) override {
    // Same order as in Serialiser: no field name is passed, so only the position tells the values
    // apart.
    f->LireInteger(Nombre);
    f->LireString(Texte);
  }
  int32_t Nombre = 7;
  QString Texte = QStringLiteral("Élève de seconde");
};

template <class F>
std::unique_ptr<TBinaryFormatter> Creer(QBuffer* flux) {
  return std::unique_ptr<TBinaryFormatter>(::Creer<F>(QStringConverter::Utf8, nullptr, false, flux, true));
}

template <class F>
void EcrireEtLireEntiers(benchmark::State& state) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  auto f = Creer<F>(&flux);
  for (auto _ : state) {
    // Later iterations overwrite the same bytes, so the buffer does not grow from one to the next.
    flux.seek(0);
    for (int32_t i = 0; i < 1000; ++i) f->EcrireInteger(i);
    flux.seek(0);
    int32_t v = 0;
    for (int i = 0; i < 1000; ++i) f->LireInteger(v);
    benchmark::DoNotOptimize(v);
  }
  // One item is a write plus its read: 1000 items for 2000 calls.
  state.SetItemsProcessed(state.iterations() * 1000);
}

template <class F>
void EcrireEtLireTextes(benchmark::State& state) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  auto f = Creer<F>(&flux);
  const QString texte = QStringLiteral("Emploi du temps de la classe de 2nde B");
  for (auto _ : state) {
    flux.seek(0);
    for (int i = 0; i < 1000; ++i) f->EcrireString(texte);
    flux.seek(0);
    QString lu;
    for (int i = 0; i < 1000; ++i) f->LireString(lu);
    benchmark::DoNotOptimize(lu);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

template <class F>
void EcrireEtLireObjets(benchmark::State& state) {
  TObjetBench::DeclarerMetaInfoClasse();
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  auto f = Creer<F>(&flux);
  IPtr<TObjetBench> objet(::Creer<TObjetBench>());
  for (auto _ : state) {
    flux.seek(0);
    for (int i = 0; i < 100; ++i) f->EcrireObjet(static_cast<IFSComplet*>(objet.get()), TFSComplet::Classe());
    flux.seek(0);
    for (int i = 0; i < 100; ++i) {
      // Declared inside the loop, so each read starts from an empty pointer.
      IPtr<IInterface> lu;
      f->LireObjet(TFSComplet::Classe(), lu);
      benchmark::DoNotOptimize(lu.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

BENCHMARK(EcrireEtLireEntiers<TBinaryFormatter>);
BENCHMARK(EcrireEtLireEntiers<TBinaryFormatterWithSize>);
BENCHMARK(EcrireEtLireTextes<TBinaryFormatter>);
BENCHMARK(EcrireEtLireObjets<TBinaryFormatter>);
BENCHMARK(EcrireEtLireObjets<TBinaryFormatterWithSize>);

}  // namespace

int main(int argc, char** argv) {
  // Registration comes before any benchmark runs, and FinaliserClasses only after the last one.
  EnregistrerObjectModel();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinaliserClasses();
  return 0;
}
