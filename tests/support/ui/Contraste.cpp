/*
 * Measures how far a caption stands out from its background, pixel by pixel, on 32-bit copies of
 * the captures with alpha masked off. One measure compares two pictures and keeps the weakest cell
 * of a grid, the other takes the most frequent colour of a single picture as the background. Both
 * reduce their ratios through the same maximum and answer 0 when there is nothing to compare.
 */
#include "support/ui/Contraste.h"

#include <QHash>
#include <algorithm>
#include <vector>

#include "ui/graphics/Lisibilite.h"

namespace {

// The strongest of the values: the caption's colour itself, where a glyph covers a whole pixel
// (anti-aliased edges only blend it with the background); 0 for none.
double Plus(const std::vector<double>& AValeurs) {
  return AValeurs.empty() ? 0 : *std::max_element(AValeurs.begin(), AValeurs.end());
}

constexpr int KColonnes = 4;
constexpr int KLignes = 3;
// A cell with fewer caption pixels than this is too small a sample to judge.
constexpr size_t KPixelsMinimum = 6;

}  // namespace

double RapportContraste(QRgb A, QRgb B) { return ContrasteCouleurs(DepuisQColor(A), DepuisQColor(B)); }

double ContrasteLegende(const QImage& AAvec, const QImage& ASans, QRect AZone) {
  const QImage avec = AAvec.convertToFormat(QImage::Format_RGB32);
  const QImage sans = ASans.convertToFormat(QImage::Format_RGB32);
  if (avec.size() != sans.size()) return 0;
  // A null zone stands for the whole picture; the clipping keeps every pixel read below inside it.
  const QRect zone = (AZone.isNull() ? avec.rect() : AZone).intersected(avec.rect());
  if (zone.isEmpty()) return 0;
  std::vector<double> cellules[KColonnes][KLignes];
  std::vector<double> tous;
  for (int y = zone.top(); y <= zone.bottom(); ++y)
    for (int x = zone.left(); x <= zone.right(); ++x) {
      const QRgb a = avec.pixel(x, y) & 0xFFFFFFu;
      const QRgb s = sans.pixel(x, y) & 0xFFFFFFu;
      if (a == s) continue;
      const double r = RapportContraste(a, s);
      // Integer scaling keeps the index in range: in a zone 100 wide, offset 25 falls in column 1
      // and offset 99 in column 3, the last.
      const int c = (x - zone.left()) * KColonnes / zone.width();
      const int l = (y - zone.top()) * KLignes / zone.height();
      cellules[c][l].push_back(r);
      tous.push_back(r);
    }
  if (tous.empty()) return 0;
  // The whole zone's strongest pixel is the starting point, so a caption too small to fill any
  // cell still gets an answer; the cells can only lower it.
  double pire = Plus(tous);
  for (auto& colonne : cellules)
    for (auto& cellule : colonne)
      if (cellule.size() >= KPixelsMinimum) pire = std::min(pire, Plus(cellule));
  return pire;
}

double ContrasteSurFondUni(const QImage& AImage, QRect AZone) {
  const QImage image = AImage.convertToFormat(QImage::Format_RGB32);
  const QRect zone = (AZone.isNull() ? image.rect() : AZone).intersected(image.rect());
  if (zone.isEmpty()) return 0;
  QHash<QRgb, int> comptes;
  for (int y = zone.top(); y <= zone.bottom(); ++y)
    for (int x = zone.left(); x <= zone.right(); ++x) ++comptes[image.pixel(x, y) & 0xFFFFFFu];
  QRgb fond = 0;
  int plus = -1;
  for (auto it = comptes.cbegin(); it != comptes.cend(); ++it)
    if (it.value() > plus) {
      plus = it.value();
      fond = it.key();
    }
  std::vector<double> texte;
  for (auto it = comptes.cbegin(); it != comptes.cend(); ++it)
    if (it.key() != fond) texte.insert(texte.end(), static_cast<size_t>(it.value()), RapportContraste(it.key(), fond));
  // A zone of one colour leaves the list empty and gives 0.
  return Plus(texte);
}

std::string DecrireContraste(const QString& ALegende, double ARapport) {
  return QStringLiteral("« %1 » : contraste %2:1 (au moins %3:1)")
      .arg(ALegende)
      .arg(ARapport, 0, 'f', 2)
      .arg(KContrasteMinimum)
      .toStdString();
}
