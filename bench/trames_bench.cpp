// Cost of the frame pipeline against the primitives it is made of, in one run.
//
// For payloads of 64 B, 4 KiB, 64 KiB and 1 MiB: encoding a ciphered frame (inner message,
// deflate, plain frame, AES-128-CBC block with its MD5) and decoding it again from a receive
// buffer (decipher, MD5 check, inflate, split, dispatch); beside it each primitive alone on the
// same data, each keeping its context from one call to the next as the pipeline does: deflate
// by zlib (a reset stream) and by libdeflate (one compressor), zlib's inflate, AES-128-CBC both
// ways and MD5. At the end it prints, per size, the pipeline's time over the sum of the
// primitives' times (the faster deflate + inflate + encrypt + decrypt + two MD5, one on each
// side), the same primitives called one after the other in the pipeline's order (BM_Sequence:
// what remains of the ratio once the primitives share the processor as in the pipeline), and
// the sizes from which libdeflate deflates faster than zlib (the threshold of TramesReseau.h).
//
// Every benchmark of a size cycles over the same set of distinct payloads (see Charges), each
// with its own compressed and ciphered forms made beforehand, as the relay never handles the
// same frame twice: repeated on one input, or on a few small ones, a primitive runs with the
// processor's branch history trained on those very streams (zlib's inflate of one 64 KiB stream
// again and again takes half the time it takes over 8 distinct ones, of 8 streams of 4 KiB half
// the time it takes over 64), a baseline the pipeline, where the other stages come between,
// could never match.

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

#include "communication/frames/BufferDynamique.h"
#include "communication/transport/CommunicationIp.h"
#include "communication/frames/FluxDonnees.h"
#include "communication/frames/TramesReseau.h"
#include "foundation/application/ApplicationBibliotheque.h"

namespace {

const QString CleSession = QStringLiteral("cle de session du banc d'essai");

// Text-like data: words drawn from a small vocabulary by a fixed generator, so it compresses
// about as well as the serialised orders the relay carries; each seed gives another text.
QByteArray Donnees(int64_t taille, uint32_t graine) {
  static const char* const mots[] = {"eleve ",   "classe ",    "note ",    "2024 ",     "professeur ",
                                     "cours ",   "salle ",     "absence ", "devoir ",   "matiere ",
                                     "12.5 ",    "trimestre ", "groupe ",  "{",         "}",
                                     "\"nom\":", "\"id\":",    "47291 ",   "bulletin ", "periode "};
  QByteArray d;
  d.reserve(taille + 16);
  uint32_t x = 12345u + graine * 2654435761u;
  while (d.size() < taille) {
    x = x * 1103515245u + 12345u;
    d += mots[(x >> 16) % 20];
  }
  d.truncate(taille);
  return d;
}

// The distinct payloads every benchmark of a size cycles over: at least MinimumCharges, and
// together at least VolumeCycle bytes, as the processor still learns 8 streams of 4 KiB by heart.
constexpr size_t MinimumCharges = 8;
constexpr int64_t VolumeCycle = int64_t{4} << 20;

std::vector<QByteArray> Charges(int64_t taille) {
  const auto nombre =
      std::max(MinimumCharges, static_cast<size_t>(VolumeCycle / std::max<int64_t>(taille, 1)));
  std::vector<QByteArray> charges;
  for (size_t i = 0; i < nombre; ++i) charges.push_back(Donnees(taille, static_cast<uint32_t>(i)));
  return charges;
}

// The index after aIndice in a cycle of aNombre.
size_t Suivant(size_t aIndice, size_t aNombre) { return aIndice + 1 == aNombre ? 0 : aIndice + 1; }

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
  const std::vector<QByteArray> charges = Charges(s.range(0));
  size_t i = 0;
  TTransportBanc transport;
  TBufferDynamique* buffer = new TBufferDynamique();
  TypeInfosFluxDonnees flux;
  flux.PasserEnChiffre(CleSession);
  const sockaddr_in adresse{};
  for (auto _ : s) {
    const QByteArray& charge = charges[i];
    i = Suivant(i, charges.size());
    const QByteArray trame = TCommunicationIp::ChiffrerTrame(
        ConstruireTrameClaire(ConstruireMessage(VersionMessage, CM_ENVOYER_OrdreReseau, {7, GE_Unique},
                                                charge.constData(), static_cast<uint32_t>(charge.size()))),
        flux.Envoi());
    (void)buffer->Put(trame.constData(), static_cast<int>(trame.size()));
    transport.TraiterBuffer(*buffer, adresse, QString(), flux.Reception());
  }
  if (transport.Recus != s.range(0) * static_cast<int64_t>(s.iterations())) s.SkipWithError("frames lost");
  buffer->ReleaseRef();
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * s.range(0));
}

