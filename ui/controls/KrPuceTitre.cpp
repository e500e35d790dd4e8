/*
 * Draws a title line off-screen and copies it to the widget, the base class doing all layout and
 * painting while virtual getters supply the bullet and the rule. The middle class stores the
 * bullet picture and the rule's look, and the skinned class fills both from the skin data. While
 * FVertAutoSize is on, AjusterHauteur brings the height back to what font and pictures need after
 * a resize, a font change or a new bullet. In the skinned title the lookup must come before the
 * paint, as it decides the bullet's size and image.
 */
#include "ui/controls/KrPuceTitre.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "ui/controls/KrSkinCheckBox.h"
#include "ui/controls/PeintureSkin.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"
#include "ui/graphics/UtilitairesAffichage.h"

TKrCustomPuceTitre::TKrCustomPuceTitre(QWidget* AParent) : QWidget(AParent) {
  setFont(PoliceArial(8));
}

void TKrCustomPuceTitre::SetCaption(const QString& ACaption) {
  FCaption = ACaption;
  update();
}

void TKrCustomPuceTitre::SetVertAutoSize(bool v) {
  FVertAutoSize = v;
  AjusterHauteur();
  update();
}

// Only the pointer is kept, and both HauteurAutomatique and paintEvent read through it: the
// picture must outlive the label or be reset to null first.
void TKrCustomPuceTitre::SetSecondeImage(const TGraphic* AImage) {
  FSecondeImage = AImage;
  update();
}

void TKrCustomPuceTitre::SetTransparent(bool v) {
  FTransparent = v;
  update();
}

void TKrCustomPuceTitre::SetColor(TColor AColor) {
  FColor = AColor;
  update();
}

// The text height is measured on the letter W, so it depends on the font and not on the caption,
// and SetCaption needs no more than a repaint. A bullet of 8, a text height of 14 and no second
// picture give max(8, 14, 0) + 3 = 17.
int TKrCustomPuceTitre::HauteurAutomatique() const {
  const int h = TKrRetaillageObjet::HauteurTexteSelonPolice(font(), QStringLiteral("W"));
  const int seconde = FSecondeImage != nullptr ? FSecondeImage->Height() : 0;
  return std::max({HauteurPuce(), h, seconde}) + 3;
}

// The resize leads back here through resizeEvent. The comparison with the current height ends that
// loop, since the automatic height does not depend on the width.
void TKrCustomPuceTitre::AjusterHauteur() {
  if (FVertAutoSize && HauteurAutomatique() != height()) resize(width(), HauteurAutomatique());
}

void TKrCustomPuceTitre::changeEvent(QEvent* AEvent) {
  QWidget::changeEvent(AEvent);
  if (AEvent->type() == QEvent::FontChange) AjusterHauteur();
}

void TKrCustomPuceTitre::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  AjusterHauteur();
}

void TKrCustomPuceTitre::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  const int H = TKrRetaillageObjet::HauteurTexteSelonPolice(font(), QStringLiteral("W"));
  const int T = TKrRetaillageObjet::LargeurTexteSelonPolice(font(), FCaption);
  // The vertical middle of the text line, on which bullet and second picture are centred. With
  // height 17 and H 14 it is 10, and an 8-pixel bullet covers y 6 to 13.
  const int m = height() - H / 2;
  const bool droiteAGauche = layoutDirection() == Qt::RightToLeft;
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The inner block destroys this painter before the finished image is drawn on the widget.
    QPainter p(&image);
    if (FTransparent)
      TKrDessinerObjet::DoTrans(p, this, true);
    else
      p.fillRect(rect(), VersQColor(FColor));
    const int bw = LargeurPuce(), bh = HauteurPuce();
    const QRect puce = droiteAGauche ? QRect(width() - bw, m - bh / 2, bw, bh) : QRect(0, m - bh / 2, bw, bh);
    const int largeurPuce = bw + 6;
    // With width 200, an 8-pixel bullet and T = 50, the text starts at 8 + 6 = 14, or right to
    // left at 200 - 14 - 50 = 136. The max keeps the start of an overlong text from going below 0.
    QRect texte = droiteAGauche ? QRect(std::max(0, width() - largeurPuce - T), height() - H, T, H)
                                : QRect(largeurPuce, height() - H, T, H);
    // QRect::right() is the last pixel inside, hence the + 1 before the gap of 2: in the example
    // the text ends at 63 and the rule starts at 66.
    int finContenu = droiteAGauche ? texte.left() - 5 : texte.right() + 1 + 2;
    QRect seconde;
    if (FSecondeImage != nullptr && !FSecondeImage->Empty()) {
      const int sw = FSecondeImage->Width(), sh = FSecondeImage->Height();
      seconde = droiteAGauche ? QRect(texte.left() - 4 - sw, m - sh / 2, sw, sh) : QRect(texte.right() + 1 + 4, m - sh / 2, sw, sh);
      finContenu = droiteAGauche ? seconde.left() - 2 : seconde.right() + 1 + 2;
    }
    if (const TGraphic* g = GraphiquePuce(); g != nullptr && !g->Empty())
      p.drawImage(puce.topLeft(), g->Transparent() ? ImageAvecTransparence(g->Image(), g->TransparentColor()) : g->Image());
    if (!seconde.isEmpty()) p.drawImage(seconde.topLeft(), ImageAvecTransparence(FSecondeImage->Image(), FSecondeImage->TransparentColor()));
    // The rule: LargeurTrait high, its bottom 3 pixels above the label's bottom.
    const int epaisseur = LargeurTraitPeinte();
    const int basTrait = height() - 3;
    // At height 17 a rule of 1 pixel covers y 13 only, here from x 66 to 199. When the content
    // leaves no room, right falls before left, isValid() fails and no rule is drawn.
    const QRect trait = droiteAGauche ? QRect(QPoint(0, basTrait - epaisseur), QPoint(finContenu - 1, basTrait - 1))
                                      : QRect(QPoint(finContenu, basTrait - epaisseur), QPoint(width() - 1, basTrait - 1));
    if (epaisseur > 0 && trait.isValid()) p.fillRect(trait, VersQColor(CouleurTraitPeinte()));
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(texte, Qt::AlignBottom | Qt::TextSingleLine | (droiteAGauche ? Qt::AlignRight : Qt::AlignLeft), FCaption);
  }
  QPainter ecran(this);
  ecran.drawImage(0, 0, image);
}

