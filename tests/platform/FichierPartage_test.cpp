#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>

#include "platform/FichierPartage.h"

namespace {

// The four opening modes of the network files, as access and sharing.
const TPartageFichier KLecture{false, true, true};                 // read; others read and write
const TPartageFichier KLectureEcriture{true, true, false};         // read-write; others only read
const TPartageFichier KExclusif{true, false, false};               // read-write; nobody else
const TPartageFichier KLectureSeuleExclusive{false, true, false};  // read; others only read

QString CreerFichier(const QTemporaryDir& d) {
  const QString nom = d.filePath(QStringLiteral("base.dat"));
  QFile f(nom);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("contenu");
  return nom;
}

constexpr char KVariableEnfant[] = "VELIMAR_TEST_PARTAGE_ENFANT";

}  // namespace

// The sharing table: a first opening held, a second one allowed or refused.
TEST(FichierPartage, TableDePartageEntreDeuxOuvertures) {
  struct Cas {
    const char* Nom;
    TPartageFichier Premier, Second;
    bool SecondAutorise;
  };
  const Cas cas[] = {
      {"lecture puis lecture", KLecture, KLecture, true},
      {"lecture puis lecture-écriture", KLecture, KLectureEcriture, true},
      {"lecture-écriture puis lecture", KLectureEcriture, KLecture, true},
      {"lecture-écriture puis lecture seule exclusive", KLectureEcriture, KLectureSeuleExclusive, false},
      {"lecture seule exclusive puis lecture seule exclusive", KLectureSeuleExclusive, KLectureSeuleExclusive,
       true},
      {"lecture seule exclusive puis lecture-écriture", KLectureSeuleExclusive, KLectureEcriture, false},
      {"lecture-écriture puis lecture-écriture", KLectureEcriture, KLectureEcriture, false},
      {"exclusif puis lecture", KExclusif, KLecture, false},
      {"lecture puis exclusif", KLecture, KExclusif, false},
      {"exclusif puis exclusif", KExclusif, KExclusif, false},
  };
  QTemporaryDir d;
  const QString nom = CreerFichier(d);
  for (const Cas& c : cas) {
    TFichierPartage premier(nom), second(nom);
    ASSERT_EQ(premier.OuvrirPartage(c.Premier), TypeResultatOuverture::Ouvert) << c.Nom;
    const TypeResultatOuverture r = second.OuvrirPartage(c.Second);
    EXPECT_EQ(r, c.SecondAutorise ? TypeResultatOuverture::Ouvert : TypeResultatOuverture::ViolationPartage)
        << c.Nom;
    if (!c.SecondAutorise) {
      EXPECT_FALSE(second.isOpen()) << c.Nom;
      EXPECT_EQ(second.CodeErreur(), EBUSY) << c.Nom;
    }
    premier.close();
    // Once the first is closed, the second opening goes through.
    EXPECT_EQ(second.OuvrirPartage(c.Second), TypeResultatOuverture::Ouvert) << c.Nom;
  }
}

TEST(FichierPartage, LitEtEcritLeContenuSansToucherAuxVerrous) {
  QTemporaryDir d;
  const QString nom = CreerFichier(d);
  TFichierPartage f(nom);
  ASSERT_EQ(f.OuvrirPartage(KLectureEcriture), TypeResultatOuverture::Ouvert);
  EXPECT_EQ(f.readAll(), QByteArray("contenu"));
  f.seek(0);
  f.write("CONTENU");
  f.close();
  QFile relu(nom);
  ASSERT_TRUE(relu.open(QIODevice::ReadOnly));
  EXPECT_EQ(relu.readAll(), QByteArray("CONTENU"));
  EXPECT_EQ(relu.size(), 7);
}

TEST(FichierPartage, FichierAbsent) {
  QTemporaryDir d;
  TFichierPartage f(d.filePath(QStringLiteral("absent")));
  EXPECT_EQ(f.OuvrirPartage(KLecture), TypeResultatOuverture::Erreur);
  EXPECT_EQ(f.CodeErreur(), ENOENT);
}

// Run as a child process by the test below: opens the file and holds it until its standard
// input closes.
TEST(FichierPartage, EnfantQuiTientLeFichier) {
  const QString consigne = qEnvironmentVariable(KVariableEnfant);
  if (consigne.isEmpty()) GTEST_SKIP() << "run by FichierPartage.DeuxProcessus";
  const bool exclusif = consigne.startsWith(QStringLiteral("exclusif:"));
  TFichierPartage f(consigne.section(u':', 1));
  const bool ok = f.OuvrirPartage(exclusif ? KExclusif : KLecture) == TypeResultatOuverture::Ouvert;
  QFile sortie;
  (void)sortie.open(stdout, QIODevice::WriteOnly);
  sortie.write(ok ? "pret\n" : "echec\n");
  sortie.flush();
  QFile entree;
  (void)entree.open(stdin, QIODevice::ReadOnly);
  (void)entree.readAll();  // until the parent closes the pipe
  ASSERT_TRUE(ok);
}

TEST(FichierPartage, DeuxProcessus) {
  QTemporaryDir d;
  const QString nom = CreerFichier(d);
  struct Cas {
    const char* Consigne;
    TPartageFichier Parent;
    bool Autorise;
  };
  const Cas cas[] = {
      {"exclusif:", KLecture, false},
      {"lecture:", KLecture, true},
      {"lecture:", KLectureEcriture, true},
      {"lecture:", KExclusif, false},
  };
  for (const Cas& c : cas) {
    QProcess enfant;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(KVariableEnfant, QString::fromLatin1(c.Consigne) + nom);
    enfant.setProcessEnvironment(env);
    enfant.setProcessChannelMode(QProcess::SeparateChannels);
    enfant.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=FichierPartage.EnfantQuiTientLeFichier")});
    ASSERT_TRUE(enfant.waitForStarted(10000));
    QByteArray sortie;
    while (!sortie.contains("pret\n") && !sortie.contains("echec\n") && enfant.waitForReadyRead(20000))
      sortie += enfant.readAllStandardOutput();
    ASSERT_TRUE(sortie.contains("pret")) << sortie.constData();

    TFichierPartage f(nom);
    EXPECT_EQ(f.OuvrirPartage(c.Parent),
              c.Autorise ? TypeResultatOuverture::Ouvert : TypeResultatOuverture::ViolationPartage)
        << c.Consigne;
    f.close();

    enfant.closeWriteChannel();
    ASSERT_TRUE(enfant.waitForFinished(20000));
    EXPECT_EQ(enfant.exitCode(), 0);
    // The child's locks went with it.
    EXPECT_EQ(f.OuvrirPartage(KExclusif), TypeResultatOuverture::Ouvert) << c.Consigne;
  }
}
