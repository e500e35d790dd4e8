// The skinned page control's painting: the tab shapes and colours, each tab drawn into a
// picture turned for side tabs, the frame of the pages and the selected tab over it.
#include <QPainter>
#include <QTransform>
#include <algorithm>

#include "ui/controls/KrbsSkinTabs.h"
#include "ui/controls/PeintureSkin.h"
#include "ui/graphics/Lisibilite.h"

namespace {

constexpr TColor KFondSurvolOnglet = 0xD2BDB6;
constexpr TColor KFondActifFocus = 0xB59385;
constexpr TColor KFondActif = 0xD2BDB6;

}  // namespace

// Background and text are chosen separately, so a hovered tab of a disabled page keeps the hover
// background but gets the inactive text colour. Hovering the selected tab changes nothing, because
// both hot branches exclude it. With a skin, hovered and plain unselected tabs share one
// background and differ only in caption colour and weight.
TKrbsSkinPageControl::TStyleOnglet TKrbsSkinPageControl::StyleOnglet(int AIndex, bool AHot, bool ASelected) const {
  const TObjetSkin* objet = ObjetOnglet();
  const bool skin = objet != nullptr;
  const bool focus = hasFocus();
  TStyleOnglet s{};
  if (AHot && !ASelected)
    s.Fond = skin ? FCouleurOngletSurvol : KFondSurvolOnglet;
  else if (ASelected && focus)
    s.Fond = skin ? FCouleurOngletActif : KFondActifFocus;
  else if (!ASelected)
    s.Fond = skin ? FCouleurOngletSurvol : clBtnFace;
  else
    s.Fond = skin ? FCouleurOngletActif : KFondActif;
  s.Focus = ASelected && focus;
  // A null page is handled like a disabled one, so it takes the inactive text colours instead of
  // being dereferenced.
  const TKrbsSkinTabSheet* page = Page(AIndex);
  const bool pageActive = page != nullptr && page->isEnabled();
  const auto couleur = [&](const char* nom) { return objet != nullptr ? objet->Couleur(QString::fromLatin1(nom)) : clBlack; };
  if (AHot && !ASelected && pageActive && isEnabled()) {
    s.Texte = couleur("texteSurvol");
    s.Gras = true;
  } else if (!isEnabled() || !pageActive) {
    s.Texte = ASelected ? FCouleurTexteInactifSelection : FCouleurTexteInactifAutres;
    s.Gras = false;
  } else if (!ASelected) {
    s.Texte = couleur("texte");
    s.Gras = false;
  } else {
    s.Texte = couleur(focus ? "texteFocus" : "texteActif");
    s.Gras = true;
  }
  // Every caption readable on its tab, whatever the scheme: the skin's colour, or the nearest
  // shade of it that reads.
  s.Texte = CouleurTexteLisible(s.Texte, {s.Fond});
  return s;
}

// Joins a full-height block, a circle at the top right and the strip below that circle. For w 100,
// h 20 and radius 7, these are columns 0 to 92, a 14-pixel circle starting at x 86, and columns 93
// to 99 from y 7 down. The circle is clipped to the tab, and the lower strip is left out when the
// radius reaches the height.
QRegion TKrbsSkinPageControl::FormeOnglet(int w, int h, int ARayon) {
  const int r = std::max(0, ARayon);
  QRegion forme(0, 0, std::max(0, w - r), h);
  if (r == 0) return QRegion(0, 0, w, h);
  forme += QRegion(w - 2 * r, 0, 2 * r, 2 * r, QRegion::Ellipse) & QRegion(0, 0, w, h);
  if (r < h) forme += QRegion(w - r, r, r, h - r);
  return forme;
}

QString TKrbsSkinPageControl::CaptionAffichee(int AIndex, int ALongueur, const QFont& APolice) const {
  if (AIndex < 0 || AIndex >= PageCount()) return {};
  const QString caption = FPages.at(AIndex)->Caption();
  // A 100-pixel tab without picture leaves 80 for the caption. A 16-pixel picture and its gap
  // bring that down to 60. The result can be negative on a very short tab, hence the floor at 0
  // when eliding.
  const int place = ALongueur - 2 * KMargeTexte - LargeurImageOnglet(AIndex);
  const QFontMetrics mesure(APolice);
  if (mesure.horizontalAdvance(caption) <= place) return caption;
  return mesure.elidedText(caption, Qt::ElideRight, std::max(0, place));
}

