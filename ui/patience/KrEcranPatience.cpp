/*
 * Builds a wait window from stacked panels (text, trace, gauge, button) and runs it through an
 * operation. The creation routine sets which panels show, and the show event then sizes the window
 * from them and disables the other windows. A click on the button or a hide sets the interruption
 * flag, which the working code reads, and ends the final wait if one is running. That wait is a
 * local event loop entered after the work, and it needs the window to be visible. The last
 * routines put a result's text in a message box or a long text in the trace.
 */
#include "ui/patience/KrEcranPatience.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/graphics/Polices.h"
#include "ui/patience/KrMerePatience.h"
#include "ui/saisie/KrSkinMemo.h"
#include "ui/skin/I_GestionSkin.h"

namespace {

QWidget* Panel(QWidget* AParent, int ABordure) {
  auto* panel = new QWidget(AParent);
  panel->setContentsMargins(ABordure, ABordure, ABordure, ABordure);
  return panel;
}

}  // namespace

TFichePatience::TFichePatience(QWidget* AOwner) : TKrSkinFormArrondie(AOwner) {
  setObjectName(QStringLiteral("FichePatience"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SetCaption(QStringLiteral("Patientez"));
  SetResizeable(true);
  SetFermer(true);
  SetAide(false);
  SetConfiguration(false);
  setFont(PoliceArialPixels(16, true));
  // The height comes from the parts shown (a text alone is 51 high).
  setMinimumHeight(0);

  auto* disposition = new QVBoxLayout(this);
  disposition->setContentsMargins(0, 0, 0, 0);
  FCadre = Panel(this, KBordureCadre);
  disposition->addWidget(FCadre);
  auto* colonne = new QVBoxLayout(FCadre);
  colonne->setContentsMargins(FCadre->contentsMargins());
  colonne->setSpacing(0);

  FPanelTexte = new QLabel(QStringLiteral("Chargement..."), FCadre);
  FPanelTexte->setTextFormat(Qt::PlainText);
  FPanelTexte->setFixedHeight(41);
  FPanelTexte->setAlignment(Qt::AlignCenter);
  FPanelTexte->setFont(PoliceArialPixels(11, true));
  colonne->addWidget(FPanelTexte);

  FPanelTrace = Panel(FCadre, 4);
  auto* trace = new QVBoxLayout(FPanelTrace);
  trace->setContentsMargins(4, 4, 4, 4);
  auto* traceLigne = new QHBoxLayout();
  traceLigne->setSpacing(0);
  FMemo = new TKrSkinMemo(FPanelTrace);
  FMemo->setReadOnly(true);
  FMemo->setFont(PoliceArialPixels(12));
  FMemo->SetRayonCourbure(2);
  FMemo->SetCoinsArrondis(KTousCoinsArrondis);
  FMemo->SetLargeurBordure(1);
  FMemo->GetCouleurBordure().SetCouleurActive(0xB3B3B3);
  FMemo->GetCouleurBordure().SetCouleurInactive(0xB3B3B3);
  auto* barre = new TKrbsSkinScrollBar(Qt::Vertical, FPanelTrace);
  FMemo->SetVScrollBar(barre);
  traceLigne->addWidget(FMemo, 1);
  traceLigne->addWidget(barre);
  trace->addLayout(traceLigne);
  colonne->addWidget(FPanelTrace, 1);

  FPanelJauge = Panel(FCadre, 4);
  FPanelJauge->setFixedHeight(44);
  auto* jauge = new QHBoxLayout(FPanelJauge);
  jauge->setContentsMargins(4, 4, 4, 4);
  FJauge = new TKrbsSkinGauge(FPanelJauge);
  FJauge->SetMinMax(0, 100);
  FJauge->SetValue(0);
  jauge->addWidget(FJauge, 1);
  FPourcentage = new QLabel(QStringLiteral("0%"), FPanelJauge);
  jauge->addWidget(FPourcentage);
  colonne->addWidget(FPanelJauge);

  FPanelBouton = Panel(FCadre, 0);
  FPanelBouton->setFixedHeight(45);
  auto* ligne = new QHBoxLayout(FPanelBouton);
  ligne->setContentsMargins(0, 0, 0, 0);
  ligne->addStretch(1);
  FBouton = new TKrbsSkinButton(FPanelBouton);
  FBouton->setObjectName(QStringLiteral("BtnInterrompre"));
  FBouton->SetDefault(true);
  FBouton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  FBouton->SetCaption(LoadResString(KrPatience_RS_Interrompre));
  FBouton->AjusterLargeur();
  FBouton->OnClick = [this](QObject*) { Interrompre(); };
  ligne->addWidget(FBouton, 0, Qt::AlignVCenter);
  ligne->addStretch(1);
  colonne->addWidget(FPanelBouton);

  SetClientWidth(KLargeurCreation);
  SetClientHeight(KHauteurCreation);
}

TFichePatience::~TFichePatience() {
  // A window destroyed during the wait in TerminerTraitement ends that loop. Nothing after exec()
  // there touches the window, so the return is still valid.
  if (FBoucle) FBoucle->quit();
  // The focus leaves while the window is still whole: a focus change seen from the base
  // destructors would walk children that are being freed.
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) focus->clearFocus();
}

// Adds up the parts in use: text, gauge and trace give 51 + 44 + 300 = 395, and an enabled button
// makes it 440. The button counts by its enabled state, not by its panel's visibility. The panels
// are tested with isHidden() because isVisible() is false for every child until the window itself
// is shown. In width, a text of 600 pixels gives 600 + 20 + 10 = 630, while a short one falls back
// to 590 with the trace or 250 without.
QSize TFichePatience::TailleClientCalculee() const {
  const bool trace = !FPanelTrace->isHidden();
  const int hauteur = 45 * static_cast<int>(FBouton->isEnabled()) + 44 * static_cast<int>(!FPanelJauge->isHidden()) +
                      300 * static_cast<int>(trace) + 51;
  const int texte = QFontMetrics(FPanelTexte->font()).horizontalAdvance(FPanelTexte->text());
  const int largeur = std::max(texte + 2 * KBordureCadre + 10, trace ? 590 : 250);
  return {largeur, hauteur};
}

// The size is worked out at each show, so panels shown or hidden beforehand are taken into
// account.
void TFichePatience::showEvent(QShowEvent* AEvent) {
  FDesactivees.Desactiver(this);
  const QSize taille = TailleClientCalculee();
  SetClientHeight(taille.height());
  SetClientWidth(taille.width());
  TKrSkinFormArrondie::showEvent(AEvent);
}

// Since hiding counts as an interruption, closing the window also ends the loop TerminerTraitement
// waits in.
void TFichePatience::hideEvent(QHideEvent* AEvent) {
  FDesactivees.Reactiver();
  Interrompre();
  TKrSkinFormArrondie::hideEvent(AEvent);
}

// Stops no work by itself: the running operation has to read Interrompu(). The loop exists only
// during the final wait.
void TFichePatience::Interrompre() {
  FInterrompu = true;
  if (FBoucle) FBoucle->quit();
}

// No separator is added, so the caller supplies the line breaks. The immediate repaint shows the
// new text even while the caller is working without returning to the event loop.
void TFichePatience::AjouterTrace(const QString& ATexte) {
  const QString ancien = FMemo->toPlainText();
  FMemo->setPlainText(FTraceEnHaut ? ATexte + ancien : ancien + ATexte);
  if (FMemo->isVisible()) FMemo->repaint();
}

void TFichePatience::TerminerTraitement() {
  FTermine = true;
  // Forgets an interruption made during the work; otherwise the test below would skip the wait and
  // the user could not read the trace.
  FInterrompu = false;
  FBouton->setEnabled(true);
  FBouton->SetCaption(LoadResString(KrEcranPatience_RS_Fermer));
  AjouterTrace(LoadResString(KrEcranPatience_RS_FinDeTraitement) + QLatin1Char('\n'));
  // A window the user already closed (or never shown) cannot be closed again: nothing would
  // end the wait. Its closing stands for the interruption.
  if (!isVisible()) FInterrompu = true;
  if (FInterrompu) return;
  QEventLoop boucle;
  // The guarded pointer goes back to null when the local loop is destroyed, so a later Interrompre
  // finds no loop to quit.
  FBoucle = &boucle;
  boucle.exec();
}

// Everything is set before the window is shown, because showEvent computes the size from these
// visibilities and the button's state. With a trace and no interruption the button panel is
// visible but its button disabled, until TerminerTraitement enables it.
TFichePatience* CreerFichePatience(TKrbsSkinData* ASkinData, const QString& ATitre, const QString& ATexte,
                                   bool AAvecJauge, bool AInterruptible, bool AAvecTrace, bool ATraceEnHaut) {
  auto* fiche = new TFichePatience();
  if (ASkinData) fiche->SetKrSkinData(ASkinData);
  fiche->SetCaption(ATitre);
  fiche->PanelTexte()->setText(ATexte);
  fiche->PanelJauge()->setVisible(AAvecJauge);
  fiche->BtnInterrompre()->setEnabled(AInterruptible);
  fiche->PanelBouton()->setVisible(AAvecTrace || AInterruptible);
  fiche->SetTermine(!AInterruptible);
  fiche->PanelTrace()->setVisible(AAvecTrace);
  fiche->SetTraceEnHaut(ATraceEnHaut);
  if (!AInterruptible) fiche->BtnInterrompre()->SetCaption(LoadResString(KrEcranPatience_RS_Fermer));
  return fiche;
}

// A null result gives an empty text. A result "A" with sub-results "B" and "C" gives "A", a blank
// line, the detail heading, another blank line, then "B" and "C" on their own lines. Only the text
// of each listed sub-result is added; its own details are not expanded here.
QString TexteResultatAvecDetail(IResultat* AResultat) {
  if (!AResultat) return {};
  QString texte = AResultat->GetTexte();
  const IResultats details = AResultat->GetTousLesResultats();
  if (details.isEmpty()) return texte;
  texte += QStringLiteral("\n\n") + LoadResString(KrEcranPatience_RS_Detail) + QLatin1Char('\n');
  for (const IPtr<IResultat>& r : details) texte += QLatin1Char('\n') + r->GetTexte();
  return texte;
}

int AfficherResultat(IResultat* AResultat, const QString& ATitre, bool ASeulementSiNonAnnule) {
  // A null result also shows nothing and answers MR_Ok; it is tested first because the
  // cancellation test calls into the object.
  if (!AResultat || (ASeulementSiNonAnnule && AResultat->EstAnnulation())) return MR_Ok;
  const TypeGenreMessage genre = AResultat->EstErreur() ? GB_Information : GB_InformationOk;
  return AfficherMessage(true, TexteResultatAvecDetail(AResultat), ATitre, genre, BM_Ok);
}

void AfficherTexteLongFichePatience(const QString& ATitre, const QString& ATexte) {
  IPtr<IGestionSkin> skins = GetGestionSkin();
  std::unique_ptr<TFichePatience> fiche(
      CreerFichePatience(skins ? skins->GetSkinData(1) : nullptr, ATitre, ATexte, false, false, true, false));
  // Must come before TerminerTraitement, which returns at once for a window that is not visible.
  // The window is not modal: the loop in that call is what holds the caller, and the window is
  // freed on return, re-enabling whatever is still disabled.
  fiche->show();
  fiche->AjouterTrace(ATexte + QLatin1Char('\n'));
  fiche->TerminerTraitement();
}
