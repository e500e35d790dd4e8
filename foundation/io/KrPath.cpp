/*
 * Builds, normalises and compares slash-separated paths as text, and looks for an entry on disk
 * only in TPath::Exists. Expand gives the absolute form that Make and Correspondent use;
 * Correspondent then upper-cases both texts and hands them to Correspondance for the wildcard
 * match. Relative paths depend on the process's current folder at the time of the call.
 */
#include "foundation/io/KrPath.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <vector>

QString AvecSeparateurFinal(const QString& chemin) {
  if (chemin.isEmpty() || chemin.endsWith(u'/')) return chemin;
  return chemin + u'/';
}

QString MajusculesParUnite(const QString& texte) {
  QString r = texte;
  for (QChar& c : r) c = c.toUpper();
  return r;
}

QString TPath::Expand(const QString& APath) {
  if (APath.isEmpty()) return QDir::currentPath();
  QString r = QDir::cleanPath(QDir::current().absoluteFilePath(APath));
  // cleanPath drops a trailing slash; it is put back unless the result is the root, which already
  // ends with one.
  if (APath.endsWith(u'/') && !r.endsWith(u'/')) r += u'/';
  return r;
}

QString TPath::PartieLecteur(const QString& APath) { return APath.startsWith(u'/') ? APath : QString(); }

bool TPath::AUnePartieDossier(const QString& APath) { return APath.contains(u'/'); }

QString TPath::Make(const QString& ADirectory, const QString& AFileName, bool AExpand) {
  QString r;
  if (ADirectory.isEmpty() || !PartieLecteur(AFileName).isEmpty())
    r = AFileName;
  else
    r = AvecSeparateurFinal(ADirectory) + AFileName;
  return AExpand ? Expand(r) : r;
}

bool TPath::Exists(const QString& APath) { return !APath.isEmpty() && QFileInfo::exists(APath); }

namespace {

// Whether two texts match, "*" and "?" standing on either side.
bool Correspondance(const QString& a, const QString& b) {
  const qsizetype n = a.size(), m = b.size();
  // possible[i][j]: a from i and b from j can match. Filled from the ends.
  std::vector<std::vector<char>> possible(static_cast<size_t>(n + 1),
                                          std::vector<char>(static_cast<size_t>(m + 1), 0));
  auto P = [&](qsizetype i, qsizetype j) -> char& {
    return possible[static_cast<size_t>(i)][static_cast<size_t>(j)];
  };
  // Each cell reads only cells with a larger i or j, so both loops run downwards. For A* against
  // AB, P(2,2) is true, the star makes P(1,2) and then P(1,1) true, and A equals A, so P(0,0) is
  // true.
  for (qsizetype i = n; i >= 0; --i) {
    for (qsizetype j = m; j >= 0; --j) {
      bool ok;
      if (i == n && j == m)
        ok = true;
      else if (i < n && a[i] == u'*')
        ok = P(i + 1, j) || (j < m && P(i, j + 1));
      else if (j < m && b[j] == u'*')
        ok = P(i, j + 1) || (i < n && P(i + 1, j));
      else if (i < n && j < m)
        ok = (a[i] == b[j] || a[i] == u'?' || b[j] == u'?') && P(i + 1, j + 1);
      else
        ok = false;
      P(i, j) = ok;
    }
  }
  return P(0, 0);
}

}  // namespace

bool TPath::Correspondent(const QString& APath1, const QString& APath2) {
  QString a, b;
  if (AUnePartieDossier(APath1) && AUnePartieDossier(APath2)) {
    a = Expand(APath1);
    b = Expand(APath2);
  } else {
    a = QFileInfo(APath1).fileName();
    b = QFileInfo(APath2).fileName();
  }
  return Correspondance(MajusculesParUnite(a), MajusculesParUnite(b));
}

QString TPath::SubstituerVariablesDEnvironnement(const QString& APath) {
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QString r;
  qsizetype i = 0;
  while (i < APath.size()) {
    const qsizetype debut = APath.indexOf(u'%', i);
    if (debut < 0) break;
    const qsizetype fin = APath.indexOf(u'%', debut + 1);
    if (fin < 0) break;
    const QString nom = APath.mid(debut + 1, fin - debut - 1);
    r += APath.mid(i, debut - i);
    if (!nom.isEmpty() && env.contains(nom)) {
      r += env.value(nom);
      i = fin + 1;
    } else {
      // Not a variable: keep the first "%" and look again from the second one.
      r += u'%';
      // The second sign may open a real name: with A undefined and HOME set to /h, %A%HOME%/x
      // gives %A/h/x.
      i = debut + 1;
      if (nom.isEmpty()) {
        r += u'%';
        i = fin + 1;
      }
    }
  }
  // Copies what follows the last pair, including a lone % that ended the loop.
  r += APath.mid(i);
  return r;
}

QString RepertoireTemporaire() { return AvecSeparateurFinal(QDir::tempPath()); }
