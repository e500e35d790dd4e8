/*
 * Checks how TPath joins, resolves, matches and expands paths, mostly through tables of cases
 * whose inputs are printed when one fails. Joining and matching work on the text alone, so their
 * paths need not exist; only the existence test touches the disk, and the substitution reads the
 * process environment.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "foundation/io/KrPath.h"

TEST(KrPath, Make) {
  struct Cas {
    const char* Dossier;
    const char* Nom;
    const char* Attendu;
  };
  const Cas cas[] = {
      {"/data", "x.txt", "/data/x.txt"},
      {"/data/", "x.txt", "/data/x.txt"},
      {"/data", "/autre/y.txt", "/autre/y.txt"},  // a name with a drive part of its own
      {"", "x.txt", "x.txt"},
      {"rel", "x.txt", "rel/x.txt"},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(TPath::Make(QString::fromUtf8(c.Dossier), QString::fromUtf8(c.Nom)),
              QString::fromUtf8(c.Attendu))
        << c.Dossier << " + " << c.Nom;
}

TEST(KrPath, MakeEtendu) {
  // With true as third argument the folder is made absolute and its "." and ".." are resolved:
  // "/data/a/../b/." becomes "/data/b".
  EXPECT_EQ(TPath::Make(QStringLiteral("/data/a/../b/."), QStringLiteral("x.txt"), true),
            QStringLiteral("/data/b/x.txt"));
  EXPECT_EQ(TPath::Make(QStringLiteral("sous"), QStringLiteral("x.txt"), true),
            QDir::currentPath() + QStringLiteral("/sous/x.txt"));
  // An empty name adds nothing, and the folder keeps its final slash.
  EXPECT_EQ(TPath::Make(QStringLiteral("/data/"), QString(), true), QStringLiteral("/data/"));
}

// '*' stands for any run of characters, even none ("a*c" matches "ac"), while '?' needs exactly
// one ("?" does not match an empty name). Case is ignored.
TEST(KrPath, Correspondent) {
  struct Cas {
    const char* A;
    const char* B;
    bool Attendu;
  };
  const Cas cas[] = {
      {"*.TXT", "report.txt", true},
      {"A?C", "abc", true},
      {"abc", "abd", false},
      {"ABC", "AB", false},  // a longer name never matches its prefix
      {"AB", "ABC", false},
      {"abc", "ABC", true},
      {"report.txt", "*.TXT", true},  // wildcards on either side
      {"a*", "abc", true},
      {"*c", "abc", true},
      {"*b*", "abc", true},
      {"*d*", "abc", false},
      {"a*c", "ac", true},
      {"a*c", "ab", false},
      {"?", "", false},
      {"*", "", true},
      {"", "", true},
      {"/dossier/*.log", "/dossier/j.log", true},
      {"/dossier/*.log", "/autre/j.log", false},
      {"/dossier/*.log", "j.log", true},  // only one side has a folder: the names are compared
  };
  for (const Cas& c : cas)
    EXPECT_EQ(TPath::Correspondent(QString::fromUtf8(c.A), QString::fromUtf8(c.B)), c.Attendu)
        << c.A << " ~ " << c.B;
}

TEST(KrPath, ExistsEtSubstitution) {
  QTemporaryDir d;
  EXPECT_TRUE(TPath::Exists(d.path()));
  EXPECT_FALSE(TPath::Exists(d.filePath(QStringLiteral("absent"))));
  EXPECT_FALSE(TPath::Exists(QString()));

  // The variable belongs to the whole process, so it is removed again below.
  qputenv("VELIMAR_TEST_VAR", "/valeur");
  EXPECT_EQ(TPath::SubstituerVariablesDEnvironnement(QStringLiteral("%VELIMAR_TEST_VAR%/x")),
            QStringLiteral("/valeur/x"));
  // An unknown variable stays in the text with its percent signs, and a single '%' is an ordinary
  // character.
  EXPECT_EQ(TPath::SubstituerVariablesDEnvironnement(QStringLiteral("%VELIMAR_TEST_ABSENTE%/x")),
            QStringLiteral("%VELIMAR_TEST_ABSENTE%/x"));
  EXPECT_EQ(TPath::SubstituerVariablesDEnvironnement(QStringLiteral("100% sûr")), QStringLiteral("100% sûr"));
  qunsetenv("VELIMAR_TEST_VAR");
  // The final slash lets callers append a file name directly.
  EXPECT_TRUE(RepertoireTemporaire().endsWith(u'/'));
}
