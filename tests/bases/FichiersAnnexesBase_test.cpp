// The side files of a base: their names, exact matching, and deletion that never follows a
// symbolic link.
#include "bases/FichiersAnnexesBase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace FichiersAnnexesBase;

// Creates the missing parent folders first, because QFile::open does not. A failed ASSERT_TRUE
// leaves this helper only, so the calling test goes on.
void Ecrire(const QString& nom) {
  QDir().mkpath(QFileInfo(nom).absolutePath());
  QFile f(nom);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
}

TEST(FichiersAnnexesBase, NomsParUtilisateur) {
  // The two numbers become lower-case hexadecimal padded to two and eight digits: 10 gives "0a",
  // 42 gives "0000002a".
  EXPECT_EQ(NomFichierParametresUtilisateur("/d/Ecole.profils", 10, 42), "/d/Ecole/UTILISATEURS/0a_0000002a.util");
  EXPECT_EQ(NomFichierImport("/d/Ecole.profils", 255, 0xFFFFFFFFu), "/d/Ecole/UTILISATEURS/ff_ffffffff.imp");
  // The path is normalised, "/d/x/.." becoming "/d", and the space left before the extension is
  // dropped.
  EXPECT_EQ(DossierUtilisateurs("/d/x/../Ecole .profils"), "/d/Ecole/UTILISATEURS");
}

TEST(FichiersAnnexesBase, CorrespondanceExacteEtLiensJamaisSuivis) {
  QTemporaryDir racine;
  const QString d = racine.filePath("D");
  const QString o = racine.filePath("O");
  const QString base = d + "/Ecole.profils";
  Ecrire(base);
  Ecrire(d + "/Ecole.imp");
  // Near misses: these names begin like the base's, but their part before the last dot is not
  // exactly "Ecole".
  Ecrire(d + "/Ecole2.profils");
  Ecrire(d + "/Ecolex");
  Ecrire(d + "/Ecole.profils.bak");
  Ecrire(d + "/Ecole/UTILISATEURS/0a_0000002a.util");
  Ecrire(d + "/Ecole/UTILISATEURS/sous/0b_00000001.imp");
  Ecrire(o + "/precieux.txt");
  // QFile::link takes the target first, then the link's name.
  ASSERT_TRUE(QFile::link(o, d + "/Ecole/UTILISATEURS/lien"));
  ASSERT_TRUE(QFile::link(o + "/precieux.txt", d + "/Ecole.lnk"));

  // The second argument keeps the base itself out of the result; false leaves out the users'
  // folder. Sorting frees the check from the listing order.
  QStringList trouves = Lister(base, {base}, false);
  trouves.sort();
  EXPECT_EQ(trouves, (QStringList{d + "/Ecole.imp", d + "/Ecole.lnk"}));
  const QStringList avec = Lister(base, {base}, true);
  EXPECT_TRUE(avec.contains(d + "/Ecole/UTILISATEURS/lien"));
  EXPECT_FALSE(avec.contains(d + "/Ecole/UTILISATEURS/lien/precieux.txt"));

  EXPECT_TRUE(Supprimer(base, {base}));
  EXPECT_TRUE(QFile::exists(base));
  EXPECT_TRUE(QFile::exists(d + "/Ecole2.profils"));
  EXPECT_TRUE(QFile::exists(d + "/Ecolex"));
  EXPECT_TRUE(QFile::exists(d + "/Ecole.profils.bak"));
  EXPECT_FALSE(QFile::exists(d + "/Ecole.imp"));
  // isSymLink examines the link itself, whereas QFile::exists would answer for its target.
  EXPECT_FALSE(QFileInfo(d + "/Ecole.lnk").isSymLink());
  EXPECT_FALSE(QFileInfo::exists(d + "/Ecole"));
  EXPECT_TRUE(QFile::exists(o + "/precieux.txt"));
}

TEST(FichiersAnnexesBase, UnDossierUtilisateursQuiEstUnLienEstRetireCommeLien) {
  QTemporaryDir racine;
  const QString d = racine.filePath("D");
  Ecrire(d + "/Ecole.profils");
  Ecrire(racine.filePath("O/garde.util"));
  QDir().mkpath(d + "/Ecole");
  // Here the users' folder is itself the link, so deleting its contents would reach "O".
  ASSERT_TRUE(QFile::link(racine.filePath("O"), d + "/Ecole/UTILISATEURS"));
  EXPECT_TRUE(Supprimer(d + "/Ecole.profils", {d + "/Ecole.profils"}));
  EXPECT_TRUE(QFile::exists(racine.filePath("O/garde.util")));
  EXPECT_FALSE(QFileInfo(d + "/Ecole/UTILISATEURS").isSymLink());
}

}  // namespace
