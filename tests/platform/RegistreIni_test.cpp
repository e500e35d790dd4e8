/*
 * Checks a registry of keys and values kept in INI files, one file per root. Values are written
 * through the registry object and the raw file is then compared, so the layout on disk is fixed as
 * well as what is read back. Calls return 0 or an errno value, and the second case goes through
 * those codes. The temporary registry must exist before the roots are used, as it supplies their
 * files.
 */
#include "platform/RegistreIni.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cerrno>

#include "support/RegistreTemporaire.h"

namespace {

// An unreadable file gives an empty string, which fails the comparison with the expected text.
QString Contenu(const QString& fichier) {
  QFile f(fichier);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

TEST(RegistreIni, DisposeLesRacinesDansLeursFichiersIni) {
  TRegistreTemporaire tmp;
  EXPECT_EQ(TRegistreIni::FichierRacine(TRacineRegistre::Utilisateur), tmp.FichierUtilisateur());
  EXPECT_EQ(TRegistreIni::FichierRacine(TRacineRegistre::Machine), tmp.FichierMachine());

  const TRegistreIni user(TRacineRegistre::Utilisateur);
  const TRegistreIni machine(TRacineRegistre::Machine);
  // The first part of the path names the section; the other parts and the value's name, joined by
  // backslashes, form the key. The space in "Base 1" becomes %20. The comma makes the value
  // quoted, because bare commas separate the items of a list, as in "a, b" below.
  EXPECT_EQ(user.EcrireChaine(QStringLiteral("Software\\Corvane\\VELIMAR\\21.0\\Session"),
                              QStringLiteral("Base 1"), QStringLiteral("C:/bases/école, 2011.vel")),
            0);
  EXPECT_EQ(user.EcrireListe(QStringLiteral("Software\\Corvane\\VELIMAR\\21.0\\Session"),
                             QStringLiteral("Liste"), {QStringLiteral("a"), QStringLiteral("b")}),
            0);
  // The trailing backslash adds no empty part to the key.
  EXPECT_EQ(machine.EcrireChaine(QStringLiteral("Software\\Corvane\\Traces\\"), QStringLiteral("DebugME"),
                                 QStringLiteral("3")),
            0);
  EXPECT_EQ(Contenu(tmp.FichierUtilisateur()),
            QStringLiteral("[Software]\n"
                           "Corvane\\VELIMAR\\21.0\\Session\\Base%201=\"C:/bases/\u00e9cole, 2011.vel\"\n"
                           "Corvane\\VELIMAR\\21.0\\Session\\Liste=a, b\n"));
  EXPECT_EQ(Contenu(tmp.FichierMachine()), QStringLiteral("[Software]\nCorvane\\Traces\\DebugME=3\n"));

  // "\" and "/" both separate the parts of a path.
  QString v;
  EXPECT_EQ(machine.LireChaine(QStringLiteral("Software/Corvane/Traces"), QStringLiteral("DebugME"), v), 0);
  EXPECT_EQ(v, QStringLiteral("3"));
}

TEST(RegistreIni, CodesDErreur) {
  TRegistreTemporaire tmp;
  const TRegistreIni user(TRacineRegistre::Utilisateur);
  ASSERT_EQ(user.EcrireListe(QStringLiteral("A\\B"), QStringLiteral("L"),
                             {QStringLiteral("x"), QStringLiteral("y")}),
            0);
  QString s;
  QStringList l;
  EXPECT_EQ(user.OuvrirCle(QStringLiteral("A")), 0);  // a key holding a sub-key exists
  // Its parent A exists, but that is not enough for A\C.
  EXPECT_EQ(user.OuvrirCle(QStringLiteral("A\\C")), ENOENT);
  // A path made of a separator alone names no key: an invalid argument, not a missing key.
  EXPECT_EQ(user.OuvrirCle(QStringLiteral("\\")), EINVAL);
  EXPECT_EQ(user.LireChaine(QStringLiteral("A\\B"), QStringLiteral("absente"), s), ENOENT);
  // A list is not flattened into a string; the wrong type has its own code, distinct from a
  // missing value.
  EXPECT_EQ(user.LireChaine(QStringLiteral("A\\B"), QStringLiteral("L"), s), EMEDIUMTYPE);
  EXPECT_EQ(user.LireListe(QStringLiteral("A\\B"), QStringLiteral("L"), l), 0);
  EXPECT_EQ(user.DetruireCle(QStringLiteral("A\\B")), 0);
  EXPECT_EQ(user.OuvrirCle(QStringLiteral("A\\B")), ENOENT);
  // Destroying the key a second time reports it as missing.
  EXPECT_EQ(user.DetruireCle(QStringLiteral("A\\B")), ENOENT);

  // A machine folder that cannot be created (its parent is a file).
  QFile fichier(tmp.Chemin() + QStringLiteral("/fichier"));
  // A regular file as parent makes the folder's creation fail even for root, whom permission bits
  // would not stop.
  ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
  fichier.close();
  TRegistreIni::DefinirDossierMachine(fichier.fileName() + QStringLiteral("/dossier"));
  const TRegistreIni machine(TRacineRegistre::Machine);
  // Writing reports the folder that cannot be made as EACCES, while opening a key only finds
  // nothing there and reports ENOENT.
  EXPECT_EQ(machine.CreerCle(QStringLiteral("A")), EACCES);
  EXPECT_EQ(machine.EcrireChaine(QStringLiteral("A"), QStringLiteral("v"), QStringLiteral("x")), EACCES);
  EXPECT_EQ(machine.OuvrirCle(QStringLiteral("A")), ENOENT);
}

}  // namespace
