/*
 * Draws the default skin's pictures in the reference scheme and describes the objects whose areas
 * are cut out of them. GenererSkinDefaut draws the pictures in the order of NomsImagesSkinDefaut,
 * which supplies their names by position, then appends the objects built by Objets. An object
 * refers to a picture only by name and rectangle, so a change of size, cell order or name has to
 * be made both in the drawing function and in Objets. The skin should be generated before the
 * first SetSkinJeuxCouleurs call, which takes the copies that later schemes start from.
 */
#include "ui/skin/SkinDefaut.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>

namespace {

// KTaille is the side of the stretchable faces and KCase that of the arrow, thumb and track cells.
// Other sizes, such as the gauge's height of 12 or the slider's 48 and 11, are plain numbers
// repeated in the drawing code and in Objets.
constexpr int KTaille = 24;
constexpr int KCase = 16;

// The canvas starts out entirely magenta, so whatever a drawing leaves uncovered is transparent.
// Format_RGB32 carries no usable alpha; the colour alone marks those pixels.
std::unique_ptr<TBitmap> Nouvelle(int largeur, int hauteur) {
  auto bitmap = std::make_unique<TBitmap>();
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  image.fill(VersQColor(clFuchsia));
  bitmap->SetImage(std::move(image));
  bitmap->SetTransparent(true);
  bitmap->SetTransparentColor(clFuchsia);
  return bitmap;
}

// A rounded face with a vertical gradient and a one-pixel border, without antialiasing so that
// no pixel mixes with the transparent magenta.
void DessinerFace(QPainter& p, const QRect& r, TColor haut, TColor bas, TColor bord, int rayon) {
  p.setRenderHint(QPainter::Antialiasing, false);
  // QRect::bottom() is the last row inside the rectangle, so one is added to span the full height:
  // for a 24-pixel face the gradient runs from 0 to 24.
  QLinearGradient degrade(0, r.top(), 0, r.bottom() + 1);
  degrade.setColorAt(0, VersQColor(haut));
  degrade.setColorAt(1, VersQColor(bas));
  p.setBrush(degrade);
  p.setPen(VersQColor(bord));
  // A one-pixel pen reaches one pixel past the right and bottom of the rectangle it outlines.
  // Shrinking 24 × 24 to 23 × 23 therefore puts the border on columns and rows 0 to 23, inside the
  // picture. A radius of 0 gives square corners.
  p.drawRoundedRect(r.adjusted(0, 0, -1, -1), rayon, rayon);
}

std::unique_ptr<TBitmap> Face(int largeur, int hauteur, TColor haut, TColor bas, TColor bord, int rayon) {
  auto bitmap = Nouvelle(largeur, hauteur);
  QPainter p(&bitmap->Image());
  DessinerFace(p, QRect(0, 0, largeur, hauteur), haut, bas, bord, rayon);
  return bitmap;
}

// Does not start from Nouvelle, because a mask has a white ground and no transparent colour. The
// rectangle is shortened by one pixel as in DessinerFace, so equal size and radius give the same
// outline as the face.
std::unique_ptr<TBitmap> Masque(int largeur, int hauteur, int rayon) {
  auto bitmap = std::make_unique<TBitmap>();
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::black);
  p.setPen(Qt::black);
  p.drawRoundedRect(QRect(0, 0, largeur - 1, hauteur - 1), rayon, rayon);
  // The painter must let go of the image before it is moved into the bitmap.
  p.end();
  bitmap->SetImage(std::move(image));
  return bitmap;
}

