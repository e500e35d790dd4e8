/*
 * Pins down how a skin recolours its pictures when the colour scheme changes. Pictures enter
 * through AjouterImageSkin, read back by index, or AjouterImage, read back by name whatever the
 * case. The skin keeps each picture's starting colours, and every scheme change works from those
 * rather than from what is currently shown, so the order of changes leaves no trace. Reloading
 * from the resources replaces that starting point.
 */
#include "ui/skin/KrbsSkinData.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ui/graphics/ImagesRessources.h"
#include "ui/graphics/Recoloration.h"

namespace {

// A one-row bitmap of the given colours.
std::unique_ptr<TBitmap> Bitmap(std::initializer_list<TColor> couleurs) {
  auto bitmap = std::make_unique<TBitmap>();
  QImage image(static_cast<int>(couleurs.size()), 1, QImage::Format_RGB32);
  int x = 0;
  // Goes through the conversion that Pixel() reverses, so tests can compare plain TColor values.
  for (TColor c : couleurs) image.setPixel(x++, 0, VersQColor(c).rgb());
  bitmap->SetImage(image);
  return bitmap;
}

TColor Pixel(const TBitmap* bitmap, int x) { return DepuisQColor(bitmap->Image().pixel(x, 0)); }

const TJeuxCouleurs& Olive() { return JeuxCouleursReference(); }
const TJeuxCouleurs& Violette() { return JeuCouleursIntegre(KJeuCouleursViolette); }
const TJeuxCouleurs& Souris() { return JeuxCouleursNeutre(); }

}  // namespace

TEST(KrbsSkinData, PolicesParDefaut) {
  TKrbsSkinData skin;
  for (int i = 0; i < TKrbsSkinData::KNombrePolices; ++i) {
    EXPECT_EQ(skin.Police(i).Font.family(), QStringLiteral("Arial")) << i;
    EXPECT_EQ(skin.Police(i).Font.pointSize(), 8) << i;
    // Fonts 3, 5 and 6 are bold, the others are not.
    EXPECT_EQ(skin.Police(i).Font.bold(), i == 3 || i == 5 || i == 6) << i;
  }
  EXPECT_EQ(skin.Police(3).Couleur, clWhite);
  EXPECT_EQ(skin.Police(4).Couleur, clBlack);
  skin.Police(9).Couleur = 0x123456;  // created on request
  EXPECT_EQ(skin.Police(9).Couleur, 0x123456u);
  // A new skin has an empty scheme, and asking for fonts does not fill it; the first scheme set is
  // treated differently from later ones.
  EXPECT_TRUE(skin.SkinJeuxCouleurs().EstVide());
}

TEST(KrbsSkinData, ChangementDeJeuToujoursDepuisLesImagesInitiales) {
  TKrbsSkinData skin;
  skin.AjouterImageSkin("Fond", Bitmap({0x52BFBC, 0x3EB3AF}));
  // The name decides whether a skin picture follows the scheme: this one and "ci_bord" hold the
  // same colour as the first pixel of "Fond", yet must keep it.
  skin.AjouterImageSkin("BoutonMask", Bitmap({0x52BFBC}));
  skin.AjouterImageSkin("ci_bord", Bitmap({0x52BFBC}));
  skin.AjouterImage(Bitmap({0x52BFBC, 0x808080}), "Croix", nullptr, false);

  skin.SetSkinJeuxCouleurs(Olive());  // the first scheme: nothing recoloured
  EXPECT_EQ(Pixel(skin.ImageSkin(0), 0), 0x52BFBCu);
  EXPECT_EQ(Pixel(skin.Image("croix"), 0), 0x52BFBCu);
  EXPECT_TRUE(skin.Image("croix")->Transparent());
  EXPECT_EQ(skin.Image("croix")->TransparentColor(), clFuchsia);

  skin.SetSkinJeuxCouleurs(Violette());
  EXPECT_EQ(skin.SkinJeuxCouleurs().CouleurSombre, Violette().CouleurSombre);
  EXPECT_EQ(Pixel(skin.ImageSkin(0), 0), 0xD989BAu);
  EXPECT_EQ(Pixel(skin.ImageSkin(0), 1), 0xCC70A9u);
  EXPECT_EQ(Pixel(skin.ImageSkin(1), 0), 0x52BFBCu) << "MASK : jamais recolorée";
  EXPECT_EQ(Pixel(skin.ImageSkin(2), 0), 0x52BFBCu) << "CI_ en minuscules : jamais recolorée";
  EXPECT_EQ(Pixel(skin.Image("Croix"), 0), 0xD989BAu);
  // A grey stays as it is towards a coloured scheme, but the neutral scheme below turns the same
  // 0x808080 into 0x666666.
  EXPECT_EQ(Pixel(skin.Image("Croix"), 1), 0x808080u);

  // From Violette to Souris: the same as from Olive to Souris directly.
  skin.SetSkinJeuxCouleurs(Souris());
  EXPECT_EQ(Pixel(skin.ImageSkin(0), 0), 0xA6A6A6u);
  EXPECT_EQ(Pixel(skin.Image("Croix"), 1), 0x666666u);

  // Back to the first scheme: the colours of the scheme come back as they were.
  skin.SetSkinJeuxCouleurs(Olive());
  // Working from the grey pictures on show could not give this result: greys are kept towards a
  // coloured scheme, so 0x3EB3AF would be lost for good.
  EXPECT_EQ(Pixel(skin.ImageSkin(0), 1), 0x3EB3AFu);
  EXPECT_EQ(Pixel(skin.Image("Croix"), 1), 0x808080u);
}