// The same data the pipeline gives each primitive, for each payload of the cycle.
struct TDonneesPrimitives {
  std::vector<QByteArray> Messages;       // inner messages
  std::vector<QByteArray> Compresses;     // their zlib streams, as the pipeline makes them
  std::vector<QByteArray> TramesClaires;  // the plain frames that are ciphered
};

TDonneesPrimitives Preparer(int64_t taille) {
  TDonneesPrimitives d;
  for (const QByteArray& charge : Charges(taille)) {
    d.Messages.push_back(ConstruireMessage(VersionMessage, CM_ENVOYER_OrdreReseau, {7, GE_Unique},
                                           charge.constData(), static_cast<uint32_t>(charge.size())));
    d.Compresses.push_back(CompresserZlib(d.Messages.back().constData(), d.Messages.back().size()));
    d.TramesClaires.push_back(ConstruireTrame(FormatTrameClair, d.Compresses.back()));
  }
  return d;
}

// A primitive's inputs, one per payload, handed out in turn.
class TEntrees {
 public:
  explicit TEntrees(std::vector<QByteArray> aEntrees) : FEntrees(std::move(aEntrees)) {}
  const QByteArray& Suivante() {
    const QByteArray& e = FEntrees[FIndice];
    FIndice = Suivant(FIndice, FEntrees.size());
    return e;
  }
  [[nodiscard]] qsizetype TailleMax() const {
    qsizetype n = 0;
    for (const QByteArray& e : FEntrees) n = std::max(n, e.size());
    return n;
  }

 private:
  std::vector<QByteArray> FEntrees;
  size_t FIndice = 0;
};

// Each primitive with its context and its buffers, made once, as the pipeline keeps its own;
// Executer makes one call on the next input of the cycle (false: the library failed).
// One zlib stream, reset for each call, deflating the message as the frames' streams do at that
// size (stored below SeuilCompressionZlib, else at the default level, below the libdeflate
// threshold with the window and hash of the frames' stream) or inflating its compressed form,
// in one call with room enough.
class TZlib {
 public:
  TZlib(bool aDeflate, const TDonneesPrimitives& aDonnees)
      : FDeflate(aDeflate), FEntrees(aDeflate ? aDonnees.Messages : aDonnees.Compresses) {
    if (FDeflate) {
      if (FEntrees.TailleMax() < SeuilCompressionZlib)
        deflateInit2(&FZ, Z_NO_COMPRESSION, Z_DEFLATED, 9, 1, Z_DEFAULT_STRATEGY);
      else if (FEntrees.TailleMax() < SeuilCompressionLibdeflate)
        deflateInit2(&FZ, Z_DEFAULT_COMPRESSION, Z_DEFLATED, FenetreCompressionZlib, NiveauMemoireZlib,
                     Z_DEFAULT_STRATEGY);
      else
        deflateInit(&FZ, Z_DEFAULT_COMPRESSION);
      FSortie =
          QByteArray(static_cast<qsizetype>(deflateBound(&FZ, static_cast<uLong>(FEntrees.TailleMax()))),
                     Qt::Uninitialized);
    } else {
      inflateInit(&FZ);
      FSortie = QByteArray(TEntrees(aDonnees.Messages).TailleMax(), Qt::Uninitialized);
    }
  }
  ~TZlib() { FDeflate ? deflateEnd(&FZ) : inflateEnd(&FZ); }
  TZlib(const TZlib&) = delete;
  TZlib& operator=(const TZlib&) = delete;
  bool Executer() {
    FDeflate ? deflateReset(&FZ) : inflateReset(&FZ);
    const QByteArray& entree = FEntrees.Suivante();
    FZ.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entree.constData()));
    FZ.avail_in = static_cast<uInt>(entree.size());
    FZ.next_out = reinterpret_cast<Bytef*>(FSortie.data());
    FZ.avail_out = static_cast<uInt>(FSortie.size());
    const bool fait = (FDeflate ? deflate(&FZ, Z_FINISH) : inflate(&FZ, Z_FINISH)) == Z_STREAM_END;
    benchmark::DoNotOptimize(FSortie.data());
    return fait;
  }

 private:
  bool FDeflate;
  TEntrees FEntrees;
  QByteArray FSortie;
  z_stream FZ{};
};

