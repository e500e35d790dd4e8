#pragma once
// The resizable skinned wait window with a text, a gauge, a trace and an interrupt (or close)
// button, and the routines that put an operation's result in a message box.
//
// While shown, the application's other windows are disabled; hiding it re-enables them and
// counts as an interruption. TerminerTraitement turns the button into "&Fermer" and runs the
// event loop until the user closes the window (the button or the title band's close button);
// it returns at once when the window is no longer shown.

#include <QLabel>
#include <QPointer>

#include "foundation/kernel/IResultat.h"
#include "foundation/kernel/ResourceStrings.h"
#include "ui/fenetres/KrSkinFormArrondie.h"
#include "ui/patience/FenetresDesactivees.h"

KR_RESOURCESTRING(KrEcranPatience_RS_Fermer, "&Fermer");
KR_RESOURCESTRING(KrEcranPatience_RS_FinDeTraitement, "Fin de traitement");
KR_RESOURCESTRING(KrEcranPatience_RS_Detail, "Détail :");

class QEventLoop;
class TKrbsSkinButton;
class TKrbsSkinGauge;
class TKrSkinMemo;

class TFichePatience : public TKrSkinFormArrondie {
 public:
  static constexpr int KLargeurCreation = 587;
  static constexpr int KHauteurCreation = 450;
  static constexpr int KBordureCadre = 10;

  explicit TFichePatience(QWidget* AOwner = nullptr);
  ~TFichePatience() override;

  // The memo's text becomes text + old text (trace at the top) or old text + text.
  void AjouterTrace(const QString& ATexte);
  void TerminerTraitement();

  [[nodiscard]] bool Interrompu() const { return FInterrompu; }
  [[nodiscard]] bool Termine() const { return FTermine; }
  void SetTermine(bool v) { FTermine = v; }
  [[nodiscard]] bool TraceEnHaut() const { return FTraceEnHaut; }
  void SetTraceEnHaut(bool v) { FTraceEnHaut = v; }

  [[nodiscard]] QWidget* Cadre() const { return FCadre; }
  [[nodiscard]] QLabel* PanelTexte() const { return FPanelTexte; }
  [[nodiscard]] QWidget* PanelTrace() const { return FPanelTrace; }
  [[nodiscard]] TKrSkinMemo* MemoTrace() const { return FMemo; }
  [[nodiscard]] QWidget* PanelJauge() const { return FPanelJauge; }
  [[nodiscard]] TKrbsSkinGauge* Jauge() const { return FJauge; }
  [[nodiscard]] QLabel* LabelPourcentage() const { return FPourcentage; }
  [[nodiscard]] QWidget* PanelBouton() const { return FPanelBouton; }
  [[nodiscard]] TKrbsSkinButton* BtnInterrompre() const { return FBouton; }
  [[nodiscard]] int FenetresDesactivees() const { return FDesactivees.Nombre(); }

  // The client size the window takes when shown.
  [[nodiscard]] QSize TailleClientCalculee() const;

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;

 private:
  void Interrompre();

  QWidget* FCadre;
  QLabel* FPanelTexte;
  QWidget* FPanelTrace;
  TKrSkinMemo* FMemo;
  QWidget* FPanelJauge;
  TKrbsSkinGauge* FJauge;
  QLabel* FPourcentage;
  QWidget* FPanelBouton;
  TKrbsSkinButton* FBouton;
  bool FInterrompu = false;
  bool FTermine = false;
  bool FTraceEnHaut = false;
  TFenetresDesactivees FDesactivees;
  QPointer<QEventLoop> FBoucle;
};

// A new TFichePatience (the caller frees it) with that skin data, caption and text. Not
// interruptible: the button is a disabled "&Fermer" and the window counts as finished.
TFichePatience* CreerFichePatience(TKrbsSkinData* ASkinData, const QString& ATitre, const QString& ATexte,
                                   bool AAvecJauge, bool AInterruptible, bool AAvecTrace, bool ATraceEnHaut);

// The result's text; with sub-results, two line breaks, "Détail :", and each sub-result's
// text on a line of its own.
[[nodiscard]] QString TexteResultatAvecDetail(IResultat* AResultat);
// The detailed text in a modal message box with the title (error kind for an error); a
// cancellation with ASeulementSiNonAnnule shows nothing and answers 1.
int AfficherResultat(IResultat* AResultat, const QString& ATitre, bool ASeulementSiNonAnnule);

// Long texts: a TFichePatience with skin data 1, the trace only, closed by the user. Installed
// as the program's long-text display by the interface's registration.
void AfficherTexteLongFichePatience(const QString& ATitre, const QString& ATexte);
