/*
 * Assembles the whole text of a launcher in memory, then writes it to a file that must be new.
 * CreerRaccourci settles the name, the folder and the subfolder before opening anything, so a
 * refusal there leaves no file behind. The program and its arguments pass through two layers of
 * escaping, ArgumentExec for the command line and then ChaineDesktop for the file's string syntax;
 * the other texts need only the second.
 */
#include "relay/RaccourciBureau.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A line break kept inside a value would end its line in the launcher and start another key.
QString SansControles(const QString& texte) {
  QString r;
  r.reserve(texte.size());
  for (QChar c : texte)
    if (c.category() != QChar::Other_Control) r.append(c);
  return r;
}

// A value of type string: "\" written "\\" (control characters were dropped before).
QString ChaineDesktop(const QString& texte) {
  QString r = SansControles(texte);
  r.replace(u'\\', QStringLiteral("\\\\"));
  return r;
}

// One argument of Exec, always quoted: inside the quotes `"`, "`", "$" and "\" take a
// backslash; "%" is doubled as a field code would otherwise read it.
QString ArgumentExec(const QString& argument) {
  QString r = QStringLiteral("\"");
  for (QChar c : SansControles(argument)) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
      r.append(u'\\');
    else if (c == u'%')
      r.append(u'%');
    r.append(c);
  }
  r.append(u'"');
  return r;
}

bool Ecrire(int fd, const QByteArray& octets) {
  qsizetype ecrit = 0;
  // write may take only part of the bytes, so the loop resumes at `ecrit`; a return of 0 counts as
  // failure, or the loop could spin for ever.
  while (ecrit < octets.size()) {
    const ssize_t n = ::write(fd, octets.constData() + ecrit, static_cast<size_t>(octets.size() - ecrit));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    ecrit += n;
  }
  return true;
}

}  // namespace

QString NomFichierRaccourci(const QString& nom) {
  QString r = SansControles(nom);
  // lastIndexOf gives -1 for an absent separator, so the maximum is the last one of any kind:
  // `C:\Jeux/Relais` keeps `Relais`.
  const qsizetype coupe = std::max({r.lastIndexOf(u'\\'), r.lastIndexOf(u':'), r.lastIndexOf(u'/')});
  if (coupe >= 0) r = r.mid(coupe + 1);
  if (r.trimmed().isEmpty()) return {};
  return r + QStringLiteral(".desktop");
}

QString LigneExecRaccourci(const QString& cible, const QStringList& arguments) {
  QStringList parties{ArgumentExec(cible)};
  for (const QString& a : arguments) parties.append(ArgumentExec(a));
  // The string escaping comes last and doubles the backslashes ArgumentExec added: `a\b` is quoted
  // as `"a\\b"` and stands in the file as `"a\\\\b"`.
  return ChaineDesktop(parties.join(u' '));
}

QString DossierRaccourcis(int emplacement) {
  switch (emplacement) {
    case ER_Bureau: {
      const QString bureau = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
      return !bureau.isEmpty() && QFileInfo(bureau).isDir() ? bureau : QString();
    }
    case ER_MenuDemarrer: {
      const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
      return !applications.isEmpty() && QDir().mkpath(applications) ? applications : QString();
    }
    default: return {};
  }
}

int CreerRaccourci(const QString& nom, const QString& cible, const QStringList& arguments, const QString& sousDossier,
                   int emplacement, const QString& dossierTravail, const QString& description,
                   const QString& fichierIcone) {
  const QString fichier = NomFichierRaccourci(nom);
  if (fichier.isEmpty()) return RR_Erreur;
  QString dossier = DossierRaccourcis(emplacement);
  if (dossier.isEmpty()) return RR_NonCree;
  if (!sousDossier.isEmpty()) {
    // cleanPath folds inner "..", so what remains of them is at the head and testing the start is
    // enough: `a/../../b` becomes `../b` and is refused. The subfolder is not created here; if it
    // is missing, the open fails with RR_NonCree.
    const QString propre = QDir::cleanPath(sousDossier);
    if (QDir::isAbsolutePath(propre) || propre == QStringLiteral("..") || propre.startsWith(QStringLiteral("../")))
      return RR_Erreur;
    dossier += u'/' + propre;
  }
  const QString chemin = dossier + u'/' + fichier;
  const QFileInfo existant(chemin);
  // exists() follows links and is false for a dangling one, hence the second test.
  if (existant.exists() || existant.isSymLink()) return RR_ExisteDeja;

  QString contenu = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
  // Drops the 8 characters of ".desktop", so the displayed name is the reduced one, not `nom` as
  // given.
  contenu += QStringLiteral("Name=") + ChaineDesktop(fichier.chopped(8)) + u'\n';
  if (!description.isEmpty()) contenu += QStringLiteral("Comment=") + ChaineDesktop(description) + u'\n';
  contenu += QStringLiteral("Exec=") + LigneExecRaccourci(cible, arguments) + u'\n';
  if (!fichierIcone.isEmpty()) contenu += QStringLiteral("Icon=") + ChaineDesktop(fichierIcone) + u'\n';
  if (!dossierTravail.isEmpty()) contenu += QStringLiteral("Path=") + ChaineDesktop(dossierTravail) + u'\n';
  contenu += QStringLiteral("Terminal=false\n");

  const QByteArray cheminLocal = QFile::encodeName(chemin);
  // The desktop starts only launchers marked executable.
  const mode_t droits = emplacement == ER_Bureau ? 0755 : 0644;
  const int fd = ::open(cheminLocal.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, droits);
  if (fd < 0) return errno == EEXIST ? RR_ExisteDeja : RR_NonCree;
  const bool ecrit = Ecrire(fd, contenu.toUtf8());
  // Closed even after a failed write, and its result counts, since close can report a late write
  // error. The partial file is then removed, or the next attempt would get RR_ExisteDeja.
  const bool ferme = ::close(fd) == 0;
  if (!ecrit || !ferme) {
    ::unlink(cheminLocal.constData());
    return RR_Erreur;
  }
  return RR_Cree;
}
