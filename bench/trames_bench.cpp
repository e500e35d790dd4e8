// Cost of the frame pipeline against the primitives it is made of, in one run.
//
// For payloads of 64 B, 4 KiB, 64 KiB and 1 MiB: encoding a ciphered frame (inner message,
// deflate, plain frame, AES-128-CBC block with its MD5) and decoding it again from a receive
// buffer (decipher, MD5 check, inflate, split, dispatch); beside it each primitive alone on the
// same data, each keeping its context from one call to the next as the pipeline does: deflate
// by zlib (a reset stream) and by libdeflate (one compressor), zlib's inflate, AES-128-CBC both
// ways and MD5. At the end it prints, per size, the pipeline's time over the sum of the
// primitives' times (the faster deflate + inflate + encrypt + decrypt + two MD5, one on each
// side), and the sizes from which libdeflate deflates faster than zlib (the threshold of
// TramesReseau.h).

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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
  QByteArray Compresse;    // its zlib stream, as the pipeline makes it
  QByteArray TrameClaire;  // the plain frame that is ciphered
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

void BM_DeflateZlib(benchmark::State& s) {
  const QByteArray message = Preparer(s.range(0)).Message;
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  QByteArray sortie(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(message.size()))), Qt::Uninitialized);
  for (auto _ : s) {
    deflateReset(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(message.constData()));
    z.avail_in = static_cast<uInt>(message.size());
    z.next_out = reinterpret_cast<Bytef*>(sortie.data());
    z.avail_out = static_cast<uInt>(sortie.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) s.SkipWithError("deflate");
    benchmark::DoNotOptimize(sortie.data());
  }
  deflateEnd(&z);
}

void BM_DeflateLibdeflate(benchmark::State& s) {
  const QByteArray message = Preparer(s.range(0)).Message;
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  QByteArray sortie(static_cast<qsizetype>(libdeflate_zlib_compress_bound(c, static_cast<size_t>(message.size()))),
                    Qt::Uninitialized);
  for (auto _ : s) {
    if (libdeflate_zlib_compress(c, message.constData(), static_cast<size_t>(message.size()), sortie.data(),
                                 static_cast<size_t>(sortie.size())) == 0)
      s.SkipWithError("libdeflate");
    benchmark::DoNotOptimize(sortie.data());
  }
  libdeflate_free_compressor(c);
}

void BM_Inflate(benchmark::State& s) {
  const auto d = Preparer(s.range(0));
  z_stream z{};
  inflateInit(&z);
  QByteArray sortie(d.Message.size(), Qt::Uninitialized);
  for (auto _ : s) {
    inflateReset(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(d.Compresse.constData()));
    z.avail_in = static_cast<uInt>(d.Compresse.size());
    z.next_out = reinterpret_cast<Bytef*>(sortie.data());
    z.avail_out = static_cast<uInt>(sortie.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) s.SkipWithError("inflate");
    benchmark::DoNotOptimize(sortie.data());
  }
  inflateEnd(&z);
}

const unsigned char CleAes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const unsigned char Iv[16] = {};

// One AES-128-CBC context with its key, given a new IV for each block.
class TAes {
 public:
  explicit TAes(bool aChiffrer) : FCtx(EVP_CIPHER_CTX_new()) {
    EVP_CipherInit_ex(FCtx, EVP_aes_128_cbc(), nullptr, CleAes, Iv, aChiffrer ? 1 : 0);
  }
  ~TAes() { EVP_CIPHER_CTX_free(FCtx); }
  TAes(const TAes&) = delete;
  TAes& operator=(const TAes&) = delete;
  int Executer(const QByteArray& aEntree, QByteArray& aSortie) {
    int n1 = 0, n2 = 0;
    EVP_CipherInit_ex(FCtx, nullptr, nullptr, nullptr, Iv, -1);
    EVP_CipherUpdate(FCtx, reinterpret_cast<unsigned char*>(aSortie.data()), &n1,
                     reinterpret_cast<const unsigned char*>(aEntree.constData()), static_cast<int>(aEntree.size()));
    EVP_CipherFinal_ex(FCtx, reinterpret_cast<unsigned char*>(aSortie.data()) + n1, &n2);
    return n1 + n2;
  }

 private:
  EVP_CIPHER_CTX* FCtx;
};

void BM_AesChiffrer(benchmark::State& s) {
  const auto d = Preparer(s.range(0));
  TAes aes(true);
  QByteArray sortie(d.TrameClaire.size() + 32, Qt::Uninitialized);
  for (auto _ : s) benchmark::DoNotOptimize(aes.Executer(d.TrameClaire, sortie));
}

void BM_AesDechiffrer(benchmark::State& s) {
  const auto d = Preparer(s.range(0));
  QByteArray chiffre(d.TrameClaire.size() + 32, Qt::Uninitialized);
  chiffre.truncate(TAes(true).Executer(d.TrameClaire, chiffre));
  TAes aes(false);
  QByteArray sortie(chiffre.size() + 32, Qt::Uninitialized);
  for (auto _ : s) benchmark::DoNotOptimize(aes.Executer(chiffre, sortie));
}

