// Language-module files as a download or a damaged disk may give them: the structural check
// must refuse whatever Qt's resource reader cannot read safely. An accepted input is registered
// under a root of its own and every entry is listed and read whole (compressed ones inflated).
#include <QDirIterator>
#include <QFile>
#include <QResource>

#include "FuzzCommun.h"
#include "localisation/ChangementDeLangue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  const QByteArray octets = OctetsFuzz(donnees, taille);
  QString raison;
  if (!VerifierStructureModule(octets, raison)) return 0;
  const auto* tampon = reinterpret_cast<const uchar*>(octets.constData());
  if (!QResource::registerResource(tampon, QStringLiteral("/fuzz_module"))) return 0;
  {
    QDirIterator it(QStringLiteral(":/fuzz_module"), QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (f.open(QIODevice::ReadOnly)) (void)f.readAll();
    }
  }
  QResource::unregisterResource(tampon, QStringLiteral("/fuzz_module"));
  return 0;
}
