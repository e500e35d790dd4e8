// Time and peak memory of loading a settings file near the size limit (15 MiB), for the
// shapes of file that cost the most per byte: many empty elements, entries with attributes
// on lines of their own, one long text, a text full of character references.
//
// Each run loads the file through TPersistanceParametresApplicatif. Beside the time, each
// benchmark loads it once more in a new process of this program ("--pic <file>") and reports
// that process's peak resident memory above what it held before the load ("pic_Mo"), and that
// peak over the file's size ("pic_par_octet"). A file the loader refuses as too costly
// (EErreurXMLTropVolumineux, left alone like a file over the size limit) reports "refuse" = 1.
//
// Measured (RelWithDebInfo, Qt 6.4, glibc, 15 MiB files), peak above the start and time:
//   shape        before the bound              with it (budget MemoireMaxXML = 128 MiB)
//   elements     1066 MB (71 B per byte) 11.8 s  136 MB, refused (too costly)     0.8 s
//   entries       847 MB (56 B per byte)  6.0 s  142 MB, refused (too costly)     0.3 s
//   text           91 MB                  0.8 s   76 MB                          0.07 s
//   references     31 MB                  1.1 s   38 MB                          0.3 s
// What is left under the budget is the file's bytes, the reader's current text and the
// document's copy of it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/settings/PersistanceParametresApplicatif.h"

namespace {

constexpr qsizetype TailleFichier = 15 * 1024 * 1024;

QByteArray Repeter(const QByteArray& debut, const QByteArray& motif, const QByteArray& fin) {
  QByteArray o = debut;
  o.reserve(TailleFichier + fin.size() + motif.size());
  while (o.size() + motif.size() + fin.size() <= TailleFichier) o += motif;
  return o + fin;
}

QByteArray Forme(int forme) {
  const QByteArray entete = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ROOT VERSION=\"21.0.0.15\">";
  switch (forme) {
    case 0:
      return Repeter(entete, "<a/>", "</ROOT>");
    case 1:
      return Repeter(entete + "\r\n\t<REGLES VERSION=\"1\">",
                     "\r\n\t\t<Regle IP=\"192.168.001.001\" Masque=\"255.255.255.000\" Type=\"1\"/>",
                     "\r\n\t</REGLES>\r\n</ROOT>\r\n");
    case 2:
      return Repeter(entete + "<A>", "texte d'une valeur ", "</A></ROOT>");
    default:
      return Repeter(entete + "<A>", "a&amp;b&lt;", "</A></ROOT>");
  }
}

const char* const NomsFormes[] = {"elements", "entrees", "texte", "references"};

qint64 LireKo(const char* champ) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& ligne : f.readAll().split('\n'))
    if (ligne.startsWith(champ)) return ligne.mid(static_cast<qsizetype>(std::strlen(champ))).trimmed().split(' ')[0].toLongLong();
  return 0;
}

struct TMesure {
  qint64 PicKo = 0;
  bool Refuse = false;
};

// In a process of its own (a fresh heap): loads the file and prints its peak resident memory
// above what it held before, and whether the file was refused.
int MesurerIci(const QString& fichier) {
  const qint64 avant = LireKo("VmRSS:");
  IPtr<TPersistanceParametresApplicatif> p(Creer<TPersistanceParametresApplicatif>(fichier, nullptr));
  std::printf("%lld %d\n", static_cast<long long>(LireKo("VmHWM:") - avant), p->GetRacine().hasChildNodes() ? 0 : 1);
  return 0;
}

TMesure MesurerDansUnAutreProcessus(const QString& fichier) {
  QProcess processus;
  processus.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--pic"), fichier});
  if (!processus.waitForFinished(300000)) return {};
  const QList<QByteArray> mots = processus.readAllStandardOutput().trimmed().split(' ');
  if (mots.size() != 2) return {};
  return {mots[0].toLongLong(), mots[1] == "1"};
}

void Charger(benchmark::State& state) {
  QTemporaryDir dossier;
  const QString fichier = dossier.filePath(QStringLiteral("Relais.xcfg"));
  const QByteArray contenu = Forme(static_cast<int>(state.range(0)));
  {
    QFile f(fichier);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size()) {
      state.SkipWithError("cannot write the file");
      return;
    }
  }
  const TMesure m = MesurerDansUnAutreProcessus(fichier);
  for (auto _ : state) {
    IPtr<TPersistanceParametresApplicatif> p(Creer<TPersistanceParametresApplicatif>(fichier, nullptr));
    benchmark::DoNotOptimize(p->GetRacine());
  }
  state.SetLabel(NomsFormes[state.range(0)]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * contenu.size());
  state.counters["pic_Mo"] = static_cast<double>(m.PicKo) / 1024.0;
  state.counters["pic_par_octet"] = static_cast<double>(m.PicKo) * 1024.0 / static_cast<double>(contenu.size());
  state.counters["refuse"] = m.Refuse ? 1 : 0;
}
BENCHMARK(Charger)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--pic") == 0) return MesurerIci(QString::fromLocal8Bit(argv[2]));
  benchmark::Initialize(&argc, argv);
  TApplicationConsole application(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
