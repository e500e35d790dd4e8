/*
 * Checks how a path or a file system is classed: remote, fixed, optical, removable or without a
 * root. The type names are tried from a table, the paths on the real mounts of the machine, and
 * the removable mark on an imitation of the kernel's device folders.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/Volumes.h"

TEST(Volumes, SeulsLesSystemesDeFichiersReseauSontDistants) {
  struct Cas {
    const char* Type;
    bool Distant;
    TypeLecteur Lecteur;
  };
  // "fuse.nfsclone" contains "nfs" without being a network file system: finding a network name
  // somewhere inside the type is not enough. "iso9660" shows that local does not imply Fixe.
  const Cas cas[] = {
      {"nfs", true, TypeLecteur::Distant},         {"nfs4", true, TypeLecteur::Distant},
      {"cifs", true, TypeLecteur::Distant},        {"smb3", true, TypeLecteur::Distant},
      {"fuse.sshfs", true, TypeLecteur::Distant},  {"9p", true, TypeLecteur::Distant},
      {"ceph", true, TypeLecteur::Distant},        {"ext4", false, TypeLecteur::Fixe},
      {"overlay", false, TypeLecteur::Fixe},       {"tmpfs", false, TypeLecteur::Fixe},
      {"btrfs", false, TypeLecteur::Fixe},         {"iso9660", false, TypeLecteur::Optique},
      {"fuse.nfsclone", false, TypeLecteur::Fixe},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(EstSystemeFichiersDistant(c.Type), c.Distant) << c.Type;
    EXPECT_EQ(TypeLecteurDeSystemeFichiers(c.Type), c.Lecteur) << c.Type;
  }
}

TEST(Volumes, LesVolumesDeLaMachineDeTestNeSontPasDistants) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  // These are real mounts, so the temporary folder, the working folder and the root must be on
  // local file systems for this to pass.
  for (const QString& chemin : {dossier.path(), QDir::currentPath(), QDir::tempPath(), QStringLiteral("/")}) {
    TInfosVolume infos;
    ASSERT_TRUE(LireInfosVolume(chemin, infos)) << chemin.toStdString();
    // The slash is there for each root, "/" itself included.
    EXPECT_TRUE(infos.Racine.endsWith(u'/'));
    EXPECT_FALSE(infos.TypeSystemeFichiers.isEmpty());
    EXPECT_NE(TypeLecteurDeChemin(chemin), TypeLecteur::Distant) << infos.TypeSystemeFichiers.constData();
  }
  TInfosVolume infos;
  // A missing path is not traced back to its existing parent: there is no information, and the
  // drive type is SansRacine.
  EXPECT_FALSE(LireInfosVolume(dossier.filePath(QStringLiteral("absent")), infos));
  EXPECT_EQ(TypeLecteurDeChemin(dossier.filePath(QStringLiteral("absent"))), TypeLecteur::SansRacine);
}

// A sysfs tree of its own: a removable disk with a partition, a fixed one with a partition, a
// device without the file.
TEST(Volumes, UnPeripheriqueMarqueAmovibleParLeNoyauEstUnLecteurAmovible) {
  QTemporaryDir sys;
  ASSERT_TRUE(sys.isValid());
  const auto ecrire = [&](const QString& chemin, const QByteArray& contenu) {
    // The device's folders are made first, as opening a file for writing does not create them.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sys.filePath(chemin)).path()));
    QFile f(sys.filePath(chemin));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenu);
  };
  // The "partition" file marks sdb1 as part of a disk, so its answer comes from the parent folder:
  // "1" for sdb. For sda1 the parent says "0", and that wins over the "1" in its own folder.
  ecrire(QStringLiteral("sdb/removable"), "1\n");
  ecrire(QStringLiteral("sdb/sdb1/partition"), "1\n");
  ecrire(QStringLiteral("sda/removable"), "0\n");
  ecrire(QStringLiteral("sda/sda1/partition"), "1\n");
  ecrire(QStringLiteral("sda/sda1/removable"), "1\n");  // a partition's own file is not read
  // With no "removable" file to read, the device counts as not removable, as does a folder that
  // does not exist.
  ecrire(QStringLiteral("dm-0/dev"), "254:0\n");
  struct Cas {
    const char* Dossier;
    bool Amovible;
  };
  for (const Cas& c : {Cas{"sdb", true}, Cas{"sdb/sdb1", true}, Cas{"sda", false}, Cas{"sda/sda1", false},
                       Cas{"dm-0", false}, Cas{"absent", false}})
    EXPECT_EQ(PeripheriqueBlocAmovible(sys.filePath(QString::fromUtf8(c.Dossier))), c.Amovible) << c.Dossier;
}
