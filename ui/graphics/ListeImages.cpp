/*
 * Stores pictures already converted and scaled, so that drawing an enabled one is a plain copy to
 * the canvas. The greyed look is computed at each draw and leaves the stored picture as it was.
 */
#include "ui/graphics/ListeImages.h"

#include <QPainter>

int TListeImages::Ajouter(const QImage& AImage) {
  QImage image = AImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Proportions are not kept: a 32 × 16 picture is squashed into a 16 × 16 list.
  if (image.size() != QSize(FWidth, FHeight))
    image = image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  FImages.append(image);
  return Count() - 1;
}

QImage TListeImages::Image(int AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FImages[AIndex] : QImage();
}

void TListeImages::Dessiner(QPainter& ACanvas, int x, int y, int AIndex, bool AActif) const {
  if (AIndex < 0 || AIndex >= Count()) return;
  if (AActif) {
    ACanvas.drawImage(QPoint(x, y), FImages[AIndex]);
    return;
  }
  // Disabled: the picture in greys, half transparent.
  QImage grise = FImages[AIndex].convertToFormat(QImage::Format_ARGB32);
  for (int j = 0; j < grise.height(); ++j) {
    auto* ligne = reinterpret_cast<QRgb*>(grise.scanLine(j));
    for (int i = 0; i < grise.width(); ++i) {
      const int g = qGray(ligne[i]);
      // Alpha is halved in whole numbers, 255 giving 127. The unpremultiplied format lets it
      // change without rescaling the grey.
      ligne[i] = qRgba(g, g, g, qAlpha(ligne[i]) / 2);
    }
  }
  ACanvas.drawImage(QPoint(x, y), grise);
}
