/*
 * Converts entities between their names and their decimal codes, using two hashes that mirror each
 * other, one from code to entity text and one back. Each scan copies the plain text before an
 * entity, handles the entity and resumes after its ";", so text just produced is not scanned again
 * in that pass. Decoding builds on both conversions: names first become codes, which leaves one
 * form to turn into characters, and the ASCII entities it keeps get their names back at the end.
 */
#include "localisation/EntitesSgml.h"

#include "foundation/text/KrFormat.h"

namespace {

// The code of a numeric entity's digits: decimal digits only, worth at most 65535.
bool LireCode(QStringView chiffres, char16_t& code) {
  // Without this test "&#;" would pass as code 0.
  if (chiffres.isEmpty()) return false;
  uint32_t valeur = 0;
  for (const QChar c : chiffres) {
    if (c < u'0' || c > u'9') return false;
    valeur = valeur * 10 + (c.unicode() - u'0');
    // Tested at each digit, so valeur is at most 65535 before the next multiplication and cannot
    // overflow, however many digits follow. Leading zeros pass: "038" gives 38.
    if (valeur > 0xFFFF) return false;
  }
  code = static_cast<char16_t>(valeur);
  return true;
}

[[noreturn]] void EntiteNonTerminee(const QString& chaine, qsizetype position) {
  // The message counts positions from 1, indexOf from 0.
  throw EConvertError(Format(LoadResString(EntitesSgml_RS_EntiteNonTerminee_SD),
                             {chaine, QVariant::fromValue<qlonglong>(position + 1)}));
}

[[noreturn]] void EntiteInvalide(QStringView chiffres, const QString& chaine, qsizetype position) {
  throw EConvertError(Format(LoadResString(EntitesSgml_RS_EntiteInvalide_SSD),
                             {chiffres.toString(), chaine, QVariant::fromValue<qlonglong>(position + 1)}));
}

QString EntiteNumerique(char16_t code) {
  return QStringLiteral("&#") + QString::number(code) + u';';
}

}  // namespace

TEntitesSgml::TEntitesSgml() {
  AjouterEntite(34, QStringLiteral("&quot;"));
  AjouterEntite(38, QStringLiteral("&amp;"));
  AjouterEntite(60, QStringLiteral("&lt;"));
  AjouterEntite(62, QStringLiteral("&gt;"));
}

// The base constructor has already stored its four entities, so this one is added to them.
TEntitesXml::TEntitesXml() { AjouterEntite(39, QStringLiteral("&apos;")); }

QString TEntitesSgml::EntiteDuCaractere(QChar ACaractere) const {
  const auto it = FDict.constFind(ACaractere.unicode());
  return it != FDict.cend() ? *it : EntiteNumerique(ACaractere.unicode());
}

QString TEntitesSgml::RemplacerNomsEntitesParCodes(const QString& AChaine) const {
  QString resultat;
  resultat.reserve(AChaine.size());
  qsizetype depuis = 0;
  for (;;) {
    const qsizetype debut = AChaine.indexOf(u'&', depuis);
    if (debut < 0) break;
    resultat.append(QStringView(AChaine).sliced(depuis, debut - depuis));
    const qsizetype fin = AChaine.indexOf(u';', debut + 1);
    if (fin < 0) EntiteNonTerminee(AChaine, debut);
    // Both ends are included: in "a&amp;b", debut is 1 and fin is 5, which gives the 5 characters
    // "&amp;".
    const QStringView entite = QStringView(AChaine).sliced(debut, fin - debut + 1);
    char16_t code = 0;
    if (entite.startsWith(u"&#")) {
      // Drops the "&#" and the ";", 3 characters in all: "&#38;" has 5, which leaves the 2 digits
      // "38".
      const QStringView chiffres = entite.sliced(2, entite.size() - 3);
      if (!LireCode(chiffres, code)) EntiteInvalide(chiffres, AChaine, debut);
      resultat.append(entite);
    } else {
      if (!ChercherEntite(entite.toString(), code))
        throw EConvertError(Format(LoadResString(EntitesSgml_RS_EntiteInconnue_S), {entite.toString()}));
      resultat.append(EntiteNumerique(code));
    }
    depuis = fin + 1;
  }
  resultat.append(QStringView(AChaine).sliced(depuis));
  return resultat;
}

