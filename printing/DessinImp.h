#pragma once
// TDessinImp: drawing helpers of the report engine, on any QPainter (the pages' pictures, the
// preview's images): frames, fills, lines, hatching, text fitted to a rectangle or cut with a
// marker, multi-line, vertical and slanted text, pictures.
//
// Conventions: rectangles are QRects whose right and bottom edges are left + width and
// top + height (the pixel just outside, as the pages' coordinates count them); the size of
// the painter's font is its height in pixels (QFont::pixelSize); a text's width and height
// come from the painter's font metrics; rounded means to the nearest integer, halves to the
// even neighbour. The painter's pen, brush and font are put back after each operation unless
// the operation says otherwise.

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include "objectmodel/meta/TypeInfo.h"
#include "objectmodel/serialisation/ConversionChaine.h"
#include "objectmodel/values/ListesValeurs.h"
#include "printing/TypesImpression.h"
#include "ui/graphics/Couleur.h"

class QPainter;

// No colour (no fill).
inline constexpr TColor clNone = 0x1FFFFFFF;

using TypeTraitsCellule = TEnsemble<TypeTraitCellule, 0, 4>;

// Vertical placement of a text in its rectangle.
enum class TAlignementVertical : uint8_t { taAlignTop, taAlignBottom, taVerticalCenter };

// A font turned by an angle (tenths of a degree, anticlockwise).
struct TPoliceInclinee {
  QFont Police;
  int AngleDixiemes = 0;
};

class TDessinImp {
 public:
  TDessinImp() = delete;

  // The size of the painter's font in pixels, and its change.
  [[nodiscard]] static int TaillePolice(const QPainter& canvas);
  static void DefinirTaillePolice(QPainter& canvas, int taille);
  [[nodiscard]] static int LargeurTexte(const QPainter& canvas, const QString& texte);
  [[nodiscard]] static int HauteurTexte(const QPainter& canvas, const QString& texte);

  // A font made for one resolution given another: its size in points kept, its pixel size
  // follows. Returns whether it changed.
  static bool AdapterResolutionFont(int ancienneResolution, int nouvelleResolution, QFont& police);

  static void EncadrerRect(QPainter& canvas, const QRect& rect, TypeTraitsCellule traits);
  static void PeindreRect(QPainter& canvas, const QRect& rect, TColor couleur);
  static void PeindreRect(QPainter& canvas, const QRect& rect, TColor couleur, int epaisseurBord);
  static void TracerTrait(QPainter& canvas, int x1, int y1, int x2, int y2);
  static void TracerTraitDeCouleur(QPainter& canvas, int x1, int y1, int x2, int y2, Qt::PenStyle style,
                                   TColor couleur);
  static void DessinerEllipseSurCanvas(QPainter& canvas, QPoint centre, int rayonX, int rayonY, TColor couleurFond,
                                       TColor couleurTrait, Qt::PenStyle style);
  static void DessinerCercleSurCanvas(QPainter& canvas, QPoint centre, int rayon, TColor couleurFond,
                                      TColor couleurTrait, Qt::PenStyle style);
  // Diagonal hatching; nothing is drawn when the spacing is below 1 or below the thickness.
  static void TracerHachureRect(QPainter& canvas, const QRect& rect, int espacement, TColor couleur, int epaisseur,
                                int decalage);
  [[nodiscard]] static TColor CouleurTexteSurFond(TColor fond);
  [[nodiscard]] static TPoliceInclinee CreerPoliceInclinee(const QFont& modele, int angleDixiemes);

