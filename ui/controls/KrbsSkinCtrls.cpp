/*
 * Draws a scroll bar, a gauge, two panels and a slider from the areas of a skin pack. Each paint
 * handler calls PreparerPeinture first, then asks for the skin object and skin data, and draws a
 * plain version when either is null; the panel edit needs only the colour scheme. Areas are drawn
 * back to front, so later ones cover earlier ones. The gauge alone keeps a picture between paints:
 * a recoloured copy of its bar, tied to the skin data it was read from.
 */
#include "ui/controls/KrbsSkinCtrls.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>

#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Lisibilite.h"
#include "ui/graphics/Polices.h"
#include "ui/graphics/UtilitairesAffichage.h"
#include "ui/graphics/UtilitairesCouleur.h"

namespace {
}  // namespace

// ---------------------------------------------------------------------------------------------
TKrbsSkinScrollBar::TKrbsSkinScrollBar(Qt::Orientation AOrientation, QWidget* AParent)
    : TKrbsSkinControle<QScrollBar>(AOrientation == Qt::Vertical ? QStringLiteral("vscrollbar")
                                                                 : QStringLiteral("hscrollbar"),
                                    true, AOrientation, AParent) {}

void TKrbsSkinScrollBar::paintEvent(QPaintEvent* AEvent) {
  // Must come before ObjetSkin: it may find the skin data among the parents, without which the
  // first paint would see no skin object.
  PreparerPeinture();
  const TObjetSkin* objet = ObjetSkin();
  TKrbsSkinData* skin = GetKrSkinData();
  if (objet == nullptr || skin == nullptr) {
    QScrollBar::paintEvent(AEvent);
    return;
  }
  QPainter p(this);
  const int mode = objet->ModeRetaillage;
  // A disabled bar ends here, before any arrow or thumb is placed.
  if (!isEnabled()) {
    if (const TZoneSkin* piste = objet->Zone(QStringLiteral("pisteInactive"), QStringLiteral("piste")))
      DessinerZone(p, *skin, *piste, rect(), mode, objet->Marges);
    return;
  }
  // The rectangles come from the current Qt style, which QScrollBar also uses to tell which part
  // is clicked, so the painted arrows and thumb stay under the places that react.
  QStyleOptionSlider option;
  initStyleOption(&option);
  auto zone = [&](const char* ANom, QStyle::SubControl APartie) {
    const TZoneSkin* z = objet->Zone(QString::fromLatin1(ANom));
    // A skin object may lack an arrow or thumb area; that part is then left as track.
    if (z == nullptr) return;
    const QRect r = style()->subControlRect(QStyle::CC_ScrollBar, &option, APartie, this);
    DessinerZone(p, *skin, *z, r, mode, objet->Marges);
  };
  if (const TZoneSkin* piste = objet->Zone(QStringLiteral("piste")))
    DessinerZone(p, *skin, *piste, rect(), mode, objet->Marges);
  zone("flecheArriere", QStyle::SC_ScrollBarSubLine);
  zone("flecheAvant", QStyle::SC_ScrollBarAddLine);
  zone("curseur", QStyle::SC_ScrollBarSlider);
}

// ---------------------------------------------------------------------------------------------
TKrbsSkinGauge::TKrbsSkinGauge(QWidget* AParent) : TKrbsSkinControle<QWidget>(QStringLiteral("gauge"), true, AParent) {
  resize(width(), 17);
}

// A maximum below the minimum is raised to it, since std::clamp needs ordered bounds:
// SetMinMax(10, 5) gives the range 10 to 10 and a value of 10.
void TKrbsSkinGauge::SetMinMax(int AMin, int AMax) {
  FMin = AMin;
  FMax = std::max(AMin, AMax);
  FValue = std::clamp(FValue, FMin, FMax);
  update();
}

// The value is held within the current range, so a wider range must be set before a value that
// needs it.
void TKrbsSkinGauge::SetValue(int AValue) {
  FValue = std::clamp(AValue, FMin, FMax);
  update();
}

// The bar copy already shows FKrCouleur, so that is the colour to replace, and it may only be
// overwritten after the recolouring. When no bar has been read yet, the colour is just stored and
// LireObjetSkin applies it.
void TKrbsSkinGauge::SetKrCouleur(TColor ACouleur) {
  if (ACouleur == FKrCouleur) return;
  TKrbsSkinData* skin = GetKrSkinData();
  if (skin != nullptr && !skin->SkinVide() && !FBarre.Empty())
    TKrbsSkinData::RecolorerCouleur(FBarre, FKrCouleur, false, ACouleur);
  FKrCouleur = ACouleur;
  update();
}

