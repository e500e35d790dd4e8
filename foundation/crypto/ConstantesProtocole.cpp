/*
 * Holds the one set of protocol constants in force and builds replacement sets from textual
 * settings. Overrides are parsed into a local copy of the defaults, checked as a whole, and only
 * then assigned over the shared set, so a bad setting leaves the previous constants in place. Code
 * that has already copied a constant does not see a later replacement, hence the need to apply
 * overrides before any use.
 */
#include "foundation/crypto/ConstantesProtocole.h"

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(ConstantesProtocole_RS_ValeurIncorrecte_SS,
                  "Valeur \"%s\" incorrecte pour la constante de protocole \"%s\"");
KR_RESOURCESTRING(ConstantesProtocole_RS_CleInconnue_S, "Constante de protocole inconnue : \"%s\"");
KR_RESOURCESTRING(ConstantesProtocole_RS_CaracteresNonDistincts,
                  "Le marqueur et les séparateurs des textes de clé doivent être distincts");

namespace {

// Built from the defaults on first use, so the constants can be read before any setting has been
// applied.
TConstantesProtocole& EnVigueur() {
  static TConstantesProtocole constantes = ConstantesProtocoleParDefaut();
  return constantes;
}

[[noreturn]] void ValeurIncorrecte(const QString& cle, const QString& valeur) {
  throw EConvertError(Format(LoadResString(ConstantesProtocole_RS_ValeurIncorrecte_SS), {valeur, cle}));
}

// Accepts decimal or 0x-prefixed text with surrounding blanks: "0x1F" gives 31. The range is
// tested before narrowing; otherwise "65536" would silently become 0.
uint16_t LireMot(const QString& cle, const QString& valeur) {
  const QString t = valeur.trimmed();
  bool ok = false;
  const uint v =
      t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? t.mid(2).toUInt(&ok, 16) : t.toUInt(&ok, 10);
  if (!ok || v > 0xFFFF) ValeurIncorrecte(cle, valeur);
  return static_cast<uint16_t>(v);
}

// The text is not trimmed, because a blank may itself be the chosen character. The six-character
// form names control characters that are awkward to type: "U+001F" gives code 31. The null
// character in that form and half a surrogate pair in either form are refused.
QChar LireCaractere(const QString& cle, const QString& valeur) {
  if (valeur.size() == 1 && !valeur[0].isSurrogate()) return valeur[0];
  if (valeur.size() == 6 && valeur.startsWith(QStringLiteral("U+"), Qt::CaseInsensitive)) {
    bool ok = false;
    const uint v = valeur.mid(2).toUInt(&ok, 16);
    if (ok && v > 0 && !QChar(static_cast<char16_t>(v)).isSurrogate()) return QChar(static_cast<char16_t>(v));
  }
  ValeurIncorrecte(cle, valeur);
}

// Lower-case digits are accepted but stored in upper case, so two spellings of the same seed give
// the same key text. The length is checked after trimming.
QString LireGrain(const QString& cle, const QString& valeur) {
  const QString t = valeur.trimmed().toUpper();
  if (t.size() != 17) ValeurIncorrecte(cle, valeur);
  for (const QChar c : t)
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) ValeurIncorrecte(cle, valeur);
  return t;
}

}  // namespace

// These values do not pass through the parsers above, so a changed default must keep their rules
// itself: 17 upper-case hexadecimal characters for the seed and three distinct key-text
// characters.
TConstantesProtocole ConstantesProtocoleParDefaut() {
  TConstantesProtocole c;
  c.MotsBrouilleur = {0x6A3D, 0xB51C, 0x0137, 0x2F8E, 0xD947, 0x0A5B};
  c.CleMarqueur = QChar(0x0002);
  c.CleSeparateur = QChar(0x001F);
  c.CleSeparateurMotDePasse = QChar(0x001E);
  c.GrainService = QStringLiteral("5E9A13C7B04F8D26A");
  c.PassageServiceBase = 17;
  c.PassageServicePas = 29;
  c.DecalageClientLegerImpair = 3;
  c.DecalageClientLegerPair = 7;
  return c;
}

const TConstantesProtocole& ConstantesProtocole() { return EnVigueur(); }

// Assigns into the existing object, so references obtained from ConstantesProtocole stay valid and
// show the new values.
void DefinirConstantesProtocole(const TConstantesProtocole& constantes) { EnVigueur() = constantes; }

TConstantesProtocole ConstantesProtocoleAvecSurcharges(const QHash<QString, QString>& valeurs) {
  TConstantesProtocole c = ConstantesProtocoleParDefaut();
  // The hash gives no fixed order, which is harmless to the result since each key sets its own
  // field; with several bad entries, which one is reported may vary.
  for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it) {
    const QString& cle = it.key();
    bool trouve = false;
    for (int i = 0; i < static_cast<int>(c.MotsBrouilleur.size()); ++i) {
      if (cle == QStringLiteral("MotBrouilleur%1").arg(i)) {
        c.MotsBrouilleur[static_cast<size_t>(i)] = LireMot(cle, it.value());
        trouve = true;
      }
    }
    if (cle == QLatin1String("CleMarqueur")) {
      c.CleMarqueur = LireCaractere(cle, it.value());
    } else if (cle == QLatin1String("CleSeparateur")) {
      c.CleSeparateur = LireCaractere(cle, it.value());
    } else if (cle == QLatin1String("CleSeparateurMotDePasse")) {
      c.CleSeparateurMotDePasse = LireCaractere(cle, it.value());
    } else if (cle == QLatin1String("GrainService")) {
      c.GrainService = LireGrain(cle, it.value());
    } else if (cle == QLatin1String("PassageServiceBase")) {
      c.PassageServiceBase = LireMot(cle, it.value());
    } else if (cle == QLatin1String("PassageServicePas")) {
      c.PassageServicePas = LireMot(cle, it.value());
    } else if (cle == QLatin1String("DecalageClientLegerImpair")) {
      c.DecalageClientLegerImpair = LireMot(cle, it.value());
    } else if (cle == QLatin1String("DecalageClientLegerPair")) {
      // The numbered words were handled in the loop above and match no name in this chain; without
      // the flag they would be rejected as unknown. "MotBrouilleur6" matches neither and raises.
      c.DecalageClientLegerPair = LireMot(cle, it.value());
    } else if (!trouve) {
      throw EConvertError(Format(LoadResString(ConstantesProtocole_RS_CleInconnue_S), {cle}));
    }
  }
  // Checked after all overrides, not one by one, so that settings may exchange two characters:
  // marker U+001F is accepted if the separator is moved to another value, in whichever order the
  // two are read.
  if (c.CleMarqueur == c.CleSeparateur || c.CleMarqueur == c.CleSeparateurMotDePasse ||
      c.CleSeparateur == c.CleSeparateurMotDePasse)
    throw EConvertError(LoadResString(ConstantesProtocole_RS_CaracteresNonDistincts));
  return c;
}

void AppliquerSurchargesConstantesProtocole(const QHash<QString, QString>& valeurs) {
  DefinirConstantesProtocole(ConstantesProtocoleAvecSurcharges(valeurs));
}
