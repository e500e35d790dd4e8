#pragma once
// Character entities of SGML and XML texts: named entities ("&amp;") and decimal numeric
// entities ("&#38;", codes 0 to 65535, one UTF-16 unit each), converted both ways, and the
// decoding of a text's entities into its characters.
//
// Every malformed entity raises EConvertError: one with no ";" after its "&", a numeric one
// whose text between "&#" and ";" is not decimal digits worth at most 65535, a name the set
// does not hold. Names are compared exactly (case-sensitive).

#include <QHash>
#include <QString>

#include "foundation/kernel/KrExceptions.h"

KR_RESOURCESTRING(EntitesSgml_RS_EntiteNonTerminee_SD,
                  "Une entité n'est pas terminée dans la chaîne '%0:s' à la position %1:d");
KR_RESOURCESTRING(EntitesSgml_RS_EntiteInvalide_SSD, "L'entité '&#%0:s;' est invalide, chaîne '%1:s', position %2:d");
KR_RESOURCESTRING(EntitesSgml_RS_EntiteInconnue_S, "L'entité '%s' est inconnue");

// A set of named entities: "&quot;", "&amp;", "&lt;" and "&gt;", and what AjouterEntite adds.
// Copyable: a value holding its two maps.
class TEntitesSgml {
 public:
  TEntitesSgml();
  virtual ~TEntitesSgml() = default;
  TEntitesSgml(const TEntitesSgml&) = default;
  TEntitesSgml& operator=(const TEntitesSgml&) = default;

  // The set's entity for the character, else its numeric entity ("&#233;").
  [[nodiscard]] QString EntiteDuCaractere(QChar ACaractere) const;
  // Every named entity replaced by its numeric entity; numeric entities kept as written.
  [[nodiscard]] QString RemplacerNomsEntitesParCodes(const QString& AChaine) const;
  // Every numeric entity whose code has a name in the set replaced by that name; the others,
  // and any "&" not followed by "#", kept as written.
  [[nodiscard]] QString RemplacerCodesEntitesParNoms(const QString& AChaine) const;
  // Stores the pair, replacing any earlier pair with the same code or the same entity text.
  // AEntite is the whole entity, "&" and ";" included.
  void AjouterEntite(char16_t ACode, const QString& AEntite);
  [[nodiscard]] bool ChercherEntite(const QString& AEntite, char16_t& ACode) const;

 private:
  QHash<char16_t, QString> FDict;
  QHash<QString, char16_t> FRevDict;
};

// The XML set: the SGML one with "&apos;".
class TEntitesXml : public TEntitesSgml {
 public:
  TEntitesXml();
};

// The text with its entities decoded: named entities first become numeric (with the errors
// above), then each numeric entity becomes its one UTF-16 unit; with AGarderAscii, entities of
// codes below 128 stay entities, written with their names when the set has one.
[[nodiscard]] QString DecoderEntites(const QString& AChaine, const TEntitesSgml& AEntites, bool AGarderAscii);
