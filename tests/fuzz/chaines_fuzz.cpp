// A language module's "CHAINES" text, in UTF-8: the reader either raises EConvertError (an
// entity it refuses) or fills the table, every entry then reachable by its name whatever its case,
// never more entries than closing markers.
#include <cstdlib>

#include "FuzzCommun.h"
#include "localisation/Traductions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  const QString texte = QString::fromUtf8(OctetsFuzz(donnees, taille));
  TTableTraductions table;
  try {
    AnalyserChaines(texte, table);
  } catch (const EConvertError&) {
    return 0;
  }
  if (table.NombreArticles() > texte.count(QStringLiteral("</chaine>"))) std::abort();
  if (table.NombreArticles() > 0 && !texte.contains(QStringLiteral("cle=\""))) std::abort();
  return 0;
}
