/*
 * Checks that CreerRaccourci writes desktop launchers that start exactly the command asked for,
 * working in a throwaway home folder. A TDossiersXdg must exist before the first call, because it
 * points the environment at that folder; the environment belongs to the whole process, so these
 * tests cannot share it between threads. Where the content matters, the written file goes through
 * Lire, then Valeur for one key, then LireExec for the command line. LireExec refuses a badly
 * quoted value instead of guessing, so comparing its result checks both the arguments and their
 * quoting.
 */
#include "relay/RaccourciBureau.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

namespace {

// HOME and the XDG folders in a temporary folder; the desktop folder made unless asked not to.
class TDossiersXdg {
 public:
  explicit TDossiersXdg(bool avecBureau = true) {
    // The set flag is kept beside the value because qgetenv gives an empty array both for an unset
    // variable and for an empty one. This must run before the qputenv calls, or the temporary
    // paths would be saved as the old values.
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) FAnciens.emplace_back(v, qgetenv(v), qEnvironmentVariableIsSet(v));
    qputenv("HOME", FDossier.path().toUtf8());
    // Nothing is written under config, so there is no user-dirs.dirs to move the desktop away from
    // $HOME/Desktop, the path Bureau() answers.
    qputenv("XDG_CONFIG_HOME", (FDossier.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (FDossier.path() + QStringLiteral("/data")).toUtf8());
    if (avecBureau) QDir().mkpath(Bureau());
  }
  // Runs before the members are destroyed, so the variables stop pointing at the temporary folder
  // before QTemporaryDir deletes it.
  ~TDossiersXdg() {
    for (const auto& [nom, valeur, defini] : FAnciens) {
      if (defini)
        qputenv(nom, valeur);
      else
        qunsetenv(nom);
    }
  }
  // A copy would put the old values back a second time, perhaps under a fixture still in use.
  TDossiersXdg(const TDossiersXdg&) = delete;
  TDossiersXdg& operator=(const TDossiersXdg&) = delete;

  [[nodiscard]] QString Bureau() const { return FDossier.path() + QStringLiteral("/Desktop"); }
  [[nodiscard]] QString Applications() const { return FDossier.path() + QStringLiteral("/data/applications"); }

