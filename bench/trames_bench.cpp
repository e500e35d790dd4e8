// Cost of the frame pipeline against the primitives it is made of.
//
// For payloads of 64 B, 4 KiB, 64 KiB and 1 MiB: encoding a ciphered frame (inner message,
// zlib deflate, plain frame, AES-128-CBC block with its MD5) and decoding it again from a
// receive buffer (decipher, MD5 check, inflate, split, dispatch); beside it each primitive
// alone on the same data. At the end it prints, per size, the pipeline's time over the sum of
// the primitives' times (deflate + inflate + encrypt + decrypt + two MD5, one on each side).

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <QByteArray>
#include <QCoreApplication>
#include <cstdio>
#include <map>
#include <string>

#include "communication/BufferDynamique.h"
#include "communication/CommunicationIp.h"
#include "communication/FluxDonnees.h"
#include "communication/TramesReseau.h"

namespace {

const QString CleSession = QStringLiteral("cle de session du banc d'essai");

// Text-like data: words drawn from a small vocabulary by a fixed generator, so it compresses
// about as well as the serialised orders the relay carries.
QByteArray Donnees(int64_t taille) {
  static const char* const mots[] = {"eleve ",   "classe ",    "note ",    "2024 ",     "professeur ",
                                     "cours ",   "salle ",     "absence ", "devoir ",   "matiere ",
                                     "12.5 ",    "trimestre ", "groupe ",  "{",         "}",
                                     "\"nom\":", "\"id\":",    "47291 ",   "bulletin ", "periode "};
  QByteArray d;
  d.reserve(taille + 16);
  uint32_t x = 12345;
  while (d.size() < taille) {
    x = x * 1103515245u + 12345u;
    d += mots[(x >> 16) % 20];
  }
  d.truncate(taille);
  return d;
}

class TTransportBanc : public TCommunicationIp {
 public:
  TTransportBanc() {
    EnregistrerOrdre(
        CM_ENVOYER_OrdreReseau, QStringLiteral("CM_ENVOYER_OrdreReseau"), 0, 0xFFFFFFFFu,
        [this](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const uint8_t*, uint32_t n) {
          Recus += n;
          return true;
        });
    Activer(true);
  }
  int64_t Recus = 0;
};

void BM_Pipeline(benchmark::State& s) {
  const QByteArray charge = Donnees(s.range(0));
  TTransportBanc transport;
  TBufferDynamique* buffer = new TBufferDynamique();
  TypeInfosFluxDonnees flux;
  flux.PasserEnChiffre(CleSession);
  const sockaddr_in adresse{};
  for (auto _ : s) {
    const QByteArray trame = TCommunicationIp::ChiffrerTrame(
        ConstruireTrameClaire(ConstruireMessage(VersionMessage, CM_ENVOYER_OrdreReseau, {7, GE_Unique},
                                                charge.constData(), static_cast<uint32_t>(charge.size()))),
        flux.Envoi());
    (void)buffer->Put(trame.constData(), static_cast<int>(trame.size()));
    transport.TraiterBuffer(*buffer, adresse, QString(), flux.Reception());
  }
  if (transport.Recus != charge.size() * static_cast<int64_t>(s.iterations())) s.SkipWithError("frames lost");
  buffer->ReleaseRef();
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * charge.size());
}

// The same data the pipeline gives each primitive.
struct TDonneesPrimitives {
  QByteArray Message;      // inner message
  QByteArray Compresse;    // its zlib stream
  QByteArray TrameClaire;  // the plain frame that is ciphered
  QByteArray Chiffre;      // AES-128-CBC of the plain frame
};

TDonneesPrimitives Preparer(int64_t taille) {
  TDonneesPrimitives d;
  const QByteArray charge = Donnees(taille);
  d.Message = ConstruireMessage(VersionMessage, CM_ENVOYER_OrdreReseau, {7, GE_Unique}, charge.constData(),
                                static_cast<uint32_t>(charge.size()));
  d.Compresse = CompresserZlib(d.Message.constData(), d.Message.size());
  d.TrameClaire = ConstruireTrame(FormatTrameClair, d.Compresse);
  return d;
}

