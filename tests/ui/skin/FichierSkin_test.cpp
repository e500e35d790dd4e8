/*
 * Checks that a skin written as XML reads back the same, that malformed or oversized content is
 * refused with a telling message, and that the default skin follows the colour scheme. Small
 * documents are assembled in memory from the helpers, and Charger passes them to the reader
 * through a buffer. Refus turns a refusal into its message and also checks that nothing was
 * loaded. Skin data are created anew wherever they are needed, so the tests share no state and can
 * run in any order.
 */
#include "ui/skin/FichierSkin.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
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

// contenu is taken by value because QBuffer works on a non-const array; callers can then pass
// constants and temporaries.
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
    // Both sides are brought to RGB32 because the trip through PNG may change the pixel format,
    // and the colours are what is compared.
    EXPECT_EQ(relu.ImageSkin(i)->Image().convertToFormat(QImage::Format_RGB32),
              source.ImageSkin(i)->Image().convertToFormat(QImage::Format_RGB32))
        << relu.NomsImagesSkin().at(i).toStdString();
    EXPECT_TRUE(relu.ImageSkin(i)->Transparent());
  }
  // Drawn in the reference scheme, magenta outside the rounded corners.
  const TBitmap* bouton = relu.ImageSkin(0);
  EXPECT_EQ(Pixel(bouton, 0, 0), clFuchsia);
  // At x 12 the top edge is clear of the rounded corners, so this pixel belongs to the border.
  EXPECT_EQ(Pixel(bouton, 12, 0), JeuxCouleursReference().CouleurFoncee);
  EXPECT_EQ(Pixel(relu.ImageSkin(5), 12, 12), JeuxCouleursReference().CouleurLight) << "Panneau";
}

TEST(FichierSkin, LeSkinParDefautSeRecoloreSaufLeMasque) {
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  // A QImage copy keeps its own pixels when the original changes later, so masque still holds the
  // picture from before the scheme change.
  const QImage masque = skin.ImageSkin(4)->Image();
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  const TJeuxCouleurs& violette = JeuCouleursIntegre(KJeuCouleursViolette);
  EXPECT_EQ(Pixel(skin.ImageSkin(0), 12, 0), violette.CouleurFoncee);
  EXPECT_EQ(Pixel(skin.ImageSkin(5), 12, 12), violette.CouleurLight);
  EXPECT_EQ(Pixel(skin.ImageSkin(0), 0, 0), clFuchsia);
  EXPECT_EQ(skin.ImageSkin(4)->Image(), masque) << "BoutonMask";
  // One cell of 24 pixels per picture on a white strip, enlarged four times and handed to
  // EnregistrerCapture; no check depends on it.
  QImage planche(24 * skin.NombreImagesSkin(), 24, QImage::Format_RGB32);
  planche.fill(Qt::white);
  for (int i = 0; i < skin.NombreImagesSkin(); ++i)
    for (int y = 0; y < skin.ImageSkin(i)->Height(); ++y)
      for (int x = 0; x < skin.ImageSkin(i)->Width(); ++x) planche.setPixel(24 * i + x, y, skin.ImageSkin(i)->Image().pixel(x, y));
  EnregistrerCapture(planche.scaled(planche.size() * 4), QStringLiteral("skin-defaut-violette"));
}

