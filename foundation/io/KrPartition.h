#pragma once
// Drives, as the program sees them on Linux: the volume (mount) that holds a path. Class
// methods only.

#include <QString>
#include <cstdint>

#include "foundation/kernel/ObjetInterfacable.h"

class TKrPartition : public TClasseNonInstanciable {
 public:
  // The serial number of the volume holding the path (folded from its file-system id) when
  // that volume is a fixed drive; 0 for an empty or missing path and every other kind of drive.
  [[nodiscard]] static uint32_t GetVolumeInformation(const QString& APartionName);
  // Whether the path lies on a network file system (nfs, cifs, smb3, sshfs, 9p, ceph). An
  // empty or missing path is not remote.
  [[nodiscard]] static bool EstDisqueDistant(const QString& APartionName);
};