// A small filled triangle pointing up, down, left or right, centred in the cell.
void Fleche(QPainter& p, const QRect& cellule, char sens, TColor couleur) {
  // For the cell at (0, 0) of 16 × 16 the centre rounds down to (7, 7), so 'h' gives the points
  // (3, 9), (11, 9) and (7, 5).
  const QPoint c = cellule.center();
  QPolygon triangle;
  switch (sens) {
    case 'h': triangle << QPoint(c.x() - 4, c.y() + 2) << QPoint(c.x() + 4, c.y() + 2) << QPoint(c.x(), c.y() - 2); break;
    case 'b': triangle << QPoint(c.x() - 4, c.y() - 2) << QPoint(c.x() + 4, c.y() - 2) << QPoint(c.x(), c.y() + 2); break;
    case 'g': triangle << QPoint(c.x() + 2, c.y() - 4) << QPoint(c.x() + 2, c.y() + 4) << QPoint(c.x() - 2, c.y()); break;
    // Callers pass 'd' for right, but any letter other than the three above ends up here.
    default: triangle << QPoint(c.x() - 2, c.y() - 4) << QPoint(c.x() - 2, c.y() + 4) << QPoint(c.x() + 2, c.y()); break;
  }
  p.setPen(VersQColor(couleur));
  p.setBrush(VersQColor(couleur));
  p.drawPolygon(triangle);
}

// Scroll bar cells, 16 × 16 each: back arrow, forward arrow, thumb, track, disabled track.
std::unique_ptr<TBitmap> Defilement(bool vertical, const TJeuxCouleurs& j) {
  // The strip is 80 × 16. Objets finds the cells by position, at x = 0, 16, 32, 48 and 64, so
  // their order here is fixed.
  auto bitmap = Nouvelle(5 * KCase, KCase);
  QPainter p(&bitmap->Image());
  for (int i = 0; i < 5; ++i) {
    const QRect cellule(i * KCase, 0, KCase, KCase);
    if (i < 2) {
      DessinerFace(p, cellule, j.CouleurLight, j.CouleurClaire, j.CouleurFoncee, 3);
      Fleche(p, cellule, vertical ? (i == 0 ? 'h' : 'b') : (i == 0 ? 'g' : 'd'), j.CouleurSombre);
    } else if (i == 2) {
      DessinerFace(p, cellule, j.CouleurMoyen1, j.CouleurMoyen2, j.CouleurFoncee, 3);
    } else if (i == 3) {
      // Without a pen, drawRect fills exactly the 16 × 16 cell, and the track has no outline.
      // DessinerFace sets its own pen, so the next cell gets its border back.
      p.setPen(Qt::NoPen);
      p.setBrush(VersQColor(j.CouleurLegere));
      p.drawRect(cellule);
    } else {
      // Disabled: the grey face and outline of the disabled fields, so that the bar still
      // shows where it is against the window.
      DessinerFace(p, cellule, 0xF2F2F2, 0xF2F2F2, 0xB3B3B3, 3);
    }
  }
  return bitmap;
}

// Slider: track (48 × 6) then the thumb and the hot thumb (11 × 16 each), side by side.
std::unique_ptr<TBitmap> Glissiere(const TJeuxCouleurs& j) {
  // The width is 70: the track takes columns 0 to 47, the thumb starts at 48 and the hot thumb at
  // 59. Objets repeats these numbers.
  auto bitmap = Nouvelle(48 + 2 * 11, KCase);
  QPainter p(&bitmap->Image());
  // Starting at row 5 centres the 6-pixel track in the 16 rows: five rows stay magenta above and
  // five below.
  DessinerFace(p, QRect(0, 5, 48, 6), j.CouleurClaire, j.CouleurLegere, j.CouleurMoyen2, 2);
  DessinerFace(p, QRect(48, 0, 11, KCase), j.CouleurLight, j.CouleurMoyen1, j.CouleurFoncee, 3);
  DessinerFace(p, QRect(59, 0, 11, KCase), j.CouleurLegere, j.CouleurMoyen2, j.CouleurSombre, 3);
  return bitmap;
}