 private:
  QTemporaryDir FDossier;
  // Name, old value and whether it was set. The names are string literals, so keeping bare
  // pointers is enough.
  std::vector<std::tuple<const char*, QByteArray, bool>> FAnciens;
};

// A file that cannot be opened reads as an empty string. Valeur then finds no key, and LireExec
// turns the empty value into an empty list, not nullopt.
QString Lire(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The value of a key of the [Desktop Entry] group, as written.
QString Valeur(const QString& contenu, const QString& cle) {
  // Groups are not tracked: the first line that starts with the key wins. Including the equals
  // sign in the prefix keeps a longer key with the same beginning from matching.
  for (const QString& ligne : contenu.split(u'\n'))
    if (ligne.startsWith(cle + u'=')) return ligne.mid(cle.size() + 1);
  return {};
}

// Reads an Exec value back as a launcher does: the string escapes first, then the quoting
// rules, then "%%"; nullopt when the value breaks a rule.
std::optional<QStringList> LireExec(const QString& valeur) {
  // First pass, string escapes only. A literal backslash in an argument takes four in the file:
  // this pass leaves two, and the quoting pass leaves one.
  QString texte;
  for (qsizetype i = 0; i < valeur.size(); ++i) {
    if (valeur[i] != u'\\') {
      texte.append(valeur[i]);
      continue;
    }
    if (++i >= valeur.size()) return std::nullopt;
    switch (valeur[i].unicode()) {
      case 's': texte.append(u' '); break;
      case 'n': texte.append(u'\n'); break;
      case 't': texte.append(u'\t'); break;
      case 'r': texte.append(u'\r'); break;
      case '\\': texte.append(u'\\'); break;
      default: return std::nullopt;
    }
  }
  QStringList arguments;
  QString courant;
  // Tells an empty quoted argument from a mere run of spaces: a "" b gives three arguments, while
  // extra spaces between a and b add none.
  bool dansArgument = false;
  for (qsizetype i = 0; i < texte.size(); ++i) {
    const QChar c = texte[i];
    if (c == u' ') {
      if (dansArgument) arguments.append(courant);
      courant.clear();
      dansArgument = false;
      continue;
    }
    dansArgument = true;
    if (c == u'"') {
      // Starts after the opening quote and ends on the closing one, which the outer loop then
      // steps over. Reaching the end of the text first means the quote was never closed.
      for (++i;; ++i) {
        if (i >= texte.size()) return std::nullopt;
        if (texte[i] == u'"') break;
        if (texte[i] == u'\\') {
          if (++i >= texte.size()) return std::nullopt;
          // Inside quotes a backslash may only precede a double quote, backtick, dollar or
          // backslash; the branch below refuses a bare backtick or dollar.
          if (QStringLiteral("\"`$\\").indexOf(texte[i]) < 0) return std::nullopt;
        } else if (QStringLiteral("`$").indexOf(texte[i]) >= 0) {
          return std::nullopt;
        }
        courant.append(texte[i]);
      }
      // The argument stays open after the closing quote, so "a"b reads as the single argument ab;
      // only a space or the end of the text closes it.
      continue;
    }
    // These characters are reserved outside quotes, so a writer that forgets to quote them fails
    // here.
    if (QStringLiteral("\t\n\"'\\><~|&;$*?#()`").indexOf(c) >= 0) return std::nullopt;
    courant.append(c);
  }
  if (dansArgument) arguments.append(courant);
  // Percent signs are handled last, on the split arguments: 100%%s becomes 100%s, while a lone %
  // gives nullopt.
  for (QString& a : arguments) {
    QString r;
    for (qsizetype i = 0; i < a.size(); ++i) {
      if (a[i] == u'%') {
        if (i + 1 >= a.size() || a[i + 1] != u'%') return std::nullopt;  // a field code
        ++i;
      }
      r.append(a[i]);
    }
    a = r;
  }
  return arguments;
}

TEST(RaccourciBureau, CreeSurLeBureauUneSeuleFois) {
  TDossiersXdg xdg;
  const QString cible = QStringLiteral("/opt/velimar/RelaisVELIMAR");
  // The name mixes a backslash, a colon and a slash; only the d after the last of them is kept,
  // for the file and for the Name key.
  EXPECT_EQ(CreerRaccourci(QStringLiteral("a\\b:c/d"), cible, {QStringLiteral("10.0.0.1"), QStringLiteral("49300")},
                           QString(), ER_Bureau, QString(), QStringLiteral("Connexion"), QString()),
            RR_Cree);
  const QString chemin = xdg.Bureau() + QStringLiteral("/d.desktop");
  ASSERT_TRUE(QFileInfo::exists(chemin));
  EXPECT_EQ(QDir(xdg.Bureau()).entryList(QDir::Files), QStringList{QStringLiteral("d.desktop")});
  EXPECT_TRUE(QFileInfo(chemin).permissions() & QFileDevice::ExeOwner) << "the desktop starts executable launchers";
  const QString contenu = Lire(chemin);
  EXPECT_EQ(Valeur(contenu, QStringLiteral("Comment")), QStringLiteral("Connexion"));
  EXPECT_EQ(Valeur(contenu, QStringLiteral("Name")), QStringLiteral("d"));

  // Again: already there, and left as it was.
  EXPECT_EQ(CreerRaccourci(QStringLiteral("d"), QStringLiteral("/autre"), {}, QString(), ER_Bureau, QString(),
                           QString(), QString()),
            RR_ExisteDeja);
  // The second call asked for another target and no arguments, so an overwrite would change the
  // text.
  EXPECT_EQ(Lire(chemin), contenu);
}

TEST(RaccourciBureau, LesEmplacements) {
  {
    TDossiersXdg xdg(false);
    EXPECT_EQ(CreerRaccourci(QStringLiteral("x"), QStringLiteral("/bin/true"), {}, QString(), ER_Bureau, QString(),
                             QString(), QString()),
              RR_NonCree)
        << "no desktop folder";
    // A place that offers no folder answers RR_NonCree; RR_Erreur is kept for a refused subfolder
    // or name, as in the block below.
    for (int emplacement : std::initializer_list<int>{ER_LancementRapide, ER_EnvoyerVers, 7, -1})
      EXPECT_EQ(CreerRaccourci(QStringLiteral("x"), QStringLiteral("/bin/true"), {}, QString(), emplacement, QString(),
                               QString(), QString()),
                RR_NonCree);
    // The fixture does not make data/applications, so the call has to create the folder itself.
    EXPECT_EQ(CreerRaccourci(QStringLiteral("x"), QStringLiteral("/bin/true"), {}, QString(), ER_MenuDemarrer,
                             QString(), QString(), QString()),
              RR_Cree);
    EXPECT_TRUE(QFileInfo::exists(xdg.Applications() + QStringLiteral("/x.desktop")));
  }
  {
    TDossiersXdg xdg;
    // The desktop folder exists here, so the error can only come from the subfolder that climbs
    // out of it.
    EXPECT_EQ(CreerRaccourci(QStringLiteral("x"), QStringLiteral("/bin/true"), {}, QStringLiteral("../dehors"),
                             ER_Bureau, QString(), QString(), QString()),
              RR_Erreur);
    EXPECT_EQ(CreerRaccourci(QStringLiteral("dossier/"), QStringLiteral("/bin/true"), {}, QString(), ER_Bureau,
                             QString(), QString(), QString()),
              RR_Erreur)
        << "nothing left of the name";
    // A link already there is never followed.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent-target"), xdg.Bureau() + QStringLiteral("/lien.desktop")));
    // QFileInfo::exists follows links and answers false for this dangling one, so that check alone
    // would take the name as free.
    EXPECT_EQ(CreerRaccourci(QStringLiteral("lien"), QStringLiteral("/bin/true"), {}, QString(), ER_Bureau, QString(),
                             QString(), QString()),
              RR_ExisteDeja);
  }
}

TEST(RaccourciBureau, ExecRendExactementLaCibleEtLesArguments) {
  TDossiersXdg xdg;
  const QString cible = QStringLiteral("/opt/mon dossier/Relais$VELIMAR");
  // Each address strains a different rule: spaces, quotes, dollar, percent, trailing backslash,
  // backticks, then a mixture. The target has a space and a dollar, so it needs quoting too.
  const QStringList adresses{QStringLiteral("serveur du lycée"), QStringLiteral("a\"b"),   QStringLiteral("$HOME"),
                             QStringLiteral("100%s"),           QStringLiteral("c:\\d\\"), QStringLiteral("`id`"),
                             QStringLiteral("%%u'\\\\\"$`")};
  int n = 0;
  for (const QString& adresse : adresses) {
    SCOPED_TRACE(adresse.toStdString());
    // A new name each time, since a file already there would give RR_ExisteDeja.
    const QString nom = QStringLiteral("lanceur%1").arg(++n);
    ASSERT_EQ(CreerRaccourci(nom, cible, {adresse, QStringLiteral("49300")}, QString(), ER_Bureau, QStringLiteral("/tmp"),
                             QStringLiteral("Connexion à VELIMAR Serveur sur le poste \"") + adresse + u'"',
                             QStringLiteral("/opt/velimar/icone.png")),
              RR_Cree);
    const QString chemin = xdg.Bureau() + u'/' + nom + QStringLiteral(".desktop");
    const std::optional<QStringList> exec = LireExec(Valeur(Lire(chemin), QStringLiteral("Exec")));
    ASSERT_TRUE(exec.has_value()) << Valeur(Lire(chemin), QStringLiteral("Exec")).toStdString();
    EXPECT_EQ(*exec, (QStringList{cible, adresse, QStringLiteral("49300")}));

    // A second opinion from the standard validator, which also covers the keys LireExec does not
    // read, such as a Comment holding the same awkward address.
    QProcess validation;
    validation.start(QStringLiteral("desktop-file-validate"), {chemin});
    ASSERT_TRUE(validation.waitForFinished(30000)) << "desktop-file-validate (desktop-file-utils) is needed";
    EXPECT_EQ(validation.exitCode(), 0) << validation.readAllStandardOutput().toStdString();
    // The failure message above reads the output only when the exit code is wrong, so on success
    // it is still unread here, and a warning printed with exit code 0 fails the test.
    EXPECT_TRUE(validation.readAllStandardOutput().trimmed().isEmpty());
  }
}

TEST(RaccourciBureau, LesCaracteresDeControleSontRetires) {
  TDossiersXdg xdg;
  // A line break kept in the name or comment would let the text after it open a group of its own
  // in the file.
  ASSERT_EQ(CreerRaccourci(QStringLiteral("nom\n[Groupe]"), QStringLiteral("/bin/true"),
                           {QStringLiteral("a\nb\tc")}, QString(), ER_Bureau, QString(),
                           QStringLiteral("ligne\n[Autre]"), QString()),
            RR_Cree);
  const QStringList fichiers = QDir(xdg.Bureau()).entryList(QDir::Files);
  ASSERT_EQ(fichiers, QStringList{QStringLiteral("nom[Groupe].desktop")});
  const QString contenu = Lire(xdg.Bureau() + u'/' + fichiers.front());
  EXPECT_EQ(contenu.count(QStringLiteral("\n[")), 0) << "one group";
  // Control characters are dropped, not replaced by spaces: the three letters come back joined as
  // one argument.
  EXPECT_EQ(LireExec(Valeur(contenu, QStringLiteral("Exec"))), (QStringList{QStringLiteral("/bin/true"), QStringLiteral("abc")}));
}

}  // namespace