TEST(FichierSkin, LesCouleursDesObjetsSuiventLeJeuCommeLesImages) {
  // The default skin is drawn in the reference scheme, its objects' colours too: a scheme
  // change moves them with the pictures. Black, white, system colours and the transparent
  // magenta stay.
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  const struct {
    const char* objet;
    const char* couleur;
    TColor TJeuxCouleurs::*teinte;  // null: the colour stays as generated
    // Read when teinte is null; the rows with a teinte leave it at 0.
    TColor fixe;
  } cas[] = {
      {"button", "texteSurvol", &TJeuxCouleurs::CouleurSombre, 0},
      {"button", "texteEnfonce", &TJeuxCouleurs::CouleurSombre, 0},
      {"button", "texte", nullptr, clBlack},
      {"tab", "texteActif", &TJeuxCouleurs::CouleurLight, 0},
      {"tab", "texteFocus", &TJeuxCouleurs::CouleurLight, 0},
      {"tab", "texteSurvol", &TJeuxCouleurs::CouleurFoncee, 0},
      {"tab", "texte", nullptr, clBlack},
      {"edit", "fond", &TJeuxCouleurs::CouleurLight, 0},
      {"puce", "transparente", nullptr, clFuchsia},
  };
  // Goes through the grey Souris at 0 and Iris at 5 and back to Violette, so a colour lost or
  // merged on the way would show. Under Iris, for example, the background of "edit" has to become
  // 0xFFF4F2, that scheme's CouleurLight.
  for (int jeu : {KJeuCouleursViolette, 0, 5, KJeuCouleursViolette}) {
    const TJeuxCouleurs& j = JeuCouleursIntegre(jeu);
    skin.SetSkinJeuxCouleurs(j);
    for (const auto& c : cas) {
      SCOPED_TRACE(testing::Message() << j.Nom.toStdString() << " " << c.objet << "." << c.couleur);
      const TObjetSkin* objet = skin.ObjetSkin(QString::fromLatin1(c.objet));
      ASSERT_NE(objet, nullptr);
      EXPECT_EQ(objet->Couleur(QString::fromLatin1(c.couleur)), c.teinte != nullptr ? j.*c.teinte : c.fixe);
    }
  }
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  EXPECT_EQ(skin.ObjetSkin(QStringLiteral("tab"))->Couleur(QStringLiteral("texteActif")), JeuxCouleursReference().CouleurLight);
}

namespace {

QByteArray Squelette(const QByteArray& corps) { return "<SkinVelimar version=\"1\">" + corps + "</SkinVelimar>"; }

// The name goes in unescaped, so callers must give one without XML special characters.
QByteArray ImageXml(const QByteArray& nom, const QImage& image) { return "<Image nom=\"" + nom + "\">" + PngBase64(image) + "</Image>"; }

QImage Petite(int largeur = 2, int hauteur = 2) {
  QImage image(largeur, hauteur, QImage::Format_ARGB32);
  // A new QImage has undefined pixels. Filled with transparency, it also serves to check what a
  // transparent pixel becomes once loaded.
  image.fill(Qt::transparent);
  return image;
}

// The message of the refusal, empty when the content loads; the skin data must stay untouched.
std::string Refus(const QByteArray& contenu) {
  TKrbsSkinData skin;
  try {
    Charger(skin, contenu);
  } catch (const ESkinInvalide& e) {
    // A refusal can come after valid pictures or objects have been read, so both counts are
    // checked to prove that none of them stayed.
    EXPECT_EQ(skin.NombreImagesSkin(), 0);
    EXPECT_EQ(skin.NombreObjetsSkin(), 0);
    return e.Message().toStdString();
  }
  return {};
}

}  // namespace

TEST(FichierSkin, LesObjetsDuSkinParDefautSeRelisent) {
  TKrbsSkinData source;
  GenererSkinDefaut(source);
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  EcrireFichierSkin(source, tampon);
  // What the writer produces has to fit the limit that the reader enforces.
  ASSERT_LT(octets.size(), KTailleMaxFichierSkin);
  TKrbsSkinData relu;
  Charger(relu, octets);
  ASSERT_EQ(relu.NombreObjetsSkin(), source.NombreObjetsSkin());
  for (int i = 0; i < relu.NombreObjetsSkin(); ++i) EXPECT_EQ(*relu.ObjetSkin(i), *source.ObjetSkin(i)) << i;

  for (const char* nom : {"button", "gauge", "vscrollbar", "hscrollbar", "puce", "tab", "updown", "panel", "paneledit",
                          "edit", "passwordedit", "slider", "scrollbox", "listbox"})
    EXPECT_GE(relu.IndexObjetSkin(QString::fromLatin1(nom)), 0) << nom;
  EXPECT_EQ(relu.IndexObjetSkin(QStringLiteral("Button")), -1) << "exact names";
  const TObjetSkin* bouton = relu.ObjetSkin(QStringLiteral("button"));
  ASSERT_NE(bouton, nullptr);
  EXPECT_EQ(bouton->Zone(QStringLiteral("survol"))->Image, QStringLiteral("BoutonSurvol"));
  // The second name is a fallback: "absente" does not exist, so the area "normal" is returned.
  // Without a fallback the answer is null.
  EXPECT_EQ(bouton->Zone(QStringLiteral("absente"), QStringLiteral("normal"))->Image, QStringLiteral("BoutonNormal"));
  EXPECT_EQ(bouton->Zone(QStringLiteral("absente")), nullptr);
  EXPECT_EQ(relu.ObjetSkin(QStringLiteral("tab"))->Textes.value(QStringLiteral("updown")), QStringLiteral("updown"));
  EXPECT_EQ(relu.ObjetSkin(QStringLiteral("edit"))->Couleur(QStringLiteral("fond")), JeuxCouleursReference().CouleurLight);
  // Every area lies in its picture (the reader checked it) and the object's picture is the
  // skin's: the edit's face is drawn where its area says.
  const TZoneSkin* champ = relu.ObjetSkin(QStringLiteral("edit"))->Zone(QStringLiteral("normal"));
  EXPECT_EQ(Pixel(relu.ImageSkin(champ->Image), 12, 12), clWhite);
}

