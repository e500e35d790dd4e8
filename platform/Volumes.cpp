/*
 * Works out which volume holds a path and what kind of drive it counts as. TypeLecteurDeChemin
 * reads the volume with LireInfosVolume, classes its file system by name, and only for a fixed
 * result asks sysfs whether the block device is removable. Nothing is cached between calls.
 */
#include "platform/Volumes.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <array>
#include <cstring>

namespace {

QByteArray TypeSansPrefixeFuse(const QByteArray& type) {
  // FUSE file systems show as "fuse.<name>" (or "fuse" with the name as subtype).
  return type.startsWith("fuse.") ? type.mid(5) : type;
}

}  // namespace

bool EstSystemeFichiersDistant(const QByteArray& type) {
  static constexpr std::array<const char*, 9> KDistants = {"nfs",   "nfs4", "cifs", "smb3",  "smbfs",
                                                           "sshfs", "9p",   "ceph", "cephfs"};
  // Without the prefix, "fuse.sshfs" compares as "sshfs"; the comparison is on the whole name, so
  // "nfsd" is not remote.
  const QByteArray t = TypeSansPrefixeFuse(type.toLower());
  for (const char* d : KDistants)
    if (t == d) return true;
  return false;
}

TypeLecteur TypeLecteurDeSystemeFichiers(const QByteArray& type) {
  if (EstSystemeFichiersDistant(type)) return TypeLecteur::Distant;
  const QByteArray t = type.toLower();
  if (t == "iso9660" || t == "udf") return TypeLecteur::Optique;
  if (t == "ramfs") return TypeLecteur::DisqueMemoire;
  return TypeLecteur::Fixe;
}

bool LireInfosVolume(const QString& chemin, TInfosVolume& infos) {
  if (chemin.isEmpty() || !QFileInfo::exists(chemin)) return false;
  const QStorageInfo volume(chemin);
  if (!volume.isValid()) return false;
  infos.Racine = volume.rootPath();
  if (!infos.Racine.endsWith(u'/')) infos.Racine += u'/';
  infos.TypeSystemeFichiers = volume.fileSystemType();
  infos.NumeroSerie = 0;
  struct statfs s {};
  if (::statfs(QFile::encodeName(chemin).constData(), &s) == 0) {
    // The two halves of the id are XORed into 32 bits: 0x12345678 and 0x0000FFFF give 0x1234A987.
    // When statfs fails the number stays 0 and the volume is still returned.
    int valeurs[2];
    static_assert(sizeof(valeurs) == sizeof(s.f_fsid));
    std::memcpy(valeurs, &s.f_fsid, sizeof(valeurs));
    infos.NumeroSerie = static_cast<uint32_t>(valeurs[0]) ^ static_cast<uint32_t>(valeurs[1]);
  }
  return true;
}

namespace {

bool FichierDitUn(const QString& chemin) {
  QFile f(chemin);
  // sysfs ends the digit with a line feed, hence the trim; a missing file reads as not removable.
  return f.open(QIODevice::ReadOnly) && f.read(16).trimmed() == "1";
}

}  // namespace

bool PeripheriqueBlocAmovible(const QString& dossier) {
  const QDir d(dossier);
  if (d.exists(QStringLiteral("partition"))) return FichierDitUn(d.filePath(QStringLiteral("../removable")));
  return FichierDitUn(d.filePath(QStringLiteral("removable")));
}

TypeLecteur TypeLecteurDeChemin(const QString& chemin) {
  TInfosVolume infos;
  if (!LireInfosVolume(chemin, infos)) return TypeLecteur::SansRacine;
  const TypeLecteur type = TypeLecteurDeSystemeFichiers(infos.TypeSystemeFichiers);
  if (type != TypeLecteur::Fixe) return type;
  struct stat s {};
  if (::stat(QFile::encodeName(chemin).constData(), &s) != 0) return type;
  // The device's folder, resolved: a partition's lies inside its disk's.
  const QString dossier =
      QDir(QStringLiteral("/sys/dev/block/%1:%2").arg(major(s.st_dev)).arg(minor(s.st_dev))).canonicalPath();
  // Without a sysfs entry, as for tmpfs, canonicalPath is empty; the test matters because QDir
  // reads an empty path as the current folder.
  return !dossier.isEmpty() && PeripheriqueBlocAmovible(dossier) ? TypeLecteur::Amovible : type;
}
