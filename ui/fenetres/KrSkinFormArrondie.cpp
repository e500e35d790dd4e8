/*
 * Ties a rounded window to the skin data and to the title band it creates. Skin data arrives
 * through the handler registered at initialisation, which recolours the window and then calls the
 * optional callback. The caption, button and picture setters keep no copy here: they write to the
 * band, then call PosterDisposition(). Activation events are passed on to the band, which picks
 * its own colours.
 */
#include "ui/fenetres/KrSkinFormArrondie.h"

TKrSkinFormArrondie::TKrSkinFormArrondie(QWidget* AOwner)
    : TKrCustomFormArrondie(AOwner, TSansInitialisation{}), TSkinnableDelegue(this) {
  // Called from this body, where virtual calls reach this class's overrides; inside a base
  // constructor they would stop at the base versions, CreerBarreDeTitre() included.
  InitialiserFormeArrondie();
  Disposer();
}

int32_t TKrSkinFormArrondie::QueryInterface(const TGUID& iid, void** obj) {
  if (TSkinnableDelegue::QueryInterface(iid, obj) == S_OK_) return S_OK_;
  return TArrondissableDelegue::QueryInterface(iid, obj);
}

void TKrSkinFormArrondie::InitialiserFormeArrondie() {
  OnPostInitSkinData = nullptr;
  TKrCustomFormArrondie::InitialiserFormeArrondie();
  SetOnInitialiseSkinData([this](TKrbsSkinData* s) { SkinRecue(s); });
  setMinimumSize(100, 100);
}

TKrCustomPanelTitre* TKrSkinFormArrondie::CreerBarreDeTitre() { return new TKrSkinPanelTitreDlg(this); }

// Null when the band is of another class, which an override of CreerBarreDeTitre() can cause, so
// callers must test the result.
TKrSkinPanelTitreDlg* TKrSkinFormArrondie::BandeDlg() const {
  return dynamic_cast<TKrSkinPanelTitreDlg*>(BarreDeTitre());
}

void TKrSkinFormArrondie::SkinRecue(TKrbsSkinData* ASkinData) {
  const TJeuxCouleurs& jeu = ASkinData->SkinJeuxCouleurs();
  SetColor(jeu.CouleurLight);
  GetCouleurBordure().SetCouleurActive(jeu.CouleurFoncee);
  update();
  // Comes last, so a handler can replace the colours set just above.
  if (OnPostInitSkinData) OnPostInitSkinData(ASkinData);
}

QString TKrSkinFormArrondie::Caption() const { return BarreDeTitre()->Caption(); }

void TKrSkinFormArrondie::SetCaption(const QString& ACaption) {
  BarreDeTitre()->SetCaption(ACaption);
  setWindowTitle(ACaption);
  PosterDisposition();
}

bool TKrSkinFormArrondie::Aide() const { return BarreDeTitre()->BoutonAide(); }
void TKrSkinFormArrondie::SetAide(bool v) {
  BarreDeTitre()->SetBoutonAide(v);
  PosterDisposition();
}
bool TKrSkinFormArrondie::Configuration() const { return BarreDeTitre()->BoutonConfiguration(); }
void TKrSkinFormArrondie::SetConfiguration(bool v) {
  BarreDeTitre()->SetBoutonConfiguration(v);
  PosterDisposition();
}
bool TKrSkinFormArrondie::Maximiser() const { return BarreDeTitre()->BoutonMaximiser(); }
void TKrSkinFormArrondie::SetMaximiser(bool v) {
  BarreDeTitre()->SetBoutonMaximiser(v);
  PosterDisposition();
}
bool TKrSkinFormArrondie::Fermer() const { return BarreDeTitre()->BoutonFermer(); }
void TKrSkinFormArrondie::SetFermer(bool v) {
  BarreDeTitre()->SetBoutonFermer(v);
  PosterDisposition();
}

void TKrSkinFormArrondie::SetImage(const TGraphic* AImage) {
  BarreDeTitre()->SetImage(AImage);
  PosterDisposition();
}

// The handler itself is the state: any function set on OnDblClick reads as true.
bool TKrSkinFormArrondie::DblClickTitreMaximiser() const { return static_cast<bool>(BarreDeTitre()->OnDblClick); }

void TKrSkinFormArrondie::SetDblClickTitreMaximiser(bool v) {
  if (v)
    BarreDeTitre()->OnDblClick = [this](QObject*) { BoutonMaximiserClick(); };
  else
    BarreDeTitre()->OnDblClick = nullptr;
}

bool TKrSkinFormArrondie::event(QEvent* AEvent) {
  const bool r = TKrCustomFormArrondie::event(AEvent);
  if (AEvent->type() == QEvent::WindowActivate || AEvent->type() == QEvent::WindowDeactivate) {
    const bool active = AEvent->type() == QEvent::WindowActivate;
    // The band starts out active, so a first activation changes nothing; the test avoids
    // reapplying pictures, colours and font when the state already matches.
    if (TKrSkinPanelTitreDlg* bande = BandeDlg(); bande != nullptr && bande->Active() != active) {
      bande->SetActive(active);
      bande->update();
    }
  }
  return r;
}

void TKrSkinFormArrondie::paintEvent(QPaintEvent* AEvent) {
  // Runs before the base paints, so colours delivered during this call are used in the same pass.
  SkinInformations().InitSiNecessaire();
  TKrCustomFormArrondie::paintEvent(AEvent);
}
