/*
 * Exercises the skin manager: the table of built-in colour schemes, the two skin data it holds,
 * the recolouring of their pictures, the colours it gives to menus and forms, and what it reports
 * when the skin file is missing or refused. The fixture supplies a temporary executable folder, a
 * hook that records message boxes and journals kept in memory. The manager reads the skin file
 * while it is built, so a test puts the file in place first and then calls Creer. Scheme changes
 * afterwards go through the manager and are checked on single pixels.
 */
#include "ui/skin/GestionSkin.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "support/CaptureMessages.h"
#include "support/ContexteApplicationTest.h"
#include "support/JournauxFaux.h"
#include "support/ui/Captures.h"
#include "ui/menus/KrPopupMenu.h"
#include "ui/skin/FichierSkin.h"
#include "ui/skin/ImagesProgramme.h"
#include "ui/skin/SkinDefaut.h"
#include "ui/skin/Skinnable.h"

namespace {

struct TBoiteSkin {
  QString Texte;
  QString Titre;
  TypeGenreMessage Genre;
  TypeBoutonsMessage Boutons;
};
QList<TBoiteSkin>& Boites() {
  static QList<TBoiteSkin> boites;
  return boites;
}
int Enregistrer(bool, const QString& Texte, const QString& Titre, TypeGenreMessage Genre, TypeBoutonsMessage Boutons,
                QObject*, int32_t, int32_t, int32_t, bool) {
  Boites().append({Texte, Titre, Genre, Boutons});
  return MR_Ok;
}

// A temporary executable folder, message boxes recorded, event journals in memory.
class GestionSkin : public ::testing::Test {
 protected:
  // The list is static and the hook global, so both carry over between tests: the first is emptied
  // here, the second saved for TearDown to put back.
  void SetUp() override {
    Boites().clear();
    FAvant = CrochetAfficherMessage;
    CrochetAfficherMessage = &Enregistrer;
  }
  void TearDown() override { CrochetAfficherMessage = FAvant; }

  [[nodiscard]] QString CheminSkin() const { return FContexte.Dossier(QStringLiteral("exe")) + u'/' + QLatin1String(KNomFichierSkin); }
  // Has to run before Creer, or the manager finds no file and announces that the skin is not
  // installed.
  void InstallerSkinDefaut() const {
    TKrbsSkinData skin;
    GenererSkinDefaut(skin);
    EcrireFichierSkin(skin, CheminSkin());
  }
  // The leading colons reach the global function template; without them the name would find this
  // member. The null argument is the event manager, which just the test of scheme change events
  // supplies.
  IPtr<TGestionSkinRelais> Creer(bool service = false) const {
    return IPtr<TGestionSkinRelais>(::Creer<TGestionSkinRelais>(QString::fromLatin1(KNomFichierSkin), nullptr, service));
  }

  TContexteApplicationTest FContexte;
  TJournauxFauxInstalles FJournaux;
  TypeAfficherMessage FAvant = nullptr;
};

TColor PixelSkin(const TBitmap* b, int x, int y) { return DepuisQColor(b->Image().pixel(x, y)); }

class TFicheSkinnee : public QWidget, public TSkinnableDelegue {
 public:
  // QWidget is the first base and so is already built when the delegate receives the pointer to
  // this widget.
  explicit TFicheSkinnee(QWidget* parent) : QWidget(parent), TSkinnableDelegue(this) {}
};

}  // namespace

