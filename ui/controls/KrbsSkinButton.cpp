/*
 * Implements a push button on a bare QWidget. Mouse, keyboard and dialog keys change FDown and
 * FHot and end in Click, which hands the modal result to the dialog and runs the handler or the
 * action. Painting reads the same flags through AspectEnfonce to choose zone, colours and glyph
 * cell. Radio groups and alignment groups have no registry: they are found by scanning the
 * parent's direct children for an equal index. Click may destroy the button, so callers touch no
 * member after it.
 */
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/EnfantsDirects.h"

#include <QBitmap>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/controls/PeintureSkin.h"
#include "ui/graphics/Lisibilite.h"
#include "ui/graphics/Polices.h"
#include "ui/graphics/UtilitairesAffichage.h"

namespace {
// Colours for painting without a skin; the last one also draws a disabled caption there.
constexpr TColor KCadreMarine = 0x800000;
constexpr TColor KFondEnfonce = 0xB59385;
constexpr TColor KFondSurvol = 0xD2BDB6;
constexpr TColor clBtnShadowBouton = 0xFF000010;

QFont PoliceObjet(const TPoliceSkin& APolice) {
  QFont f(APolice.Nom);
  // Qt refuses point sizes of zero or less, so a height of 0 becomes 1.
  f.setPointSize(std::max(1, APolice.Hauteur));
  f.setBold(APolice.Gras);
  f.setItalic(APolice.Italique);
  return f;
}
}  // namespace

TKrbsSkinButton::TKrbsSkinButton(QWidget* AParent)
    : QWidget(AParent), TControleSkinPack(TClassePack::Controle), TSkinnableDeleguePack(this) {
  setFont(PoliceArial(8));
  setGeometry(x(), y(), 75, 26);
  setFocusPolicy(Qt::StrongFocus);
  // enterEvent and leaveEvent request the hover repaints themselves, so Qt's automatic ones are
  // not needed.
  setAttribute(Qt::WA_Hover, false);
}

TKrbsSkinButton::~TKrbsSkinButton() = default;

void TKrbsSkinButton::SetCaption(const QString& ACaption) {
  if (ACaption == FCaption) return;
  FCaption = ACaption;
  AjusterLargeur();
  update();
}

void TKrbsSkinButton::SetUseSkinSize(bool v) {
  FUseSkinSize = v;
  // Forgetting which skin data the mask came from makes AjusterASkin rebuild it at the next paint,
  // even at an unchanged size.
  FSkinMasque = nullptr;
  update();
}

void TKrbsSkinButton::SetCanFocused(bool v) {
  FCanFocused = v;
  setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
}

void TKrbsSkinButton::SetDown(bool ADown) {
  FDown = ADown;
  update();
  // The siblings are released through SetDown(false), which never reaches this branch, so the
  // calls do not bounce back. Their Click is not fired.
  if (ADown && FGroupIndex != 0 && !FAllowAllUp) LibererGroupe();
}

void TKrbsSkinButton::LibererGroupe() {
  if (parentWidget() == nullptr) return;
  for (auto* b : EnfantsDirects<TKrbsSkinButton>(parentWidget()))
    if (b != this && b->FGroupIndex == FGroupIndex && b->FDown) b->SetDown(false);
}

void TKrbsSkinButton::SetGroupIndex(int AGroupIndex) {
  FGroupIndex = AGroupIndex;
  // Going back to group 0 does not restore the focus; that takes a call to SetCanFocused(true).
  if (AGroupIndex != 0) SetCanFocused(false);
  update();
}

void TKrbsSkinButton::SetGlyph(const TGraphic* AGlyph) {
  if (AGlyph == nullptr)
    FGlyph.SetImage(QImage());
  else
    FGlyph.Assign(*AGlyph);
  update();
}

void TKrbsSkinButton::SetNumGlyphs(int ANumGlyphs) {
  // The lower bound matters: DessinerTexteEtGlyphe divides the strip's width by this number.
  FNumGlyphs = std::clamp(ANumGlyphs, 1, 4);
  update();
}

bool TKrbsSkinButton::SetMargin(int AMargin) {
  if (AMargin < -1) return false;
  FMargin = AMargin;
  update();
  return true;
}

void TKrbsSkinButton::SetSpacing(int ASpacing) {
  FSpacing = ASpacing;
  update();
}

void TKrbsSkinButton::SetLayout(TButtonLayout ALayout) {
  FLayout = ALayout;
  update();
}