class TDeflateLibdeflate {
 public:
  explicit TDeflateLibdeflate(const TDonneesPrimitives& aDonnees)
      : FMessages(aDonnees.Messages), FCompresseur(libdeflate_alloc_compressor(6)) {
    FSortie = QByteArray(static_cast<qsizetype>(libdeflate_zlib_compress_bound(
                             FCompresseur, static_cast<size_t>(FMessages.TailleMax()))),
                         Qt::Uninitialized);
  }
  ~TDeflateLibdeflate() { libdeflate_free_compressor(FCompresseur); }
  TDeflateLibdeflate(const TDeflateLibdeflate&) = delete;
  TDeflateLibdeflate& operator=(const TDeflateLibdeflate&) = delete;
  bool Executer() {
    const QByteArray& message = FMessages.Suivante();
    const bool fait =
        libdeflate_zlib_compress(FCompresseur, message.constData(), static_cast<size_t>(message.size()),
                                 FSortie.data(), static_cast<size_t>(FSortie.size())) != 0;
    benchmark::DoNotOptimize(FSortie.data());
    return fait;
  }

 private:
  TEntrees FMessages;
  QByteArray FSortie;
  libdeflate_compressor* FCompresseur;
};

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
                     reinterpret_cast<const unsigned char*>(aEntree.constData()),
                     static_cast<int>(aEntree.size()));
    EVP_CipherFinal_ex(FCtx, reinterpret_cast<unsigned char*>(aSortie.data()) + n1, &n2);
    return n1 + n2;
  }

 private:
  EVP_CIPHER_CTX* FCtx;
};

// AES-128-CBC of the plain frames, or back from their ciphers.
std::vector<QByteArray> EntreesAes(const TDonneesPrimitives& aDonnees, bool aChiffrer) {
  if (aChiffrer) return aDonnees.TramesClaires;
  std::vector<QByteArray> chiffres;
  TAes aes(true);
  for (const QByteArray& trame : aDonnees.TramesClaires) {
    QByteArray chiffre(trame.size() + 32, Qt::Uninitialized);
    chiffre.truncate(aes.Executer(trame, chiffre));
    chiffres.push_back(chiffre);
  }
  return chiffres;
}

class TAesFrame {
 public:
  TAesFrame(const TDonneesPrimitives& aDonnees, bool aChiffrer)
      : FAes(aChiffrer),
        FEntrees(EntreesAes(aDonnees, aChiffrer)),
        FSortie(FEntrees.TailleMax() + 32, Qt::Uninitialized) {}
  bool Executer() {
    benchmark::DoNotOptimize(FAes.Executer(FEntrees.Suivante(), FSortie));
    return true;
  }

 private:
  TAes FAes;
  TEntrees FEntrees;
  QByteArray FSortie;
};

class TMd5 {
 public:
  explicit TMd5(const TDonneesPrimitives& aDonnees)
      : FTrames(aDonnees.TramesClaires),
        FMd5(EVP_MD_fetch(nullptr, "MD5", nullptr)),
        FCtx(EVP_MD_CTX_new()) {}
  ~TMd5() {
    EVP_MD_CTX_free(FCtx);
    EVP_MD_free(FMd5);
  }
  TMd5(const TMd5&) = delete;
  TMd5& operator=(const TMd5&) = delete;
  bool Executer() {
    unsigned int n = 0;
    EVP_DigestInit_ex2(FCtx, FMd5, nullptr);
    const QByteArray& trame = FTrames.Suivante();
    EVP_DigestUpdate(FCtx, trame.constData(), static_cast<size_t>(trame.size()));
    EVP_DigestFinal_ex(FCtx, FEmpreinte, &n);
    benchmark::DoNotOptimize(FEmpreinte);
    return true;
  }

 private:
  TEntrees FTrames;
  EVP_MD* FMd5;
  EVP_MD_CTX* FCtx;
  unsigned char FEmpreinte[EVP_MAX_MD_SIZE];
};

template <typename T>
void Mesurer(benchmark::State& s, T& aPrimitive) {
  for (auto _ : s)
    if (!aPrimitive.Executer()) s.SkipWithError("primitive failed");
}

void BM_DeflateZlib(benchmark::State& s) {
  TZlib p(true, Preparer(s.range(0)));
  Mesurer(s, p);
}

void BM_DeflateLibdeflate(benchmark::State& s) {
  TDeflateLibdeflate p(Preparer(s.range(0)));
  Mesurer(s, p);
}

void BM_Inflate(benchmark::State& s) {
  TZlib p(false, Preparer(s.range(0)));
  Mesurer(s, p);
}

void BM_AesChiffrer(benchmark::State& s) {
  TAesFrame p(Preparer(s.range(0)), true);
  Mesurer(s, p);
}