TEST_F(GestionSkin, LesVingtEtUnJeuxDeLaTable) {
  struct TLigne {
    const char* Nom;
    std::array<TColor, 7> Couleurs;
  };
  const TLigne table[] = {
      {"Souris", {0xF2F2F2, 0xD9D9D9, 0xCCCCCC, 0xB3B3B3, 0x999999, 0x737373, 0x4D4D4D}},
      {"Ardoise", {0xFFF0F1, 0xE5CFD1, 0xD6C3C5, 0xBBABAD, 0xA49395, 0x826B6D, 0x604F51}},
      {"Tomette", {0xF2F4FF, 0xCED3F2, 0xB8BDE5, 0x8D96D9, 0x606BBF, 0x364199, 0x1D2773}},
      {"Olive", {0xE5FFFE, 0xC2F2F1, 0x8DD9D6, 0x66CCC9, 0x3EB3AF, 0x1C8C89, 0x0A6663}},
      {"Caramel", {0xF2F9FF, 0xCCE7FF, 0x8CC6FF, 0x66B2FF, 0x3D97F2, 0x1369BF, 0x004C99}},
      {"Iris", {0xFFF4F2, 0xFADDD9, 0xF2BDB6, 0xF29D91, 0xCC7B70, 0xB35447, 0x8C362A}},
      {"Menthe", {0xF5FFF2, 0xD5F2CE, 0xC1E5B8, 0xA5D998, 0x7ABF69, 0x50993D, 0x327322}},
      {"Givré", {0xFFFCF2, 0xF2EACE, 0xE5DAAC, 0xD9C782, 0xBFAA56, 0x99842E, 0x736017}},
      {"Violette", {0xFFF2FA, 0xF9D8EC, 0xE5B8D4, 0xE5A1CB, 0xCC70A9, 0xA64280, 0x80265D}},
      {"Chocolat", {0xF2F8FF, 0xCEDFF2, 0xA1BDE5, 0x7FA4D7, 0x5682BF, 0x2E5B99, 0x173D73}},
      {"Noisette", {0xE5F7FF, 0xC3DBE5, 0x8FBACC, 0x71AEC8, 0x4B8AA6, 0x1C617E, 0x014664}},
      {"Amande", {0xF2FFFB, 0xCFE5DF, 0xAAD1C6, 0x8CCCB8, 0x63A692, 0x367D68, 0x11644B}},
      {"Bonbon", {0xF9F2FF, 0xE0CEF2, 0xD7B2FB, 0xC893FB, 0xAB63F1, 0x852CDE, 0x6600CC}},
      {"Mauve", {0xFFF2FF, 0xEFCDEF, 0xDFA1DE, 0xD683D5, 0xBF60BE, 0xA41FA1, 0x870285}},
      {"Bleuet", {0xFFF6F2, 0xFCD5C6, 0xFCB89E, 0xFEA380, 0xFB7743, 0xFC4B05, 0x993B00}},
      {"Mandarine", {0xEDF5FF, 0xC8DEFC, 0xA1C7FB, 0x80B6FE, 0x4392FD, 0x0266EE, 0x0044CC}},
      {"Prairie", {0xE5FFE5, 0xC8EFC8, 0x8CD88C, 0x6DD06D, 0x36A836, 0x177317, 0x015901}},
      {"Fraise", {0xF2F2FF, 0xDADAF2, 0xAAAAF2, 0x9999FA, 0x5555E7, 0x2525CC, 0x080899}},
      {"Chamois", {0xEEFBFA, 0xD7EEED, 0xB2D7D6, 0x99CAC8, 0x7CB5B3, 0x619896, 0x517E7C}},
      {"Banquise", {0xFFF7E5, 0xE2D4B6, 0xE3CFA3, 0xE2C17A, 0xE3B44F, 0xB18525, 0xB07902}},
      {"Azur", {0xFFF2E6, 0xF3D8C2, 0xE6C1A1, 0xE6A873, 0xD4853F, 0xD37320, 0xD46300}},
  };
  // Fatal on purpose: with fewer rows than schemes the loop below would read past the end of the
  // table.
  ASSERT_EQ(std::size(table), size_t(KNombreJeuxCouleursIntegres));
  for (int i = 0; i < KNombreJeuxCouleursIntegres; ++i) {
    EXPECT_EQ(JeuCouleursIntegre(i).Nom, QString::fromUtf8(table[i].Nom)) << i;
    EXPECT_EQ(JeuCouleursIntegre(i).Couleurs(), table[i].Couleurs) << table[i].Nom;
  }
  EXPECT_EQ(JeuxCouleursReference().Nom, QStringLiteral("Olive"));
  EXPECT_EQ(JeuxCouleursNeutre().Nom, QStringLiteral("Souris"));
  EXPECT_EQ(JeuCouleursIntegre(KJeuCouleursViolette).Nom, QStringLiteral("Violette"));
}