std::unique_ptr<TBitmap> Puce(const TJeuxCouleurs& j) {
  auto bitmap = Nouvelle(8, 8);
  QPainter p(&bitmap->Image());
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(VersQColor(j.CouleurSombre));
  p.setBrush(VersQColor(j.CouleurMoyen2));
  // As with the faces, the pen adds a pixel to the right and bottom, so a 7 × 7 ellipse fills the
  // 8 × 8 picture.
  p.drawEllipse(QRect(0, 0, 7, 7));
  return bitmap;
}

std::unique_ptr<TBitmap> FlechesHautBas(const TJeuxCouleurs& j) {
  auto bitmap = Nouvelle(2 * KCase, KCase);
  QPainter p(&bitmap->Image());
  for (int i = 0; i < 2; ++i) {
    const QRect cellule(i * KCase, 0, KCase, KCase);
    DessinerFace(p, cellule, j.CouleurLight, j.CouleurClaire, j.CouleurFoncee, 3);
    // The arrows point left and right; Objets hands the first cell out as "haut" and the second as
    // "bas".
    Fleche(p, cellule, i == 0 ? 'g' : 'd', j.CouleurSombre);
  }
  return bitmap;
}

TZoneSkin Zone(const QString& image, int x, int y, int largeur, int hauteur) { return {image, QRect(x, y, largeur, hauteur)}; }
TZoneSkin Entiere(const QString& image, int largeur, int hauteur) { return Zone(image, 0, 0, largeur, hauteur); }

// Gives the same stretch margin on all four sides and a default font. Objects that carry no font
// reset it afterwards.
TObjetSkin Objet(const QString& nom, int retaillage, int marge) {
  TObjetSkin objet;
  objet.Nom = nom;
  objet.ModeRetaillage = retaillage;
  objet.Marges = QMargins(marge, marge, marge, marge);
  objet.Police = TPoliceSkin{};
  return objet;
}

// An input field's object: the field's face, its colours and the text inside the border.
TObjetSkin Champ(const QString& nom, const TJeuxCouleurs& j) {
  TObjetSkin objet = Objet(nom, 2, 3);
  objet.Zones.insert(QStringLiteral("normal"), Entiere(QStringLiteral("Champ"), KTaille, KTaille));
  objet.Zones.insert(QStringLiteral("inactif"), Entiere(QStringLiteral("ChampInactif"), KTaille, KTaille));
  objet.Couleurs.insert(QStringLiteral("texte"), clBlack);
  // Taken from the neutral scheme rather than from j, so the text of a disabled field does not
  // depend on the scheme passed in.
  objet.Couleurs.insert(QStringLiteral("texteInactif"), JeuxCouleursNeutre().CouleurFoncee);
  objet.Couleurs.insert(QStringLiteral("fond"), j.CouleurLight);
  // Three pixels are left free on each side, the same as the stretch margin: 24 - 6 gives an 18 ×
  // 18 content area.
  objet.RectangleClient = QRect(3, 3, KTaille - 6, KTaille - 6);
  return objet;
}

