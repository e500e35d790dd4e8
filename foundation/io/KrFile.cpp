/*
 * Answers questions about single files and creates, deletes and copies them through Qt, with
 * direct unlink and rename calls where their exact effect on links and existing targets matters.
 * Times and sizes go through PremiereEntree, which turns a path that may hold wildcards into one
 * entry. The writing test and the temporary names with a chosen extension remove their trial file
 * through TFile::Delete. Nothing is kept between calls, so the methods need no particular order.
 */
#include "foundation/io/KrFile.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/KrFactoryGUID.h"
#include "foundation/text/KrFormat.h"
#include "foundation/io/KrPath.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(KrFile_RS_OuvertureImpossible_S, "Impossible d'ouvrir le fichier %s");

namespace {

// The first entry that a search for the path finds (wildcards allowed in the file name).
bool PremiereEntree(const QString& chemin, QFileInfo& info) {
  if (chemin.isEmpty()) return false;
  const QFileInfo demande(chemin);
  const QString nom = demande.fileName();
  // Without a wildcard the path is used as given, so a link is followed and one whose target is
  // gone counts as missing.
  if (!nom.contains(u'*') && !nom.contains(u'?')) {
    info = demande;
    return info.exists();
  }
  QDir dossier = demande.dir();
  // Sorting by name makes the first entry predictable: with b.txt and a.txt present, *.txt gives
  // a.txt. Hidden entries and folders take part too.
  const QFileInfoList entrees = dossier.entryInfoList(
      {nom}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  if (entrees.isEmpty()) return false;
  info = entrees.first();
  return true;
}

}  // namespace

bool TFile::Exists(const QString& APath) {
  if (APath.isEmpty()) return false;
  const QFileInfo i(APath);
  return i.exists() && !i.isDir();
}

bool TFile::Delete(const QString& APath) {
  if (APath.isEmpty()) {
    // No system call runs for an empty path, so errno is set by hand for callers that read it
    // after a false result.
    errno = ENOENT;
    return false;
  }
  // unlink removes a symbolic link itself, whatever it points to, and refuses a folder.
  return ::unlink(QFile::encodeName(APath).constData()) == 0;
}

bool TFile::SameFile(const QString& APath1, const QString& APath2) {
  QFile f1(APath1), f2(APath2);
  if (!f1.open(QIODevice::ReadOnly))
    throw EFOpenError(Format(LoadResString(KrFile_RS_OuvertureImpossible_S), {APath1}));
  if (!f2.open(QIODevice::ReadOnly))
    throw EFOpenError(Format(LoadResString(KrFile_RS_OuvertureImpossible_S), {APath2}));
  // Different sizes settle the answer without reading any content.
  if (f1.size() != f2.size()) return false;
  constexpr qint64 KBloc = 1 << 16;
  while (!f1.atEnd()) {
    const QByteArray a = f1.read(KBloc);
    const QByteArray b = f2.read(KBloc);
    if (a != b) return false;
    if (a.isEmpty()) break;
  }
  return true;
}

TDateTime TFile::CreationTime(const QString& APath) {
  QFileInfo i;
  if (!PremiereEntree(APath, i)) return 0;
  const QDateTime naissance = i.birthTime();
  return TDateTimeDepuisQDateTime(naissance.isValid() ? naissance : i.lastModified());
}

TDateTime TFile::LastWriteTime(const QString& APath) {
  QFileInfo i;
  if (!PremiereEntree(APath, i)) return 0;
  return TDateTimeDepuisQDateTime(i.lastModified());
}

int64_t TFile::GetSize(const QString& APath) {
  QFileInfo i;
  if (!PremiereEntree(APath, i)) return 0;
  return i.size();
}

QString TFile::ReplaceIllegalChars(const QString& APath, QChar AReplaceTo, const QString& AExtraIllegal) {
  static const QString KInterdits = QStringLiteral("\\/:*?\"<>|");
  QString r = APath;
  // The slash is replaced too, so this suits a bare name and not a whole path: a/b:c with _ gives
  // a_b_c.
  for (QChar& c : r)
    if (KInterdits.contains(c) || AExtraIllegal.contains(c)) c = AReplaceTo;
  return r;
}

QString TFile::ExactFileCase(const QString& APath) {
  const QFileInfo demande(APath);
  const QString nom = demande.fileName();
  if (nom.isEmpty()) return {};
  const QDir dossier(demande.absolutePath());
  const QStringList entrees =
      dossier.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  // Only A to Z are folded, by adding 32 (A is 65, a is 97); accented letters must match exactly.
  auto asciiMinuscule = [](const QString& s) {
    QString r = s;
    for (QChar& c : r)
      if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return r;
  };
  const QString cherche = asciiMinuscule(nom);
  for (const QString& e : entrees)
    if (asciiMinuscule(e) == cherche) return AvecSeparateurFinal(dossier.absolutePath()) + e;
  return {};
}

QString TFile::ExpandName(const QString& APath) {
  if (TPath::AUnePartieDossier(APath)) return APath;
  return TPath::Expand(APath);
}

void TFile::ModifierDateDeCreationDuFichier(const QString& ANomFichier, TDateTime aDateCreation) {
  QFile f(ANomFichier);
  if (!f.open(QIODevice::ReadWrite)) return;
  // Fails on Linux file systems, which keep the birth time to themselves.
  (void)f.setFileTime(QDateTimeDepuisTDateTime(aDateCreation), QFileDevice::FileBirthTime);
}

bool TFile::DroitReelDEcrireDansRepertoire(const QString& APathRep) {
  try {
    const QString chemin = TPath::Make(APathRep, TKrFactoryGUID::CreateGUID(), true);
    QFile f(chemin);
    // The new GUID in the name and NewOnly keep the trial from opening or truncating a file that
    // is already there.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    f.close();
    (void)Delete(chemin);
    return true;
  } catch (...) {
    return false;
  }
}

bool TFile::EstCheminUNC(const QString& APathRep) {
  return APathRep.startsWith(QStringLiteral("//")) || APathRep.startsWith(QStringLiteral("\\\\"));
}

QString TFile::NomFichierTemporaire(const QString& APathRep, const QString& APrefixe,
                                    const QString& AExtension) {
  const QString dossier = APathRep.isEmpty() ? RepertoireTemporaire() : AvecSeparateurFinal(APathRep);
  // Qt replaces the six X with characters that make the name unique, and open creates the file.
  QTemporaryFile f(dossier + APrefixe + QStringLiteral("XXXXXX.tmp"));
  // Otherwise the file would vanish when f goes out of scope, although the caller was promised an
  // existing one.
  f.setAutoRemove(false);
  if (!f.open()) return {};
  QString nom = QFileInfo(f.fileName()).absoluteFilePath();
  f.close();
  if (!AExtension.isEmpty()) {
    (void)Delete(nom);
    nom.chop(4);  // ".tmp"
    nom += AExtension;
  }
  return nom;
}

bool CopierFichier(const QString& ASource, const QString& ACible, bool AEcraser) {
  if (ASource.isEmpty() || ACible.isEmpty()) return false;
  if (!AEcraser) return QFile::copy(ASource, ACible);
  if (!QFileInfo(ASource).isFile()) return false;
  // Copy beside the target under a unique name, then rename it over the target.
  const QFileInfo cible(ACible);
  // The temporary name must lie in the target's folder, because rename works only within one file
  // system.
  QTemporaryFile temporaire(AvecSeparateurFinal(cible.absolutePath()) + QStringLiteral(".copie-XXXXXX"));
  if (!temporaire.open()) return false;
  const QString nomTemporaire = temporaire.fileName();
  temporaire.close();
  (void)QFile::remove(nomTemporaire);
  // The temporary file served to find a free name; it had to go first because QFile::copy refuses
  // an existing target.
  if (!QFile::copy(ASource, nomTemporaire)) return false;
  if (::rename(QFile::encodeName(nomTemporaire).constData(), QFile::encodeName(ACible).constData()) != 0) {
    // The cleanup may change errno, so the value left by rename is kept and put back for the
    // caller.
    const int e = errno;
    (void)QFile::remove(nomTemporaire);
    errno = e;
    return false;
  }
  return true;
}