const unsigned char CleAes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const unsigned char Iv[16] = {};

QByteArray Aes(bool chiffrer, const QByteArray& entree) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, CleAes, Iv, chiffrer ? 1 : 0);
  QByteArray sortie(entree.size() + 16, Qt::Uninitialized);
  int n1 = 0, n2 = 0;
  EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(sortie.data()), &n1,
                   reinterpret_cast<const unsigned char*>(entree.constData()),
                   static_cast<int>(entree.size()));
  EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(sortie.data()) + n1, &n2);
  EVP_CIPHER_CTX_free(ctx);
  sortie.truncate(n1 + n2);
  return sortie;
}

void BM_Deflate(benchmark::State& s) {
  const auto d = Preparer(s.range(0));
  for (auto _ : s) benchmark::DoNotOptimize(CompresserZlib(d.Message.constData(), d.Message.size()));
}

void BM_Inflate(benchmark::State& s) {
  const auto d = Preparer(s.range(0));
  QByteArray sortie(d.Message.size(), Qt::Uninitialized);
  for (auto _ : s) {
    uLongf n = static_cast<uLongf>(sortie.size());
    uncompress(reinterpret_cast<Bytef*>(sortie.data()), &n,
               reinterpret_cast<const Bytef*>(d.Compresse.constData()),
               static_cast<uLong>(d.Compresse.size()));
    benchmark::DoNotOptimize(sortie.data());
  }
}

void BM_AesChiffrer(benchmark::State& s) {
  const auto d = Preparer(s.range(0));
  for (auto _ : s) benchmark::DoNotOptimize(Aes(true, d.TrameClaire));
}

void BM_AesDechiffrer(benchmark::State& s) {
  const auto d = Preparer(s.range(0));
  const QByteArray chiffre = Aes(true, d.TrameClaire);
  for (auto _ : s) benchmark::DoNotOptimize(Aes(false, chiffre));
}

void BM_Md5(benchmark::State& s) {
  const auto d = Preparer(s.range(0));
  unsigned char empreinte[16];
  unsigned int n = 0;
  for (auto _ : s) {
    EVP_Digest(d.TrameClaire.constData(), static_cast<size_t>(d.TrameClaire.size()), empreinte, &n, EVP_md5(),
               nullptr);
    benchmark::DoNotOptimize(empreinte);
  }
}

void Tailles(benchmark::internal::Benchmark* b) {
  for (int64_t t : {64, 4096, 65536, 1048576}) b->Arg(t);
}

BENCHMARK(BM_Pipeline)->Apply(Tailles);
BENCHMARK(BM_Deflate)->Apply(Tailles);
BENCHMARK(BM_Inflate)->Apply(Tailles);
BENCHMARK(BM_AesChiffrer)->Apply(Tailles);
BENCHMARK(BM_AesDechiffrer)->Apply(Tailles);
BENCHMARK(BM_Md5)->Apply(Tailles);

// Console output, and the time per iteration of each run kept by name.
class TRapporteur : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        Temps[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> Temps;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  QCoreApplication application(argc, argv);
  TRapporteur rapporteur;
  benchmark::RunSpecifiedBenchmarks(&rapporteur);
  std::printf("\nPipeline / sum of primitives (deflate + inflate + AES encrypt + AES decrypt + 2 x MD5):\n");
  for (const char* taille : {"64", "4096", "65536", "1048576"}) {
    auto t = [&](const char* nom) {
      const auto it = rapporteur.Temps.find(std::string(nom) + "/" + taille);
      return it == rapporteur.Temps.end() ? 0.0 : it->second;
    };
    const double somme =
        t("BM_Deflate") + t("BM_Inflate") + t("BM_AesChiffrer") + t("BM_AesDechiffrer") + 2 * t("BM_Md5");
    if (somme > 0 && t("BM_Pipeline") > 0)
      std::printf("  %8s bytes: pipeline %12.0f ns, primitives %12.0f ns, ratio %.2f\n", taille,
                  t("BM_Pipeline"), somme, t("BM_Pipeline") / somme);
  }
  benchmark::Shutdown();
  return 0;
}