  // The text shortened to the width: its last character removed and the marker appended
  // until it fits (empty when not even the marker fits).
  [[nodiscard]] static QString TronquerTexte(const QPainter& canvas, const QString& texte, int largeur,
                                             const QString& marqueur);
  static void EcrireTexte(QPainter& canvas, const QRect& rect, const QString& texte, TAlignment horizontal,
                          TAlignementVertical vertical, bool couper, const QString& marqueur);
  static void EcrireTexteAjuste(QPainter& canvas, const QRect& rect, const QString& texte, int tailleMin,
                                TAlignment horizontal, TAlignementVertical vertical, bool couper,
                                const QString& marqueur);
  static void EcrireTexteVertical(QPainter& canvas, const QRect& rect, const QString& texte, TAlignment horizontal,
                                  TAlignementVertical vertical, bool couper, const QString& marqueur);
  static void EcrireTexteVerticalAjuste(QPainter& canvas, const QRect& rect, const QString& texte, int tailleMin,
                                        TAlignment horizontal, TAlignementVertical vertical, bool couper,
                                        const QString& marqueur);
  // Leaves the font size changed (the caller saves and restores the font).
  static void EcrireTextesDroiteEtGaucheAjustes(QPainter& canvas, const QRect& rect, const QString& texteDroite,
                                                const QString& texteGauche, int tailleMin,
                                                TAlignementVertical vertical);
  // True when the text was laid out on lines.
  static bool EcrireTexteMultiligne(QPainter& canvas, const QRect& rect, const QString& texte, TAlignment horizontal,
                                    TAlignementVertical vertical, int margeVerticale, const QString& separateurs,
                                    const QString& marqueur);
  // The size (pixels) at which the text fits one line of the rectangle; 0 for an empty one.
  [[nodiscard]] static int CalculerTaillePolice(QPainter& canvas, const QRect& rect, const QString& texte);
  [[nodiscard]] static int CalculerTaillePolice(QPainter& canvas, const QRect& rect, const QString& texte,
                                                bool vertical);
  // The negative height at which the text turned by the angle (degrees) fits the rectangle.
  [[nodiscard]] static int CalculerTaillePoliceAvecAngle(QPainter& canvas, const QRect& rect, const QString& texte,
                                                         double angle);
  static void EcrireTexteIncline(QPainter& canvas, const QRect& rect, const QString& texte, double angle);
  static void EcrireTexteAvecAngle(QPainter& canvas, const QRect& rect, const QString& texte, double angle,
                                   TAlignment horizontal);
  [[nodiscard]] static int CalculerTaillePoliceMultiLigne(QPainter& canvas, int largeur, const QStringList& lignes);
  // Breaks the text into lines of at most the width, preferably after a separator, else at a
  // blank, else inside a word. False when no list is given or a line cannot hold anything.
  static bool DecomposerTexte(const QPainter& canvas, const QString& texte, int largeurMax,
                              const QString& separateurs, QStringList* liste);
  static bool DecomposerTexteAvecRetourChariot(const QPainter& canvas, const QString& texte, int largeurMax,
                                               const QString& separateurs, QStringList* liste);
  static bool DecomposerTexteAvecRetourChariot(const QPainter& canvas, const QString& texte, int largeurMax,
                                               const QString& separateurs, TypeListeString* liste);
  // Draws with the pen and fills with the colour (the brush keeps that colour).
  static void EncadrerParallelogramme(QPainter& canvas, const QRect& rect, double angle, double coefficientHauteur,
                                      TColor couleur);
  // Face name and size in points, through the current generation's unit converter.
  static void FixerPolice(QFont& police, const QString& nom, TypePica taille);
  [[nodiscard]] static QRect ReductionCarre(const QRect& rect, double ratio);
  [[nodiscard]] static QRect ReduireRect(const QRect& rect, double taux);
  static void DessinerImage(QPainter& canvas, const QRect& rect, const QImage& image);
  // The picture over a fill of the transparent colour (clNone: the painter's brush colour),
  // greyed when asked, stretched into the rectangle.
  static void DessinerImageSurCanvas(QPainter& canvas, const QRect& rect, const QImage& image, bool gris,
                                     TColor couleurTransparente);
  [[nodiscard]] static QRect GetRectangleLimiteImage(const QRect& rect, const QImage& image);
  // Twelve colours by index (modulo 12); a negative index gives white.
  [[nodiscard]] static TColor GetCouleurPalette(int indice);
};
