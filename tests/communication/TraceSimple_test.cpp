/*
 * Checks trace files through what they contain, byte for byte. The fixture sends them to a
 * temporary folder, puts a temporary registry in place of the machine's and stops the clock at a
 * known instant, so expected names and time stamps can be written out in full. A trace takes its
 * level from the registry, from a reader function that a test installs, or from a direct call to
 * Activer, and lines finer than that level must leave no mark in the file.
 */
#include "communication/transport/TraceSimple.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/registry/KrRegistre.h"
#include "support/HorlogeManuelle.h"
#include "support/RegistreTemporaire.h"

namespace {

class TraceSimpleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    TracesCommunication::DefinirEmplacement(FDossier.path(), QStringLiteral("RelaisVELIMAR"));
    delete TTraceSimple::Chercher(TracesCommunication::NomReseau);  // made by earlier tests elsewhere
  }
  void TearDown() override {
    // The reader and the location are set through calls that take no object, so what one test
    // leaves there would reach the next.
    DefinirLecteurNiveauTrace({});
    TracesCommunication::DefinirEmplacement({}, {});
  }
  // A file that cannot be opened reads as "<absent>", which a comparison can tell from an empty
  // one. The file is opened without text mode, so "\r\n" reaches the expected strings as written.
  static QString Lire(const QString& nom) {
    QFile f(nom);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<absent>");
    return QString::fromUtf8(f.readAll());
  }
  QString Chemin(const QString& nom) const { return QDir(FDossier.path()).filePath(nom); }
  static void EcrireNiveau(const QString& nom, int32_t niveau) {
    KrRegistre::TRegistre r;
    r.SetPath(CleRegistreTraces);
    ASSERT_TRUE(r.EcrireMachineClefInt(nom, niveau));
  }
  TRegistreTemporaire FRegistre;  // the machine registry, empty unless a test writes to it
  QTemporaryDir FDossier;
  THorlogeManuelleInstallee FHorloge{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 42))};
};