// The manager numbers the schemes by sorted name, not as the built-in table does: Azur is 20 in
// JeuCouleursIntegre and 2 here. The two kinds of number must not be mixed.
TEST_F(GestionSkin, JeuxTriesParNomEtRecherches) {
  InstallerSkinDefaut();
  auto gestion = Creer();
  ASSERT_EQ(gestion->NombreJeuxCouleurs(), 21);
  QStringList noms;
  for (int i = 0; i < gestion->NombreJeuxCouleurs(); ++i) noms << gestion->NomJeuCouleurs(i);
  EXPECT_EQ(noms, (QStringList{"Amande", "Ardoise", "Azur", "Banquise", "Bleuet", "Bonbon", "Caramel", "Chamois",
                               "Chocolat", "Fraise", QString::fromUtf8("Givré"), "Iris", "Mandarine", "Mauve", "Menthe",
                               "Noisette", "Olive", "Prairie", "Souris", "Tomette", "Violette"}));
  // A scheme number out of range gives an empty name, or the neutre scheme from
  // JeuCouleursOuDefaut, whereas a skin data number out of range throws.
  EXPECT_EQ(gestion->NomJeuCouleurs(21), QString());
  EXPECT_EQ(gestion->NomJeuCouleurs(-1), QString());
  EXPECT_EQ(gestion->JeuCouleursOuDefaut(21).Nom, QStringLiteral("Souris"));
  EXPECT_EQ(gestion->JeuCouleursOuDefaut(2).Nom, QStringLiteral("Azur"));

  TJeuxCouleurs jeu;
  EXPECT_TRUE(gestion->TrouverJeuCouleurs(QStringLiteral("violette"), jeu));
  EXPECT_EQ(jeu.CouleurLight, 0xFFF2FAu);
  // A failed search also clears the result: jeu held Violette from the search before and has to
  // come back empty.
  EXPECT_FALSE(gestion->TrouverJeuCouleurs(QStringLiteral("Pistache"), jeu));
  EXPECT_TRUE(jeu.EstVide());
  EXPECT_TRUE(jeu.Nom.isEmpty());

  TComparerJeuxCouleurs comparer;
  TJeuxCouleurs a, b;
  // The search above finds "violette" regardless of case, while this comparison, made for
  // ordering, tells "azur" from "Azur".
  a.Nom = QStringLiteral("azur");
  b.Nom = QStringLiteral("Azur");
  EXPECT_NE(comparer.Compare(a, b), 0) << "letter case counts";
}

TEST_F(GestionSkin, NumerosEtClesHorsListe) {
  InstallerSkinDefaut();
  auto gestion = Creer();
  ASSERT_EQ(gestion->NombreSkinDatas(), 2);
  EXPECT_EQ(gestion->GetSkinDataPrincipale(), gestion->GetSkinData(1));
  try {
    (void)gestion->GetSkinData(2);
    ADD_FAILURE();
  } catch (const EArgumentOutOfRangeException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Argument hors limites"));
  }
  EXPECT_THROW((void)gestion->GetSkinData(-1), EArgumentOutOfRangeException);
  // No scheme has been set under key 0 yet, so the look-up throws. The skin data themselves
  // already have a scheme, which GetJeuCouleursSkin reads instead.
  try {
    (void)gestion->GetJeuCouleurs(0);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8("Elément introuvable"));
  }
  const TJeuxCouleurs& iris = JeuCouleursIntegre(5);
  // The key is the number of a skin data, not of a scheme. There are two skin data, so 5 throws,
  // even though it is also the built-in number of Iris.
  EXPECT_THROW(gestion->SetJeuCouleurs(5, iris), EArgumentOutOfRangeException);
  EXPECT_EQ(gestion->GetJeuCouleurs(5).Nom, QStringLiteral("Iris")) << "stored before the skin data is looked for";

  // Installing at 0 again replaces the first object (freed: the sanitized suite sees no leak).
  gestion->InstallerSkinData(gestion->CreerSkinData(), 0);
  // A marker picture: once another object is installed at 0, its absence proves that the object
  // itself was replaced and not just refilled. The new one has to come with the reference scheme
  // and the registered pictures.
  gestion->GetSkinData(0)->AjouterImage(std::make_unique<TBitmap>(), QStringLiteral("Marque"), nullptr, false);
  gestion->InstallerSkinData(gestion->CreerSkinData(), 0);
  EXPECT_EQ(gestion->NombreSkinDatas(), 2);
  EXPECT_EQ(gestion->GetSkinData(0)->Image(QStringLiteral("Marque")), nullptr) << "the first one replaced";
  EXPECT_EQ(gestion->GetSkinData(0)->SkinJeuxCouleurs().Nom, QStringLiteral("Olive"));
  EXPECT_NE(gestion->GetSkinData(0)->Image(QStringLiteral("MonsieurFiche")), nullptr);
  EXPECT_THROW(gestion->InstallerSkinData(gestion->CreerSkinData(), 3), EArgumentOutOfRangeException);
}

