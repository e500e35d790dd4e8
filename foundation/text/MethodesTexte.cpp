/*
 * Small text tools: trimming and cutting strings in place, converting between text and bytes, and
 * reducing a text to an ASCII file name. The trimming and extraction functions modify the string
 * they receive and return what they removed or its length. Encoding and decoding work as a pair
 * over the same set of encodings, and ConvertirParEncodage chains them to show what an encoding
 * preserves.
 */
#include "foundation/text/MethodesTexte.h"

#include <QStringConverter>

#include "foundation/text/TexteAnsi.h"

namespace {

// Only the space and the tab count as blanks, so line ends stop the trimming.
bool EstBlanc(QChar c) { return c == u' ' || c == u'\t'; }

// The best fits that decomposition does not give.
QStringView FormeAscii(char16_t c) {
  switch (c) {
    case 0x00C6: return u"AE";
    case 0x00E6: return u"ae";
    case 0x0152: return u"OE";
    case 0x0153: return u"oe";
    case 0x00DF: return u"ss";
    case 0x00D8: return u"O";
    case 0x00F8: return u"o";
    case 0x0110: return u"D";
    case 0x0111: return u"d";
    case 0x00D0: return u"D";
    case 0x0141: return u"L";
    case 0x0142: return u"l";
    case 0x0131: return u"i";
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: return u"'";
    case 0x201C: case 0x201D: case 0x201E: case 0x00AB: case 0x00BB: return u"\"";
    case 0x2013: case 0x2014: case 0x2010: case 0x2011: return u"-";
    case 0x00A0: return u" ";
    default: return {};
  }
}

}  // namespace

void SupprimerCaracteres(QString& texte, QStringView ensemble) {
  if (ensemble.isEmpty()) return;
  texte.removeIf([ensemble](QChar c) { return ensemble.contains(c); });
}

int SupprimerBlancsDebut(QString& texte) {
  qsizetype n = 0;
  while (n < texte.size() && EstBlanc(texte[n])) ++n;
  texte.remove(0, n);
  return static_cast<int>(n);
}

int SupprimerBlancsFin(QString& texte) {
  qsizetype n = 0;
  while (n < texte.size() && EstBlanc(texte[texte.size() - 1 - n])) ++n;
  texte.chop(n);
  return static_cast<int>(n);
}

// On a text made only of blanks, whichever pass runs first removes them all and the other counts
// 0, so nothing is counted twice.
int SupprimerBlancsExtremites(QString& texte) { return SupprimerBlancsDebut(texte) + SupprimerBlancsFin(texte); }

// The separator is dropped from both parts: "a;b;c" returns "a" and leaves "b;c". Without a
// separator the whole text is returned and the source emptied, so a loop that runs until the text
// is empty ends. After "a;" the source is already empty, and such a loop does not see the last
// empty field.
QString ExtraireJusquaCaractere(QString& texte, QChar separateur) {
  const qsizetype p = texte.indexOf(separateur);
  if (p < 0) return std::exchange(texte, QString());
  QString tete = texte.left(p);
  texte.remove(0, p + 1);
  return tete;
}

QString ExtraireJusquaChaine(QString& texte, QStringView separateur) {
  // An empty separator counts as not found. It would otherwise match at position 0 and remove
  // nothing, and a caller's loop would never advance.
  const qsizetype p = separateur.isEmpty() ? -1 : texte.indexOf(separateur);
  if (p < 0) return std::exchange(texte, QString());
  QString tete = texte.left(p);
  texte.remove(0, p + separateur.size());
  return tete;
}

// ASCII digits only, unlike QChar::isDigit, which also accepts the digits of other scripts.
bool EstChiffre(QChar c) { return c >= u'0' && c <= u'9'; }

bool CaractereDansChaine(QChar c, QStringView texte) { return texte.contains(c); }

