/*
 * Tells whether a drive is usable by opening its root folder and reading up to the first real
 * entry. The outcome travels as one integer (0 for an entry found, -1 for an empty folder,
 * otherwise an errno), which a single switch turns into a status and, on request, a message. The
 * instance methods pass their stored drive to the static ones, flagged as already reduced so that
 * it is not cut again.
 */
#include "foundation/io/DisqueVolumeInformations.h"

#include <dirent.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "foundation/text/KrFormat.h"
#include "foundation/io/KrPath.h"
#include "platform/Volumes.h"

KR_RESOURCESTRING(DisqueVolumeInformations_RS_DossierVide, "Il n'y a plus de fichier.");

namespace {

constexpr int KDossierVide = -1;

// Lists the folder: 0 when it holds an entry, KDossierVide when it is empty, else errno.
int ListerPremiereEntree(const QString& dossier) {
  DIR* d = ::opendir(QFile::encodeName(dossier).constData());
  if (!d) return errno;
  int resultat = KDossierVide;
  // readdir returns null both at the end of the folder and on failure. Only errno tells the two
  // apart, so it is cleared before the loop.
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      resultat = 0;
      break;
    }
  }
  // Read before closedir, which could overwrite errno. A folder holding only "." and ".." arrives
  // here with errno 0 and stays at KDossierVide.
  if (resultat == KDossierVide && errno != 0) resultat = errno;
  ::closedir(d);
  return resultat;
}

}  // namespace

TDisqueInfos::TDisqueInfos(const QString& AStrLecteurOrPath)
    : FStrLecteur(TPath::PartieLecteur(AStrLecteurOrPath)) {}

EDiskStatus TDisqueInfos::StatutDeCodeErreur(int code) {
  switch (code) {
    case 0:
      return DS_DiskHasFiles;
    case KDossierVide:
      return DS_DiskIsEmpty;
    case ENOENT:
    case ENOTDIR:
      return DS_PathNotFound;
    case ENOMEDIUM:
      return DS_NoDiskInDrive;
    case ENOSPC:
    case EDQUOT:
      return DS_DiskIsFull;
    case ENETUNREACH:
    case ENETDOWN:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ECONNABORTED:
      return DS_NetworkUnReachable;
    case EUCLEAN:
      return DS_DiskIsCorrupted;
    case EMEDIUMTYPE:
      return DS_DiskIsUnFormatted;
    case EROFS:
      return DS_DiskIsWriteProtected;
    default:
      return DS_UnKnown;
  }
}

QString TDisqueInfos::TexteStatut(EDiskStatus statut) {
  return statut == DS_UnKnown ? LoadResString(DisqueVolumeInformations_RS_Inconnu) : QString();
}

EDiskStatus TDisqueInfos::GetStatutDisque(const QString& AStrLecteur, QString* AMessage, bool AEstUnLecteur) {
  const QString lecteur = AEstUnLecteur ? AStrLecteur : TPath::PartieLecteur(AStrLecteur);
  // An empty drive is reported as ENOENT, hence DS_PathNotFound, without any listing.
  const int code = lecteur.isEmpty() ? ENOENT : ListerPremiereEntree(lecteur);
  const EDiskStatus statut = StatutDeCodeErreur(code);
  // Only code 0 leaves the message untouched; an empty folder fills it too, although
  // LeDisqueEstPret counts that folder as ready. For ENOENT on "/mnt/x", TexteStatut gives
  // nothing, so the system's text is used, followed by " (/mnt/x/)". An errno outside the switch,
  // such as EACCES, gets the indeterminate-state text instead.
  if (AMessage && code != 0) {
    QString texte = TexteStatut(statut);
    if (texte.isEmpty())
      texte = code == KDossierVide ? LoadResString(DisqueVolumeInformations_RS_DossierVide)
                                   : QString::fromLocal8Bit(std::strerror(code));
    *AMessage = texte + Format(QStringLiteral(" (%s)"), {AvecSeparateurFinal(lecteur)});
  }
  return statut;
}

EDiskStatus TDisqueInfos::GetStatutDisque(QString* AMessage) const {
  return GetStatutDisque(FStrLecteur, AMessage, true);
}

int TDisqueInfos::GetTypeDisque(const QString& AStrLecteur, bool AEstUnLecteur) {
  const QString lecteur = AEstUnLecteur ? AStrLecteur : TPath::PartieLecteur(AStrLecteur);
  if (lecteur.isEmpty()) return static_cast<int>(TypeLecteur::SansRacine);
  return static_cast<int>(TypeLecteurDeChemin(lecteur));
}

int TDisqueInfos::GetTypeDisque() const { return GetTypeDisque(FStrLecteur, true); }

bool TDisqueInfos::LeDisqueEstPret(const QString& AStrLecteur, QString* AMessage, bool AEstUnLecteur) {
  switch (GetStatutDisque(AStrLecteur, AMessage, AEstUnLecteur)) {
    case DS_Success:
    case DS_FileNotFound:
    case DS_DiskHasFiles:
    case DS_DiskIsEmpty:
    case DS_DiskIsFull:
      return true;
    default:
      return false;
  }
}

bool TDisqueInfos::LeDisqueEstPret(QString* AMessage) const {
  return LeDisqueEstPret(FStrLecteur, AMessage, true);
}