TEST_F(GestionSkin, ConfigurationDuRelais) {
  InstallerSkinDefaut();
  auto gestion = Creer();
  EXPECT_TRUE(Boites().isEmpty());
  EXPECT_EQ(gestion->NomFichierSkin(), CheminSkin());
  for (int n = 0; n < 2; ++n) {
    const TKrbsSkinData* skin = gestion->GetSkinData(n);
    EXPECT_EQ(skin->NomsImagesSkin(), NomsImagesSkinDefaut());
    EXPECT_EQ(skin->NombreObjetsSkin(), NomsObjetsSkinDefaut().size());
    EXPECT_EQ(skin->SkinJeuxCouleurs().Nom, QStringLiteral("Olive")) << "the reference scheme is installed first";
    // The total is the common list plus the list for this number, so a picture left out or one too
    // many shows here.
    EXPECT_EQ(skin->NombreImages(),
              TGestionSkin::NomsImagesStandard().size() + TGestionSkinRelais::NomsImagesSkinData(n).size());
    for (const QString& nom : TGestionSkinRelais::NomsImagesSkinData(n)) {
      const TBitmap* image = skin->Image(nom);
      ASSERT_NE(image, nullptr) << nom.toStdString();
      EXPECT_GT(image->Width(), 2) << nom.toStdString() << ": loaded from the program's pictures";
    }
  }
  EXPECT_EQ(gestion->GetSkinData(0)->Image(QStringLiteral("AgrandissementFicheCours")), nullptr);
  EXPECT_EQ(gestion->GetImagePng(QStringLiteral("CroixPourFermetureFenetre"), 1)->Width(),
            KCelluleBandeauTitre * KCellulesBandeauTitre);
  EXPECT_TRUE(TGestionSkinRelais::NomsImagesSkinData(2).isEmpty());

  // As the relay sets them: "Violette" for skin data 0, "Souris" for 1.
  gestion->SetJeuCouleurs(0, JeuCouleursIntegre(KJeuCouleursViolette));
  gestion->SetJeuCouleurs(1, JeuCouleursIntegre(KJeuCouleursNeutre));
  EXPECT_EQ(gestion->GetJeuCouleursSkin(0).Nom, QStringLiteral("Violette"));
  EXPECT_EQ(gestion->GetJeuCouleurs(1).Nom, QStringLiteral("Souris"));
  const TJeuxCouleurs& violette = JeuCouleursIntegre(KJeuCouleursViolette);
  const TBitmap* croix = gestion->GetImagePng(QStringLiteral("CroixPourFermetureFenetre"), 0);
  // The pressed cell's background, drawn in the reference CouleurMoyen2.
  EXPECT_EQ(PixelSkin(croix, 2 * KCelluleBandeauTitre + 2, 9), violette.CouleurMoyen2);
  EXPECT_EQ(PixelSkin(croix, 0, 0), clFuchsia);
  // The same pixel in the other skin data has another colour, so each holds its own recoloured
  // picture and a change to one leaves the other alone.
  EXPECT_EQ(PixelSkin(gestion->GetImagePng(QStringLiteral("CroixPourFermetureFenetre"), 1), 2 * KCelluleBandeauTitre + 2, 9),
            JeuxCouleursNeutre().CouleurMoyen2);
  EXPECT_EQ(PixelSkin(gestion->GetSkinData(0)->ImageSkin(0), 12, 0), violette.CouleurFoncee) << "the skin's pictures too";

  const auto recolore = gestion->GetBitmapRecolore(QStringLiteral("CroixPourFermetureFenetre"), 0, false);
  EXPECT_EQ(recolore->Image(), croix->Image());
  EXPECT_EQ(gestion->GetImagePng(QStringLiteral("Absente"), 0), nullptr);

  // After a reload from the resources, the pictures keep the current scheme.
  gestion->RafraichirSkinDatas();
  // The picture is asked for again instead of using croix, since the reload may have replaced the
  // bitmap that croix points to.
  EXPECT_EQ(PixelSkin(gestion->GetImagePng(QStringLiteral("CroixPourFermetureFenetre"), 0), 2 * KCelluleBandeauTitre + 2, 9),
            violette.CouleurMoyen2);

  QImage planche(KCelluleBandeauTitre * KCellulesBandeauTitre, 2 * KCelluleBandeauTitre, QImage::Format_RGB32);
  QPainter p(&planche);
  p.drawImage(0, 0, gestion->GetImagePng(QStringLiteral("ContactPourBandeauTitre"), 0)->Image());
  p.drawImage(0, KCelluleBandeauTitre, gestion->GetImagePng(QStringLiteral("ContactPourBandeauTitre"), 1)->Image());
  p.end();
  EnregistrerCapture(planche.scaled(planche.size() * 4), QStringLiteral("gestion-skin-violette-souris"));
}

