/*
 * Checks the pictures supplied by ImagesProgramme() twice: their names, colours and sizes in
 * memory, then the pixels obtained when each one is loaded by name from the resources. The name
 * links the picture list, the expected name lists and the resource loader. The first test also
 * saves an enlarged sheet of the title-bar strips for viewing.
 */
#include "ui/skin/ImagesProgramme.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>

#include "support/ui/Captures.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/skin/GestionSkin.h"

TEST(ImagesProgramme, ToutesLesImagesNommeesDansLeJeuDeReferenceSurMagenta) {
  const QList<TImageProgramme> images = ImagesProgramme();
  QStringList noms;
  for (const TImageProgramme& i : images) noms << i.Nom;
  // The set drops duplicates, so a repeated name makes it smaller than the list; the searches by
  // name below would stop at the first of the two.
  EXPECT_EQ(QSet<QString>(noms.begin(), noms.end()).size(), noms.size()) << "each name once";

  QStringList attendus = NomsBandesBandeauTitre() + TGestionSkin::NomsImagesStandard();
  attendus << QStringLiteral("MessageInformationIcone") << QStringLiteral("MessageConfirmationIcone")
           << QStringLiteral("LogoCorvaneFairePatienter") << QStringLiteral("Patienter") << QStringLiteral("ImageJaugeInfinie")
           << QStringLiteral("FenetreTailleMaximiser") << QStringLiteral("FenetreTaillePersonnalisee");
  attendus += TGestionSkinRelais::NomsImagesSkinData(0) + TGestionSkinRelais::NomsImagesSkinData(1);
  attendus += NomsBandesBandeauRelais();
  attendus << QStringLiteral("AccueilReseauRelais") << QStringLiteral("VerrouRouge");
  for (const QString& nom : attendus) EXPECT_TRUE(noms.contains(nom)) << nom.toStdString();

  // Only the reference colours, magenta, white and the neutral grey of disabled states; the red
  // lock alone takes its two reds instead (a warning keeps its red whatever the skin).
  QSet<TColor> permises{clFuchsia, clWhite, JeuxCouleursNeutre().CouleurMoyen1};
  for (TColor c : JeuxCouleursReference().Couleurs()) permises.insert(c);
  const QSet<TColor> permisesVerrou{clFuchsia, clWhite, KRougeVerrou, KRougeSombreVerrou};
  for (const TImageProgramme& i : images) {
    const bool verrou = i.Nom == QStringLiteral("VerrouRouge");
    ASSERT_EQ(i.Image.format(), QImage::Format_RGB32) << i.Nom.toStdString();
    EXPECT_EQ(DepuisQColor(i.Image.pixel(0, 0)), clFuchsia) << i.Nom.toStdString();
    QSet<TColor> vues;
    for (int y = 0; y < i.Image.height(); ++y)
      for (int x = 0; x < i.Image.width(); ++x) vues.insert(DepuisQColor(i.Image.pixel(x, y)));
    // Pixel (0, 0) already accounts for magenta, so a picture filled with it alone gives a set of
    // size 1 and fails.
    EXPECT_TRUE(vues.size() > 1) << i.Nom.toStdString() << ": not blank";
    for (TColor c : vues)
      EXPECT_TRUE((verrou ? permisesVerrou : permises).contains(c)) << i.Nom.toStdString() << std::hex << " " << c;
    if (verrou) {
      EXPECT_TRUE(vues.contains(KRougeVerrou) && vues.contains(clWhite));
    }
  }
  for (const QString& nom : NomsBandesBandeauTitre()) {
    const auto i = std::find_if(images.begin(), images.end(), [&](const TImageProgramme& x) { return x.Nom == nom; });
    EXPECT_EQ(i->Image.size(), QSize(KCelluleBandeauTitre * KCellulesBandeauTitre, KCelluleBandeauTitre)) << nom.toStdString();
  }
  for (const QString& nom : NomsBandesBandeauRelais()) {
    const auto i = std::find_if(images.begin(), images.end(), [&](const TImageProgramme& x) { return x.Nom == nom; });
    // These strips have their own cell size but the same number of cells as the title-bar ones,
    // hence the shared count in the width.
    EXPECT_EQ(i->Image.size(), QSize(KCelluleBandeauRelais * KCellulesBandeauTitre, KCelluleBandeauRelais))
        << nom.toStdString();
  }

  // One strip per row, each covering its row completely, so the uninitialised image needs no
  // background fill.
  QImage planche(KCelluleBandeauTitre * KCellulesBandeauTitre, KCelluleBandeauTitre * NomsBandesBandeauTitre().size(),
                 QImage::Format_RGB32);
  QPainter p(&planche);
  // Pictures are taken by position, not by name: the sheet relies on the title-bar strips leading
  // the list.
  for (int n = 0; n < NomsBandesBandeauTitre().size(); ++n) p.drawImage(0, n * KCelluleBandeauTitre, images.at(n).Image);
  p.end();
  EnregistrerCapture(planche.scaled(planche.size() * 4), QStringLiteral("images-programme-bandeaux"));
}

TEST(ImagesProgramme, DansLesRessourcesDuProgrammeEnPngEtEnBitmap) {
  for (const TImageProgramme& i : ImagesProgramme()) {
    for (const TClasseGraphique* classe : {&TKrPngImage::ClasseGraphique, &TBitmap::ClasseGraphique}) {
      const auto charge = ChargerImageRessource(*classe, i.Nom);
      // QImage equality also depends on the pixel format, so the loaded picture is first converted
      // to RGB32, which the other test requires of the originals.
      EXPECT_EQ(charge->Image().convertToFormat(QImage::Format_RGB32), i.Image) << i.Nom.toStdString() << " " << classe->Nom;
    }
  }
}
