// Character entities over arbitrary text: the first byte chooses the set (bit 0: XML, else
// SGML) and whether ASCII entities are kept (bit 1); the rest is the text, in UTF-8.
//
// A text that decodes is checked: a text without "&" comes out unchanged; with every entity
// decoded the text never grows (each entity becomes one unit); with the ASCII entities kept,
// decoding the result again changes nothing.
#include <cstdlib>

#include "FuzzCommun.h"
#include "localisation/EntitesSgml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille == 0) return 0;
  const uint8_t choix = donnees[0];
  const QString texte = QString::fromUtf8(OctetsFuzz(donnees + 1, taille - 1));
  static const TEntitesSgml sgml;
  static const TEntitesXml xml;
  const TEntitesSgml& entites = (choix & 1) ? static_cast<const TEntitesSgml&>(xml) : sgml;
  const bool garderAscii = (choix & 2) != 0;

  try {
    (void)entites.RemplacerCodesEntitesParNoms(texte);
  } catch (const EConvertError&) {
  }
  QString decode;
  try {
    decode = DecoderEntites(texte, entites, garderAscii);
  } catch (const EConvertError&) {
    if (!texte.contains(u'&')) std::abort();  // only an entity can be malformed
    return 0;
  }
  if (!garderAscii && decode.size() > texte.size()) std::abort();
  if (!texte.contains(u'&') && decode != texte) std::abort();
  if (garderAscii) {
    QString encore;
    try {
      encore = DecoderEntites(decode, entites, true);
    } catch (const EConvertError&) {
      std::abort();  // the decoder wrote an entity it refuses
    }
    if (encore != decode) std::abort();
  }
  return 0;
}
