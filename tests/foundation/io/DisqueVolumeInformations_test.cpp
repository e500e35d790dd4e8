/*
 * Checks how a folder path or an errno-style code becomes a disk status, and how a path is told to
 * be local or remote and given a volume number. The folder cases work on real entries in a
 * temporary folder, while the code cases call the translation directly, since a full or corrupted
 * disk is hard to produce on demand. No state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "foundation/io/DisqueVolumeInformations.h"
#include "foundation/io/KrPartition.h"

TEST(DisqueVolumeInformations, StatutDUnDossier) {
  QTemporaryDir d;
  const QString vide = d.filePath(QStringLiteral("vide"));
  ASSERT_TRUE(QDir().mkdir(vide));
  QFile f(d.filePath(QStringLiteral("f")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();

  // This text is a marker: it must survive the first call and be replaced by the one on the absent
  // path.
  QString message = QStringLiteral("inchangé");
  EXPECT_EQ(TDisqueInfos::GetStatutDisque(d.path(), &message, true), DS_DiskHasFiles);
  EXPECT_EQ(message, QStringLiteral("inchangé"));  // left alone when an entry is found
  EXPECT_EQ(TDisqueInfos::GetStatutDisque(vide, nullptr, true), DS_DiskIsEmpty);
  EXPECT_EQ(TDisqueInfos::GetStatutDisque(d.filePath(QStringLiteral("absent")), &message, true),
            DS_PathNotFound);
  // Only the tail is compared: the path comes back in brackets with a slash added, as in
  // "(/tmp/x/absent/)".
  EXPECT_TRUE(
      message.endsWith(QStringLiteral(" (") + d.filePath(QStringLiteral("absent")) + QStringLiteral("/)")))
      << message.toStdString();
  EXPECT_EQ(TDisqueInfos::GetStatutDisque(QStringLiteral("relatif"), nullptr, false), DS_PathNotFound);

  EXPECT_TRUE(TDisqueInfos(d.path()).LeDisqueEstPret());
  EXPECT_TRUE(TDisqueInfos::LeDisqueEstPret(vide, nullptr, true));
  EXPECT_FALSE(TDisqueInfos::LeDisqueEstPret(d.filePath(QStringLiteral("absent")), nullptr, false));
  EXPECT_EQ(TDisqueInfos(d.path()).GetTypeDisque(), 3);
  EXPECT_EQ(TDisqueInfos::GetTypeDisque(d.filePath(QStringLiteral("absent")), true), 1);
  EXPECT_EQ(TDisqueInfos(QStringLiteral("relatif")).Lecteur(), QString());
}

TEST(DisqueVolumeInformations, CodesDErreur) {
  struct Cas {
    int Code;
    EDiskStatus Statut;
    bool Pret;
  };
  // 0 and -1 are not errno values: they stand for a folder with entries and an empty one.
  const Cas cas[] = {
      {0, DS_DiskHasFiles, true},
      {-1, DS_DiskIsEmpty, true},
      {ENOENT, DS_PathNotFound, false},
      {ENOMEDIUM, DS_NoDiskInDrive, false},
      {ENOSPC, DS_DiskIsFull, true},
      {ENETUNREACH, DS_NetworkUnReachable, false},
      {EUCLEAN, DS_DiskIsCorrupted, false},
      {EMEDIUMTYPE, DS_DiskIsUnFormatted, false},
      {EROFS, DS_DiskIsWriteProtected, false},
      {EACCES, DS_UnKnown, false},
  };
  for (const Cas& c : cas) EXPECT_EQ(TDisqueInfos::StatutDeCodeErreur(c.Code), c.Statut) << c.Code;
  EXPECT_EQ(TDisqueInfos::TexteStatut(DS_UnKnown), QStringLiteral("Le disque est dans un état indéterminé."));
  EXPECT_EQ(TDisqueInfos::TexteStatut(DS_DiskIsFull), QString());
}

TEST(KrPartition, DisquesDeLaMachineDeTest) {
  QTemporaryDir d;
  // These three places must be on local disks, so the test depends on where it is run from.
  for (const QString& chemin : {d.path(), QDir::currentPath(), QStringLiteral("/")}) {
    EXPECT_FALSE(TKrPartition::EstDisqueDistant(chemin)) << chemin.toStdString();
  }
  EXPECT_FALSE(TKrPartition::EstDisqueDistant(QString()));
  // An empty or absent path has no volume and gives 0.
  EXPECT_EQ(TKrPartition::GetVolumeInformation(QString()), 0u);
  EXPECT_EQ(TKrPartition::GetVolumeInformation(d.filePath(QStringLiteral("absent"))), 0u);
  // The same volume always gives the same number.
  EXPECT_EQ(TKrPartition::GetVolumeInformation(d.path()), TKrPartition::GetVolumeInformation(d.path()));
}
