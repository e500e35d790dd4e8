// The socket byte queue: appending arrivals and reading them back as frames (header peeked,
// body read, commit), and draining it to a socket in 1,024-byte pieces.
#include <benchmark/benchmark.h>

#include <QByteArray>

#include "communication/frames/BufferDynamique.h"

namespace {

// Accepts all the bytes offered and reports the full count, so a drain never meets a partial write
// and no system call enters the timing.
struct TSocketAvale : ISocketTampon {
  int64_t OctetsEnAttente() override { return 0; }
  int64_t Recevoir(char*, int64_t) override { return 0; }
  int64_t Envoyer(const char*, int64_t nombre) override { return nombre; }
};

void ArriveesEtTrames(benchmark::State& etat) {
  const int taille = static_cast<int>(etat.range(0));
  const QByteArray arrivee(taille, 'x');
  QByteArray corps(taille, '\0');
  // Made once, outside the loop, so that creating it is not timed. It is counted by reference,
  // hence ReleaseRef at the end and no delete.
  auto* buffer = new TBufferDynamique();
  for (auto _ : etat) {
    buffer->Put(arrivee.constData(), taille);
    buffer->Sauver();
    // The 4-byte header is part of taille: with 64 bytes put, 4 are read here and 60 as the body,
    // so a turn reads exactly what it added. A size under 4 would make the body length negative.
    int32_t entete = 0;
    benchmark::DoNotOptimize(buffer->Get(&entete, sizeof entete));
    benchmark::DoNotOptimize(buffer->Get(corps.data(), taille - static_cast<int>(sizeof entete)));
    buffer->ReInitSauvegarde();
  }
  buffer->ReleaseRef();
  etat.SetBytesProcessed(etat.iterations() * taille);
}
BENCHMARK(ArriveesEtTrames)->Arg(64)->Arg(4096)->Arg(65536);

void EcritureSocket(benchmark::State& etat) {
  const int taille = static_cast<int>(etat.range(0));
  const QByteArray donnees(taille, 'x');
  auto* buffer = new TBufferDynamique();
  TSocketAvale socket;
  for (auto _ : etat) {
    buffer->Put(donnees.constData(), taille);
    buffer->EcrireSocket(socket);
  }
  buffer->ReleaseRef();
  etat.SetBytesProcessed(etat.iterations() * taille);
}
BENCHMARK(EcritureSocket)->Arg(1024)->Arg(65536);

}  // namespace

BENCHMARK_MAIN();
