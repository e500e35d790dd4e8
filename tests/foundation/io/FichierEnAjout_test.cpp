/*
 * Exercises a writer that appends to a file and a function that creates a folder, both of which
 * refuse a symbolic link at the given path. The two table-driven tests put one kind of entry at a
 * fixed path, make the call, compare the error, then remove the entry so that the next row starts
 * from a free place. The others check the mode of a new file and the exclusion between two
 * writers. A writer releases its file when destroyed, so scopes decide when that happens.
 */
#include "foundation/io/FichierEnAjout.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "support/FichiersTest.h"

namespace {

// The marker returned on a failed open keeps an unreadable file from passing for an empty one.
QByteArray LireFichierEnAjout(const QString& aChemin) {
  QFile f(aChemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<illisible>");
}

// Removes what stands at that place (a file, a link, a tube or an empty folder).
bool Retirer(const QString& aChemin) {
  // unlink removes a link itself and not its target. It fails on a folder, and rmdir then takes
  // over, which succeeds only if the folder is empty.
  const QByteArray nom = QFile::encodeName(aChemin);
  return ::unlink(nom.constData()) == 0 || ::rmdir(nom.constData()) == 0;
}

// stat follows links, and the mask drops the file type bits. A failed stat gives 0, which cannot
// match the mode expected below.
mode_t Droits(const QString& aChemin) {
  struct stat st {};
  return ::stat(QFile::encodeName(aChemin).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

// What stands at the file's place decides the outcome; nothing but a regular file (new or
// there already) is ever written, and a link's target is left alone.
TEST(FichierEnAjout, NOuvreQuUnFichierOrdinaireSansSuivreDeLien) {
  QTemporaryDir d;
  const QString chemin = d.filePath(QStringLiteral("journal.log"));
  const QString cible = d.filePath(QStringLiteral("cible.txt"));
  struct TCas {
    const char* Nom;
    std::function<void()> Preparer;
    TErreurFichierEnAjout Attendu;
    QByteArray Contenu;  // the file's bytes after the append, when it succeeds
  };
  // The tube has no reader, so a plain blocking open for writing would wait forever: that row also
  // shows that the opening returns.
  const TCas cas[] = {
      {"absent: créé", [] {}, TErreurFichierEnAjout::Aucune, "bloc"},
      {"présent: complété", [&] { EcrireFichier(chemin, "avant;"); }, TErreurFichierEnAjout::Aucune,
       "avant;bloc"},
      {"lien vers un fichier",
       [&] {
         EcrireFichier(cible, "intact");
         ASSERT_TRUE(QFile::link(cible, chemin));
       },
       TErreurFichierEnAjout::LienSymbolique,
       {}},
      {"un dossier", [&] { ASSERT_TRUE(QDir().mkdir(chemin)); }, TErreurFichierEnAjout::Ouverture, {}},
      {"un tube sans lecteur",
       [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(chemin).constData(), 0600), 0); },
       TErreurFichierEnAjout::Ouverture,
       {}},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    // An ASSERT that fails inside the lambda leaves only the lambda; the rest of the row still
    // runs.
    c.Preparer();
    {
      // This block destroys the writer before the content is read back and the entry removed.
      TFichierEnAjout fichier;
      TResultatFichierEnAjout r = fichier.Ouvrir(chemin, 0640);
      EXPECT_EQ(r.Erreur, c.Attendu);
      if (r) {
        int64_t taille = -1;
        ASSERT_TRUE(fichier.Taille(taille));
        // The size is taken before writing, so the 4 bytes of "bloc" are subtracted: 10 - 4 = 6
        // for the file holding "avant;", and 0 for the new one.
        EXPECT_EQ(taille, c.Contenu.size() - 4);
        EXPECT_TRUE(fichier.Ecrire("bloc"));
      } else {
        EXPECT_NE(r.CodeSysteme, 0);
      }
    }
    if (c.Attendu == TErreurFichierEnAjout::Aucune) {
      EXPECT_EQ(LireFichierEnAjout(chemin), c.Contenu);
    }
    if (QFile::exists(cible)) {
      EXPECT_EQ(LireFichierEnAjout(cible), QByteArray("intact"));
    }
    ASSERT_TRUE(Retirer(chemin));
    QFile::remove(cible);
  }
}

TEST(FichierEnAjout, CreeAvecSesDroitsQuelQueSoitLUmask) {
  QTemporaryDir d;
  const QString chemin = d.filePath(QStringLiteral("journal.log"));
  // Under this umask, a mode given only at creation would end as 0640 & ~0077 = 0600. The umask
  // belongs to the whole process, so it is put back before any check that could leave the test.
  const mode_t ancien = ::umask(0077);
  {
    TFichierEnAjout fichier;
    EXPECT_TRUE(fichier.Ouvrir(chemin, 0640));
  }
  ::umask(ancien);
  EXPECT_EQ(Droits(chemin), 0640u);
}

// One writer at a time: a second opening is refused while the first holds the file, and
// admitted once it is closed.
TEST(FichierEnAjout, UnSecondEcrivainEstRefuseTantQueLePremierTient) {
  QTemporaryDir d;
  const QString chemin = d.filePath(QStringLiteral("journal.log"));
  // Held by pointer so that reset() can destroy it while the second writer lives on; that one is
  // then opened again after its refusal.
  auto premier = std::make_unique<TFichierEnAjout>();
  ASSERT_TRUE(premier->Ouvrir(chemin, 0640));
  TFichierEnAjout second;
  EXPECT_EQ(second.Ouvrir(chemin, 0640).Erreur, TErreurFichierEnAjout::Occupe);
  premier.reset();
  EXPECT_TRUE(second.Ouvrir(chemin, 0640));
  EXPECT_TRUE(second.Ecrire("x"));
  EXPECT_EQ(LireFichierEnAjout(chemin), QByteArray("x"));
}

TEST(FichierEnAjout, LeDossierEstCreeSansSuivreDeLien) {
  QTemporaryDir d;
  const QString dossier = d.filePath(QStringLiteral("journaux"));
  const QString ailleurs = d.filePath(QStringLiteral("ailleurs"));
  ASSERT_TRUE(QDir().mkdir(ailleurs));
  struct TCas {
    const char* Nom;
    std::function<void()> Preparer;
    TErreurFichierEnAjout Attendu;
  };
  const TCas cas[] = {
      {"absent: créé", [] {}, TErreurFichierEnAjout::Aucune},
      {"présent", [&] { ASSERT_TRUE(QDir().mkdir(dossier)); }, TErreurFichierEnAjout::Aucune},
      {"un lien vers un dossier", [&] { ASSERT_TRUE(QFile::link(ailleurs, dossier)); },
       TErreurFichierEnAjout::LienSymbolique},
      {"un fichier", [&] { EcrireFichier(dossier, "x"); }, TErreurFichierEnAjout::CreationDossier},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    c.Preparer();
    const TResultatFichierEnAjout r = CreerDossierSansLien(dossier, 0750);
    EXPECT_EQ(r.Erreur, c.Attendu);
    if (r) {
      // isDir also accepts a link to a folder, hence the separate link check.
      EXPECT_TRUE(QFileInfo(dossier).isDir());
      EXPECT_FALSE(QFileInfo(dossier).isSymLink());
    }
    ASSERT_TRUE(Retirer(dossier));
  }
  // Its parent must be there.
  EXPECT_EQ(CreerDossierSansLien(d.filePath(QStringLiteral("a/b")), 0750).Erreur,
            TErreurFichierEnAjout::CreationDossier);
  // The link row pointed here, so an entry would mean that something was created through the link.
  EXPECT_TRUE(QDir(ailleurs).isEmpty());
}
