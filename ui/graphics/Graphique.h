#pragma once
// Pictures of the toolkit: a picture object of a graphic class (bitmap, icon, PNG, JPEG) holding
// a QImage. A graphic class is described by a TClasseGraphique (its name and how to create an
// empty picture of it), so that code can ask for "a picture of that class" at run time.

#include <QImage>
#include <QString>
#include <memory>

#include "ui/graphics/Couleur.h"

class TGraphic;

struct TClasseGraphique {
  const char* Nom;               // "TBitmap", "TKrPngImage"...
  TGraphic* (*Creer)();          // a new empty picture of the class; the caller owns it
};

class TGraphic {
 public:
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;
  virtual ~TGraphic() = default;

  [[nodiscard]] virtual const TClasseGraphique& Classe() const = 0;
  [[nodiscard]] QString NomClasse() const { return QString::fromLatin1(Classe().Nom); }

  [[nodiscard]] const QImage& Image() const { return FImage; }
  [[nodiscard]] QImage& Image() { return FImage; }
  void SetImage(QImage AImage) { FImage = std::move(AImage); }

  [[nodiscard]] int Width() const { return FImage.width(); }
  [[nodiscard]] int Height() const { return FImage.height(); }
  [[nodiscard]] bool Empty() const { return FImage.isNull(); }
  // Gives the picture that size: a new blank (white) picture when it had none, otherwise the
  // picture cut or extended with white.
  void SetSize(int AWidth, int AHeight);

  // Takes a copy of the other picture (pixels and transparency settings).
  virtual void Assign(const TGraphic& ASource);

  [[nodiscard]] bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v) { FTransparent = v; }
  [[nodiscard]] TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor c) { FTransparentColor = c; }

 private:
  QImage FImage;
  bool FTransparent = false;
  TColor FTransparentColor = clFuchsia;
};

// Declares a graphic class: its descriptor and its creation.
#define KR_CLASSE_GRAPHIQUE(Nom, Base)                                       \
  class Nom : public Base {                                                  \
   public:                                                                   \
    static const TClasseGraphique ClasseGraphique;                           \
    const TClasseGraphique& Classe() const override { return ClasseGraphique; } \
  }

KR_CLASSE_GRAPHIQUE(TBitmap, TGraphic);
KR_CLASSE_GRAPHIQUE(TIcon, TGraphic);
KR_CLASSE_GRAPHIQUE(TJPEGImage, TGraphic);

// The program's PNG picture class.
class TKrPngImage : public TGraphic {
 public:
  static const TClasseGraphique ClasseGraphique;
  const TClasseGraphique& Classe() const override { return ClasseGraphique; }

  // Makes ABitmap the size of this picture, filled with ATransparentColor, with this picture
  // drawn over it (its own transparency blends onto that colour), and marks it transparent
  // with that colour.
  void InitTransparentBitmap(TBitmap& ABitmap, TColor ATransparentColor) const;
};