TEST(FichierSkin, RefusAvecSaRaison) {
  const QByteArray bonne = ImageXml("A", Petite());
  QByteArray png1025;
  {
    QBuffer tampon(&png1025);
    tampon.open(QIODevice::WriteOnly);
    QImage(1025, 10, QImage::Format_RGB32).save(&tampon, "png");
  }
  // Only the signature and the header chunk: the size is read before any pixel.
  const QByteArray entete1025 = png1025.left(33).toBase64();
  QByteArray trop;
  // The bound is included, which gives 257 pictures for a limit of 256. Their names differ, so it
  // is the count that is refused and not a duplicate.
  for (int i = 0; i <= KNombreMaxImagesSkin; ++i) trop += ImageXml("I" + QByteArray::number(i), Petite(1, 1));
  QByteArray objets;
  for (int i = 0; i <= KNombreMaxObjetsSkin; ++i) objets += "<Objet nom=\"O" + QByteArray::number(i) + "\"/>";
  const QByteArray nomLong(KLongueurMaxNomSkin + 1, 'n');
  // Places an area on "A", which is 2 by 2 pixels. With x 1 and width 2 it ends at 3 and is
  // refused; with y 1 and height 1 it ends at 2 and fits.
  const auto zone = [&](const char* rect) {
    return Squelette(bonne + "<Objet nom=\"button\"><Zone nom=\"normal\" image=\"A\" " + rect + "/></Objet>");
  };
  const QByteArray complet = Squelette(bonne);

  struct TCas {
    const char* Nom;
    QByteArray Contenu;
    const char* Raison;
  };
  const TCas cas[] = {
      {"vide", "", "n'est pas valide"},
      {"pas du XML", "pas du xml", "n'est pas valide"},
      {"tronqué", complet.left(complet.size() - 5), "n'est pas valide"},
      {"autre racine", "<Skin version=\"1\">" + bonne + "</Skin>", "n'est pas valide : Skin"},
      {"autre version", "<SkinVelimar version=\"2\">" + bonne + "</SkinVelimar>", "version « 2 »"},
      {"DTD", "<!DOCTYPE SkinVelimar [<!ENTITY a \"aaaa\">]>" + complet, "DTD"},
      {"base64", Squelette(bonne + "<Image nom=\"B\">pas du base64 !</Image>"), "L'image de skin « B » n'est pas valide"},
      {"pas un PNG", Squelette("<Image nom=\"B\">" + QByteArray("not a png").toBase64() + "</Image>"), "« B » n'est pas valide"},
      {"PNG 1025 × 10", Squelette("<Image nom=\"G\">" + entete1025 + "</Image>"), "« G » dépasse 1024 × 1024 pixels"},
      {"257 images", Squelette(trop), "plus de 256 images"},
      {"65 objets", Squelette(objets), "plus de 64 objets"},
      {"image sans nom", Squelette("<Image>" + PngBase64(Petite()) + "</Image>"), "est vide ou dépasse 64 caractères"},
      {"nom de 65", Squelette(ImageXml(nomLong, Petite())), "dépasse 64 caractères"},
      {"image en double", Squelette(bonne + bonne), "« A » est donné deux fois"},
      {"zone hors de l'image", zone("x=\"1\" y=\"0\" largeur=\"2\" hauteur=\"2\""), "zone « normal » de l'objet de skin « button » sort"},
      {"zone vide", zone("x=\"0\" y=\"0\" largeur=\"0\" hauteur=\"2\""), "sort de son image"},
      {"zone négative", zone("x=\"-1\" y=\"0\" largeur=\"1\" hauteur=\"1\""), "« -1 » de « x »"},
      {"zone sans image", Squelette("<Objet nom=\"b\"><Zone nom=\"n\" image=\"Z\" x=\"0\" y=\"0\" largeur=\"1\" hauteur=\"1\"/></Objet>"),
       "désigne une image absente"},
      {"retaillage 4", Squelette("<Objet nom=\"button\" retaillage=\"4\"/>"), "retaillage de l'objet de skin « button »"},
      {"couleur", Squelette("<Objet nom=\"b\"><Couleur nom=\"texte\" valeur=\"vert\"/></Objet>"), "« vert » de « valeur »"},
  };
  // Accepted content gives an empty message, in which none of the fragments is found, so a refusal
  // that does not happen fails the row as well.
  for (const TCas& c : cas) EXPECT_NE(Refus(c.Contenu).find(c.Raison), std::string::npos) << c.Nom << ": " << Refus(c.Contenu);

  // At the limits, accepted.
  QByteArray images;
  for (int i = 0; i < KNombreMaxImagesSkin; ++i) images += ImageXml("I" + QByteArray::number(i), Petite(1, 1));
  objets.clear();
  for (int i = 0; i < KNombreMaxObjetsSkin; ++i) objets += "<Objet nom=\"O" + QByteArray::number(i) + "\" retaillage=\"3\"/>";
  EXPECT_EQ(Refus(Squelette(images + objets)), "");
  // A name of exactly 64 characters and a width of exactly 1024 pixels still pass.
  EXPECT_EQ(Refus(Squelette(ImageXml(QByteArray(KLongueurMaxNomSkin, 'n'), Petite(KDimensionMaxImageSkin, 1)))), "");
  EXPECT_EQ(Refus(zone("x=\"0\" y=\"1\" largeur=\"2\" hauteur=\"1\"")), "");

  TKrbsSkinData skin;
  // An unknown element is skipped and does not stop the reading of the picture after it.
  Charger(skin, Squelette("<Inconnu/>" + bonne));
  ASSERT_EQ(skin.NombreImagesSkin(), 1);
  EXPECT_EQ(Pixel(skin.ImageSkin(0), 1, 1), clFuchsia) << "transparent devenu magenta";
}