QString TEntitesSgml::RemplacerCodesEntitesParNoms(const QString& AChaine) const {
  QString resultat;
  resultat.reserve(AChaine.size());
  qsizetype depuis = 0;
  for (;;) {
    // Searching for "&#" rather than "&" is what lets a bare "&" or a named entity through
    // untouched.
    const qsizetype debut = AChaine.indexOf(u"&#", depuis);
    if (debut < 0) break;
    resultat.append(QStringView(AChaine).sliced(depuis, debut - depuis));
    const qsizetype fin = AChaine.indexOf(u';', debut + 2);
    if (fin < 0) EntiteNonTerminee(AChaine, debut);
    const QStringView chiffres = QStringView(AChaine).sliced(debut + 2, fin - debut - 2);
    char16_t code = 0;
    if (!LireCode(chiffres, code)) EntiteInvalide(chiffres, AChaine, debut);
    // The lookup goes by value, not by spelling, so "&#038;" becomes "&amp;" just as "&#38;" does.
    const auto it = FDict.constFind(code);
    if (it != FDict.cend())
      resultat.append(*it);
    else
      resultat.append(QStringView(AChaine).sliced(debut, fin - debut + 1));
    depuis = fin + 1;
  }
  resultat.append(QStringView(AChaine).sliced(depuis));
  return resultat;
}

void TEntitesSgml::AjouterEntite(char16_t ACode, const QString& AEntite) {
  const auto ancienneEntite = FDict.constFind(ACode);
  // Both old halves go before the new pair is stored, which keeps the two hashes exact inverses.
  // Giving code 34 a new text, for example, must also remove "&quot;" from FRevDict, or the old
  // name would still be found and lead to 34.
  if (ancienneEntite != FDict.cend()) FRevDict.remove(*ancienneEntite);
  const auto ancienCode = FRevDict.constFind(AEntite);
  if (ancienCode != FRevDict.cend()) FDict.remove(*ancienCode);
  FDict.insert(ACode, AEntite);
  FRevDict.insert(AEntite, ACode);
}

bool TEntitesSgml::ChercherEntite(const QString& AEntite, char16_t& ACode) const {
  const auto it = FRevDict.constFind(AEntite);
  if (it == FRevDict.cend()) return false;
  // Written only on success; for an unknown name the caller's value stays as it was.
  ACode = *it;
  return true;
}

QString DecoderEntites(const QString& AChaine, const TEntitesSgml& AEntites, bool AGarderAscii) {
  // Every "&" of the numeric text starts a well-formed numeric entity.
  const QString numerique = AEntites.RemplacerNomsEntitesParCodes(AChaine);
  QString resultat;
  resultat.reserve(numerique.size());
  bool entitesGardees = false;
  qsizetype depuis = 0;
  for (;;) {
    const qsizetype debut = numerique.indexOf(u'&', depuis);
    if (debut < 0) break;
    resultat.append(QStringView(numerique).sliced(depuis, debut - depuis));
    const qsizetype fin = numerique.indexOf(u';', debut + 1);
    char16_t code = 0;
    if (fin < 0) EntiteNonTerminee(numerique, debut);
    const QStringView entite = QStringView(numerique).sliced(debut, fin - debut + 1);
    if (!entite.startsWith(u"&#") || !LireCode(entite.sliced(2, entite.size() - 3), code))
      EntiteInvalide(entite, numerique, debut);
    // "&lt;&#233;" arrives here as "&#60;&#233;". With AGarderAscii, 60 stays an entity and 233
    // becomes "é", and the last step restores "&lt;é"; without it the result is "<é".
    if (AGarderAscii && code < 128) {
      resultat.append(entite);
      entitesGardees = true;
    } else {
      resultat.append(QChar(code));
    }
    depuis = fin + 1;
  }
  resultat.append(QStringView(numerique).sliced(depuis));
  // The names are restored only if an entity was kept. In a fully decoded text, "&#" can be plain
  // characters: "&amp;#65;" decodes to "&#65;", which must not be read as an entity again.
  return entitesGardees ? AEntites.RemplacerCodesEntitesParNoms(resultat) : resultat;
}
