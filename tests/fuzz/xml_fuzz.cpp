// The XML loader and the XML helpers over arbitrary text.
//
// A document that loads is written back: the text written must load again and write the same
// bytes. The helpers then search it by element names taken from the document itself.
//
// Memory: each input is loaded within a budget of its own (MemoireMaxFuzz), so no input holds
// more than a few megabytes of nodes whatever its shape; a document over it is refused like
// any other. What is freed waits in AddressSanitizer's quarantine, whose resident cost is a
// multiple of its nominal size when it holds many small blocks: it is kept to 64 MB here
// instead of 256. (A run once peaked at 496 MB of its 512: the loader then copied a 2 KB block
// per element, which filled the quarantine; with that fixed, 60 s runs peak near 280 MB with
// the default quarantine and 220 MB with this one.)
#include <QDomDocument>

#include <cstdlib>

#include "FuzzCommun.h"
#include "foundation/xml/DocumentXML.h"
#include "foundation/xml/XMLUtils.h"

extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }

namespace {

// The loader's memory budget per input. The largest inputs (64 KiB) of the costliest shape,
// elements with an attribute, would take about 17 MB: they are refused, which fuzzes the
// refusal too.
constexpr qint64 MemoireMaxFuzz = 8 * 1024 * 1024;

// Searches, from the root, each element's tag path and its attributes, as the settings code does.
void Parcourir(const QDomElement& racine) {
  int vus = 0;
  for (QDomElement e = racine.firstChildElement(); !e.isNull() && vus < 64;
       e = e.nextSiblingElement(), ++vus) {
    const QString tag = e.tagName();
    (void)NoeudExiste(racine, tag);
    (void)LireChaineNoeud(racine, tag, QStringLiteral("d"));
    (void)LireCardinalNoeud(racine, tag, 7);
    (void)LireBooleenNoeud(racine, tag, true);
    (void)LireTexteNoeud(e);
    const QDomNamedNodeMap attributs = e.attributes();
    for (int i = 0; i < attributs.count() && i < 8; ++i)
      (void)LireValeurNoeud(racine, tag + QStringLiteral("/@") + attributs.item(i).nodeName());
    (void)SelectionnerNoeud(e, QStringLiteral("./text()"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  const QByteArray texte = OctetsFuzz(donnees, taille);
  QDomDocument document;
  try {
    document = ChargerDocumentXML(texte, MemoireMaxFuzz);
  } catch (const EErreurXML&) {
    return 0;  // refused (too costly included)
  }
  try {
    Parcourir(document.documentElement());
  } catch (const EErreurXML&) {
    // a tag or attribute name the path syntax cannot express
  }
  QByteArray une;
  try {
    une = DocumentXMLEnOctets(document);
  } catch (const EErreurXML&) {
    return 0;  // content the writer refuses
  }
  QByteArray deux;
  try {
    deux = DocumentXMLEnOctets(ChargerDocumentXML(une, 2 * MemoireMaxFuzz));
  } catch (const EErreurXML&) {
    std::abort();  // the writer wrote what the loader refuses
  }
  if (une != deux) std::abort();
  return 0;
}
