// The XML loader and the XML helpers over arbitrary text.
//
// A document that loads is written back: the text written must load again and write the same
// bytes. The helpers then search it by element names taken from the document itself.
#include <QDomDocument>

#include <cstdlib>

#include "FuzzCommun.h"
#include "foundation/xml/DocumentXML.h"
#include "foundation/xml/XMLUtils.h"

namespace {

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
    document = ChargerDocumentXML(texte);
  } catch (const EErreurXML&) {
    return 0;  // refused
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
    deux = DocumentXMLEnOctets(ChargerDocumentXML(une));
  } catch (const EErreurXML&) {
    std::abort();  // the writer wrote what the loader refuses
  }
  if (une != deux) std::abort();
  return 0;
}
