/*
 * Checks creation, deletion, listing, counting and copying of folders on real trees, then the
 * paths given for special folder numbers. The trees mix plain entries with dot names and links,
 * where the operations differ: listings show dot files and links but leave out dot folders,
 * recursion and copying enter neither dot folders nor links, and deletion removes a link without
 * touching what it points to. A counting progress object receives the steps reported by the copy.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/application/ContexteApplication.h"
#include "foundation/io/KrDirectory.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "support/FichiersTest.h"

namespace {

// Ignores every call but Avancer, whose steps are added up, so the total does not depend on how
// they are split between calls. It never asks for an interruption, which lets the copy run to its
// end.
class TProgressionComptee : public TObjetInterfacable, public virtual IProgression {
 public:
  TProgressionComptee() : TObjetInterfacable(false) {}
  KR_INTERFACES(TObjetInterfacable, IProgression)
  void Afficher() override {}
  void Masquer() override {}
  bool InterruptionDemandee() override { return false; }
  void AfficherTexte(const QString&) override {}
  void SetTexteInfoProgression(const QString&) override {}
  void SetValeur(uint32_t) override {}
  void SetValeurMin(uint32_t) override {}
  void SetValeurMax(uint32_t) override {}
  void Avancer(uint32_t n) override { Total += n; }
  void SetOptions(uint8_t) override {}
  uint8_t GetOptions() override { return 0; }
  uint32_t Total = 0;
};

}  // namespace

TEST(KrDirectory, CreerSupprimerEtVider) {
  QTemporaryDir d;
  // None of the three levels exists yet, so the missing parents must be created too.
  const QString profond = d.filePath(QStringLiteral("a/b/c"));
  EXPECT_TRUE(TDirectory::CreateDirectory(profond));
  EXPECT_TRUE(TDirectory::Exists(profond));
  EXPECT_FALSE(TDirectory::CreateDirectory(QString()));

  const QString vide = d.filePath(QStringLiteral("vide"));
  ASSERT_TRUE(QDir().mkdir(vide));
  // Having nothing to delete counts as success.
  EXPECT_TRUE(TDirectory::DeleteContent(vide, QStringLiteral("*.*")));

  // With these files and the empty a/b/c, the recursive deletion has to find the dot file as well:
  // a single entry left behind would keep "a" in place.
  EcrireFichier(d.filePath(QStringLiteral("a/f.txt")));
  EcrireFichier(d.filePath(QStringLiteral("a/.cache")));
  EcrireFichier(d.filePath(QStringLiteral("a/b/g.log")));
  EXPECT_FALSE(TDirectory::Delete(d.filePath(QStringLiteral("a"))));  // not empty, not recursive
  EXPECT_TRUE(TDirectory::Delete(d.filePath(QStringLiteral("a")), true));
  EXPECT_FALSE(TDirectory::Exists(d.filePath(QStringLiteral("a"))));
}

// A link is met in two ways, inside the deleted tree and as the deleted path itself. Both times
// the link goes and the file behind it keeps its content.
TEST(KrDirectory, SupprimerNeSuitJamaisUnLien) {
  QTemporaryDir d;
  const QString precieux = d.filePath(QStringLiteral("precieux"));
  // The folder "precieux" is not made beforehand; the helper has to create it.
  EcrireFichier(precieux + QStringLiteral("/donnee.txt"));
  const QString aVider = d.filePath(QStringLiteral("a_vider"));
  ASSERT_TRUE(QDir().mkdir(aVider));
  ASSERT_TRUE(QFile::link(precieux, aVider + QStringLiteral("/jonction")));
  ASSERT_TRUE(QFile::link(precieux, d.filePath(QStringLiteral("lien_direct"))));

  EXPECT_TRUE(TDirectory::Delete(aVider, true));
  EXPECT_TRUE(TDirectory::Delete(d.filePath(QStringLiteral("lien_direct")), true));
  EXPECT_FALSE(QFileInfo(d.filePath(QStringLiteral("lien_direct"))).isSymLink());
  EXPECT_EQ(LireFichier(precieux + QStringLiteral("/donnee.txt")), QByteArray("x"));
}

TEST(KrDirectory, ListesEtComptes) {
  QTemporaryDir d;
  EcrireFichier(d.filePath(QStringLiteral("b.txt")));
  EcrireFichier(d.filePath(QStringLiteral("a.log")));
  EcrireFichier(d.filePath(QStringLiteral(".cache")));
  EcrireFichier(d.filePath(QStringLiteral("sous/c.txt")));
  EcrireFichier(d.filePath(QStringLiteral("sous/d.bin")));
  EcrireFichier(d.filePath(QStringLiteral(".cache_dossier/e.txt")));
  ASSERT_TRUE(QFile::link(d.path(), d.filePath(QStringLiteral("boucle"))));  // a link to its own parent

  EXPECT_EQ(TDirectory::GetDirectories(d.path()),
            QStringList({QStringLiteral("boucle"), QStringLiteral("sous")}));
  EXPECT_EQ(TDirectory::GetFiles(d.path(), QStringLiteral("*.txt")), QStringList({QStringLiteral("b.txt")}));
  // The lists are compared in order, so sorting by name is part of the contract: b.txt was created
  // before a.log but comes after it. The pattern also takes in .cache, whose only dot is the first
  // character.
  EXPECT_EQ(TDirectory::GetFiles(d.path(), QStringLiteral("*.*")),
            QStringList({QStringLiteral(".cache"), QStringLiteral("a.log"), QStringLiteral("b.txt")}));
  // With false, folders join the files, the link included, but .cache_dossier stays out.
  EXPECT_EQ(TDirectory::GetFiles(d.path(), QStringLiteral("*"), false),
            QStringList({QStringLiteral(".cache"), QStringLiteral("a.log"), QStringLiteral("b.txt"),
                         QStringLiteral("boucle"), QStringLiteral("sous")}));
  EXPECT_EQ(TDirectory::FilesCount(d.path()), 3);
  EXPECT_EQ(TDirectory::AllFilesCount(d.path(), QStringLiteral("*"), false), 3);
  // Recursion into "sous" (not into ".cache_dossier", nor through the link back to the parent).
  EXPECT_EQ(TDirectory::AllFilesCount(d.path(), QStringLiteral("*"), true), 5);
  // An absent folder gives an empty list, the same answer as a folder without files.
  EXPECT_EQ(TDirectory::GetFiles(d.filePath(QStringLiteral("absent"))), QStringList());
}

TEST(KrDirectory, CopyDirectoryNeRemplaceJamaisUneCibleExistante) {
  QTemporaryDir d;
  const QString src = d.filePath(QStringLiteral("src"));
  const QString dst = d.filePath(QStringLiteral("dst"));
  EcrireFichier(src + QStringLiteral("/a.txt"), "source a");
  EcrireFichier(src + QStringLiteral("/b.txt"), "source b");
  EcrireFichier(src + QStringLiteral("/sous/c.txt"), "source c");
  ASSERT_TRUE(QDir().mkpath(src + QStringLiteral("/vide/plus_vide")));
  EcrireFichier(src + QStringLiteral("/.cache/x"), "cache");
  // A copy that followed this link would find the source inside itself again and again.
  ASSERT_TRUE(QFile::link(src, src + QStringLiteral("/boucle")));
  EcrireFichier(dst + QStringLiteral("/a.txt"), "déjà là");

  TProgressionComptee progression;
  // The copy succeeds although a.txt is already there: an existing target is skipped and is not a
  // failure.
  EXPECT_TRUE(TDirectory::CopyDirectory(src, dst, false, &progression));
  EXPECT_EQ(LireFichier(dst + QStringLiteral("/a.txt")), QByteArray("déjà là"));
  EXPECT_EQ(LireFichier(dst + QStringLiteral("/b.txt")), QByteArray("source b"));
  EXPECT_EQ(LireFichier(dst + QStringLiteral("/sous/c.txt")), QByteArray("source c"));
  EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/.cache")));
  EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/boucle")));
  EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/vide")));  // nothing copied into it
  // The two steps are b.txt and sous/c.txt; the skipped a.txt does not count.
  EXPECT_EQ(progression.Total, 2u);

  // With the flag, a folder whose source holds a sub-folder is created.
  const QString dst2 = d.filePath(QStringLiteral("dst2"));
  // "vide" holds plus_vide and so gets its target, while plus_vide holds nothing and gets none.
  // The progress pointer may be null.
  EXPECT_TRUE(TDirectory::CopyDirectory(src + QStringLiteral("/vide"), dst2, true, nullptr));
  EXPECT_TRUE(TDirectory::Exists(dst2));
  EXPECT_FALSE(TDirectory::Exists(dst2 + QStringLiteral("/plus_vide")));  // it holds no sub-folder
}

TEST(KrDirectory, DossiersSpeciaux) {
  EXPECT_EQ(TDirectory::SpecialFolder(CSIDL_PROFILE), QDir::homePath());
  EXPECT_FALSE(TDirectory::SpecialFolder(CSIDL_APPDATA).isEmpty());
  // SpecialFolder gives no final slash and the other function does, so one is added before
  // comparing.
  EXPECT_EQ(TDirectory::SpecialFolder(CSIDL_COMMON_APPDATA) + u'/', RepertoireDonneesCommunesApplication());
  // A number that matches no known folder gives an empty string.
  EXPECT_EQ(TDirectory::SpecialFolder(0x7F), QString());
}