void TKrbsSkinButton::SetDefault(bool ADefault) {
  FDefault = ADefault;
  // For a focusable button the active default depends on which widget has the focus, so the
  // dispatcher is notified; an unfocusable one takes the value directly.
  if (FCanFocused)
    TDispatcheurDialogue::NotifierFocus(this);
  else
    FDefaultActif = ADefault;
}

void TKrbsSkinButton::SetCharteGraphique(bool v) {
  FCharteGraphique = v;
  AjusterLargeur();
}

void TKrbsSkinButton::SetGroupeAlignement(TLeftRight AGroupeAlignement) {
  FGroupeAlignement = AGroupeAlignement;
  // Only the side is stored here. No button moves until the next AlignerGroupe.
  if (FGroupeAlignementIndex == -1 || parentWidget() == nullptr) return;
  for (auto* b : EnfantsDirects<TKrbsSkinButton>(parentWidget()))
    if (b->FGroupeAlignementIndex == FGroupeAlignementIndex) b->FGroupeAlignement = AGroupeAlignement;
}

void TKrbsSkinButton::SetGroupeAlignementIndex(int AIndex) {
  FGroupeAlignementIndex = AIndex;
  if (AIndex != -1) AlignerGroupe();
}

int TKrbsSkinButton::LargeurPreferee() const {
  const int texte = TKrRetaillageObjet::LargeurTexteSelonPolice(font(), FCaption);
  // A 40-pixel caption of 5 characters gives 70, raised to 75; 100 pixels with 12 characters give
  // 130; 200 pixels with 30 characters give 260. The "&" marks count as characters.
  return std::max(75, texte + (FCaption.size() < 26 ? 30 : 60));
}

void TKrbsSkinButton::AjusterLargeur() {
  if (!FCharteGraphique) return;
  const int largeur = LargeurPreferee();
  if (largeur == width()) return;
  // At x 200 and width 75, a new width of 130 moves x to 145, so the right edge stays at 275.
  if (FGroupeAlignement == taRightJustify)
    setGeometry(x() + width() - largeur, y(), largeur, height());
  else
    resize(largeur, height());
  if (FGroupeAlignementIndex != -1) AlignerGroupe();
}