TEST(KrbsSkinData, ImagesEnregistreesParNom) {
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(Violette());
  skin.AjouterImage(Bitmap({0x3EB3AF}), "crayon", nullptr, true);  // from the reference scheme
  EXPECT_EQ(Pixel(skin.Image("CRAYON"), 0), 0xCC70A9u);
  // With the last argument false the picture is stored without being adapted to the current
  // scheme; with true, as above, 0x3EB3AF becomes 0xCC70A9 at once.
  skin.AjouterImage(Bitmap({0x3EB3AF}), "brut", nullptr, false);
  EXPECT_EQ(Pixel(skin.Image("brut"), 0), 0x3EB3AFu);
  skin.AjouterImage(Bitmap({0x999999}), "gris", &Souris(), true);
  EXPECT_EQ(Pixel(skin.Image("gris"), 0), 0x999999u) << "gris gardé vers un jeu coloré";
  skin.AjouterImage(Bitmap({0x111111}), "crayon", nullptr, false);  // added again: the first one is found
  // The second "crayon" is stored as well, so the count is crayon, brut, gris, crayon: 4. A null
  // picture, further down, adds nothing.
  EXPECT_EQ(skin.NombreImages(), 4);
  EXPECT_EQ(Pixel(skin.Image("crayon"), 0), 0xCC70A9u);
  // An unknown name gives null, so callers must test the result before using it.
  EXPECT_EQ(skin.Image("absente"), nullptr);
  skin.AjouterImage(nullptr, "rien", nullptr, false);
  EXPECT_EQ(skin.NombreImages(), 4);

}

TEST(KrbsSkinData, ImageEnregistreeApresLePremierJeuSuitLesChangements) {
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(Olive());
  skin.SetSkinJeuxCouleurs(Violette());
  skin.AjouterImage(Bitmap({0x3EB3AF}), "tardive", nullptr, true);
  EXPECT_EQ(Pixel(skin.Image("tardive"), 0), 0xCC70A9u);
  // Its copy as registered (reference colours) is the starting point of the next change.
  skin.SetSkinJeuxCouleurs(Souris());
  // 0x999999 is what the reference colour 0x3EB3AF becomes in the neutral scheme; starting from
  // the violet 0xCC70A9 on show would be a second conversion.
  EXPECT_EQ(Pixel(skin.Image("tardive"), 0), 0x999999u);
}

TEST(KrbsSkinData, RecolorerCouleur) {
  TKrbsSkinData skin;
  skin.AjouterImage(Bitmap({0x3EB3AF, 0x52BFBC}), "barre", nullptr, false);
  // No scheme is set here: the replacement looks for the given colour itself, and the neighbouring
  // 0x52BFBC is left alone.
  EXPECT_TRUE(skin.RecolorerCouleurImagesEnregistrees(0x3EB3AF, true, 0x0000FF));
  EXPECT_EQ(Pixel(skin.Image("barre"), 0), 0x0000FFu);
  EXPECT_EQ(Pixel(skin.Image("barre"), 1), 0x52BFBCu);
  TBitmap vide;
  // A bitmap without pixels has nothing to replace, which is reported as false.
  EXPECT_FALSE(TKrbsSkinData::RecolorerCouleur(vide, 0x3EB3AF, false, 0x0000FF));
}

TEST(KrbsSkinData, RechargerImagesDepuisLesRessources) {
  QTemporaryDir dossier;
  DefinirRacineImagesRessources(dossier.path());
  QImage image(1, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, VersQColor(0x3EB3AF).rgb());
  ASSERT_TRUE(image.save(dossier.filePath("CRAYON.bmp"), "bmp"));

  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(Olive());
  // The starting widths, 2 here and 1 for "Absente", are the reverse of those expected after
  // reloading, so neither check can pass on an old picture.
  skin.AjouterImage(Bitmap({0x000000, 0x000000}), "Crayon", nullptr, false);
  skin.AjouterImage(Bitmap({0x000000}), "Absente", nullptr, false);
  skin.SetSkinJeuxCouleurs(Violette());
  // Called while the violet scheme is active: the file holds the reference colour 0x3EB3AF, and
  // the skin must show it as 0xCC70A9.
  skin.RechargerImages();
  EXPECT_EQ(skin.Image("crayon")->Width(), 1);
  EXPECT_EQ(Pixel(skin.Image("crayon"), 0), 0xCC70A9u) << "rechargée puis recolorée";
  EXPECT_EQ(skin.Image("absente")->Width(), 2) << "ressource manquante : 2 × 2";

  // The reloaded picture is also the new starting point of later scheme changes.
  skin.SetSkinJeuxCouleurs(Souris());
  EXPECT_TRUE(TUtilitairesCouleur::EstUnNiveauDeGris(Pixel(skin.Image("crayon"), 0)));
  // The root outlives this test while the temporary folder is deleted with dossier, so it must not
  // keep pointing there.
  DefinirRacineImagesRessources({});
}