// The position in this list becomes the skin-object number, so inserting an object in the middle
// renumbers those after it. The colours come from j, which must be the scheme the pictures are
// drawn in, since the skin data later recolours both from the same source.
QList<TObjetSkin> Objets(const TJeuxCouleurs& j) {
  QList<TObjetSkin> objets;

  TObjetSkin bouton = Objet(QStringLiteral("button"), 2, 4);
  bouton.Zones.insert(QStringLiteral("normal"), Entiere(QStringLiteral("BoutonNormal"), KTaille, KTaille));
  bouton.Zones.insert(QStringLiteral("survol"), Entiere(QStringLiteral("BoutonSurvol"), KTaille, KTaille));
  bouton.Zones.insert(QStringLiteral("enfonce"), Entiere(QStringLiteral("BoutonEnfonce"), KTaille, KTaille));
  bouton.Zones.insert(QStringLiteral("inactif"), Entiere(QStringLiteral("BoutonInactif"), KTaille, KTaille));
  // The mask shares the size of the four faces, so the same rectangle fits all five pictures.
  bouton.Zones.insert(QStringLiteral("masque"), Entiere(QStringLiteral("BoutonMask"), KTaille, KTaille));
  bouton.Couleurs.insert(QStringLiteral("texte"), clBlack);
  bouton.Couleurs.insert(QStringLiteral("texteSurvol"), j.CouleurSombre);
  bouton.Couleurs.insert(QStringLiteral("texteEnfonce"), j.CouleurSombre);
  bouton.RectangleClient = QRect(4, 4, KTaille - 8, KTaille - 8);
  objets << bouton;

  TObjetSkin jauge = Objet(QStringLiteral("gauge"), 2, 3);
  jauge.Zones.insert(QStringLiteral("fond"), Entiere(QStringLiteral("JaugeFond"), KTaille, 12));
  jauge.Zones.insert(QStringLiteral("barre"), Entiere(QStringLiteral("JaugeBarre"), KTaille, 12));
  jauge.Couleurs.insert(QStringLiteral("texte"), clBlack);
  // Two pixels are kept free all round: 20 × 8 inside the 24 × 12 picture.
  jauge.RectangleClient = QRect(2, 2, KTaille - 4, 8);
  objets << jauge;

  // The vertical bar comes first and so gets the lower object number. Both pictures have the same
  // cell layout, which lets one set of rectangles serve them.
  for (const bool vertical : {true, false}) {
    const QString image = vertical ? QStringLiteral("DefilementVertical") : QStringLiteral("DefilementHorizontal");
    TObjetSkin barre = Objet(vertical ? QStringLiteral("vscrollbar") : QStringLiteral("hscrollbar"), 2, 3);
    barre.Police.reset();
    barre.Zones.insert(QStringLiteral("flecheArriere"), Zone(image, 0, 0, KCase, KCase));
    barre.Zones.insert(QStringLiteral("flecheAvant"), Zone(image, KCase, 0, KCase, KCase));
    barre.Zones.insert(QStringLiteral("curseur"), Zone(image, 2 * KCase, 0, KCase, KCase));
    barre.Zones.insert(QStringLiteral("piste"), Zone(image, 3 * KCase, 0, KCase, KCase));
    barre.Zones.insert(QStringLiteral("pisteInactive"), Zone(image, 4 * KCase, 0, KCase, KCase));
    objets << barre;
  }

  TObjetSkin puce = Objet(QStringLiteral("puce"), 0, 0);
  puce.Police.reset();
  puce.Zones.insert(QStringLiteral("normal"), Entiere(QStringLiteral("Puce"), 8, 8));
  // The magenta that Nouvelle leaves around the bullet.
  puce.Couleurs.insert(QStringLiteral("transparente"), clFuchsia);
  objets << puce;

  TObjetSkin onglet = Objet(QStringLiteral("tab"), 2, 3);
  onglet.Zones.insert(QStringLiteral("onglet"), Entiere(QStringLiteral("Onglet"), KTaille, KTaille));
  onglet.Zones.insert(QStringLiteral("ongletActif"), Entiere(QStringLiteral("OngletActif"), KTaille, KTaille));
  onglet.Couleurs.insert(QStringLiteral("texte"), clBlack);
  // The selected tab is filled with the dark colour: its text is the lightest one.
  onglet.Couleurs.insert(QStringLiteral("texteActif"), j.CouleurLight);
  onglet.Couleurs.insert(QStringLiteral("texteFocus"), j.CouleurLight);
  onglet.Couleurs.insert(QStringLiteral("texteSurvol"), j.CouleurFoncee);
  // The picture is given by its position in the name list, 18 for "PageOnglet". That equals its
  // ImageSkin index when the default pictures are the first ones added, and it moves if a name is
  // inserted before it.
  onglet.Valeurs.insert(QStringLiteral("imageFond"), NomsImagesSkinDefaut().indexOf(QStringLiteral("PageOnglet")));
  // The value is the name of another object in this list, so it must stay equal to the name given
  // to hautBas below.
  onglet.Textes.insert(QStringLiteral("updown"), QStringLiteral("updown"));
  objets << onglet;

  TObjetSkin hautBas = Objet(QStringLiteral("updown"), 2, 3);
  hautBas.Police.reset();
  hautBas.Zones.insert(QStringLiteral("haut"), Zone(QStringLiteral("FlechesHautBas"), 0, 0, KCase, KCase));
  hautBas.Zones.insert(QStringLiteral("bas"), Zone(QStringLiteral("FlechesHautBas"), KCase, 0, KCase, KCase));
  objets << hautBas;

  TObjetSkin panneau = Objet(QStringLiteral("panel"), 2, 3);
  panneau.Zones.insert(QStringLiteral("normal"), Entiere(QStringLiteral("Panneau"), KTaille, KTaille));
  panneau.Couleurs.insert(QStringLiteral("texte"), clBlack);
  panneau.Couleurs.insert(QStringLiteral("fond"), j.CouleurLight);
  panneau.RectangleClient = QRect(2, 2, KTaille - 4, KTaille - 4);
  objets << panneau;

  // Three separate objects with identical content, so that each kind of field can be looked up by
  // its own name.
  objets << Champ(QStringLiteral("paneledit"), j) << Champ(QStringLiteral("edit"), j)
         << Champ(QStringLiteral("passwordedit"), j);

  TObjetSkin glissiere = Objet(QStringLiteral("slider"), 2, 2);
  glissiere.Police.reset();
  // The rectangles are those drawn by Glissiere: the track leaves out the magenta rows above and
  // below it, while the thumbs take the full height.
  glissiere.Zones.insert(QStringLiteral("piste"), Zone(QStringLiteral("Glissiere"), 0, 5, 48, 6));
  glissiere.Zones.insert(QStringLiteral("curseur"), Zone(QStringLiteral("Glissiere"), 48, 0, 11, KCase));
  glissiere.Zones.insert(QStringLiteral("curseurSurvol"), Zone(QStringLiteral("Glissiere"), 59, 0, 11, KCase));
  objets << glissiere;

  // A field's look plus the names of the two scroll bar objects it goes with; IndexObjetSkin
  // compares names exactly, case included.
  TObjetSkin defilement = Champ(QStringLiteral("scrollbox"), j);
  defilement.Textes.insert(QStringLiteral("vscrollbar"), QStringLiteral("vscrollbar"));
  defilement.Textes.insert(QStringLiteral("hscrollbar"), QStringLiteral("hscrollbar"));
  objets << defilement;

  TObjetSkin liste = Champ(QStringLiteral("listbox"), j);
  // The list keeps the field's own colours and adds a pair for the selected line.
  liste.Couleurs.insert(QStringLiteral("selection"), j.CouleurMoyen1);
  liste.Couleurs.insert(QStringLiteral("texteSelection"), clBlack);
  liste.Valeurs.insert(QStringLiteral("hauteurElement"), 16);
  liste.Textes.insert(QStringLiteral("vscrollbar"), QStringLiteral("vscrollbar"));
  liste.Textes.insert(QStringLiteral("hscrollbar"), QStringLiteral("hscrollbar"));
  objets << liste;
  return objets;
}

}  // namespace