void TKrbsSkinButton::AlignerGroupe() {
  if (parentWidget() == nullptr || FGroupeAlignementIndex == -1) return;
  QList<TKrbsSkinButton*> groupe;
  for (auto* b : EnfantsDirects<TKrbsSkinButton>(parentWidget()))
    if (b->FGroupeAlignementIndex == FGroupeAlignementIndex) groupe.append(b);
  // The current positions decide the order; buttons at the same x keep their order among the
  // parent's children.
  std::stable_sort(groupe.begin(), groupe.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
  const auto moi = groupe.indexOf(this);
  // Packing starts at this button and runs away from the anchored side. With three 75-pixel
  // buttons, this one in the middle and the right one at x 300, this one goes to 225 and the left
  // one to 150. Buttons between this one and the anchored side stay put.
  if (FGroupeAlignement == taRightJustify) {
    for (qsizetype i = groupe.size() - 2; i >= 0; --i)
      if (i <= moi) groupe[i]->move(groupe[i + 1]->x() - groupe[i]->width(), groupe[i]->y());
  } else {
    for (qsizetype i = 1; i < groupe.size(); ++i)
      if (i >= moi) groupe[i]->move(groupe[i - 1]->x() + groupe[i - 1]->width(), groupe[i]->y());
  }
}

void TKrbsSkinButton::Click() {
  QPointer<TKrbsSkinButton> moi(this);
  QPointer<QDialog> dialogue = qobject_cast<QDialog*>(window());
  // The result is set before the handler runs, so the handler can change it, or set it back to
  // mrNone to keep the dialog open.
  if (FCanFocused && dialogue != nullptr) dialogue->setResult(FModalResult);
  // When both a handler and an action exist, the handler runs alone and the action is not
  // triggered.
  if (OnClick && FAction != nullptr) {
    OnClick(this);
  } else if (FAction != nullptr) {
    FAction->trigger();
  } else if (OnClick) {
    OnClick(this);
  }
  // The handler may have closed and freed the dialog, and the button with it.
  if (moi == nullptr || dialogue == nullptr) return;
  // The visibility test avoids a second done() when the handler has already closed the dialog.
  if (FCanFocused && FModalResult != mrNone && dialogue->result() != mrNone && dialogue->isVisible())
    dialogue->done(dialogue->result());
}

void TKrbsSkinButton::CalculerPositions(const QSize& AGlyphe, const QSize& ATexte, int AMargin, int ASpacing,
                                        TButtonLayout ALayout, const QRect& ARect, QPoint& APosGlyphe,
                                        QPoint& APosTexte) {
  const int gw = AGlyphe.width(), gh = AGlyphe.height(), tw = ATexte.width(), th = ATexte.height();
  const int gauche = ARect.left(), haut = ARect.top();
  // These are one past the last pixel, unlike QRect::right() and bottom(), so widths subtract
  // without a correction.
  const int droite = ARect.left() + ARect.width(), bas = ARect.top() + ARect.height();
  const int cx = (gauche + droite) / 2, cy = (haut + bas) / 2;
  const int m = AMargin, s = ASpacing;
  // With a fixed margin the glyph sits at that distance from its edge and the text follows. In a
  // 100x26 rectangle at the origin, a 16x16 glyph, a 40x12 text, margin 4 and spacing 4 put the
  // glyph at (4, 5) and the text at (24, 7).
  if (m != -1) {
    switch (ALayout) {
      case blGlyphLeft:
        APosGlyphe = {gauche + m, cy - gh / 2};
        APosTexte = {gauche + m + gw + s, cy - th / 2};
        break;
      case blGlyphRight:
        APosGlyphe = {droite - gw - m, cy - gh / 2};
        APosTexte = {APosGlyphe.x() - s - tw, cy - th / 2};
        break;
      case blGlyphTop:
        APosGlyphe = {cx - gw / 2, haut + m};
        APosTexte = {cx - tw / 2, APosGlyphe.y() + gh + s};
        break;
      case blGlyphBottom:
        APosGlyphe = {cx - gw / 2, bas - gh - m};
        APosTexte = {cx - tw / 2, APosGlyphe.y() - s - th};
        break;
    }
    return;
  }
  // Half the size of glyph, gap and text together. With the same sizes w is 30 around a centre of
  // 50: the glyph starts at 20, the text at 40 and ends at 80. An odd total loses its spare pixel
  // from the gap. The spacing counts even when there is no glyph.
  const int w = (gw + tw + s) / 2, h = (th + gh + s) / 2;
  switch (ALayout) {
    case blGlyphLeft:
      APosGlyphe = {cx - w, cy - gh / 2};
      APosTexte = {cx + w - tw, cy - th / 2};
      break;
    case blGlyphRight:
      APosTexte = {cx - w, cy - th / 2};
      APosGlyphe = {cx + w - gw, cy - gh / 2};
      break;
    case blGlyphTop:
      APosGlyphe = {cx - gw / 2, cy - h};
      APosTexte = {cx - tw / 2, cy + h - th};
      break;
    case blGlyphBottom:
      APosTexte = {cx - tw / 2, cy - h};
      APosGlyphe = {cx - gw / 2, cy + h - gh};
      break;
  }
}

int TKrbsSkinButton::NumeroGlyphe(bool AEnfonce, bool AHot) const {
  // Pressed goes before hot, and hot before disabled. A state whose cell is lacking falls through:
  // with 2 cells, a pressed enabled button shows cell 1.
  if (AEnfonce && FNumGlyphs > 2) return 3;
  if (AHot && FNumGlyphs > 3) return 4;
  if (isEnabled() || FNumGlyphs < 2) return 1;
  return 2;
}

bool TKrbsSkinButton::AspectEnfonce() const {
  if (!FDown) return false;
  if (FGroupIndex != 0) return true;
  // An ordinary button that is down looks pressed under the pointer, or when it has the focus and
  // no mouse press is in progress, which covers the Space key.
  return FHot || (hasFocus() && FCanFocused && !FSourisTenue);
}

bool TKrbsSkinButton::PeutPrendreFocus() const {
  return FCanFocused && isEnabled() && isVisible() && window()->isEnabled();
}

bool TKrbsSkinButton::ToucheDialogue(const QKeyEvent& AEvent) {
  const int k = AEvent.key();
  if (k == Qt::Key_Return || k == Qt::Key_Enter) {
    // Focusability is not required here, so an unfocusable default button still answers Enter.
    // Escape below does require it.
    if (FDefaultActif && isEnabled() && isVisible()) {
      Click();
      return true;
    }
    return false;
  }
  if (k == Qt::Key_Escape && FCancel && FCanFocused &&
      (AEvent.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0 && PeutPrendreFocus()) {
    Click();
    return true;
  }
  return false;
}

bool TKrbsSkinButton::CaractereDialogue(QChar ACaractere) {
  const QChar acc = Accelerateur(FCaption);
  if (acc.isNull() || acc != ACaractere || !PeutPrendreFocus()) return false;
  // Moving the focus runs other widgets' handlers, which may delete this button; the key still
  // counts as handled.
  QPointer<TKrbsSkinButton> moi(this);
  setFocus(Qt::ShortcutFocusReason);
  if (moi != nullptr) Click();
  return true;
}

void TKrbsSkinButton::ChangementFocus(QWidget* ANouveau) {
  const bool avant = FDefaultActif;
  // While a button of this class has the focus, it alone takes Enter. With a default OK and the
  // focus on Cancel, Enter goes to Cancel; once the focus moves to an edit, or to nothing, OK
  // takes it again.
  if (dynamic_cast<TKrbsSkinButton*>(ANouveau) != nullptr)
    FDefaultActif = ANouveau == this;
  else
    FDefaultActif = FDefault;
  if (avant != FDefaultActif) update();
}

void TKrbsSkinButton::keyPressEvent(QKeyEvent* AEvent) {
  if (FCanFocused) {
    if (AEvent->key() == Qt::Key_Space) {
      // Space presses the button here and clicks on release, while Enter clicks at once.
      // Auto-repeats of Space are swallowed, so holding the key gives one click.
      if (!AEvent->isAutoRepeat()) SetDown(true);
      return;
    }
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
      Click();
      return;
    }
  }
  QWidget::keyPressEvent(AEvent);
}

void TKrbsSkinButton::keyReleaseEvent(QKeyEvent* AEvent) {
  if (FCanFocused && AEvent->key() == Qt::Key_Space) {
    if (AEvent->isAutoRepeat()) return;
    SetDown(false);
    Click();
    return;
  }
  QWidget::keyReleaseEvent(AEvent);
}

void TKrbsSkinButton::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(AEvent);
    return;
  }
  QPointer<TKrbsSkinButton> moi(this);
  // The focus moves before the press is recorded, so that handlers of the widget losing it run
  // first and can refuse the change or delete this button.
  if (FCanFocused && window()->focusWidget() != this) {
    FPriseFocus = true;
    setFocus(Qt::MouseFocusReason);
    if (moi == nullptr) return;
    FPriseFocus = false;
    if (window()->focusWidget() != this) return;  // the focus was refused: the press is dropped
  }
  FSourisTenue = true;
  if (!FDown) {
    // Set here too, because AspectEnfonce needs it to show an ordinary button as pressed.
    FHot = true;
    SetDown(true);
    FEnfonceAuClic = false;
    // A group button clicks on the press, an ordinary one on the release.
    if (FGroupIndex != 0) Click();
  } else if (FGroupIndex != 0) {
    // Remembers that the button was down before this press; the release raises it only in that
    // case, not after the press that put it down.
    FEnfonceAuClic = true;
  }
}

