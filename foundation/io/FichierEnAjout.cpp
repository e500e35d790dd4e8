/*
 * Holds a regular file open for appending by a single cooperating writer. Ouvrir keeps the
 * descriptor only once the file has proved regular and been locked, so a failed call leaves the
 * object closed; Taille and Ecrire need a successful Ouvrir first. Ouvrir does not create the
 * folder, which is the separate job of CreerDossierSansLien.
 */
#include "foundation/io/FichierEnAjout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace {

TResultatFichierEnAjout Echec(TErreurFichierEnAjout aErreur, int aCode) { return {aErreur, aCode}; }

}  // namespace

TResultatFichierEnAjout CreerDossierSansLien(const QString& aDossier, mode_t aDroits) {
  const QByteArray nom = QFile::encodeName(aDossier);
  struct stat st {};
  if (::lstat(nom.constData(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return Echec(TErreurFichierEnAjout::LienSymbolique, ELOOP);
    if (!S_ISDIR(st.st_mode)) return Echec(TErreurFichierEnAjout::CreationDossier, ENOTDIR);
    return {};
  }
  if (::mkdir(nom.constData(), aDroits) != 0 && errno != EEXIST)
    return Echec(TErreurFichierEnAjout::CreationDossier, errno);
  return {};
}

TFichierEnAjout::~TFichierEnAjout() {
  if (FFd >= 0) ::close(FFd);
}

TResultatFichierEnAjout TFichierEnAjout::Ouvrir(const QString& aChemin, mode_t aDroits) {
  // The previous descriptor is closed first: its lock would conflict with a new one on the same
  // file, even within this process.
  if (FFd >= 0) {
    ::close(FFd);
    FFd = -1;
  }
  const QByteArray nom = QFile::encodeName(aChemin);
  constexpr int Drapeaux = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // O_EXCL shows whether this call made the file, so the rights are forced only on a new one; an
  // existing file keeps its own.
  int fd = ::open(nom.constData(), Drapeaux | O_CREAT | O_EXCL, aDroits);
  if (fd >= 0)
    (void)::fchmod(fd, aDroits);  // whatever the umask
  else if (errno == EEXIST)
    fd = ::open(nom.constData(), Drapeaux);
  if (fd < 0) {
    const int erreur = errno;
    return Echec(erreur == ELOOP ? TErreurFichierEnAjout::LienSymbolique : TErreurFichierEnAjout::Ouverture,
                 erreur);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Echec(TErreurFichierEnAjout::Ouverture, EINVAL);
  }
  // Start and length stay 0, which locks the whole file, including bytes appended later.
  // F_OFD_SETLK does not wait: a lock held elsewhere fails at once as Occupe.
  struct flock verrou {};
  verrou.l_type = F_WRLCK;
  verrou.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &verrou) != 0) {
    const int erreur = errno;
    ::close(fd);
    return Echec(TErreurFichierEnAjout::Occupe, erreur);
  }
  FFd = fd;
  return {};
}

TResultatFichierEnAjout TFichierEnAjout::Taille(int64_t& aTaille) const {
  struct stat st {};
  if (::fstat(FFd, &st) != 0) return Echec(TErreurFichierEnAjout::Ecriture, errno);
  aTaille = st.st_size;
  return {};
}

TResultatFichierEnAjout TFichierEnAjout::Ecrire(const QByteArray& aOctets) {
  qsizetype ecrits = 0;
  // write may take fewer bytes than asked: if it takes 60 of 100, the next turn sends the
  // remaining 40 from offset 60.
  while (ecrits < aOctets.size()) {
    const ssize_t n =
        ::write(FFd, aOctets.constData() + ecrits, static_cast<size_t>(aOctets.size() - ecrits));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Echec(TErreurFichierEnAjout::Ecriture, n < 0 ? errno : ENOSPC);
    ecrits += n;
  }
  return {};
}
