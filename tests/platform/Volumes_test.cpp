#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/Volumes.h"

TEST(Volumes, SeulsLesSystemesDeFichiersReseauSontDistants) {
  struct Cas {
    const char* Type;
    bool Distant;
    TypeLecteur Lecteur;
  };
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
  for (const QString& chemin : {dossier.path(), QDir::currentPath(), QDir::tempPath(), QStringLiteral("/")}) {
    TInfosVolume infos;
    ASSERT_TRUE(LireInfosVolume(chemin, infos)) << chemin.toStdString();
    EXPECT_TRUE(infos.Racine.endsWith(u'/'));
    EXPECT_FALSE(infos.TypeSystemeFichiers.isEmpty());
    EXPECT_NE(TypeLecteurDeChemin(chemin), TypeLecteur::Distant) << infos.TypeSystemeFichiers.constData();
  }
  TInfosVolume infos;
  EXPECT_FALSE(LireInfosVolume(dossier.filePath(QStringLiteral("absent")), infos));
  EXPECT_EQ(TypeLecteurDeChemin(dossier.filePath(QStringLiteral("absent"))), TypeLecteur::SansRacine);
}