void TKrbsSkinButton::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton || !FSourisTenue) {
    QWidget::mouseReleaseEvent(AEvent);
    return;
  }
  FSourisTenue = false;
  // Releasing outside the button cancels: no click follows, and a group button stays down.
  const bool dedans = rect().contains(AEvent->position().toPoint());
  if (FGroupIndex == 0) {
    if (dedans) {
      SetDown(false);
      Click();
      return;
    }
    FDown = false;
  } else if (FEnfonceAuClic && FAllowAllUp && dedans) {
    FEnfonceAuClic = false;
    SetDown(false);
    Click();
  }
}

void TKrbsSkinButton::enterEvent(QEnterEvent* AEvent) {
  QWidget::enterEvent(AEvent);
  // A group button that is down looks pressed whatever FHot says, so hovering is not tracked for
  // it.
  if (FGroupIndex != 0 && FDown) return;
  FHot = true;
  update();
}

void TKrbsSkinButton::leaveEvent(QEvent* AEvent) {
  QWidget::leaveEvent(AEvent);
  if (FGroupIndex != 0 && FDown) return;
  FHot = false;
  update();
}

void TKrbsSkinButton::focusInEvent(QFocusEvent* AEvent) {
  QWidget::focusInEvent(AEvent);
  if (FCanFocused) update();
}

void TKrbsSkinButton::focusOutEvent(QFocusEvent* AEvent) {
  QWidget::focusOutEvent(AEvent);
  // If the focus leaves while Space is held, the key's release goes elsewhere, so the pressed
  // state ends here. A group button keeps its state.
  if (FGroupIndex == 0) FDown = false;
  if (FCanFocused) update();
}