// The order is a contract with GenererSkinDefaut, which gives the nth name to the nth picture it
// draws. A new name needs its drawing call at the same position, or the pictures after it end up
// under the wrong names.
QStringList NomsImagesSkinDefaut() {
  return {QStringLiteral("BoutonNormal"),       QStringLiteral("BoutonSurvol"),         QStringLiteral("BoutonEnfonce"),
          QStringLiteral("BoutonInactif"),      QStringLiteral("BoutonMask"),           QStringLiteral("Panneau"),
          QStringLiteral("BandeauTitre"),       QStringLiteral("Onglet"),               QStringLiteral("OngletActif"),
          QStringLiteral("JaugeFond"),          QStringLiteral("JaugeBarre"),           QStringLiteral("Champ"),
          QStringLiteral("ChampInactif"),       QStringLiteral("DefilementVertical"),   QStringLiteral("DefilementHorizontal"),
          QStringLiteral("Glissiere"),          QStringLiteral("Puce"),                 QStringLiteral("FlechesHautBas"),
          QStringLiteral("PageOnglet")};
}

// Builds the complete objects and keeps only their names, so this list cannot drift from Objets.
QStringList NomsObjetsSkinDefaut() {
  QStringList noms;
  for (const TObjetSkin& objet : Objets(JeuxCouleursReference())) noms << objet.Nom;
  return noms;
}