TEST(FichierSkin, TailleLimiteEtFichiersAbsents) {
  QTemporaryDir dossier;
  const QByteArray corps = Squelette(ImageXml("A", Petite()));
  // Pads valid content to an exact size with spaces, which XML allows after the root element, so
  // the size alone decides. The file is named after its size, and f closes as the lambda returns,
  // before the reader opens the file.
  const auto ecrire = [&](qint64 taille) {
    const QString chemin = dossier.filePath(QString::number(taille) + QStringLiteral(".skn"));
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(corps + QByteArray(taille - corps.size(), ' '));
    return chemin;
  };
  TKrbsSkinData juste;
  // Exactly 8 × 1024 × 1024 = 8388608 bytes are accepted; one byte more is refused below.
  ChargerFichierSkin(juste, ecrire(KTailleMaxFichierSkin));
  EXPECT_EQ(juste.NombreImagesSkin(), 1);
  TKrbsSkinData trop;
  try {
    ChargerFichierSkin(trop, ecrire(KTailleMaxFichierSkin + 1));
    ADD_FAILURE() << "8 Mio + 1 accepté";
  } catch (const ESkinInvalide& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("dépasse 8388608 octets"))) << e.Message().toStdString();
  }
  EXPECT_EQ(trop.NombreImagesSkin(), 0);
  EXPECT_NE(Refus(corps + QByteArray(KTailleMaxFichierSkin + 1 - corps.size(), ' ')).find("dépasse 8388608 octets"),
            std::string::npos)
      << "the same from a buffer";

  TKrbsSkinData absent;
  // A file that cannot be opened gives ESkinInvalide too, for reading as for writing, so a caller
  // has one type to catch.
  EXPECT_THROW(ChargerFichierSkin(absent, QStringLiteral("/nonexistent/skin.skn")), ESkinInvalide);
  EXPECT_THROW(EcrireFichierSkin(absent, QStringLiteral("/nonexistent/dossier/skin.skn")), ESkinInvalide);
}
