/*
 * Checks that loading a picture resource by class and name gives an object of that same class,
 * read from a file picked by the class's own extension. The first tests write small pictures to a
 * temporary folder, point the global resource root at it and load them back through
 * ChargerImageRessource. Missing or unreadable files must still give a usable object. Later tests
 * cover the transparent PNG conversion and copying between picture classes. The root is shared
 * state, so a test that moves it must put it back.
 */
#include "ui/graphics/ImagesRessources.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Points the picture resources to a temporary folder for the life of the object.
class RessourcesTemporaires {
 public:
  RessourcesTemporaires() { DefinirRacineImagesRessources(FDossier.path()); }
  // An empty root brings back the built-in one, which a later test expects to find as ":/images/".
  // This body runs before FDossier is destroyed, so the root stops naming the folder before the
  // folder is deleted.
  ~RessourcesTemporaires() { DefinirRacineImagesRessources({}); }
  QString Chemin(const QString& fichier) const { return FDossier.filePath(fichier); }

 private:
  QTemporaryDir FDossier;
};

// Width and height differ so that a swap would show, and red 0x10 is far from blue 0xF0 for the
// same reason. The magenta corner tells whether a loader alters that colour.
QImage Motif(QImage::Format format) {
  QImage image(4, 3, format);
  image.fill(QColor(0x10, 0x80, 0xF0));
  image.setPixelColor(0, 0, QColor(255, 0, 255));
  return image;
}

// A picture class with no resources of its own.
class TMetafile : public TGraphic {
 public:
  static const TClasseGraphique ClasseGraphique;
  const TClasseGraphique& Classe() const override { return ClasseGraphique; }
};
const TClasseGraphique TMetafile::ClasseGraphique{"TMetafile", [] { return static_cast<TGraphic*>(new TMetafile()); }};

}  // namespace

