/*
 * Builds a text by scanning the format once: ordinary characters are copied, and each placeholder
 * is parsed, then filled from the argument list. A single cursor, argSuivant, links the
 * placeholders: an index moves it, while a "*" and the value itself each consume one argument. A
 * malformed placeholder or an unsuitable argument ends in EConvertError quoting the whole format.
 * Arguments left over at the end are ignored.
 */
#include "foundation/text/KrFormat.h"

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(SysConst_RS_FormatInvalide, "Format '%s' invalide ou incompatible avec l'argument");

namespace {

[[noreturn]] void FormatInvalide(const QString& format) {
  // The message itself uses "%s": substitute by hand to avoid recursion.
  QString m = LoadResString(SysConst_RS_FormatInvalide);
  m.replace(QStringLiteral("%s"), format);
  throw EConvertError(m);
}

// Booleans are not in the list, so "%d" with a bool argument raises instead of printing 0 or 1.
bool EstEntier(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

bool EstReel(const QVariant& v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }

QString AvecSeparateursMilliers(const QString& chiffres) {
  // chiffres: optional '-', integer digits, optional decimal part.
  QString signe, entier = chiffres, decimales;
  if (entier.startsWith(u'-')) {
    signe = QStringLiteral("-");
    entier.remove(0, 1);
  }
  const auto point = entier.indexOf(u'.');
  if (point >= 0) {
    decimales = entier.mid(point);
    entier.truncate(point);
  }
  QString r;
  for (qsizetype i = 0; i < entier.size(); ++i) {
    // A comma goes in wherever the digits still to copy are a multiple of three: for "1234567" at
    // i = 1 (six left) and i = 4 (three left), giving "1,234,567".
    if (i > 0 && (entier.size() - i) % 3 == 0) r += u',';
    r += entier[i];
  }
  return signe + r + decimales;
}

}  // namespace

QString Format(const QString& format, std::initializer_list<QVariant> arguments) {
  return Format(format, QVariantList(arguments));
}

QString Format(const QString& format, const QVariantList& arguments) {
  QString r;
  r.reserve(format.size() + 16);
  qsizetype argSuivant = 0;
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = format[i];
    if (c != u'%') {
      r += c;
      continue;
    }
    ++i;
    if (i >= n) FormatInvalide(format);
    if (format[i] == u'%') {
      r += u'%';
      continue;
    }
    // [index:][-][width][.prec]type
    auto lireNombre = [&](qsizetype& pos, bool& present) -> qsizetype {
      present = false;
      if (pos < n && format[pos] == u'*') {
        ++pos;
        present = true;
        if (argSuivant >= arguments.size() || !EstEntier(arguments[argSuivant])) FormatInvalide(format);
        return arguments[argSuivant++].toLongLong();
      }
      qsizetype v = 0;
      while (pos < n && format[pos].isDigit()) {
        present = true;
        v = v * 10 + format[pos].digitValue();
        // Checked after each digit, so a long run of digits raises before v can overflow.
        if (v > 100000) FormatInvalide(format);
        ++pos;
      }
      return v;
    };
    bool present = false;
    // This number is an index or a width; only the character after it tells. In "%1:5d" the ":"
    // makes 1 the index and the width 5 is read afterwards; in "%5d" there is no ":" and 5 is kept
    // as the width.
    qsizetype premier = lireNombre(i, present);
    if (present && i < n && format[i] == u':') {
      // The index also moves the placeholders that follow: "%1:s %s" takes arguments 1 and 2,
      // counted from 0, and "%0:s %0:s" repeats the first.
      argSuivant = premier;
      ++i;
      premier = 0;
      present = false;
    }
    bool gauche = false;
    if (!present && i < n && format[i] == u'-') {
      gauche = true;
      ++i;
    }
    qsizetype largeur = present ? premier : lireNombre(i, present);
    qsizetype precision = -1;
    if (i < n && format[i] == u'.') {
      ++i;
      bool p = false;
      // A "." without digits gives precision 0, not the default: "%.f" prints no decimals.
      precision = lireNombre(i, p);
    }
    if (i >= n) FormatInvalide(format);
    const QChar type = format[i].toLower();
    if (argSuivant >= arguments.size()) FormatInvalide(format);
    const QVariant& a = arguments[argSuivant++];
    QString texte;
    switch (type.unicode()) {
      case u'd': {
        if (!EstEntier(a)) FormatInvalide(format);
        const qlonglong v = a.toLongLong();
        // Negating the smallest 64-bit value directly would overflow. Adding 1 first keeps the
        // negation in range, and the unsigned 1 restores the magnitude: -5 gives 4, then 5.
        QString chiffres = QString::number(v < 0 ? -(v + 1) + 1ull : static_cast<qulonglong>(v));
        // Precision counts digits without the sign, which is added afterwards: "%.3d" of -5 gives
        // "-005".
        if (precision > chiffres.size()) chiffres = chiffres.rightJustified(precision, u'0');
        texte = (v < 0 ? QStringLiteral("-") : QString()) + chiffres;
        break;
      }
      case u'u': {
        if (!EstEntier(a)) FormatInvalide(format);
        texte = QString::number(a.toULongLong());
        if (precision > texte.size()) texte = texte.rightJustified(precision, u'0');
        break;
      }
      case u'x': {
        if (!EstEntier(a)) FormatInvalide(format);
        qulonglong v = a.toULongLong();
        // An int is taken on 32 bits, so -1 gives "FFFFFFFF"; converted directly to 64 bits it
        // would give sixteen digits.
        if (a.typeId() == QMetaType::Int) v = static_cast<quint32>(a.toInt());
        texte = QString::number(v, 16).toUpper();
        if (precision > texte.size()) texte = texte.rightJustified(precision, u'0');
        break;
      }
      case u'f':
      case u'n':
      case u'e':
      case u'g': {
        if (!EstReel(a) && !EstEntier(a)) FormatInvalide(format);
        const double v = a.toDouble();
        if (type == u'e') {
          // Here precision counts significant digits, whereas QString::number expects the
          // decimals, hence one less: "%.3e" of 1234.5 gives "1.23E+03".
          texte = QString::number(v, 'E', precision < 0 ? 15 : qMax<qsizetype>(precision - 1, 0));
        } else if (type == u'g') {
          texte = QString::number(v, 'g', precision < 0 ? 15 : static_cast<int>(precision));
        } else {
          texte = QString::number(v, 'f', precision < 0 ? 2 : static_cast<int>(precision));
          if (type == u'n') texte = AvecSeparateursMilliers(texte);
        }
        break;
      }
      case u's': {
        if (a.typeId() == QMetaType::QString || a.typeId() == QMetaType::QByteArray ||
            a.typeId() == QMetaType::QChar || a.typeId() == QMetaType::Char) {
          texte = a.toString();
        } else {
          FormatInvalide(format);
        }
        if (precision >= 0 && precision < texte.size()) texte.truncate(precision);
        break;
      }
      case u'p': {
        texte = QString::number(a.toULongLong(), 16).toUpper().rightJustified(16, u'0');
        break;
      }
      default:
        FormatInvalide(format);
    }
    // Width only pads with spaces and does not cut: "%5d" of 42 gets three spaces in front, and a
    // longer text stays whole.
    if (largeur > texte.size()) texte = gauche ? texte.leftJustified(largeur) : texte.rightJustified(largeur);
    r += texte;
  }
  return r;
}
