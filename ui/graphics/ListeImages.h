#pragma once
// A list of pictures of one size, drawn by index (menus and lists show their items' pictures
// from such a list).

#include <QImage>
#include <QList>

class QPainter;

class TListeImages {
 public:
  explicit TListeImages(int AWidth = 16, int AHeight = 16) : FWidth(AWidth), FHeight(AHeight) {}

  [[nodiscard]] int Width() const { return FWidth; }
  [[nodiscard]] int Height() const { return FHeight; }
  [[nodiscard]] int Count() const { return static_cast<int>(FImages.size()); }
  // Adds the picture (brought to the list's size when it differs); answers its index.
  int Ajouter(const QImage& AImage);
  // The picture at that index; a null picture out of range.
  [[nodiscard]] QImage Image(int AIndex) const;
  // Draws the picture at (x, y); greyed when not enabled. Nothing out of range.
  void Dessiner(QPainter& ACanvas, int x, int y, int AIndex, bool AActif) const;

 private:
  int FWidth;
  int FHeight;
  QList<QImage> FImages;
};