TEST_F(GestionSkin, CouleursDeMenu) {
  InstallerSkinDefaut();
  auto gestion = Creer();
  struct TCas {
    int Jeu;
    TColor Debut, Fin;
  };
  // The gradient's ends are written out because they are close to the scheme's colours without
  // being equal to them: Violette starts at 0xFFEFF9 and ends at 0xE59FCA, where the table has
  // 0xFFF2FA and 0xE5A1CB.
  for (const TCas& c : {TCas{KJeuCouleursViolette, 0xFFEFF9, 0xE59FCA}, TCas{KJeuCouleursNeutre, 0xF2F2F2, 0xB2B2B3}}) {
    gestion->SetJeuCouleurs(0, JeuCouleursIntegre(c.Jeu));
    TKrPopupMenu menu;
    // Set to false first, so that finding it true afterwards is the work of CouleursMenuDegrade.
    menu.Degrade = false;
    gestion->CouleursMenuDegrade(menu, 0);
    EXPECT_TRUE(menu.Degrade);
    EXPECT_EQ(menu.Color, c.Debut) << std::hex << menu.Color;
    EXPECT_EQ(menu.EndGradientColor, c.Fin) << std::hex << menu.EndGradientColor;
    EXPECT_EQ(menu.BarWidth, 10);
    const TJeuxCouleurs& jeu = JeuCouleursIntegre(c.Jeu);
    EXPECT_EQ(menu.BarColor, jeu.CouleurMoyen1);
    EXPECT_EQ(menu.SelectedColor, jeu.CouleurFoncee);
    EXPECT_EQ(menu.SelectedBorderColor, jeu.CouleurMoyen1);
    EXPECT_EQ(menu.SeparatorColor, jeu.CouleurFoncee);
    // Applied to the same menu, so it has to turn the gradient off again and replace the start
    // colour, not just fill in a fresh menu.
    gestion->CouleursMenu(menu, 0);
    EXPECT_FALSE(menu.Degrade);
    EXPECT_EQ(menu.Color, jeu.CouleurMoyen1);
    EXPECT_EQ(menu.BarWidth, 10) << "the plain colours leave the picture column as it is";
  }
}

TEST_F(GestionSkin, FichesSkinneesEtChangementDeJeu) {
  InstallerSkinDefaut();
  // Lives outside the block because it must outlast the manager that subscribes to it, and because
  // its subscriber count is read after the manager is gone.
  TMulticastEventsManager evenements;
  {
    IPtr<TGestionSkinRelais> gestion(::Creer<TGestionSkinRelais>(QString::fromLatin1(KNomFichierSkin), &evenements, false));
    // Declared after gestion and therefore destroyed before it, taking its child form along, so
    // the form does not outlive the skin data it points to.
    QWidget proprietaire;
    // The manager calls the given function with the owner to create the form, then attaches the
    // skin data. The cast holds because that function creates a TFicheSkinnee.
    auto* fiche = static_cast<TFicheSkinnee*>(gestion->CreerFicheSkinee(
        [](QWidget* owner) -> QWidget* { return new TFicheSkinnee(owner); }, &proprietaire, 0));
    EXPECT_EQ(fiche->parentWidget(), &proprietaire);
    EXPECT_EQ(fiche->GetKrSkinData(), gestion->GetSkinData(0));
    QWidget* principale = nullptr;
    gestion->CreerFicheApplicationSkinee([](QWidget* owner) -> QWidget* { return new TFicheSkinnee(owner); }, principale);
    // Takes ownership of the main form, which is then deleted before the manager.
    std::unique_ptr<QWidget> garde(principale);
    EXPECT_EQ(dynamic_cast<TFicheSkinnee*>(principale)->GetKrSkinData(), gestion->GetSkinDataPrincipale());
    QWidget simple;
    gestion->SkinnerFiche(&simple, 0);  // no ISkinnable: nothing

    // The event changes the scheme of skin data 1, the main one; skin data 0 keeps Olive, so forms
    // attached to it do not change colour.
    evenements.Event<TJeuCouleursFenetreChangeEvent>().Invoke(JeuCouleursIntegre(KJeuCouleursViolette));
    EXPECT_EQ(gestion->GetJeuCouleursSkin(1).Nom, QStringLiteral("Violette"));
    EXPECT_EQ(gestion->GetJeuCouleursSkin(0).Nom, QStringLiteral("Olive"));
  }
  EXPECT_EQ(evenements.Event<TJeuCouleursFenetreChangeEvent>().Count(), 0) << "unsubscribed when freed";
}

