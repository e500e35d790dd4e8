/*
 * Checks the static file helpers of TFile and the free function CopierFichier against real files.
 * Each test works in its own QTemporaryDir, which is deleted when the test ends, so no test relies
 * on what another left. EcrireFichier seeds a file and returns its path, which then goes to the
 * call under test. Missing files are probed beside existing ones because the outcome differs by
 * helper: 0 for a size or a date, false for a deletion or a copy, an exception for a comparison.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/io/KrFile.h"
#include "support/FichiersTest.h"

TEST(KrFile, TailleSur64Bits) {
  QTemporaryDir d;
  EXPECT_EQ(TFile::GetSize(d.filePath(QStringLiteral("absent"))), 0);
  const QString chemin = EcrireFichier(d.filePath(QStringLiteral("gros.bin")), {});
  // 5368709120 bytes, beyond the 4294967296 that 32 bits can count: a size cut to 32 bits would
  // come back as 1073741824.
  constexpr int64_t KCinqGo = 5LL * 1024 * 1024 * 1024;
  ASSERT_EQ(::truncate(QFile::encodeName(chemin).constData(), KCinqGo), 0);  // sparse: no disk used
  EXPECT_EQ(TFile::GetSize(chemin), KCinqGo);
  EXPECT_EQ(TFile::GetSize(d.filePath(QStringLiteral("gr*.bin"))), KCinqGo);  // first entry of a search
}

TEST(KrFile, SupprimerUnLienSupprimeLeLienPasLaCible) {
  QTemporaryDir d;
  const QString cible = EcrireFichier(d.filePath(QStringLiteral("cible.txt")), "x");
  const QString dossierCible = d.filePath(QStringLiteral("dossier"));
  ASSERT_TRUE(QDir().mkdir(dossierCible));
  EcrireFichier(d.filePath(QStringLiteral("dossier/dedans.txt")), "y");
  const QString lienFichier = d.filePath(QStringLiteral("lien"));
  const QString lienDossier = d.filePath(QStringLiteral("jonction"));
  ASSERT_TRUE(QFile::link(cible, lienFichier));
  ASSERT_TRUE(QFile::link(dossierCible, lienDossier));

  // What counts is the entry itself, not its target: a link to a folder can be deleted although
  // the folder cannot. isSymLink looks at the link, whereas exists would follow it.
  EXPECT_TRUE(TFile::Delete(lienFichier));
  EXPECT_TRUE(TFile::Delete(lienDossier));
  EXPECT_FALSE(QFileInfo(lienFichier).isSymLink());
  EXPECT_FALSE(QFileInfo(lienDossier).isSymLink());
  EXPECT_TRUE(QFile::exists(cible));
  EXPECT_TRUE(QFile::exists(d.filePath(QStringLiteral("dossier/dedans.txt"))));

  EXPECT_FALSE(TFile::Delete(dossierCible));  // a real folder is not a file
  EXPECT_FALSE(TFile::Delete(d.filePath(QStringLiteral("absent"))));
  // Read straight after the failed Delete, before another system call can change errno.
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(TFile::Delete(cible));
}

TEST(KrFile, ExistsEtNoms) {
  QTemporaryDir d;
  const QString f = EcrireFichier(d.filePath(QStringLiteral("Rapport.TXT")), "x");
  EXPECT_TRUE(TFile::Exists(f));
  EXPECT_FALSE(TFile::Exists(d.path()));  // a folder is not a file
  // The search ignores case and returns the path as it is spelled on disk; no match gives a null
  // string.
  EXPECT_EQ(TFile::ExactFileCase(d.filePath(QStringLiteral("rapport.txt"))), f);
  EXPECT_EQ(TFile::ExactFileCase(d.filePath(QStringLiteral("autre.txt"))), QString());
  EXPECT_EQ(TFile::ExactFileCase(QString()), QString());
  // Nine characters are replaced without being asked for, and the last argument adds '#'. Each
  // becomes one '_', so the length stays at 20.
  EXPECT_EQ(TFile::ReplaceIllegalChars(QStringLiteral("a/b\\c:d*e?f\"g<h>i|j#"), u'_', QStringLiteral("#")),
            QStringLiteral("a_b_c_d_e_f_g_h_i_j_"));
  // Only a bare name gets the current folder; a relative path that already has a folder part comes
  // back unchanged.
  EXPECT_EQ(TFile::ExpandName(QStringLiteral("x.txt")), QDir::currentPath() + QStringLiteral("/x.txt"));
  EXPECT_EQ(TFile::ExpandName(QStringLiteral("a/x.txt")), QStringLiteral("a/x.txt"));
  EXPECT_TRUE(TFile::EstCheminUNC(QStringLiteral("//serveur/partage")));
  EXPECT_TRUE(TFile::EstCheminUNC(QStringLiteral("\\\\serveur\\partage")));
  EXPECT_FALSE(TFile::EstCheminUNC(QStringLiteral("/serveur")));
}

TEST(KrFile, SameFile) {
  QTemporaryDir d;
  const QString a = EcrireFichier(d.filePath(QStringLiteral("a")), QByteArray(100000, 'x'));
  const QString b = EcrireFichier(d.filePath(QStringLiteral("b")), QByteArray(100000, 'x'));
  QByteArray different(100000, 'x');
  // Same size, with the only difference in the last byte: a comparison that stopped after a first
  // block would miss it.
  different[99999] = 'y';
  const QString c = EcrireFichier(d.filePath(QStringLiteral("c")), different);
  const QString court = EcrireFichier(d.filePath(QStringLiteral("court")), "x");
  EXPECT_TRUE(TFile::SameFile(a, b));
  EXPECT_FALSE(TFile::SameFile(a, c));
  EXPECT_FALSE(TFile::SameFile(a, court));
  EXPECT_THROW((void)TFile::SameFile(a, d.filePath(QStringLiteral("absent"))), EFOpenError);
}

TEST(KrFile, Dates) {
  QTemporaryDir d;
  EXPECT_EQ(TFile::LastWriteTime(d.filePath(QStringLiteral("absent"))), 0);
  EXPECT_EQ(TFile::CreationTime(d.filePath(QStringLiteral("absent*"))), 0);
  const QString f = EcrireFichier(d.filePath(QStringLiteral("f")), "x");
  const QDateTime quand(QDate(2024, 3, 5), QTime(14, 7, 9));
  QFile fichier(f);
  ASSERT_TRUE(fichier.open(QIODevice::ReadWrite));
  // setFileTime needs an open file, hence the ReadWrite opening just before.
  ASSERT_TRUE(fichier.setFileTime(quand, QFileDevice::FileModificationTime));
  fichier.close();
  EXPECT_NEAR(TFile::LastWriteTime(f), TDateTimeDepuisQDateTime(quand), 1e-8);
  // Only a floor is checked, since the exact moment of creation is not known to the test.
  EXPECT_GT(TFile::CreationTime(f), 40000.0);
}

TEST(KrFile, DroitDEcrireEtFichierTemporaire) {
  QTemporaryDir d;
  EXPECT_TRUE(TFile::DroitReelDEcrireDansRepertoire(d.path()));
  EXPECT_TRUE(QDir(d.path()).isEmpty());  // the test file is gone
  EXPECT_FALSE(TFile::DroitReelDEcrireDansRepertoire(d.filePath(QStringLiteral("absent"))));

  // Without an extension the file is created at once, which reserves the name; with one, only a
  // free name is returned.
  const QString t = TFile::NomFichierTemporaire(d.path(), QStringLiteral("pre"));
  EXPECT_TRUE(QFileInfo(t).fileName().startsWith(QStringLiteral("pre")));
  EXPECT_TRUE(QFile::exists(t));
  const QString t2 = TFile::NomFichierTemporaire(d.path(), QStringLiteral("pre"), QStringLiteral(".dat"));
  EXPECT_TRUE(t2.endsWith(QStringLiteral(".dat")));
  EXPECT_FALSE(QFile::exists(t2));
  EXPECT_NE(t, t2);
}

TEST(KrFile, CopierFichier) {
  QTemporaryDir d;
  const QString source = EcrireFichier(d.filePath(QStringLiteral("source")), "nouveau");
  const QString cible = EcrireFichier(d.filePath(QStringLiteral("cible")), "ancien");
  // With false an existing target is refused and keeps its content; the same argument still allows
  // a target that does not exist yet, as "neuf" shows.
  EXPECT_FALSE(CopierFichier(source, cible, false));
  QFile c(cible);
  ASSERT_TRUE(c.open(QIODevice::ReadOnly));
  EXPECT_EQ(c.readAll(), QByteArray("ancien"));
  c.close();
  EXPECT_TRUE(CopierFichier(source, cible, true));
  ASSERT_TRUE(c.open(QIODevice::ReadOnly));
  EXPECT_EQ(c.readAll(), QByteArray("nouveau"));
  EXPECT_TRUE(CopierFichier(source, d.filePath(QStringLiteral("neuf")), false));
  EXPECT_FALSE(CopierFichier(d.filePath(QStringLiteral("absent")), d.filePath(QStringLiteral("x")), true));
  // The three are source, cible and neuf. Hidden files are listed too, so a leftover with a dotted
  // name would be counted.
  EXPECT_EQ(QDir(d.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);  // no temporary copy left
}