void TKrbsSkinGauge::LireObjetSkin(TKrbsSkinData* ASkinData) {
  // Noted before anything can fail, so that a skin without a usable bar is not read again at each
  // paint.
  FSkinLu = ASkinData;
  // The bar of the previous skin is dropped first; an early return below then leaves no bar rather
  // than an outdated one.
  FBarre.SetImage(QImage());
  const TObjetSkin* objet = ObjetSkin();
  if (ASkinData == nullptr || objet == nullptr) return;
  const TZoneSkin* barre = objet->Zone(QStringLiteral("barre"));
  if (barre == nullptr) return;
  const QImage image = ImageZone(*ASkinData, *barre);
  if (image.isNull()) return;
  // The gauge's own copy: recolouring it leaves the skin's picture alone.
  FBarre.SetImage(image.convertToFormat(QImage::Format_RGB32));
  QImage mesure = FBarre.Image();
  FDominante = TUtilitairesCouleur::CouleurDominante(mesure);
  if (FDominante != FKrCouleur && !ASkinData->SkinVide())
    TKrbsSkinData::RecolorerCouleur(FBarre, FDominante, false, FKrCouleur);
}

void TKrbsSkinGauge::paintEvent(QPaintEvent*) {
  PreparerPeinture();
  TKrbsSkinData* skin = GetKrSkinData();
  // The bar is read on the first paint after the skin data changes, once PreparerPeinture has
  // settled which data applies.
  if (skin != FSkinLu) LireObjetSkin(skin);
  const TObjetSkin* objet = ObjetSkin();
  QPainter p(this);
  const int etendue = FMax - FMin;
  // Width in proportion to the value, multiplied in 64 bits so that a large range cannot overflow:
  // a client 148 wide, range 0 to 100 and value 33 give 148 * 33 / 100 = 48. An empty range gives
  // width 0.
  auto partie = [&](const QRect& AClient) {
    QRect r = AClient;
    r.setWidth(etendue > 0 ? static_cast<int>(static_cast<qint64>(AClient.width()) * (FValue - FMin) / etendue) : 0);
    return r;
  };
  if (objet == nullptr || skin == nullptr) {
    p.fillRect(rect(), VersQColor(clBtnFace));
    p.setPen(VersQColor(JeuxCouleursNeutre().CouleurMoyen1));
    // A one-pixel outline covers one pixel more than its rectangle on the right and bottom, hence
    // the -1; the bar is then inset by 1 to stay inside the frame.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.fillRect(partie(rect().adjusted(1, 1, -1, -1)), VersQColor(FKrCouleur));
    return;
  }
  if (const TZoneSkin* fond = objet->Zone(QStringLiteral("fond")))
    DessinerZone(p, *skin, *fond, rect(), objet->ModeRetaillage, objet->Marges);
  // RectangleClient is given for the background at its own size, so its right and bottom edges
  // move by the difference in size. With a background 100 wide, a client 94 wide becomes 144 in a
  // gauge 150 wide.
  QRect client = objet->RectangleClient;
  if (const TZoneSkin* fond = objet->Zone(QStringLiteral("fond")); fond != nullptr && !client.isEmpty())
    client.adjust(0, 0, width() - fond->Rect.width(), height() - fond->Rect.height());
  else
    client = rect();
  const QRect barre = partie(client);
  if (!FBarre.Empty() && !barre.isEmpty())
    DessinerImageZone(p, FBarre.Image(), barre, objet->ModeRetaillage, objet->Marges);
}

// ---------------------------------------------------------------------------------------------
TKrbsSkinPanel::TKrbsSkinPanel(const QString& ANomObjet, QWidget* AParent)
    : TKrbsSkinControle<QWidget>(ANomObjet, true, AParent) {
  resize(width(), 17);
}

void TKrbsSkinPanel::SetCaption(const QString& ACaption) {
  FCaption = ACaption;
  update();
}

void TKrbsSkinPanel::paintEvent(QPaintEvent*) {
  PreparerPeinture();
  const TObjetSkin* objet = ObjetSkin();
  TKrbsSkinData* skin = GetKrSkinData();
  QPainter p(this);
  TColor texte = clBlack;
  if (objet != nullptr && skin != nullptr) {
    // A disabled panel falls back to "normal" when the skin has no "inactif" area; with neither,
    // only the caption is drawn.
    const TZoneSkin* zone = isEnabled() ? nullptr : objet->Zone(QStringLiteral("inactif"));
    if (zone == nullptr) zone = objet->Zone(QStringLiteral("normal"));
    if (zone != nullptr) DessinerZone(p, *skin, *zone, rect(), objet->ModeRetaillage, objet->Marges);
    texte = objet->Couleur(isEnabled() ? QStringLiteral("texte") : QStringLiteral("texteInactif"), texte);
  } else {
    p.fillRect(rect(), VersQColor(clBtnFace));
  }
  if (!FCaption.isEmpty()) {
    p.setFont(font());
    p.setPen(VersQColor(texte));
    TKrEcrireTexte::AfficherChaineDansCanvas(p, rect(), FCaption, Qt::AlignCenter);
  }
}

