/*
 * Cuts areas out of skin pictures and draws them with the key colour removed, either stretched, at
 * their own size or in nine pieces. DessinerZone chains the steps: ImageZone extracts the pixels,
 * then DessinerImageZone makes them transparent and places them. A missing or misplaced area
 * becomes a null image, which the drawing step ignores, so callers need no check of their own.
 * FondZone reads the same pixels to find the colours behind a caption.
 */
#include "ui/controls/PeintureSkin.h"

#include <QPainter>
#include <algorithm>

#include "ui/controls/Arrondi.h"

QImage ImageAvecTransparence(const QImage& AImage, TColor ATransparente) {
  QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
  // Alpha is masked off on both sides, so a pixel matches the key on its colour alone. The
  // conversion to ARGB32 above is what allows each scan line to be read as QRgb values.
  const QRgb cle = VersQColor(ATransparente).rgb() & 0xFFFFFFu;
  for (int y = 0; y < image.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((ligne[x] & 0xFFFFFFu) == cle) ligne[x] = 0;
  }
  return image;
}

QImage ImageZone(const TKrbsSkinData& ASkinData, const TZoneSkin& AZone) {
  const TBitmap* image = ASkinData.ImageSkin(AZone.Image);
  if (image == nullptr || image->Empty() || AZone.Rect.isEmpty()) return {};
  // An area that sticks out of the picture by even one pixel is refused whole, not cropped.
  if (!image->Image().rect().contains(AZone.Rect)) return {};
  return image->Image().copy(AZone.Rect);
}

TFondZone FondZone(const TKrbsSkinData& ASkinData, const TZoneSkin& AZone) {
  const QImage image = ImageZone(ASkinData, AZone);
  TFondZone fond;
  if (image.isNull()) return fond;
  const QRect milieu(image.width() / 4, image.height() / 4, std::max(1, image.width() / 2),
                     std::max(1, image.height() / 2));
  // Lightness as the eye weighs the channels.
  const auto poids = [](QRgb p) { return 2126 * qRed(p) + 7152 * qGreen(p) + 722 * qBlue(p); };
  // Both starting values lie outside the possible range: black weighs 0 and white 255 × 10000 =
  // 2550000, below 2560000. The first pixel kept therefore sets both colours. If every pixel is
  // skipped, both stay clBtnFace.
  int clair = -1, sombre = 10000 * 256;
  for (int y = milieu.top(); y <= milieu.bottom(); ++y)
    for (int x = milieu.left(); x <= milieu.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) < 255 || DepuisQColor(p) == clFuchsia) continue;
      const int somme = poids(p);
      if (somme > clair) {
        clair = somme;
        fond.Clair = DepuisQColor(p);
      }
      if (somme < sombre) {
        sombre = somme;
        fond.Sombre = DepuisQColor(p);
      }
    }
  return fond;
}

void DessinerZone(QPainter& APainter, const TKrbsSkinData& ASkinData, const TZoneSkin& AZone, const QRect& ARect,
                  int AModeRetaillage, const QMargins& AMarges) {
  DessinerImageZone(APainter, ImageZone(ASkinData, AZone), ARect, AModeRetaillage, AMarges);
}

void DessinerImageZone(QPainter& APainter, const QImage& AImage, const QRect& ARect, int AModeRetaillage,
                       const QMargins& AMarges) {
  if (AImage.isNull() || ARect.isEmpty()) return;
  const QImage source = ImageAvecTransparence(AImage);
  if (AModeRetaillage == 0) {
    APainter.drawImage(ARect, source);
    return;
  }
  if (AModeRetaillage == 1) {
    APainter.drawImage(ARect.topLeft(), source);
    return;
  }
  // Nine pieces: corners at their size, edges and middle stretched (2) or tiled (3).
  const int g = std::min(AMarges.left(), source.width() / 2), d = std::min(AMarges.right(), source.width() / 2);
  const int h = std::min(AMarges.top(), source.height() / 2), b = std::min(AMarges.bottom(), source.height() / 2);
  const int gc = std::min(g, ARect.width() / 2), dc = std::min(d, ARect.width() / 2);
  const int hc = std::min(h, ARect.height() / 2), bc = std::min(b, ARect.height() / 2);
  const int xs[4] = {0, g, source.width() - d, source.width()};
  const int ys[4] = {0, h, source.height() - b, source.height()};
  const int xd[4] = {ARect.left(), ARect.left() + gc, ARect.right() + 1 - dc, ARect.right() + 1};
  const int yd[4] = {ARect.top(), ARect.top() + hc, ARect.bottom() + 1 - bc, ARect.bottom() + 1};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const QRect src(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]);
      const QRect dst(xd[i], yd[j], xd[i + 1] - xd[i], yd[j + 1] - yd[j]);
      if (src.isEmpty() || dst.isEmpty()) continue;
      const bool coin = i != 1 && j != 1;
      if (AModeRetaillage == 3 && !coin) {
        APainter.save();
        // The last tile in a row or column may run past its piece, so the clip trims it.
        // Intersecting keeps any clip the caller set, and the emptiness test above guarantees that
        // the tiling steps are at least 1.
        APainter.setClipRect(dst, Qt::IntersectClip);
        for (int y = dst.top(); y <= dst.bottom(); y += src.height())
          for (int x = dst.left(); x <= dst.right(); x += src.width()) APainter.drawImage(QPoint(x, y), source, src);
        APainter.restore();
      } else {
        APainter.drawImage(dst, source, src);
      }
    }
  }
}

QRegion RegionControleSkin(int ALargeur, int AHauteur) {
  if (ALargeur <= 0 || AHauteur <= 0) return {};
  return TKrCustomArrondi::CalculerRegion(QRect(0, 0, ALargeur, AHauteur), KTousCoinsArrondis, 2);
}

void DessinerRectanglePointille(QPainter& APainter, const QRect& ARect, TColor ACouleur) {
  if (ARect.width() <= 0 || ARect.height() <= 0) return;
  QImage points(ARect.size(), QImage::Format_ARGB32);
  points.fill(Qt::transparent);
  const QRgb c = VersQColor(ACouleur).rgb();
  const int w = ARect.width(), h = ARect.height();
  bool allume = false;  // the first pixel is skipped
  // The on/off state carries over from side to side, so the dots keep alternating round the
  // corners. Each side starts one pixel past the corner already visited. A 4 × 3 rectangle walks
  // 10 pixels and sets 5, beginning at (1, 0).
  auto pixel = [&](int x, int y) {
    if (allume) points.setPixel(x, y, c);
    allume = !allume;
  };
  for (int x = 0; x < w; ++x) pixel(x, 0);
  for (int y = 1; y < h; ++y) pixel(w - 1, y);
  // A single row or column is not walked back, which would set the pixels skipped on the way out.
  if (h > 1)
    for (int x = w - 2; x >= 0; --x) pixel(x, h - 1);
  if (w > 1)
    for (int y = h - 2; y >= 1; --y) pixel(0, y);
  APainter.drawImage(ARect.topLeft(), points);
}