TEST_F(TraceSimpleTest, SansValeurDansLeRegistreAucunFichier) {
  EcrireNiveau(QStringLiteral("Reseau"), 4);  // another trace's value
  std::unique_ptr<TTraceSimple> t = TracesCommunication::CreerDebugMEServeur();
  t->Tracer(QStringLiteral("ligne"), 1);
  t->FormatterEtTracer(QStringLiteral("%d"), {QStringLiteral("pas un nombre")}, 1);  // never formatted
  // Destroyed before the folder is listed, so that a line written at destruction would be caught
  // as well.
  t.reset();
  EXPECT_TRUE(QDir(FDossier.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(TraceSimpleTest, TraceReseauAuNiveauLuDansLeRegistre) {
  EcrireNiveau(QStringLiteral("Reseau"), 9);
  TTraceSimple& reseau = TracesCommunication::Reseau();
  EXPECT_EQ(reseau.NomFichierTrace(), Chemin(QStringLiteral("RelaisVELIMAR.Reseau.traces")));
  // A line passes when its level is at most the trace's: 9 passes at level 9, and the 10 that
  // follows does not.
  reseau.FormatterEtTracer(QStringLiteral("Ordre : %s(%x)"), {QStringLiteral("CM_DEMANDER_HOST"), 3}, 9);
  reseau.Tracer(QStringLiteral("jamais"), 10);
  FHorloge->Avancer(1500);  // the time stamps come from the program's clock
  reseau.Indenter();
  reseau.Tracer(QStringLiteral("indentée"), 1);
  delete &reseau;  // writes its deactivation
  // 1500 ms after 14:07:09:042 is 14:07:10:542. The deactivation line carries two spaces because
  // the indentation was still in force.
  EXPECT_EQ(Lire(Chemin(QStringLiteral("RelaisVELIMAR.Reseau.traces"))),
            QStringLiteral("05/03/2026 14:07:09:042 : Trace activée (9).\r\n"
                           "05/03/2026 14:07:09:042 : Ordre : CM_DEMANDER_HOST(3)\r\n"
                           "05/03/2026 14:07:10:542 :   indentée\r\n"
                           "05/03/2026 14:07:10:542 :   Trace désactivée.\r\n"));
}

TEST_F(TraceSimpleTest, IndentationFichierNonDateEtDossierCree) {
  const QString nom = Chemin(QStringLiteral("a/b/trace.txt"));
  TTraceSimple t(QStringLiteral("T"), nom, false, 3, false);
  t.Activer(2);  // does not write its own change
  t.Desindenter();
  EXPECT_EQ(t.NiveauIndentation(), 0);
  // One Indenter against two Desindenter goes 1, 0, 0: the level stops at zero, or later lines
  // would lose their indentation.
  t.Indenter();
  t.Desindenter();
  t.Desindenter();
  EXPECT_EQ(t.NiveauIndentation(), 0);
  // Two levels at two spaces give the four spaces expected before "x" and "oui".
  t.Indenter();
  t.Indenter();
  t.Tracer(QStringLiteral("x"), 2);
  t.TracerSi(QStringLiteral("non"), false, 1);
  t.TracerSi(QStringLiteral("oui"), true, 1);
  t.Tracer(QStringLiteral("trop fin"), 3);
  EXPECT_EQ(Lire(nom), QStringLiteral("    x\r\n    oui\r\n"));
  EXPECT_TRUE(t.Effacer());
  EXPECT_FALSE(QFile::exists(nom));
}

TEST_F(TraceSimpleTest, OperationsParNomAtteignentLaPremiereTrace) {
  auto premiere =
      std::make_unique<TTraceSimple>(QStringLiteral("X"), Chemin(QStringLiteral("1.t")), false, 1, true);
  auto seconde =
      std::make_unique<TTraceSimple>(QStringLiteral("X"), Chemin(QStringLiteral("2.t")), false, 1, true);
  TTraceSimple::Activer(QStringLiteral("X"), 1);
  TTraceSimple::Tracer(QStringLiteral("X"), QStringLiteral("a"), 1);
  TTraceSimple::Tracer(QStringLiteral("inconnue"), QStringLiteral("a"), 1);
  EXPECT_EQ(Lire(Chemin(QStringLiteral("1.t"))), QStringLiteral("Trace activée (1).\r\na\r\n"));
  EXPECT_FALSE(QFile::exists(Chemin(QStringLiteral("2.t"))));
  premiere.reset();
  EXPECT_EQ(TTraceSimple::Chercher(QStringLiteral("X")), seconde.get());
  // Level -1 writes a deactivation line even though this trace had written nothing so far: 2.t did
  // not exist until here.
  TTraceSimple::Activer(QStringLiteral("X"), -1);
  EXPECT_EQ(Lire(Chemin(QStringLiteral("2.t"))), QStringLiteral("Trace désactivée.\r\n"));
}

TEST_F(TraceSimpleTest, TraceDuClientSeulementPourSonPropreIdent) {
  // The level is asked for under "DebugME", without the ident that the file name carries
  // (DebugME_7).
  DefinirLecteurNiveauTrace([](const QString& nom) { return nom == QStringLiteral("DebugME") ? 1 : 0; });
  std::unique_ptr<TTraceSimple> trace;
  TracesCommunication::RemplacerDebugMEClient(trace, 0, 7);
  ASSERT_TRUE(trace);
  EXPECT_EQ(trace->NomFichierTrace(), Chemin(QStringLiteral("RelaisVELIMAR.DebugME_7.traces")));
  EXPECT_TRUE(QFile::exists(trace->NomFichierTrace()));
  const TTraceSimple* avant = trace.get();
  TracesCommunication::RemplacerDebugMEClient(trace, 7, 12);  // a child connection behind this one
  EXPECT_EQ(trace.get(), avant);
  EXPECT_FALSE(QFile::exists(Chemin(QStringLiteral("RelaisVELIMAR.DebugME_12.traces"))));
  TracesCommunication::RemplacerDebugMEClient(trace, 0, 8);
  EXPECT_EQ(trace->NomFichierTrace(), Chemin(QStringLiteral("RelaisVELIMAR.DebugME_8.traces")));
}

}  // namespace
