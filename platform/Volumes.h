#pragma once
// Mounted volumes: which file system holds a path, the kind of drive the program treats it
// as, and a volume serial number taken from the file-system id (statfs).
//
// Only network file systems (nfs, cifs, smb3, sshfs, 9p, ceph) count as remote drives;
// overlay, tmpfs and every local file system do not. A local file system on a block device the
// kernel marks removable (a USB stick, a memory card: "removable" 1 in the device's sysfs
// folder, or in its disk's for a partition) is a removable drive.

#include <QByteArray>
#include <QString>
#include <cstdint>

// The drive kinds, numbered as the program's drive-type query answers them.
enum class TypeLecteur : int {
  Inconnu = 0,
  SansRacine = 1,  // the path does not exist
  Amovible = 2,
  Fixe = 3,
  Distant = 4,
  Optique = 5,
  DisqueMemoire = 6,
};

struct TInfosVolume {
  QString Racine;                  // the mount point, with a trailing "/"
  QByteArray TypeSystemeFichiers;  // as the mount table names it ("ext4", "nfs4", "fuse.sshfs"...)
  uint32_t NumeroSerie = 0;        // folded from the file-system id; 0 when statfs fails
};

// Whether a file-system type (as the mount table names it) is a network file system.
[[nodiscard]] bool EstSystemeFichiersDistant(const QByteArray& type);
// The drive kind of a file-system type.
[[nodiscard]] TypeLecteur TypeLecteurDeSystemeFichiers(const QByteArray& type);

// The volume holding `chemin` (which must exist); false when the path does not exist or
// the mount table has no entry for it.
[[nodiscard]] bool LireInfosVolume(const QString& chemin, TInfosVolume& infos);

// Whether the block device whose sysfs folder is `dossier` (as /sys/dev/block/<major>:<minor>
// leads to) is removable: its "removable" file, or its disk's (the parent folder) for a
// partition (a folder holding a "partition" file). False when neither says 1.
[[nodiscard]] bool PeripheriqueBlocAmovible(const QString& dossier);

// The drive kind of the volume holding `chemin`: SansRacine when the path does not exist.
[[nodiscard]] TypeLecteur TypeLecteurDeChemin(const QString& chemin);
