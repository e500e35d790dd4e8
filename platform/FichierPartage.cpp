#include "platform/FichierPartage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Marker bytes, far beyond any data the program writes.
constexpr off_t KBaseMarqueurs = static_cast<off_t>(0x7FFFFFFF00000000LL);
enum Marqueur : off_t { AccesLecture = 1, AccesEcriture = 2, RefusLecture = 3, RefusEcriture = 4 };

bool Verrouiller(int fd, short type, Marqueur m) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = KBaseMarqueurs + m;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another file description holds any lock on the marker.
bool Occupe(int fd, Marqueur m, bool& occupe) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = KBaseMarqueurs + m;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  occupe = fl.l_type != F_UNLCK;
  return true;
}

TFichierPartage::TCrochetAvantVerrou& CrochetAvantVerrou() {
  static TFichierPartage::TCrochetAvantVerrou crochet;
  return crochet;
}

// Whether the name still leads to the file the descriptor holds.
bool MemeFichier(int fd, const QByteArray& nom) {
  struct stat ouvert {};
  struct stat nomme {};
  return ::fstat(fd, &ouvert) == 0 && ::stat(nom.constData(), &nomme) == 0 && ouvert.st_dev == nomme.st_dev &&
         ouvert.st_ino == nomme.st_ino;
}

}  // namespace

void TFichierPartage::DefinirCrochetAvantVerrou(TCrochetAvantVerrou crochet) { CrochetAvantVerrou() = std::move(crochet); }

TFichierPartage::TFichierPartage(const QString& nom) : QFile(nom), FNom(nom) {}

TFichierPartage::~TFichierPartage() { close(); }

TypeResultatOuverture TFichierPartage::OuvrirPartage(const TPartageFichier& partage) {
  // A name swapped for another file between the opening and the locks: the file the name leads
  // to now is opened instead. A name swapped again and again ends as an error.
  constexpr int KEssais = 5;
  for (int essai = 1;; ++essai) {
    bool remplace = false;
    const TypeResultatOuverture r = OuvrirPartageUneFois(partage, remplace);
    if (!remplace) return r;
    if (essai >= KEssais) {
      FCodeErreur = ESTALE;
      return TypeResultatOuverture::Erreur;
    }
  }
}

TypeResultatOuverture TFichierPartage::OuvrirPartageUneFois(const TPartageFichier& partage, bool& remplace) {
  close();
  const int fd =
      ::open(QFile::encodeName(FNom).constData(), (partage.Ecriture ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    FCodeErreur = errno;
    return TypeResultatOuverture::Erreur;
  }
  if (const auto& crochet = CrochetAvantVerrou()) crochet(FNom);
  auto echec = [&](TypeResultatOuverture r, int code) {
    ::close(fd);  // frees every lock of this description
    FCodeErreur = code;
    return r;
  };
  struct Controle {
    bool Demande;
    Marqueur M;
  };
  // Markers first, checks after: of two openings racing, at least one sees the other's
  // markers, so two conflicting openings never both succeed.
  const Controle marqueurs[] = {
      {true, AccesLecture},
      {partage.Ecriture, AccesEcriture},
      {!partage.AutresLisent, RefusLecture},
      {!partage.AutresEcrivent, RefusEcriture},
  };
  for (const Controle& c : marqueurs)
    if (c.Demande && !Verrouiller(fd, F_RDLCK, c.M)) return echec(TypeResultatOuverture::Erreur, errno);
  // What this opening asks must not be refused by others, and what it refuses must not be held.
  const Controle controles[] = {
      {true, RefusLecture},  // every opening reads
      {partage.Ecriture, RefusEcriture},
      {!partage.AutresLisent, AccesLecture},
      {!partage.AutresEcrivent, AccesEcriture},
  };
  for (const Controle& c : controles) {
    if (!c.Demande) continue;
    bool occupe = false;
    if (!Occupe(fd, c.M, occupe)) return echec(TypeResultatOuverture::Erreur, errno);
    if (occupe) return echec(TypeResultatOuverture::ViolationPartage, EBUSY);
  }

  // The name may lead elsewhere by now: what was locked is not the file named.
  if (!MemeFichier(fd, QFile::encodeName(FNom))) {
    remplace = true;
    return echec(TypeResultatOuverture::Erreur, ESTALE);
  }
  if (!QFile::open(fd, partage.Ecriture ? QIODevice::ReadWrite : QIODevice::ReadOnly,
                   QFileDevice::AutoCloseHandle))
    return echec(TypeResultatOuverture::Erreur, EIO);
  FCodeErreur = 0;
  return TypeResultatOuverture::Ouvert;
}