void GenererSkinDefaut(TKrbsSkinData& ASkinData) {
  const TJeuxCouleurs& j = JeuxCouleursReference();
  const QStringList noms = NomsImagesSkinDefaut();
  int n = 0;
  // n advances by one with each picture: the fifth call runs with n = 4 and stores the mask as
  // "BoutonMask". at() requires a valid index, so there may not be more calls than names.
  const auto ajouter = [&](std::unique_ptr<TBitmap> image) { ASkinData.AjouterImageSkin(noms.at(n++), std::move(image)); };
  ajouter(Face(KTaille, KTaille, j.CouleurLight, j.CouleurClaire, j.CouleurFoncee, 4));
  ajouter(Face(KTaille, KTaille, j.CouleurLegere, j.CouleurMoyen1, j.CouleurFoncee, 4));
  // The hover face's gradient turned upside down, with a darker border, which makes the button
  // look pressed in.
  ajouter(Face(KTaille, KTaille, j.CouleurMoyen1, j.CouleurLegere, j.CouleurSombre, 4));
  // These greys have three equal components, so the blue-green-red order of TColor makes no
  // difference to them.
  ajouter(Face(KTaille, KTaille, 0xF2F2F2, 0xD9D9D9, 0xB3B3B3, 4));
  // Size and radius repeat those of the four button faces above; change them together, or the mask
  // no longer follows the button's outline.
  ajouter(Masque(KTaille, KTaille, 4));
  // Equal top and bottom colours make a plain face, and radius 0 leaves no magenta corners.
  ajouter(Face(KTaille, KTaille, j.CouleurLight, j.CouleurLight, j.CouleurMoyen1, 0));
  ajouter(Face(KTaille, KTaille, j.CouleurMoyen2, j.CouleurFoncee, j.CouleurSombre, 0));
  ajouter(Face(KTaille, KTaille, j.CouleurLegere, j.CouleurClaire, j.CouleurMoyen1, 3));
  ajouter(Face(KTaille, KTaille, j.CouleurLight, j.CouleurLegere, j.CouleurFoncee, 3));
  // The height of 12 matches the gauge's areas in Objets.
  ajouter(Face(KTaille, 12, j.CouleurLight, j.CouleurLegere, j.CouleurMoyen1, 2));
  ajouter(Face(KTaille, 12, j.CouleurMoyen1, j.CouleurFoncee, j.CouleurFoncee, 2));
  ajouter(Face(KTaille, KTaille, clWhite, clWhite, j.CouleurMoyen2, 2));
  ajouter(Face(KTaille, KTaille, 0xF2F2F2, 0xF2F2F2, 0xB3B3B3, 2));
  ajouter(Defilement(true, j));
  ajouter(Defilement(false, j));
  ajouter(Glissiere(j));
  ajouter(Puce(j));
  ajouter(FlechesHautBas(j));
  // With the border in the face's own colour too, the whole picture is one flat colour.
  ajouter(Face(KTaille, KTaille, j.CouleurLight, j.CouleurLight, j.CouleurLight, 0));
  for (TObjetSkin& objet : Objets(j)) ASkinData.AjouterObjetSkin(std::move(objet));
}