// ---------------------------------------------------------------------------------------------
TKrPuceTitre::TKrPuceTitre(QWidget* AParent)
    : TKrCustomPuceTitre(AParent), FCouleurTrait(JeuxCouleursNeutre().CouleurMoyen1) {}

void TKrPuceTitre::SetCouleurTrait(TColor c) {
  FCouleurTrait = c;
  update();
}

void TKrPuceTitre::SetLargeurTrait(int v) {
  FLargeurTrait = v;
  update();
}

void TKrPuceTitre::SetPicture(const TGraphic* APicture) {
  if (APicture == nullptr)
    FPicture.SetImage(QImage());
  else if (APicture != &FPicture)
    FPicture.Assign(*APicture);
  AjusterHauteur();
  update();
}

// ---------------------------------------------------------------------------------------------
TKrSkinPuceTitre::TKrSkinPuceTitre(QWidget* AParent) : TKrPuceTitre(AParent), TSkinnableDelegue(this) {
  SetOnInitialiseSkinData([this](TKrbsSkinData* s) {
    // Forces a new search even if the skin pointer is the same, because its content may have
    // changed.
    FCherche = false;
    ChercherElement();
    SetColor(s->SkinJeuxCouleurs().CouleurLight);
    SetCouleurTrait(s->SkinJeuxCouleurs().CouleurMoyen1);
    if (GetUseSkinFont()) {
      TColor couleur = clBlack;
      PrendrePoliceSkin(*this, *s, KPolice, couleur);
      QPalette pal = palette();
      // The base paintEvent takes its pen from this palette role, so the skin's text colour has to
      // go there.
      pal.setColor(QPalette::WindowText, VersQColor(couleur));
      setPalette(pal);
    }
  });
  // Gives the label its default disc, and the height that goes with it, before any skin data
  // arrives.
  ConstruirePuce();
}

int TKrSkinPuceTitre::LargeurPuce() const { return FAvecElement ? FRectElement.width() : KTaillePuceParDefaut; }
int TKrSkinPuceTitre::HauteurPuce() const { return FAvecElement ? FRectElement.height() : KTaillePuceParDefaut; }

void TKrSkinPuceTitre::ChercherElement() {
  TKrbsSkinData* skin = GetKrSkinData();
  // The search runs once per skin pointer, a null one included. Without this return every paint
  // would rebuild the picture, and SetPicture would ask for yet another paint.
  if (FCherche && skin == FSkinCherche) return;
  FCherche = true;
  FSkinCherche = skin;
  FAvecElement = false;
  FImageElement = QImage();
  if (skin != nullptr && !skin->SkinVide()) {
    if (const TObjetSkin* objet = skin->ObjetSkin(QStringLiteral("puce"))) {
      if (const TZoneSkin* zone = objet->Zone(QStringLiteral("normal"))) {
        FAvecElement = true;
        FRectElement = zone->Rect;
        FCouleurTransparente = objet->Couleur(QStringLiteral("transparente"), 0);
        FImageElement = ImageZone(*skin, *zone);
      }
    }
  }
  ConstruirePuce();
}

// The disc is drawn in the size the getters report, so the picture matches the space paintEvent
// reserves for it.
void TKrSkinPuceTitre::ConstruirePuce() {
  TBitmap puce;
  const int w = LargeurPuce(), h = HauteurPuce();
  if (!FAvecElement || FImageElement.isNull() || FRectElement.isEmpty()) {
    QImage disque(w, h, QImage::Format_RGB32);
    // The image has no alpha channel: the fuchsia around the disc becomes transparent through the
    // colour key set below. The painter is not antialiased, so no blended edge pixels escape the
    // key.
    disque.fill(VersQColor(clFuchsia));
    QPainter p(&disque);
    p.setPen(Qt::NoPen);
    p.setBrush(VersQColor(JeuxCouleursNeutre().CouleurMoyen1));
    p.drawEllipse(0, 0, w, h);
    p.end();
    puce.SetImage(disque);
    puce.SetTransparent(true);
    puce.SetTransparentColor(clFuchsia);
  } else {
    puce.SetImage(FImageElement);
    // 0, also the default when the skin object gives no such colour, means that the zone is drawn
    // opaque.
    puce.SetTransparent(FCouleurTransparente != 0);
    puce.SetTransparentColor(FCouleurTransparente);
  }
  SetPicture(&puce);
}

void TKrSkinPuceTitre::paintEvent(QPaintEvent* AEvent) {
  // Fetching the skin data may run the handler above; ChercherElement then catches a skin pointer
  // that changed without it.
  SkinInformations().InitSiNecessaire();
  ChercherElement();
  TKrPuceTitre::paintEvent(AEvent);
}
