/*
 * Keeps an integer and its text in step. Typed characters are filtered before QLineEdit sees them,
 * user edits that get through, pasting included, are parsed into FValeur, and losing the focus
 * rewrites the text from FValeur. The bounds limit only the length of the text, so a value can lie
 * outside them and callers have DansLesBornes to find out.
 */
#include "ui/saisie/KrEditEntier.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

bool SigneValide(const QString& ATexte) {
  const qsizetype i = ATexte.indexOf(QLatin1Char('-'));
  return i < 0 || (i == 0 && ATexte.indexOf(QLatin1Char('-'), 1) < 0);
}

bool CaracteresNumeriques(const QString& ATexte) {
  for (QChar c : ATexte)
    if (!c.isDigit() && c != QLatin1Char('-')) return false;
  return true;
}

// A lone "-" passes too, so callers must still check that the conversion succeeded.
bool TexteNumeriqueValide(const QString& ATexte) {
  return !ATexte.isEmpty() && CaracteresNumeriques(ATexte) && SigneValide(ATexte);
}

// The text with the selection replaced by ACaractere.
QString TexteApres(const QLineEdit& AEdit, const QString& AInsere) {
  QString t = AEdit.text();
  if (AEdit.hasSelectedText()) {
    t.replace(AEdit.selectionStart(), AEdit.selectedText().size(), AInsere);
  } else {
    t.insert(AEdit.cursorPosition(), AInsere);
  }
  return t;
}

}  // namespace

TKrEditEntier::TKrEditEntier(QWidget* AParent) : QLineEdit(AParent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Ecrire(QStringLiteral("0"));
  connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { TexteModifie(t); });
}

void TKrEditEntier::Ecrire(const QString& ATexte) {
  FEcritureProgramme = true;
  setText(ATexte);
  FEcritureProgramme = false;
}

void TKrEditEntier::SetValeur(int32_t AValeur) {
  FValeur = AValeur;
  Ecrire(QString::number(AValeur));
}

void TKrEditEntier::SetBornes(bool ANegatifs, int32_t AMinimum, int32_t AMaximum) {
  FNegatifs = ANegatifs;
  FMinimum = AMinimum;
  FMaximum = AMaximum;
  // Equal bounds mean no bounds, and ANegatifs then stands: (true, 0, 100) forbids the sign,
  // (true, 0, 0) allows it.
  if (AMinimum >= 0 && AMinimum != AMaximum) FNegatifs = false;
}

void TKrEditEntier::AfficherIndefini(const QString& ATexte) {
  if (!ATexte.isEmpty()) FTexteIndefini = ATexte;
  FValeur = 0;
  Ecrire(FTexteIndefini);
}

bool TKrEditEntier::EstIndefini() const { return text().compare(FTexteIndefini, Qt::CaseInsensitive) == 0; }

bool TKrEditEntier::DansLesBornes() const { return !Borne() || (FMinimum <= FValeur && FValeur <= FMaximum); }

bool TKrEditEntier::LongueurValide(const QString& ATexte) const {
  if (!Borne() || !TexteNumeriqueValide(ATexte)) return true;
  bool ok = false;
  const qlonglong n = ATexte.toLongLong(&ok);
  if (!ok) return true;
  // Picks the bound whose length limits this number. With -50 to 1000, "-7" is measured against
  // "-50" (3 characters) and "9999" against "1000" (4), so "9999" fits although it exceeds the
  // maximum.
  const int32_t reference = (FMinimum < 0 && (FMaximum <= 0 || n < 0)) ? FMinimum : FMaximum;
  return ATexte.size() <= QString::number(reference).size();
}

bool TKrEditEntier::CaractereAccepte(QChar ACaractere) const {
  if (ACaractere == QChar(0x08)) return true;
  const bool signe = ACaractere == QLatin1Char('-');
  if (!ACaractere.isDigit() && !signe) return false;
  if (signe) {
    if (!FNegatifs) return false;
    QString reste = text();
    // The selection is about to be replaced, so a minus inside it does not count against the new
    // one.
    if (hasSelectedText()) reste.remove(selectionStart(), selectedText().size());
    if (reste.contains(QLatin1Char('-'))) return false;
  }
  const QString apres = TexteApres(*this, QString(ACaractere));
  return SigneValide(apres) && LongueurValide(apres);
}

void TKrEditEntier::keyPressEvent(QKeyEvent* AEvent) {
  const QString t = AEvent->text();
  // Only single printable characters are filtered; arrows, Delete and Ctrl or Alt shortcuts go on
  // to QLineEdit, and TexteModifie checks the text they leave.
  if (t.size() == 1 && t[0].isPrint() && !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    if (!CaractereAccepte(t[0])) {
      QApplication::beep();
      AEvent->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(AEvent);
}

void TKrEditEntier::TexteModifie(const QString& ATexte) {
  if (FEcritureProgramme) return;
  // The field stays empty while the value becomes 0, and focusOutEvent then writes "0". Without
  // the option, the previous value is kept and comes back.
  if (FVideVautZero && ATexte.isEmpty()) {
    FValeur = 0;
    return;
  }
  if (TexteNumeriqueValide(ATexte) && LongueurValide(ATexte)) {
    bool ok = false;
    const int32_t n = ATexte.toInt(&ok);
    if (ok && n != FValeur) FValeur = n;
    return;
  }
  // A text being typed ("", "-") waits; anything else (pasted letters, a misplaced sign, too
  // long) goes back to the value.
  if (ATexte.isEmpty() || ATexte == QLatin1String("-")) return;
  if (!CaracteresNumeriques(ATexte) || !SigneValide(ATexte) || !LongueurValide(ATexte)) Ecrire(QString::number(FValeur));
}

void TKrEditEntier::focusOutEvent(QFocusEvent* AEvent) {
  // Here "007" becomes "7" and a lone "-" gives way to the last value; the undefined text is left
  // showing.
  if (!EstIndefini()) Ecrire(QString::number(FValeur));
  QLineEdit::focusOutEvent(AEvent);
}
