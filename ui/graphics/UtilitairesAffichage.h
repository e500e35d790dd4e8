#pragma once
// Small drawing services of the toolkit: measuring text and sizing controls to it, painting a
// parent's background behind a transparent control, multi-colour gradients, diagonal hatching,
// and texts that fit a width.

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <initializer_list>

#include "foundation/kernel/ObjetInterfacable.h"
#include "ui/graphics/Couleur.h"

class QComboBox;
class QPainter;
class QPushButton;
class QWidget;

class TKrRetaillageObjet : public TClasseNonInstanciable {
 public:
  // Width of the text in that font, and the height of one of its lines.
  [[nodiscard]] static int LargeurTexteSelonPolice(const QFont& AFont, const QString& ATexte);
  [[nodiscard]] static int HauteurTexteSelonPolice(const QFont& AFont, const QString& ATexte);
  // With the charter: Arial 8 regular, 26 high, the text's width + 30 but at least 75 wide;
  // without: the width becomes the text's width.
  static void RetaillerBoutonPourTexte(QPushButton& ABouton, const QString& ATexte, bool ASelonCharte);
  // With the charter: Arial 8 bold, 20 high; then 25 + the widest of the items (and of the
  // combo's own text when no item is selected) wide.
  static void RetaillerComboFonctionContenu(QComboBox& ACombo, bool ASelonCharte);
};

class TKrDessinerObjet : public TClasseNonInstanciable {
 public:
  // Paints AControl's parent behind AControl on the painter (whose origin is AControl's
  // top-left): the parent's background, and with APaint what the parent paints itself (never
  // its children). Nothing when AControl has no parent.
  static void DoTrans(QPainter& ACanvas, const QWidget* AControl, bool APaint);
  // Fills ARect with a gradient through the colours (at least two; fewer draws nothing),
  // changing from left to right when AHorizontal, else from top to bottom.
  static void DrawGradient(QPainter& ACanvas, const QRect& ARect, bool AHorizontal,
                           std::initializer_list<TColor> ACouleurs);
  // Diagonal stripes over ARect of the picture: AEpaisseur pixels left between stripes
  // AEspacement pixels wide.
  static void DessinerHachures(QImage& ABitmap, const QRect& ARect, unsigned AEspacement, unsigned AEpaisseur,
                               TColor ACouleur);
};

class TKrEcrireTexte : public TClasseNonInstanciable {
 public:
  // Draws the text with a transparent background; AFormat takes Qt's alignment and text flags.
  // Centred text wider than the rectangle is drawn left-aligned 3 pixels inside it; "&" is
  // drawn as it stands.
  static void AfficherChaineDansCanvas(QPainter& ACanvas, const QRect& ARect, const QString& AText, int AFormat);
  [[nodiscard]] static QString DoublerEperluette(const QString& ACaption);
  // Shortens AChaine by its end until it and the suffix are narrower than ATaille in the
  // painter's font; a text that cannot be shortened so stays whole. No painter: unchanged.
  static void Truncate(QString& AChaine, const QPainter* ACanvas, int ATaille, const QString& AStrAAjouterSiDepassement);
  // Shortens a path in its middle ("/home/.../dossier/fichier") until it is narrower than
  // ATaille; "/" separates folders and a leading "//" starts a network path whose server and
  // share are kept. A path too short to shorten is returned whole.
  [[nodiscard]] static QString TruncatePath(const QString& APath, const QPainter* ACanvas, int ATaille);
};
