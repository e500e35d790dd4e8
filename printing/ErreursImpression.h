#pragma once
// Printing's exception family (a silent stop, an interruption by the user, a failure to tell
// the user, a failure already told) and the one handler that decides, for an exception that
// reaches a screen from the report engine, whether a message box shows. With them, small
// helpers of the print screens (a font saver, setters of check boxes and radio buttons that do
// not run their click handlers) and the debug drawing of the engine's zones.

#include <QFont>
#include <QRect>
#include <QString>
#include <exception>
#include <optional>

#include "foundation/kernel/KrExceptions.h"
#include "ui/graphics/Couleur.h"

class QPainter;
class TKrCustomCBRB;

KR_RESOURCESTRING(ErreursImpression_RS_AucuneDonnee, "Aucune donnée à imprimer !");
KR_RESOURCESTRING(ErreursImpression_RS_InterruptionUtilisateur, "Interruption impression utilisateur");

KR_DECLARER_EXCEPTION(EAbortImpression, EAbort);
// Abandons the current data source only; the engine goes on with the next.
KR_DECLARER_EXCEPTION(EAbortImpressionSource, EAbortImpression);
KR_DECLARER_EXCEPTION(EExceptionImpression, Exception);
KR_DECLARER_EXCEPTION(EExceptionImpressionInterruption, EExceptionImpression);
// A failure whose message the user must see.
KR_DECLARER_EXCEPTION(EExceptionImpressionAnnoncee, EExceptionImpression);
// A failure the user has already been told about.
KR_DECLARER_EXCEPTION(EExceptionImpressionErreur, EExceptionImpressionAnnoncee);

// Nothing to print.
class EExceptionImpressionAucuneDonnee : public EExceptionImpressionAnnoncee {
 public:
  EExceptionImpressionAucuneDonnee() : EExceptionImpressionAnnoncee(LoadResString(ErreursImpression_RS_AucuneDonnee)) {}
  QString NomClasse() const override { return QStringLiteral("EExceptionImpressionAucuneDonnee"); }
};

class TExceptionImpression {
 public:
  TExceptionImpression() = delete;
  // True when the exception is a printing exception now dealt with (its message shown when the
  // user must see it); false, nothing shown, for any other (a bare EExceptionImpression
  // included), which the caller handles. Never raises.
  static bool Traiter(const std::exception& e) noexcept;
  // An information box with the message and one OK button.
  static void AfficherMessageImpression(const QString& message);
};

// Keeps a copy of a font's attributes and puts them back when it goes: brackets a temporary
// change of a painter's font. The font must outlive the saver.
class TFontSauvegarde {
 public:
  explicit TFontSauvegarde(QFont* police);
  ~TFontSauvegarde();
  TFontSauvegarde(const TFontSauvegarde&) = delete;
  TFontSauvegarde& operator=(const TFontSauvegarde&) = delete;

 private:
  QFont* FFontReference;
  QFont FFontSauvegarde;
};

// Set from code without running the control's click handler (which stays in place).
void AffecterCocheSansEvenement(TKrCustomCBRB& boutonRadio, bool coche);
void AffecterEtatCaseSansEvenement(TKrCustomCBRB& caseACocher, bool coche);
[[nodiscard]] bool CaseCochee(const TKrCustomCBRB& caseACocher);

// Outlines of the engine's zones when the report option DebugTrace is set: dash-dot lines in a
// colour and a label fitted inside. The painter's pen and font are put back.
class TTraceDebug {
 public:
  TTraceDebug() = delete;
  static void TraceTexte(QPainter& canvas, const QRect& rect, TColor couleur, const QString& texte);
  static void TraceZone(QPainter& canvas, const QRect& rect, TColor couleur, const QString& texte);
  static void TraceTrait(QPainter& canvas, int x1, int y1, int x2, int y2, TColor couleur, const QString& texte,
                         bool texteDessous);
};

void TracerCadreDebug(QPainter& canvas, int x1, int y1, int x2, int y2, TColor couleur);