TEST_F(GestionSkin, SansFichierDeSkin) {
  auto gestion = Creer();
  ASSERT_EQ(Boites().size(), 1);
  EXPECT_EQ(Boites()[0].Texte, QString::fromUtf8("Le fichier de skin n'est pas installé !"));
  EXPECT_EQ(Boites()[0].Titre, QString());
  EXPECT_EQ(Boites()[0].Genre, GB_Information);
  EXPECT_EQ(Boites()[0].Boutons, BM_Ok);
  EXPECT_TRUE(gestion->NomFichierSkin().isEmpty());
  ASSERT_EQ(gestion->NombreSkinDatas(), 2);
  EXPECT_TRUE(gestion->GetSkinData(0)->SkinVide());
  EXPECT_NE(gestion->GetImagePng(QStringLiteral("crayon"), 0), nullptr) << "registered pictures all the same";
}

TEST_F(GestionSkin, FichierRefuseJournaliseEtProgrammeSansSkin) {
  {
    // The inner block closes the file, so its content is written out before the manager reads it.
    QFile f(CheminSkin());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<SkinVelimar version=\"1\"><Objet nom=\"button\" retaillage=\"4\"/></SkinVelimar>");
  }
  auto gestion = Creer();
  ASSERT_EQ(Boites().size(), 1) << "announced once";
  // The user gets the same message as for a missing file. The reason for the refusal goes to the
  // journal, whose detail starts with the path and names the faulty attribute.
  EXPECT_EQ(Boites()[0].Texte, QString::fromUtf8("Le fichier de skin n'est pas installé !"));
  EXPECT_TRUE(gestion->NomFichierSkin().isEmpty());
  EXPECT_TRUE(gestion->GetSkinData(0)->SkinVide());
  EXPECT_TRUE(gestion->GetSkinData(1)->SkinVide());
  const auto entrees = FJournaux->EntreesDeTitre(QStringLiteral("Fichier de skin"));
  ASSERT_EQ(entrees.size(), 1u);
  EXPECT_TRUE(entrees[0].Detail.startsWith(CheminSkin())) << entrees[0].Detail.toStdString();
  EXPECT_TRUE(entrees[0].Detail.contains(QStringLiteral("retaillage"))) << entrees[0].Detail.toStdString();
  EXPECT_EQ(entrees[0].Genre, QStringLiteral("Anomalie"));
}

TEST_F(GestionSkin, EnModeServiceUneBoiteQuiSeFermeSeule) {
  // Has to exist before the manager is created, since the message is sent during construction. In
  // service mode it takes this route, with a delay of 5000, and the ordinary hook is not called.
  TCaptureMessagesAvecDelai delai;
  auto gestion = Creer(true);
  EXPECT_TRUE(Boites().isEmpty()) << "no box waiting for a user";
  ASSERT_EQ(delai.Messages().size(), 1);
  EXPECT_EQ(delai.Messages()[0].Texte, QString::fromUtf8("Le fichier de skin n'est pas installé !"));
  EXPECT_EQ(delai.Messages()[0].Delai, 5000u);
  // The missing file is journalled too, so a trace remains after the box is gone.
  const auto entrees = FJournaux->EntreesDeTitre(QStringLiteral("Fichier de skin"));
  ASSERT_EQ(entrees.size(), 1u);
  EXPECT_TRUE(entrees[0].Detail.contains(CheminSkin()));
}
