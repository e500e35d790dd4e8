/*
 * Checks the picture cache, which hands out one shared object per class and name, and separate
 * copies on request. The fixture writes small pictures to a temporary folder and makes it the root
 * for loading. A picture missing from the cache comes from a producer registered under its key, or
 * else from the file. Differing widths (3 from the file, 7 from the producer) show which source
 * was used.
 */
#include "ui/graphics/GestionCacheImages.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Points the picture resources to a temporary folder holding one picture "X" as bitmap and PNG.
class CacheImages : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    ASSERT_TRUE(image.save(FDossier.filePath("X.bmp"), "bmp"));
    ASSERT_TRUE(image.save(FDossier.filePath("X.png"), "png"));
    // The root is a global setting, so TearDown clears it before the folder is deleted along with
    // the fixture.
    DefinirRacineImagesRessources(FDossier.path());
  }
  void TearDown() override { DefinirRacineImagesRessources({}); }

  QTemporaryDir FDossier;
  IPtr<TGestionCacheImages> FCache{Creer<TGestionCacheImages>()};
};

// A producer of 7 × 5 bitmaps that counts its calls.
class TProducteur : public TTraitementImage {
 public:
  explicit TProducteur(int* appels) : FAppels(appels) {}
  std::unique_ptr<TGraphic> Traitement() override {
    ++*FAppels;
    auto image = std::make_unique<TBitmap>();
    image->SetSize(7, 5);
    return image;
  }

 private:
  // Not owned: the counter must live as long as the producer may be called.
  int* FAppels;
};

}  // namespace

TEST_F(CacheImages, CleDeLaClasseEtDuNom) {
  EXPECT_EQ(FCache->CleImage("x", &TBitmap::ClasseGraphique), QStringLiteral("TBitmap-#x"));
  EXPECT_EQ(FCache->CleImage("x", &TKrPngImage::ClasseGraphique), QStringLiteral("TKrPngImage-#x"));
  // A null class stands for PNG when the key is built.
  EXPECT_EQ(FCache->CleImage("x", nullptr), QStringLiteral("TKrPngImage-#x")) << "classe par défaut";
}

TEST_F(CacheImages, MemeClasseEtNomMemeObjetCopieNouvelObjet) {
  TGraphic* a = FCache->GetImage(&TBitmap::ClasseGraphique, "x");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Width(), 3);
  // The cache keeps ownership of this object and returns the same pointer again, whereas
  // GetImageCopie gives the caller a new object to own.
  EXPECT_EQ(FCache->GetImage(&TBitmap::ClasseGraphique, "x"), a);

  const std::unique_ptr<TGraphic> c1 = FCache->GetImageCopie(&TBitmap::ClasseGraphique, "x");
  const std::unique_ptr<TGraphic> c2 = FCache->GetImageCopie(&TBitmap::ClasseGraphique, "x");
  ASSERT_NE(c1, nullptr);
  EXPECT_NE(c1.get(), a);
  EXPECT_NE(c1.get(), c2.get());
  EXPECT_EQ(&c1->Classe(), &TBitmap::ClasseGraphique);
  EXPECT_EQ(c1->Image(), a->Image());
  c1->Image().fill(Qt::black);
  EXPECT_EQ(a->Image().pixelColor(0, 0), QColor(10, 20, 30)) << "la copie ne touche pas le cache";

  TGraphic* png = FCache->GetImage(&TKrPngImage::ClasseGraphique, "x");
  ASSERT_NE(png, nullptr);
  EXPECT_NE(png, a) << "bitmap et PNG : deux entrées";
  EXPECT_EQ(&png->Classe(), &TKrPngImage::ClasseGraphique);
  // The copies are not counted: one bitmap and one PNG are held.
  EXPECT_EQ(FCache->NombreImages(), 2);
  // This works because the PNG was loaded just above. A null class finds an entry already cached
  // but does not load a file, hence the null results below.
  EXPECT_EQ(FCache->GetImage(nullptr, "x"), png) << "sans classe : la clé du PNG";
  EXPECT_EQ(FCache->GetImage(nullptr, "absente"), nullptr) << "sans classe, rien à charger";
  EXPECT_EQ(FCache->GetImageCopie(nullptr, "absente"), nullptr);
}

TEST_F(CacheImages, ViderPuisRecharger) {
  TGraphic* avant = FCache->GetImage(&TBitmap::ClasseGraphique, "x");
  ASSERT_NE(avant, nullptr);
  FCache->Vider();
  EXPECT_EQ(FCache->NombreImages(), 0);
  // The file changes: the picture is read again.
  QImage autre(4, 4, QImage::Format_RGB32);
  autre.fill(Qt::white);
  ASSERT_TRUE(autre.save(FDossier.filePath("X.bmp"), "bmp"));
  TGraphic* apres = FCache->GetImage(&TBitmap::ClasseGraphique, "x");
  ASSERT_NE(apres, nullptr);
  // The old pointer is not used after Vider; the new width of 4, instead of 3, proves that the
  // file was read again.
  EXPECT_EQ(apres->Width(), 4);
  FCache->PurgerVariantes();
  // PurgerVariantes leaves this entry in place, as the same object comes back.
  EXPECT_EQ(FCache->GetImage(&TBitmap::ClasseGraphique, "x"), apres);
}

TEST_F(CacheImages, ProducteurUtiliseTantQueRienNEstEnCache) {
  int appels = 0;
  const QString cle = FCache->CleImage("x", &TBitmap::ClasseGraphique);
  // The key ties the producer to the bitmap "x" alone, and the cache takes ownership of it.
  FCache->EnregistrerTraitement(cle, std::make_unique<TProducteur>(&appels));
  TGraphic* image = FCache->GetImage(&TBitmap::ClasseGraphique, "x");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width(), 7) << "produite, pas lue";
  EXPECT_EQ(FCache->GetImage(&TBitmap::ClasseGraphique, "x"), image);
  // The second request is served from the cache, so the producer ran once.
  EXPECT_EQ(appels, 1);
  EXPECT_EQ(FCache->GetImage(&TKrPngImage::ClasseGraphique, "x")->Width(), 3) << "autre clé : lue";
  FCache->Vider();  // frees the producer too
  EXPECT_EQ(FCache->GetImage(&TBitmap::ClasseGraphique, "x")->Width(), 3);
  EXPECT_EQ(appels, 1);
}

TEST_F(CacheImages, ServiceDuDictionnaireDesExtensions) {
  TSingletonDictionnaireExtensions::AjouterExtension<IGestionCacheImages>(IGestionCacheImages::IID, FCache);
  IPtr<IGestionCacheImages> service = GetGestionCacheImages();
  ASSERT_NE(service.get(), nullptr);
  // Both paths reach the same cache, so they return the same object.
  EXPECT_EQ(service->GetImage(&TBitmap::ClasseGraphique, "x"), FCache->GetImage(&TBitmap::ClasseGraphique, "x"));
  // The entry is removed so that later tests do not find this cache, and the lookup then gives
  // null.
  TSingletonDictionnaireExtensions::SupprimerExtension(IGestionCacheImages::IID);
  EXPECT_EQ(GetGestionCacheImages().get(), nullptr);
}