// Returns the length of the byte order mark, which the caller must skip itself; 0 means no mark
// was found and the default encoding was chosen.
int DetecterEncodage(QByteArrayView octets, TEncodage& encodage, TEncodage parDefaut) {
  encodage = parDefaut;
  if (octets.size() >= 3 && octets.startsWith("\xEF\xBB\xBF")) {
    encodage = TEncodage::Utf8;
    return 3;
  }
  if (octets.size() >= 2 && octets[0] == '\xFF' && octets[1] == '\xFE') {
    encodage = TEncodage::Utf16LE;
    return 2;
  }
  if (octets.size() >= 2 && octets[0] == '\xFE' && octets[1] == '\xFF') {
    encodage = TEncodage::Utf16BE;
    return 2;
  }
  return 0;
}

QByteArray EncoderTexte(const QString& texte, TEncodage encodage) {
  switch (encodage) {
    case TEncodage::Ansi:
      return StringVersAnsi(texte);
    case TEncodage::Ascii: {
      QByteArray r;
      r.reserve(texte.size());
      for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        // A surrogate pair is one character, so its second half is skipped and a single "?" is
        // written.
        if (c.isHighSurrogate() && i + 1 < texte.size() && texte[i + 1].isLowSurrogate()) ++i;
        r.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
      }
      return r;
    }
    case TEncodage::Utf8:
      return texte.toUtf8();
    case TEncodage::Utf16LE:
      return QStringEncoder(QStringConverter::Utf16LE).encode(texte);
    case TEncodage::Utf16BE:
      return QStringEncoder(QStringConverter::Utf16BE).encode(texte);
  }
  return {};
}

QString DecoderTexte(QByteArrayView octets, TEncodage encodage) {
  switch (encodage) {
    case TEncodage::Ansi:
      return AnsiVersString(octets);
    case TEncodage::Ascii: {
      QString r(octets.size(), Qt::Uninitialized);
      for (qsizetype i = 0; i < octets.size(); ++i) {
        const auto o = static_cast<unsigned char>(octets[i]);
        r[i] = o < 0x80 ? QChar(o) : QChar(u'?');
      }
      return r;
    }
    case TEncodage::Utf8:
      return QString::fromUtf8(octets);
    case TEncodage::Utf16LE:
      return QStringDecoder(QStringConverter::Utf16LE).decode(octets);
    case TEncodage::Utf16BE:
      return QStringDecoder(QStringConverter::Utf16BE).decode(octets);
  }
  return {};
}

// Characters the encoding cannot hold come back replaced: "é" through Ascii gives "?".
QString ConvertirParEncodage(const QString& texte, TEncodage encodage) {
  return DecoderTexte(EncoderTexte(texte, encodage), encodage);
}

QString NomFichierAscii(const QString& texte) {
  // Best fit: the letter without its marks (canonical decomposition), a few ligatures and
  // punctuation spelled out, "?" for the rest.
  QString ascii;
  ascii.reserve(texte.size());
  for (qsizetype i = 0; i < texte.size(); ++i) {
    const QChar c = texte[i];
    if (c.unicode() < 0x80) {
      ascii.append(c);
      continue;
    }
    if (c.isHighSurrogate() && i + 1 < texte.size() && texte[i + 1].isLowSurrogate()) {
      ascii.append(u'?');
      ++i;
      continue;
    }
    // Looked up before decomposing: U+2011 would otherwise decompose to U+2010, which is not
    // ASCII, and become "?" instead of "-".
    const QStringView forme = FormeAscii(c.unicode());
    if (!forme.isEmpty()) {
      ascii.append(forme);
      continue;
    }
    // "é" splits into "e" and an accent, and the accent is dropped below. This form also opens
    // compatibility characters, such as the single-character "fi" ligature, into plain letters.
    const QString decompose = QString(c).normalized(QString::NormalizationForm_KD);
    QString base;
    for (const QChar d : decompose) {
      if (d.unicode() < 0x80) base.append(d);
      else if (d.category() != QChar::Mark_NonSpacing) base.append(u'?');
    }
    // A combining mark standing alone leaves nothing, and becomes "?".
    ascii.append(base.isEmpty() ? QStringLiteral("?") : base);
  }
  ascii.replace(u' ', u'_');
  // Must come after the substitutions, since they can produce quotes and "?". Every "?" written
  // above disappears here, so a text with no ASCII equivalent at all gives an empty name.
  SupprimerCaracteres(ascii, u"?*,\"~/\\<>:|");
  return ascii;
}