void BM_AesDechiffrer(benchmark::State& s) {
  TAesFrame p(Preparer(s.range(0)), false);
  Mesurer(s, p);
}

void BM_Md5(benchmark::State& s) {
  TMd5 p(Preparer(s.range(0)));
  Mesurer(s, p);
}

// The same primitives, the same objects on the same buffers, called one after the other in the
// pipeline's order (the deflate the pipeline uses at that size, MD5 and encrypt, decrypt and
// MD5, inflate), each call of an iteration on the same payload of the cycle (every object steps
// once per iteration, MD5 twice on its own pair of objects). Its time against the sum of the
// primitives measured alone is what running them together costs: a primitive repeated alone
// keeps the processor's caches and branch history to itself, which the others take from it in
// a pipeline.
void BM_Sequence(benchmark::State& s) {
  const auto d = Preparer(s.range(0));
  const bool libdeflate = d.Messages.front().size() >= SeuilCompressionLibdeflate;
  TZlib zlib(true, d);
  TDeflateLibdeflate ld(d);
  TMd5 md5Envoi(d), md5Reception(d);
  TAesFrame chiffrer(d, true), dechiffrer(d, false);
  TZlib inflate(false, d);
  for (auto _ : s) {
    if (!(libdeflate ? ld.Executer() : zlib.Executer()) || !md5Envoi.Executer() || !chiffrer.Executer() ||
        !dechiffrer.Executer() || !md5Reception.Executer() || !inflate.Executer())
      s.SkipWithError("primitive failed");
  }
}

constexpr int64_t TaillesPipeline[] = {64, 4096, 65536, 1048576};
// The payload sizes around the threshold where libdeflate overtakes zlib.
constexpr int64_t TaillesSeuil[] = {128, 256, 512, 1024, 2048, 6144, 8192, 12288, 16384, 32768};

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
BENCHMARK(BM_Sequence)->Apply(Tailles);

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
  // The faster deflate + inflate + AES encrypt + AES decrypt + two MD5 (0 when one is missing).
  [[nodiscard]] double SommePrimitives(int64_t aTaille) const {
    const double zlib = T("BM_DeflateZlib", aTaille), libdeflate = T("BM_DeflateLibdeflate", aTaille);
    const double deflate = zlib > 0 && libdeflate > 0 ? std::min(zlib, libdeflate) : zlib + libdeflate;
    const double inflate = T("BM_Inflate", aTaille), chiffrer = T("BM_AesChiffrer", aTaille),
                 dechiffrer = T("BM_AesDechiffrer", aTaille), md5 = T("BM_Md5", aTaille);
    if (deflate <= 0 || inflate <= 0 || chiffrer <= 0 || dechiffrer <= 0 || md5 <= 0) return 0;
    return deflate + inflate + chiffrer + dechiffrer + 2 * md5;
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
  TApplicationConsole application(argc, argv);
  TRapporteur r;
  benchmark::RunSpecifiedBenchmarks(&r);
  std::printf(
      "\nPipeline / sum of primitives (faster deflate + inflate + AES encrypt + AES decrypt + 2 x MD5):\n");
  for (const int64_t taille : TaillesPipeline) {
    const double somme = r.SommePrimitives(taille);
    const double pipeline = r.T("BM_Pipeline", taille);
    if (somme > 0 && pipeline > 0)
      std::printf("  %8lld bytes: pipeline %12.0f ns (%8.1f MB/s), primitives %12.0f ns, ratio %.2f\n",
                  static_cast<long long>(taille), pipeline, static_cast<double>(taille) * 1e3 / pipeline,
                  somme, pipeline / somme);
  }
  std::printf(
      "\nThe primitives called in sequence, in the pipeline's order: pipeline / sequence (the pipeline's "
      "own\n"
      "work), sequence / sum of primitives (what the primitives cost each other when run together):\n");
  for (const int64_t taille : TaillesPipeline) {
    const double somme = r.SommePrimitives(taille);
    const double sequence = r.T("BM_Sequence", taille), pipeline = r.T("BM_Pipeline", taille);
    if (sequence > 0 && pipeline > 0 && somme > 0)
      std::printf("  %8lld bytes: sequence %12.0f ns, pipeline / sequence %.2f, sequence / primitives %.2f\n",
                  static_cast<long long>(taille), sequence, pipeline / sequence, sequence / somme);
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
  if (seuil > 0)
    std::printf("  libdeflate faster from %lld bytes of payload on\n", static_cast<long long>(seuil));
  benchmark::Shutdown();
  return 0;
}
