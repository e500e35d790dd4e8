/*
 * Defines the descriptors that let a picture be created from a class chosen at run time, and the
 * pixel work of pictures: resizing, copying and flattening onto a colour.
 */
#include "ui/graphics/Graphique.h"

#include <QPainter>

namespace {
template <class T>
TGraphic* CreerGraphique() {
  return new T();
}
}  // namespace

const TClasseGraphique TBitmap::ClasseGraphique{"TBitmap", &CreerGraphique<TBitmap>};
const TClasseGraphique TIcon::ClasseGraphique{"TIcon", &CreerGraphique<TIcon>};
const TClasseGraphique TJPEGImage::ClasseGraphique{"TJPEGImage", &CreerGraphique<TJPEGImage>};
const TClasseGraphique TKrPngImage::ClasseGraphique{"TKrPngImage", &CreerGraphique<TKrPngImage>};

void TGraphic::SetSize(int AWidth, int AHeight) {
  // Negative sizes count as 0, and a QImage with a zero side is null: SetSize(-5, 10) leaves the
  // picture empty.
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (FImage.width() == AWidth && FImage.height() == AHeight && !FImage.isNull()) return;
  // The format is kept so that a picture with alpha still has it after resizing.
  const QImage::Format format = FImage.isNull() ? QImage::Format_RGB32 : FImage.format();
  QImage nouvelle(AWidth, AHeight, format);
  if (nouvelle.isNull()) {
    FImage = QImage();
    return;
  }
  nouvelle.fill(Qt::white);
  if (!FImage.isNull()) {
    QPainter p(&nouvelle);
    // Source mode replaces the white, alpha included; blending would turn transparent pixels
    // white.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, FImage);
  }
  FImage = std::move(nouvelle);
}

void TGraphic::Assign(const TGraphic& ASource) {
  if (&ASource == this) return;
  FImage = ASource.FImage.copy();
  FTransparent = ASource.FTransparent;
  FTransparentColor = ASource.FTransparentColor;
}

void TKrPngImage::InitTransparentBitmap(TBitmap& ABitmap, TColor ATransparentColor) const {
  QImage fond(Width(), Height(), QImage::Format_RGB32);
  if (!fond.isNull()) {
    fond.fill(VersQColor(ATransparentColor));
    QPainter p(&fond);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, Image());
  }
  // An empty source skips the painting and leaves ABitmap empty, yet still marked transparent.
  ABitmap.SetImage(std::move(fond));
  ABitmap.SetTransparent(true);
  ABitmap.SetTransparentColor(ATransparentColor);
}