TEST(ImagesRessources, ChaqueClasseLitSonGenreDeRessource) {
  RessourcesTemporaires ressources;
  ASSERT_TRUE(Motif(QImage::Format_RGB32).save(ressources.Chemin("BOUTON.bmp"), "bmp"));
  ASSERT_TRUE(Motif(QImage::Format_ARGB32).save(ressources.Chemin("BOUTON.ico"), "ico"));
  ASSERT_TRUE(Motif(QImage::Format_ARGB32).save(ressources.Chemin("BOUTON.png"), "png"));
  ASSERT_TRUE(Motif(QImage::Format_RGB32).save(ressources.Chemin("BOUTON.jpg"), "jpg", 100));

  for (const TClasseGraphique* classe :
       {&TBitmap::ClasseGraphique, &TIcon::ClasseGraphique, &TKrPngImage::ClasseGraphique, &TJPEGImage::ClasseGraphique}) {
    // The four files share one base name, so only the class can decide which is read.
    const std::unique_ptr<TGraphic> image = ChargerImageRessource(*classe, QStringLiteral("bouton"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(&image->Classe(), classe) << classe->Nom;
    EXPECT_EQ(image->Width(), 4) << classe->Nom;
    EXPECT_EQ(image->Height(), 3) << classe->Nom;
    // (2, 1) lies away from the magenta corner. The margin of 3 absorbs JPEG loss, which remains
    // even at quality 100.
    const QColor fond = image->Image().pixelColor(2, 1);
    EXPECT_NEAR(fond.red(), 0x10, 3) << classe->Nom;
    EXPECT_NEAR(fond.blue(), 0xF0, 3) << classe->Nom;
  }
  const auto bitmap = ChargerImageRessource(TBitmap::ClasseGraphique, QStringLiteral("Bouton"));
  EXPECT_EQ(bitmap->Image().format(), QImage::Format_RGB32);
  EXPECT_EQ(bitmap->Image().pixelColor(0, 0), QColor(255, 0, 255)) << "magenta intact";
}

TEST(ImagesRessources, NomsEtExtensionsSansEgardALaCasse) {
  // Resource names compare without regard to case, extensions too: whatever case the files
  // were written in, and whatever case the caller asks in, the picture is found.
  RessourcesTemporaires ressources;
  const struct {
    const char* fichier;
    const TClasseGraphique* classe;
    const char* format;
    const char* demande;
  } cas[] = {
      {"LOGO.png", &TKrPngImage::ClasseGraphique, "png", "logo"},
      {"Mixte.PNG", &TKrPngImage::ClasseGraphique, "png", "MIXTE"},
      {"patienter.Png", &TKrPngImage::ClasseGraphique, "png", "Patienter"},
      {"Fond.BMP", &TBitmap::ClasseGraphique, "bmp", "fond"},
      {"photo.JPG", &TJPEGImage::ClasseGraphique, "jpg", "PHOTO"},
  };
  for (const auto& c : cas) {
    const QString fichier = QString::fromLatin1(c.fichier);
    const QString base = fichier.section(u'.', 0, 0);
    ASSERT_TRUE(Motif(QImage::Format_RGB32).save(ressources.Chemin(fichier), c.format));
    for (const QString& nom : {QString::fromLatin1(c.demande), base}) {
      SCOPED_TRACE(c.fichier + (" as " + nom.toStdString()));
      const std::unique_ptr<TGraphic> image = ChargerImageRessource(*c.classe, nom);
      EXPECT_EQ(image->Width(), 4);
      EXPECT_EQ(image->Height(), 3);
    }
  }
  // Two files that differ only by case: the one in the expected case is taken.
  ASSERT_TRUE(Motif(QImage::Format_RGB32).save(ressources.Chemin("DOUBLE.png"), "png"));
  // The pixels are left unset because only the size matters: a width of 4 means DOUBLE.png was
  // read, 7 would mean double.png. Both names must coexist, so the file system has to be
  // case-sensitive.
  ASSERT_TRUE(QImage(7, 7, QImage::Format_RGB32).save(ressources.Chemin("double.png"), "png"));
  EXPECT_EQ(ChargerImageRessource(TKrPngImage::ClasseGraphique, QStringLiteral("Double"))->Width(), 4);
}

TEST(ImagesRessources, RessourceManquanteOuIllisibleDonne2Sur2) {
  RessourcesTemporaires ressources;
  QFile illisible(ressources.Chemin("ABIME.png"));
  ASSERT_TRUE(illisible.open(QIODevice::WriteOnly));
  // Starts like a PNG signature but breaks off after four bytes, so the file is found and then
  // fails to decode.
  illisible.write("\x89PNG pas une image");
  illisible.close();

  // "abime" exists as a PNG only: unreadable for that class, simply absent for the other three.
  // The empty name and the two with a slash must end in the same 2 by 2 picture.
  for (const QString& nom : {QStringLiteral("absente"), QStringLiteral("abime"), QString(),
                             QStringLiteral("../absente"), QStringLiteral("a/b")}) {
    for (const TClasseGraphique* classe : {&TBitmap::ClasseGraphique, &TKrPngImage::ClasseGraphique,
                                           &TIcon::ClasseGraphique, &TJPEGImage::ClasseGraphique}) {
      const std::unique_ptr<TGraphic> image = ChargerImageRessource(*classe, nom);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(&image->Classe(), classe);
      EXPECT_EQ(image->Width(), 2) << nom.toStdString() << " " << classe->Nom;
      EXPECT_EQ(image->Height(), 2) << nom.toStdString() << " " << classe->Nom;
    }
  }
}

TEST(ImagesRessources, ClasseSansRessourceDonneUneImageVideDeCetteClasse) {
  const std::unique_ptr<TGraphic> image = ChargerImageRessource(TMetafile::ClasseGraphique, QStringLiteral("bouton"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(&image->Classe(), &TMetafile::ClasseGraphique);
  EXPECT_TRUE(image->Empty());
  EXPECT_TRUE(CheminImageRessource(TMetafile::ClasseGraphique, QStringLiteral("bouton")).isEmpty());
}

TEST(ImagesRessources, LesRessourcesQtDuProgrammeEtLaConversionTransparente) {
  EXPECT_EQ(RacineImagesRessources(), QStringLiteral(":/images/"));
  const auto png = ChargerImageRessource(TKrPngImage::ClasseGraphique, QStringLiteral("EssaiTransparence"));
  ASSERT_EQ(png->Width(), 3);
  ASSERT_EQ(png->Height(), 1);

  TBitmap bitmap;
  bitmap.SetSize(9, 9);
  // The cast is unchecked; it holds because the picture was asked for with TKrPngImage's
  // descriptor. The 9 by 9 size set before must give way to the PNG's 3 by 1.
  static_cast<const TKrPngImage&>(*png).InitTransparentBitmap(bitmap, clFuchsia);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 1);
  EXPECT_TRUE(bitmap.Transparent());
  EXPECT_EQ(bitmap.TransparentColor(), clFuchsia);
  EXPECT_EQ(DepuisQColor(bitmap.Image().pixel(0, 0)), 0x0000FFu) << "rouge opaque";
  EXPECT_EQ(DepuisQColor(bitmap.Image().pixel(1, 0)), clFuchsia) << "alpha 0 : la couleur transparente";
  // Half of white over magenta (255, 0, 255) leaves red and blue at 255 and brings green to about
  // 255 / 2, hence 128 give or take 1.
  const QColor demi = bitmap.Image().pixelColor(2, 0);
  EXPECT_EQ(demi.red(), 255);
  EXPECT_NEAR(demi.green(), 128, 1) << "blanc à moitié transparent mêlé au magenta";
  EXPECT_EQ(demi.blue(), 255);
}

TEST(ImagesRessources, TraitementDeBaseEstAbstrait) {
  TTraitementImage traitement;
  EXPECT_THROW((void)traitement.Traitement(), EAbstractError);
}

TEST(Graphique, AssignCopieEtSetSize) {
  TBitmap source;
  source.SetSize(3, 2);
  EXPECT_EQ(source.Image().pixelColor(1, 1), QColor(Qt::white)) << "nouvelle image blanche";
  source.Image().setPixelColor(0, 0, QColor(1, 2, 3));
  source.SetTransparent(true);
  TKrPngImage copie;
  copie.Assign(source);
  // Changed after the copy: a shared pixel buffer would turn the copy's corner to (9, 9, 9).
  source.Image().setPixelColor(0, 0, QColor(9, 9, 9));
  EXPECT_EQ(copie.Image().pixelColor(0, 0), QColor(1, 2, 3)) << "copie indépendante";
  EXPECT_TRUE(copie.Transparent());
  // From 3 by 2 to 5 by 1: column 0 survives, while column 4 did not exist before and is filled
  // with white.
  copie.SetSize(5, 1);
  EXPECT_EQ(copie.Width(), 5);
  EXPECT_EQ(copie.Image().pixelColor(0, 0), QColor(1, 2, 3)) << "contenu gardé";
  EXPECT_EQ(copie.Image().pixelColor(4, 0), QColor(Qt::white));
}