void TKrbsSkinPageControl::DessinerOnglet(int AIndex, const QRect& R, QPainter& ACanvas, bool AHot, bool ASelected) {
  if (AIndex < 0 || AIndex >= PageCount()) return;
  // The picture of a top tab: a side tab's length runs down the control.
  const bool tourne = OngletsVerticaux();
  // Length and thickness swap for side tabs, so everything below draws an upright top tab. The
  // quarter turn at the end swaps them back and the picture again has R's size.
  const int w = tourne ? R.height() : R.width();
  const int h = tourne ? R.width() : R.height();
  if (w <= 0 || h <= 0) return;
  const TStyleOnglet style = StyleOnglet(AIndex, AHot, ASelected);
  const bool skin = ObjetOnglet() != nullptr;
  QImage image(w, h, QImage::Format_RGB32);
  // RGB32 has no transparency, so the area outside the rounded corner must be filled too. It takes
  // the same colour paintEvent gives the control's background, which makes the corner look cut
  // out.
  image.fill(VersQColor(skin ? FCouleurFond : clBtnFace));
  {
    QPainter p(&image);
    const QRegion forme = FormeOnglet(w, h, FKrMode ? FKrRayonCourbure : 0);
    for (const QRect& r : forme) p.fillRect(r, VersQColor(style.Fond));
    if (style.Focus) DessinerRectanglePointille(p, QRect(QPoint(2, 2), QPoint(w - FKrRayonCourbure, h - 2)), clBlack);
    const QFont police = PoliceOnglet(style.Gras);
    p.setFont(police);
    p.setPen(VersQColor(style.Texte));
    // Measured with the font the caption is drawn in, since bold text is wider and may need
    // cutting where normal text fits.
    const QString caption = CaptionAffichee(AIndex, w, police);
    if (const int numero = ImageOnglet(AIndex); numero >= 0) {
      // The picture, then the caption, the two centred together.
      const int texte = QFontMetrics(police).horizontalAdvance(caption);
      // With w 100, a 16-pixel picture and a 40-pixel caption, x is (100 - 16 - 4 - 40) / 2 = 20
      // and the caption starts at 40. The floor of 2 keeps the picture's left side inside a tab
      // that is too short.
      const int x = std::max(2, (w - FImages->Width() - KEcartImage - texte) / 2);
      const bool actif = isEnabled() && FPages.at(AIndex)->isEnabled();
      FImages->Dessiner(p, x, (h - FImages->Height()) / 2, numero, actif);
      p.drawText(QRect(x + FImages->Width() + KEcartImage, 0, w, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 caption);
    } else {
      p.drawText(QRect(0, 0, w, h), Qt::AlignCenter | Qt::TextSingleLine, caption);
    }
  }
  // Left tabs read upwards (their top edge faces out, to the left), right tabs downwards.
  if (FTabPosition == TTabPosition::tpLeft)
    image = image.transformed(QTransform().rotate(-90));
  else if (FTabPosition == TTabPosition::tpRight)
    image = image.transformed(QTransform().rotate(90));
  ACanvas.drawImage(R.topLeft(), image);
}

// The order matters: background, page frame, the tabs, then the selected tab once more so that it
// covers the frame's line. Both tab passes read the same layout, and hidden or scrolled-away tabs
// are skipped through their null rectangles.
void TKrbsSkinPageControl::paintEvent(QPaintEvent*) {
  SkinInformations().InitSiNecessaire();
  if (width() <= 0 || height() <= 0) return;
  QPainter p(this);
  const TColor fond = ObjetOnglet() != nullptr ? FCouleurFond : clBtnFace;
  p.fillRect(rect(), VersQColor(fond));
  AppliquerArrondis(false, &p, FRegionCadre, ZonePages(), false);
  if (PageCount() == 0) return;
  const TDisposition disposition = Disposition();
  for (int i = 0; i < PageCount(); ++i) {
    const QRect r = disposition.Onglets.at(i);
    if (!r.isEmpty()) DessinerOnglet(i, r, p, i == FOngletSurvol, i == FActive);
  }
  // The selected tab again, stretched over the frame's line on the pages' side.
  if (FActive < 0 || FActive >= PageCount()) return;
  const QRect r = disposition.Onglets.at(FActive);
  if (r.isEmpty()) return;
  // The tab grows by the border's width towards the pages only. With a border of 1, a top tab 24
  // pixels high is redrawn 25 high, its outer edge unmoved.
  const int b = static_cast<int>(GetLargeurBordure());
  switch (FTabPosition) {
    case TTabPosition::tpTop: DessinerOnglet(FActive, r.adjusted(0, 0, 0, b), p, false, true); break;
    case TTabPosition::tpBottom: DessinerOnglet(FActive, r.adjusted(0, -b, 0, 0), p, false, true); break;
    case TTabPosition::tpLeft: DessinerOnglet(FActive, r.adjusted(0, 0, b, 0), p, false, true); break;
    case TTabPosition::tpRight: DessinerOnglet(FActive, r.adjusted(-b, 0, 0, 0), p, false, true); break;
  }
}