void BM_Md5(benchmark::State& s) {
  const auto d = Preparer(s.range(0));
  EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char empreinte[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  for (auto _ : s) {
    EVP_DigestInit_ex2(ctx, md5, nullptr);
    EVP_DigestUpdate(ctx, d.TrameClaire.constData(), static_cast<size_t>(d.TrameClaire.size()));
    EVP_DigestFinal_ex(ctx, empreinte, &n);
    benchmark::DoNotOptimize(empreinte);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md5);
}

constexpr int64_t TaillesPipeline[] = {64, 4096, 65536, 1048576};
// The payload sizes around the threshold where libdeflate overtakes zlib.
constexpr int64_t TaillesSeuil[] = {1024, 2048, 6144, 8192, 12288, 16384, 32768};

// The fastest repetition: what the machine's other loads disturbed least.
double Minimum(const std::vector<double>& aTemps) {
  return aTemps.empty() ? 0.0 : *std::min_element(aTemps.begin(), aTemps.end());
}

void Tailles(benchmark::internal::Benchmark* b) {
  for (int64_t t : TaillesPipeline) b->Arg(t);
  b->ComputeStatistics("min", Minimum);
}

void TaillesDeflate(benchmark::internal::Benchmark* b) {
  Tailles(b);  // its statistic included
  for (int64_t t : TaillesSeuil) b->Arg(t);
}

BENCHMARK(BM_Pipeline)->Apply(Tailles);
BENCHMARK(BM_DeflateZlib)->Apply(TaillesDeflate);
BENCHMARK(BM_DeflateLibdeflate)->Apply(TaillesDeflate);
BENCHMARK(BM_Inflate)->Apply(Tailles);
BENCHMARK(BM_AesChiffrer)->Apply(Tailles);
BENCHMARK(BM_AesDechiffrer)->Apply(Tailles);
BENCHMARK(BM_Md5)->Apply(Tailles);

// Console output, and the time per iteration of each benchmark kept by name: the fastest
// repetition when the run repeats them (as a run without arguments does, see
// ArgumentsParDefaut), else the single run. The same statistic for every benchmark: the
// pipeline and the primitives are compared each at its least disturbed.
class TRapporteur : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min")
        Minimums[r.run_name.str()] = r.GetAdjustedRealTime();
      else if (r.run_type == Run::RT_Iteration)
        Temps[r.run_name.str()] = r.GetAdjustedRealTime();
    }
  }
  [[nodiscard]] double T(const char* aNom, int64_t aTaille) const {
    const std::string nom = std::string(aNom) + "/" + std::to_string(aTaille);
    if (const auto it = Minimums.find(nom); it != Minimums.end()) return it->second;
    const auto it = Temps.find(nom);
    return it == Temps.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> Temps, Minimums;
};

}  // namespace

namespace {

// A run that names neither benchmarks nor repetitions measures the whole table for the ratios:
// five repetitions, interleaved at random, the fastest kept. On a shared machine a single pass of
// each benchmark moves the ratios by 10 to 30 % from one run to the next, the pipeline and the
// primitives being disturbed at different moments.
std::vector<char*> ArgumentsParDefaut(int argc, char** argv) {
  static char repetitions[] = "--benchmark_repetitions=5";
  static char entrelacement[] = "--benchmark_enable_random_interleaving=true";
  static char agregats[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> arguments(argv, argv + argc);
  const auto donne = [&](std::string_view aOption) {
    return std::any_of(arguments.begin() + 1, arguments.end(),
                       [&](const char* a) { return std::string_view(a).starts_with(aOption); });
  };
  if (!donne("--benchmark_filter") && !donne("--benchmark_repetitions") && !donne("--benchmark_list_tests")) {
    arguments.push_back(repetitions);
    if (!donne("--benchmark_enable_random_interleaving")) arguments.push_back(entrelacement);
    if (!donne("--benchmark_report_aggregates_only")) arguments.push_back(agregats);
  }
  arguments.push_back(nullptr);
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments = ArgumentsParDefaut(argc, argv);
  argc = static_cast<int>(arguments.size()) - 1;
  argv = arguments.data();
  benchmark::Initialize(&argc, argv);
  QCoreApplication application(argc, argv);
  TRapporteur r;
  benchmark::RunSpecifiedBenchmarks(&r);
  std::printf("\nPipeline / sum of primitives (faster deflate + inflate + AES encrypt + AES decrypt + 2 x MD5):\n");
  for (const int64_t taille : TaillesPipeline) {
    const double zlib = r.T("BM_DeflateZlib", taille), libdeflate = r.T("BM_DeflateLibdeflate", taille);
    const double deflate = zlib > 0 && libdeflate > 0 ? std::min(zlib, libdeflate) : zlib + libdeflate;
    const double somme = deflate + r.T("BM_Inflate", taille) + r.T("BM_AesChiffrer", taille) +
                         r.T("BM_AesDechiffrer", taille) + 2 * r.T("BM_Md5", taille);
    const double pipeline = r.T("BM_Pipeline", taille);
    if (somme > 0 && pipeline > 0)
      std::printf("  %8lld bytes: pipeline %12.0f ns (%8.1f MB/s), primitives %12.0f ns, ratio %.2f\n",
                  static_cast<long long>(taille), pipeline, static_cast<double>(taille) * 1e3 / pipeline, somme,
                  pipeline / somme);
  }
  std::printf("\nDeflate, zlib / libdeflate (above 1: libdeflate faster):\n");
  std::map<int64_t, double> rapports;
  for (const int64_t taille : TaillesPipeline) rapports[taille] = 0;
  for (const int64_t taille : TaillesSeuil) rapports[taille] = 0;
  for (auto& [taille, rapport] : rapports) {
    const double zlib = r.T("BM_DeflateZlib", taille), libdeflate = r.T("BM_DeflateLibdeflate", taille);
    if (zlib > 0 && libdeflate > 0) {
      rapport = zlib / libdeflate;
      std::printf("  %8lld bytes: %.2f\n", static_cast<long long>(taille), rapport);
    }
  }
  int64_t seuil = -1;  // the smallest size from which libdeflate stays faster
  for (auto it = rapports.rbegin(); it != rapports.rend() && it->second > 1.0; ++it) seuil = it->first;
  if (seuil > 0) std::printf("  libdeflate faster from %lld bytes of payload on\n", static_cast<long long>(seuil));
  benchmark::Shutdown();
  return 0;
}
