/*
 * Translates date patterns into Qt patterns, one run of equal letters at a time, and writes or
 * reads dates in the default locale. FormaterDate and FormaterDateHeure pass their pattern through
 * MotifDateQt, which takes separators and whole-date formats from that locale. LireDateCourte
 * works from the locale's own short format instead.
 */
#include "foundation/time/FormatsDate.h"

#include <QLocale>

namespace {

// The first character of a Qt format that is neither a letter nor a quote nor a blank.
QChar PremierSeparateur(const QString& format, QChar defaut) {
  // Quoted text is skipped, so its punctuation is not taken for the separator; "dd.MM.yyyy" gives
  // ".".
  bool cite = false;
  for (const QChar c : format) {
    if (c == QLatin1Char('\'')) {
      cite = !cite;
      continue;
    }
    if (!cite && !c.isLetter() && !c.isSpace()) return c;
  }
  return defaut;
}

QString Cite(const QString& texte) {
  if (texte.isEmpty()) return {};
  QString r = texte;
  // Qt reads a doubled quote inside quoted text as one literal quote.
  r.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + r + QLatin1Char('\'');
}

}  // namespace

QChar SeparateurDateLocal() { return PremierSeparateur(QLocale().dateFormat(QLocale::ShortFormat), QLatin1Char('/')); }

QChar SeparateurHeureLocal() { return PremierSeparateur(QLocale().timeFormat(QLocale::ShortFormat), QLatin1Char(':')); }

QString MotifDateQt(const QString& AMotif) {
  QString r;
  bool apresHeure = false;  // the last field was an hour: m and mm are minutes
  const qsizetype n = AMotif.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = AMotif[i];
    const QChar b = c.toLower();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const qsizetype fin = AMotif.indexOf(c, i + 1);
      // Without a closing quote the literal runs to the end of the pattern, and i = n + 1 ends the
      // loop.
      const qsizetype finTexte = fin < 0 ? n : fin;
      r += Cite(AMotif.mid(i + 1, finTexte - i - 1));
      i = finTexte + 1;
      continue;
    }
    qsizetype k = i;
    while (k < n && AMotif[k].toLower() == b) ++k;
    const qsizetype nb = k - i;
    if (b == QLatin1Char('d')) {
      if (nb == 5)
        r += QLocale().dateFormat(QLocale::ShortFormat);
      else if (nb >= 6)
        r += QLocale().dateFormat(QLocale::LongFormat);
      else
        r += QString(nb, QLatin1Char('d'));
      apresHeure = false;
    } else if (b == QLatin1Char('m')) {
      // Separators and literals leave apresHeure set, so in "hh:mm" the mm still means minutes;
      // any other field clears it, and in "dd/mm" it becomes MM, the month.
      if (apresHeure)
        r += nb == 1 ? QStringLiteral("m") : QStringLiteral("mm");
      else
        r += QString(qMin<qsizetype>(nb, 4), QLatin1Char('M'));
      apresHeure = false;
    } else if (b == QLatin1Char('y')) {
      r += nb <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
      apresHeure = false;
    } else if (b == QLatin1Char('h')) {
      r += nb == 1 ? QStringLiteral("H") : QStringLiteral("HH");
      apresHeure = true;
    } else if (b == QLatin1Char('n')) {
      r += nb == 1 ? QStringLiteral("m") : QStringLiteral("mm");
      apresHeure = false;
    } else if (b == QLatin1Char('s')) {
      r += nb == 1 ? QStringLiteral("s") : QStringLiteral("ss");
      apresHeure = false;
    } else if (b == QLatin1Char('z')) {
      r += nb < 3 ? QStringLiteral("z") : QStringLiteral("zzz");
      apresHeure = false;
    } else if (c == QLatin1Char('/')) {
      // Quoted so that Qt copies the separator as it stands.
      r += Cite(QString(nb, SeparateurDateLocal()));
    } else if (c == QLatin1Char(':')) {
      r += Cite(QString(nb, SeparateurHeureLocal()));
    } else if (c.isLetter()) {
      // Letters that are no field here are quoted, since Qt would read some of them, such as "a"
      // or "t", as its own.
      r += Cite(AMotif.mid(i, nb));
    } else {
      r += AMotif.mid(i, nb);
    }
    i = k;
  }
  return r;
}

QString FormaterDate(const QString& AMotif, const QDate& ADate) { return QLocale().toString(ADate, MotifDateQt(AMotif)); }

QString FormaterDateHeure(const QString& AMotif, const QDateTime& ADateHeure) {
  return QLocale().toString(ADateHeure, MotifDateQt(AMotif));
}

QString DateCourte(const QDate& ADate) { return QLocale().toString(ADate, QLocale::ShortFormat); }

QDate LireDateCourte(const QString& ATexte) {
  const QLocale locale;
  const QString texte = ATexte.trimmed();
  const QString format = locale.dateFormat(QLocale::ShortFormat);
  QDate d = locale.toDate(texte, format);
  if (d.isValid()) return d;
  // One-digit days and months.
  QString souple = format;
  // Tried only when the strict format fails: "dd/MM/yyyy" becomes "d/M/yyyy", which accepts
  // 5/3/2024.
  souple.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
  return locale.toDate(texte, souple);
}
