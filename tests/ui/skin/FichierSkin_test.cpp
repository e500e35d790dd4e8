#include "ui/skin/FichierSkin.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "support/ui/Captures.h"
#include "ui/skin/SkinDefaut.h"

namespace {

TColor Pixel(const TBitmap* bitmap, int x, int y) { return DepuisQColor(bitmap->Image().pixel(x, y)); }

QByteArray PngBase64(const QImage& image) {
  QByteArray png;
  QBuffer tampon(&png);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "png");
  return png.toBase64();
}

void Charger(TKrbsSkinData& skin, QByteArray contenu) {
  QBuffer tampon(&contenu);
  tampon.open(QIODevice::ReadOnly);
  ChargerFichierSkin(skin, tampon);
}

}  // namespace

TEST(FichierSkin, AllerRetourDuSkinParDefaut) {
  TKrbsSkinData source;
  GenererSkinDefaut(source);
  ASSERT_EQ(source.NomsImagesSkin(), NomsImagesSkinDefaut());

  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QString::fromLatin1(KNomFichierSkin));
  EcrireFichierSkin(source, chemin);
  TKrbsSkinData relu;
  ChargerFichierSkin(relu, chemin);
  ASSERT_EQ(relu.NomsImagesSkin(), source.NomsImagesSkin());
  for (int i = 0; i < relu.NombreImagesSkin(); ++i) {
    EXPECT_EQ(relu.ImageSkin(i)->Image().convertToFormat(QImage::Format_RGB32),
              source.ImageSkin(i)->Image().convertToFormat(QImage::Format_RGB32))
        << relu.NomsImagesSkin().at(i).toStdString();
    EXPECT_TRUE(relu.ImageSkin(i)->Transparent());
  }
  // Drawn in the reference scheme, magenta outside the rounded corners.
  const TBitmap* bouton = relu.ImageSkin(0);
  EXPECT_EQ(Pixel(bouton, 0, 0), clFuchsia);
  EXPECT_EQ(Pixel(bouton, 12, 0), JeuxCouleursReference().CouleurFoncee);
  EXPECT_EQ(Pixel(relu.ImageSkin(5), 12, 12), JeuxCouleursReference().CouleurLight) << "Panneau";
}

TEST(FichierSkin, LeSkinParDefautSeRecoloreSaufLeMasque) {
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  const QImage masque = skin.ImageSkin(4)->Image();
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  const TJeuxCouleurs& violette = JeuCouleursIntegre(KJeuCouleursViolette);
  EXPECT_EQ(Pixel(skin.ImageSkin(0), 12, 0), violette.CouleurFoncee);
  EXPECT_EQ(Pixel(skin.ImageSkin(5), 12, 12), violette.CouleurLight);
  EXPECT_EQ(Pixel(skin.ImageSkin(0), 0, 0), clFuchsia);
  EXPECT_EQ(skin.ImageSkin(4)->Image(), masque) << "BoutonMask";
  QImage planche(24 * skin.NombreImagesSkin(), 24, QImage::Format_RGB32);
  planche.fill(Qt::white);
  for (int i = 0; i < skin.NombreImagesSkin(); ++i)
    for (int y = 0; y < skin.ImageSkin(i)->Height(); ++y)
      for (int x = 0; x < skin.ImageSkin(i)->Width(); ++x) planche.setPixel(24 * i + x, y, skin.ImageSkin(i)->Image().pixel(x, y));
  EnregistrerCapture(planche.scaled(planche.size() * 4), QStringLiteral("skin-defaut-violette"));
}

TEST(FichierSkin, FichiersInvalidesRefusesSansRienAjouter) {
  QImage petite(2, 2, QImage::Format_ARGB32);
  petite.fill(Qt::transparent);
  const QByteArray bonne = "<Image nom=\"A\">" + PngBase64(petite) + "</Image>";
  const QByteArray cas[] = {
      "",
      "pas du xml",
      "<Autre>" + bonne + "</Autre>",
      "<Skin>" + bonne + "<Image nom=\"B\">pas du base64 !</Image></Skin>",
      "<Skin>" + bonne + "<Image nom=\"B\">" + QByteArray("not a png").toBase64() + "</Image></Skin>",
      "<Skin><Image>" + PngBase64(petite) + "</Image></Skin>",
      "<Skin>" + bonne,
      "<!DOCTYPE Skin [<!ENTITY a \"aaaa\">]><Skin>" + bonne + "</Skin>",
      "<Skin><Image nom=\"Grande\">" + PngBase64(QImage(KDimensionMaxImageSkin + 1, 1, QImage::Format_RGB32)) +
          "</Image></Skin>",
  };
  for (const QByteArray& contenu : cas) {
    TKrbsSkinData skin;
    EXPECT_THROW(Charger(skin, contenu), ESkinInvalide) << contenu.left(60).toStdString();
    EXPECT_EQ(skin.NombreImagesSkin(), 0);
  }

  TKrbsSkinData skin;
  Charger(skin, "<Skin version=\"1\"><Inconnu/>" + bonne + "</Skin>");
  ASSERT_EQ(skin.NombreImagesSkin(), 1);
  EXPECT_EQ(Pixel(skin.ImageSkin(0), 1, 1), clFuchsia) << "transparent devenu magenta";

  TKrbsSkinData absent;
  EXPECT_THROW(ChargerFichierSkin(absent, QStringLiteral("/nonexistent/skin.skn")), ESkinInvalide);
  EXPECT_THROW(EcrireFichierSkin(absent, QStringLiteral("/nonexistent/dossier/skin.skn")), ESkinInvalide);
}