TKrbsSkinPanelEdit::TKrbsSkinPanelEdit(QWidget* AParent) : TKrbsSkinPanel(QStringLiteral("paneledit"), AParent) {
  setFont(PoliceArial(8, true));
}

// The cast matters: with several base classes, the address of the interface part can differ from
// that of the object, and the caller reads the pointer as that interface. Other identifiers go to
// the skin link.
int32_t TKrbsSkinPanelEdit::QueryInterface(const TGUID& iid, void** obj) {
  if (obj != nullptr && iid == IControleFacadeEdition::IID) {
    *obj = static_cast<IControleFacadeEdition*>(this);
    return S_OK_;
  }
  return TSkinnableDeleguePack::QueryInterface(iid, obj);
}

// In a panel of 150 by 17 the editor gets 146 by 15, starting at (2, 1).
void TKrbsSkinPanelEdit::ZoneEdition(QRect& ARect) { ARect = rect().adjusted(2, 1, -2, -1); }

void TKrbsSkinPanelEdit::paintEvent(QPaintEvent*) {
  PreparerPeinture();
  TKrbsSkinData* skin = GetKrSkinData();
  const TJeuxCouleurs& jeu = skin != nullptr ? skin->SkinJeuxCouleurs() : JeuxCouleursNeutre();
  const bool actif = isEnabled();
  const TColor fond = actif ? clWhite : jeu.CouleurLegere;
  QPainter p(this);
  p.fillRect(rect(), VersQColor(fond));
  p.setPen(VersQColor(actif ? jeu.CouleurFoncee : jeu.CouleurMoyen1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (Caption().isEmpty()) return;
  p.setFont(font());
  // The text colour is worked out against the very colour filled above, so both must change
  // together.
  p.setPen(VersQColor(CouleurTexteLisible(actif ? clBlack : jeu.CouleurFoncee, {fond})));
  TKrEcrireTexte::AfficherChaineDansCanvas(p, rect(), Caption(), Qt::AlignCenter);
}

// ---------------------------------------------------------------------------------------------
TKrbsSkinSlider::TKrbsSkinSlider(QWidget* AParent)
    : TKrbsSkinControle<QSlider>(QStringLiteral("slider"), false, Qt::Horizontal, AParent) {
  resize(width(), 17);
  // The background colour is taken when the skin data is initialised, not at each paint; until
  // then it stays clBtnFace.
  SetOnInitialiseSkinData([this](TKrbsSkinData* ASkinData) {
    FCouleurFond = ASkinData->SkinJeuxCouleurs().CouleurLight;
    update();
  });
}

void TKrbsSkinSlider::paintEvent(QPaintEvent* AEvent) {
  PreparerPeinture();
  const TObjetSkin* objet = ObjetSkin();
  TKrbsSkinData* skin = GetKrSkinData();
  if (objet == nullptr || skin == nullptr) {
    QSlider::paintEvent(AEvent);
    return;
  }
  QPainter p(this);
  p.fillRect(rect(), VersQColor(FCouleurFond));
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect curseur = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  if (const TZoneSkin* piste = objet->Zone(QStringLiteral("piste"))) {
    // The track keeps the height of its area and is centred; only its width follows the slider.
    const int h = piste->Rect.height();
    DessinerZone(p, *skin, *piste, QRect(0, (height() - h) / 2, width(), h), objet->ModeRetaillage, objet->Marges);
  }
  const TZoneSkin* zone = underMouse() ? objet->Zone(QStringLiteral("curseurSurvol"), QStringLiteral("curseur"))
                                       : objet->Zone(QStringLiteral("curseur"));
  if (zone != nullptr) {
    const QSize t = zone->Rect.size();
    // Only the horizontal centre comes from Qt's handle; size and height come from the skin. A
    // handle centred at x = 60 and an area 11 wide start the thumb at 60 - 5 = 55.
    const QRect r(curseur.center().x() - t.width() / 2, (height() - t.height()) / 2, t.width(), t.height());
    DessinerZone(p, *skin, *zone, r, 1, objet->Marges);
  }
}
