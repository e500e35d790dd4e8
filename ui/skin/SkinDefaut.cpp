#include "ui/skin/SkinDefaut.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int KTaille = 24;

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
std::unique_ptr<TBitmap> Face(int largeur, int hauteur, TColor haut, TColor bas, TColor bord, int rayon) {
  auto bitmap = Nouvelle(largeur, hauteur);
  QPainter p(&bitmap->Image());
  p.setRenderHint(QPainter::Antialiasing, false);
  QLinearGradient degrade(0, 0, 0, hauteur);
  degrade.setColorAt(0, VersQColor(haut));
  degrade.setColorAt(1, VersQColor(bas));
  p.setBrush(degrade);
  p.setPen(VersQColor(bord));
  p.drawRoundedRect(QRect(0, 0, largeur - 1, hauteur - 1), rayon, rayon);
  return bitmap;
}

std::unique_ptr<TBitmap> Masque(int largeur, int hauteur, int rayon) {
  auto bitmap = std::make_unique<TBitmap>();
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::black);
  p.setPen(Qt::black);
  p.drawRoundedRect(QRect(0, 0, largeur - 1, hauteur - 1), rayon, rayon);
  p.end();
  bitmap->SetImage(std::move(image));
  return bitmap;
}

}  // namespace

QStringList NomsImagesSkinDefaut() {
  return {QStringLiteral("BoutonNormal"), QStringLiteral("BoutonSurvol"), QStringLiteral("BoutonEnfonce"),
          QStringLiteral("BoutonInactif"), QStringLiteral("BoutonMask"),  QStringLiteral("Panneau"),
          QStringLiteral("BandeauTitre"),  QStringLiteral("Onglet"),      QStringLiteral("OngletActif"),
          QStringLiteral("JaugeFond"),     QStringLiteral("JaugeBarre")};
}

void GenererSkinDefaut(TKrbsSkinData& ASkinData) {
  const TJeuxCouleurs& j = JeuxCouleursReference();
  const QStringList noms = NomsImagesSkinDefaut();
  int n = 0;
  const auto ajouter = [&](std::unique_ptr<TBitmap> image) { ASkinData.AjouterImageSkin(noms.at(n++), std::move(image)); };
  ajouter(Face(KTaille, KTaille, j.CouleurLight, j.CouleurClaire, j.CouleurFoncee, 4));
  ajouter(Face(KTaille, KTaille, j.CouleurLegere, j.CouleurMoyen1, j.CouleurFoncee, 4));
  ajouter(Face(KTaille, KTaille, j.CouleurMoyen1, j.CouleurLegere, j.CouleurSombre, 4));
  ajouter(Face(KTaille, KTaille, 0xF2F2F2, 0xD9D9D9, 0xB3B3B3, 4));
  ajouter(Masque(KTaille, KTaille, 4));
  ajouter(Face(KTaille, KTaille, j.CouleurLight, j.CouleurLight, j.CouleurMoyen1, 0));
  ajouter(Face(KTaille, KTaille, j.CouleurMoyen2, j.CouleurFoncee, j.CouleurSombre, 0));
  ajouter(Face(KTaille, KTaille, j.CouleurLegere, j.CouleurClaire, j.CouleurMoyen1, 3));
  ajouter(Face(KTaille, KTaille, j.CouleurLight, j.CouleurLegere, j.CouleurFoncee, 3));
  ajouter(Face(KTaille, 12, j.CouleurLight, j.CouleurLegere, j.CouleurMoyen1, 2));
  ajouter(Face(KTaille, 12, j.CouleurMoyen1, j.CouleurFoncee, j.CouleurFoncee, 2));
}