void TKrbsSkinButton::changeEvent(QEvent* AEvent) {
  QWidget::changeEvent(AEvent);
  if (AEvent->type() == QEvent::EnabledChange) {
    FHot = false;
    update();
  } else if (AEvent->type() == QEvent::FontChange) {
    AjusterLargeur();
  }
}

void TKrbsSkinButton::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  TDispatcheurDialogue::Installer(this);
  TDispatcheurDialogue::NotifierFocus(this);
}

void TKrbsSkinButton::paintEvent(QPaintEvent*) {
  SkinInformations().InitSiNecessaire();
  QPainter p(this);
  TKrbsSkinData* skin = GetKrSkinData();
  const TObjetSkin* objet = skin != nullptr ? skin->ObjetSkin(QString::fromLatin1(KNomObjetSkin)) : nullptr;
  // A skin object without a "normal" zone counts as no skin, since AjusterASkin and PeindreSkin
  // use that zone without testing it.
  if (objet != nullptr && objet->Zone(QStringLiteral("normal")) == nullptr) objet = nullptr;
  AjusterASkin(objet, skin);
  if (objet != nullptr)
    PeindreSkin(p, *objet, *skin);
  else
    PeindreSansSkin(p);
}

void TKrbsSkinButton::AjusterASkin(const TObjetSkin* AObjet, TKrbsSkinData* ASkinData) {
  if (AObjet != nullptr && AObjet->ModeRetaillage == 1) {
    const QSize taille = AObjet->Zone(QStringLiteral("normal"))->Rect.size();
    // This runs during painting, and resizing asks for another paint; comparing the sizes first
    // stops the cycle.
    if (taille != size()) resize(taille);
  }
  const bool avecMasque = AObjet != nullptr && FUseSkinSize && AObjet->Zone(QStringLiteral("masque")) != nullptr;
  if (!avecMasque) {
    if (FMasqueUtilise) clearMask();
    FMasqueUtilise = false;
    return;
  }
  // The mask is kept while the size and the skin data stay the same, instead of being drawn again
  // at each paint.
  if (FMasqueUtilise && FTailleMasque == size() && FSkinMasque == ASkinData) return;
  QImage forme(size(), QImage::Format_RGB32);
  // Pixels the mask zone leaves unpainted stay white and so fall outside the shape.
  forme.fill(Qt::white);
  {
    QPainter p(&forme);
    DessinerZone(p, *ASkinData, *AObjet->Zone(QStringLiteral("masque")), rect(), AObjet->ModeRetaillage, AObjet->Marges);
  }
  // A mono image reads 1 as white: the black pixels are the ones left out when masking out black.
  const QRegion region(QBitmap::fromImage(forme.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskOutColor)));
  FMasqueUtilise = true;
  FTailleMasque = size();
  FSkinMasque = ASkinData;
  // A mask drawing without any black gives an empty region; the button then stays rectangular.
  if (region.isEmpty())
    clearMask();
  else if (region != mask())
    setMask(region);
}

