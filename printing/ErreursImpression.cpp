/*
 * Sorts the exceptions that reach a print screen by dynamic type into silent, shown or not
 * handled, and supplies small helpers for fonts, check boxes and debug outlines. The helpers share
 * one pattern: a state is set aside, changed for a moment, then put back. For the setters that
 * state is the click handler, for the tracing routines the painter's pen and font.
 */
#include "printing/ErreursImpression.h"

#include <QPainter>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "printing/ConvertisseurUnitesImp.h"
#include "printing/DessinImp.h"
#include "ui/controls/KrCheckBox.h"

// An exception leaving a noexcept function would end the program, so even a failure of the message
// box is absorbed and reported as handled.
bool TExceptionImpression::Traiter(const std::exception& e) noexcept {
  try {
    if (dynamic_cast<const EExceptionImpressionInterruption*>(&e)) return true;
    if (const auto* a = dynamic_cast<const EExceptionImpressionAucuneDonnee*>(&e)) {
      AfficherMessageImpression(a->Message());
      return true;
    }
    // Must come before the next test: this type derives from EExceptionImpressionAnnoncee, and the
    // user would otherwise be told twice.
    if (dynamic_cast<const EExceptionImpressionErreur*>(&e)) return true;
    if (const auto* a = dynamic_cast<const EExceptionImpressionAnnoncee*>(&e)) {
      AfficherMessageImpression(a->Message());
      return true;
    }
  } catch (...) {
    // Showing the box failed: the exception counts as dealt with all the same.
    return true;
  }
  return false;
}

void TExceptionImpression::AfficherMessageImpression(const QString& message) {
  (void)AfficherMessage(true, message, QString(), GB_InformationOk, BM_Ok, nullptr, 0, 0, 0, true);
}

// A null font is accepted: nothing is saved and the destructor restores nothing.
TFontSauvegarde::TFontSauvegarde(QFont* police) : FFontReference(police) {
  if (police) FFontSauvegarde = *police;
}

TFontSauvegarde::~TFontSauvegarde() {
  if (FFontReference) *FFontReference = FFontSauvegarde;
}

namespace {

// Runs the change with the control's click handler detached, then puts it back.
template <class Changement>
void SansEvenement(TKrCustomCBRB& controle, Changement changement) {
  TNotifyEvent gestionnaire = std::move(controle.OnClick);
  // Moving the handler out does not guarantee an empty one, so it is cleared explicitly before the
  // change runs.
  controle.OnClick = nullptr;
  try {
    changement();
  } catch (...) {
    controle.OnClick = std::move(gestionnaire);
    throw;
  }
  controle.OnClick = std::move(gestionnaire);
}

}  // namespace

void AffecterCocheSansEvenement(TKrCustomCBRB& boutonRadio, bool coche) {
  SansEvenement(boutonRadio, [&] { boutonRadio.SetChecked(coche); });
}

void AffecterEtatCaseSansEvenement(TKrCustomCBRB& caseACocher, bool coche) {
  SansEvenement(caseACocher, [&] { caseACocher.SetState(coche ? cbChecked : cbUnchecked); });
}

// Any state other than cbChecked counts as not checked.
bool CaseCochee(const TKrCustomCBRB& caseACocher) { return caseACocher.State() == cbChecked; }

void TTraceDebug::TraceTexte(QPainter& canvas, const QRect& rect, TColor couleur, const QString& texte) {
  if (texte.isEmpty()) return;
  canvas.save();
  canvas.setPen(VersQColor(couleur));
  TDessinImp::DefinirTaillePolice(canvas, ConvertisseurUnitesCourant().PicasEnPixelsY(60));
  TDessinImp::EcrireTexteAjuste(canvas, rect, texte, 5, TAlignment::taCenter, TAlignementVertical::taVerticalCenter,
                                true, QStringLiteral("."));
  canvas.restore();
}

void TTraceDebug::TraceZone(QPainter& canvas, const QRect& rect, TColor couleur, const QString& texte) {
  canvas.save();
  canvas.setPen(QPen(VersQColor(couleur), 0, Qt::DashDotLine));
  // Qt draws an outline one pixel wider and taller than its rectangle, so a 100 by 20 zone is
  // drawn as 99 by 19 to stay inside.
  canvas.drawRect(QRect(rect.x(), rect.y(), rect.width() - 1, rect.height() - 1));
  canvas.restore();
  if (!texte.isEmpty()) TraceTexte(canvas, rect, couleur, texte);
}

void TTraceDebug::TraceTrait(QPainter& canvas, int x1, int y1, int x2, int y2, TColor couleur, const QString& texte,
                             bool texteDessous) {
  canvas.save();
  canvas.setPen(QPen(VersQColor(couleur), 0, Qt::DashDotLine));
  canvas.drawLine(x1, y1, x2, y2);
  canvas.restore();
  if (texte.isEmpty()) return;
  const int h = TDessinImp::HauteurTexte(canvas, texte);
  // The label band touches the line at y2: with y2 = 200 and h = 12 it starts at 200 below the
  // line, or at 188 above it.
  const QRect bande = texteDessous ? QRect(x1, y2, x2 - x1, h) : QRect(x1, y2 - h, x2 - x1, h);
  TraceTexte(canvas, bande, couleur, texte);
}

void TracerCadreDebug(QPainter& canvas, int x1, int y1, int x2, int y2, TColor couleur) {
  canvas.save();
  canvas.setPen(QPen(VersQColor(couleur), 0, Qt::DashDotLine));
  canvas.drawRect(QRect(x1, y1, x2 - x1, y2 - y1));
  canvas.restore();
}