void TKrbsSkinButton::PeindreSkin(QPainter& APainter, const TObjetSkin& AObjet, TKrbsSkinData& ASkinData) {
  // The parent's background, then the state's area (magenta transparent) and the content.
  TKrDessinerObjet::DoTrans(APainter, this, false);
  const bool enfonce = AspectEnfonce();
  const bool hot = FHot && !enfonce;
  const TZoneSkin* zone = nullptr;
  QString couleurTexte = QStringLiteral("texte");
  const TZoneSkin* inactive = AObjet.Zone(QStringLiteral("inactif"));
  // A skin without an "inactif" zone lets a disabled button go through the tests below, ending at
  // "normal" if none applies.
  if (!isEnabled() && inactive != nullptr) {
    zone = inactive;
  } else if (enfonce) {
    zone = AObjet.Zone(QStringLiteral("enfonce"), QStringLiteral("survol"));
    couleurTexte = QStringLiteral("texteEnfonce");
  } else if (hot) {
    zone = AObjet.Zone(QStringLiteral("survol"));
    couleurTexte = QStringLiteral("texteSurvol");
  }
  if (zone == nullptr) zone = AObjet.Zone(QStringLiteral("normal"));
  const int mode = AObjet.ModeRetaillage;
  DessinerZone(APainter, ASkinData, *zone, rect(), mode == 1 ? 1 : (mode == 0 ? 0 : mode), AObjet.Marges);

  QRect contenu = AObjet.RectangleClient;
  if (contenu.isEmpty()) contenu = QRect(QPoint(0, 0), zone->Rect.size());
  // The client rectangle is given for the zone's own size, so its right and bottom edges move with
  // the button. With a 75x26 zone, a client at left 4 of width 67 and a button 130 wide, the width
  // becomes 122 and the right margin is still 4.
  if (mode != 1) contenu.adjust(0, 0, width() - zone->Rect.width(), height() - zone->Rect.height());

  QFont police = font();
  if (GetUseSkinFont() && AObjet.Police.has_value()) police = PoliceObjet(*AObjet.Police);
  TColor couleur = AObjet.Couleur(couleurTexte, AObjet.Couleur(QStringLiteral("texte")));
  if (!isEnabled()) couleur = ASkinData.SkinJeuxCouleurs().CouleurMoyen1;
  // Readable on the state's area in every scheme: a disabled caption is muted, not unreadable.
  const TFondZone fond = FondZone(ASkinData, *zone);
  couleur = CouleurTexteLisible(couleur, {fond.Clair, fond.Sombre});
  // LargeurPreferee measures font(), not this bold copy, so hovering or pressing does not change
  // the button's width.
  if (enfonce || hot) police.setBold(true);
  APainter.setFont(police);
  APainter.setPen(VersQColor(couleur));
  DessinerTexteEtGlyphe(APainter, contenu, enfonce, hot);

  if (hasFocus() && FCanFocused) {
    const int marge = enfonce ? 5 : (hot ? 3 : 1);
    QRect focus = contenu.adjusted(-marge, -marge, marge - 1, marge);
    DessinerRectanglePointille(APainter, focus, clWhite);
  }
}

void TKrbsSkinButton::PeindreSansSkin(QPainter& APainter) {
  const bool enfonce = AspectEnfonce();
  const bool hot = FHot && !enfonce;
  TColor cadre = clBtnShadowBouton, fond = clBtnFace;
  if (enfonce) {
    cadre = KCadreMarine;
    fond = KFondEnfonce;
  } else if (hot || (hasFocus() && FCanFocused)) {
    // Without a skin, a focused button looks the same as a hovered one.
    cadre = KCadreMarine;
    fond = KFondSurvol;
  }
  APainter.fillRect(rect(), VersQColor(fond));
  APainter.setPen(VersQColor(cadre));
  APainter.setBrush(Qt::NoBrush);
  // A one-pixel outline covers one pixel more than the rectangle's width and height, hence the -1
  // to keep it inside the widget.
  APainter.drawRect(rect().adjusted(0, 0, -1, -1));
  APainter.setFont(font());
  APainter.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : VersQColor(clBtnShadowBouton));
  DessinerTexteEtGlyphe(APainter, rect().adjusted(1, 1, -1, -1), enfonce, hot);
}

void TKrbsSkinButton::DessinerTexteEtGlyphe(QPainter& APainter, const QRect& ARect, bool AEnfonce, bool AHot) {
  QSize glyphe(0, 0);
  // A strip 64 pixels wide with 4 cells gives 16 per cell. A strip narrower than its number of
  // cells gives 0, and no glyph is drawn.
  if (!FGlyph.Empty()) glyphe = QSize(FGlyph.Width() / FNumGlyphs, FGlyph.Height());
  const QFontMetrics fm(APainter.font());
  const QSize texte = FCaption.isEmpty() ? QSize(0, 0) : fm.size(Qt::TextShowMnemonic, FCaption);
  QPoint posGlyphe, posTexte;
  CalculerPositions(glyphe, texte, FMargin, FSpacing, FLayout, ARect, posGlyphe, posTexte);
  if (AEnfonce) {
    posGlyphe += QPoint(1, 1);
    posTexte += QPoint(1, 1);
  }
  if (!FCaption.isEmpty())
    APainter.drawText(QRect(posTexte, texte).adjusted(-1, 0, 1, 0), Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine,
                      FCaption);
  if (!glyphe.isEmpty()) {
    // Cells are numbered from 1 but cut from 0: with 16-pixel cells, cell 3 starts at x 32.
    const int cellule = NumeroGlyphe(AEnfonce, AHot) - 1;
    const QImage image = ImageAvecTransparence(FGlyph.Image().copy(cellule * glyphe.width(), 0, glyphe.width(), glyphe.height()));
    APainter.drawImage(posGlyphe, image);
  }
}
