/*
 * Checks the title band: where it puts its buttons, picture and caption, how its height follows
 * the caption, and how clicks, hints, enabling and skins act on it. Buttons are laid out from the
 * right edge inwards and the caption takes the space left over, so adding or removing one moves
 * its neighbours. Help goes through a service looked up in a shared dictionary, with an event as
 * the fallback. Hints depend on timers, so that test installs a manual clock and moves it forward
 * itself.
 */
#include "ui/fenetres/KrPanelTitre.h"

#include <gtest/gtest.h>

#include <QStyle>
#include <QTest>

#include "foundation/kernel/ObjetInterfacable.h"
#include "support/HorlogeManuelle.h"
#include "ui/fenetres/I_MonsieurFiche.h"
#include "ui/fenetres/KrSkinPanelTitre.h"
#include "ui/skin/SkinDefaut.h"

namespace {

// A font whose lines are that many pixels apart (an invalid font when none is found).
QFont PoliceDeHauteur(int AHauteur) {
  // Tries pixel sizes 6 to 39 in several families, since the fonts installed differ between
  // machines.
  for (const char* famille : {"Liberation Sans", "Liberation Serif", "DejaVu Sans", "Arial"})
    for (int taille = 6; taille < 40; ++taille) {
      QFont f(QString::fromLatin1(famille));
      f.setPixelSize(taille);
      const QFontMetrics m(f);
      // Equal height and line spacing mean no extra gap between lines, so two lines of 15 take
      // exactly 30 pixels.
      if (m.height() == AHauteur && m.lineSpacing() == AHauteur) return f;
    }
  return {};
}

class TMonsieurFicheFactice : public TObjetInterfacable, public IMonsieurFiche {
 public:
  KR_INTERFACES(TObjetInterfacable, IMonsieurFiche)
  int AfficherFiche(const QString& AIdentifiant) override {
    Affichees << AIdentifiant;
    return 1;
  }
  QString TitreFiche(const QString& AIdentifiant) override { return QStringLiteral("Titre de ") + AIdentifiant; }
  QStringList Affichees;
};

}  // namespace

TEST(KrPanelTitre, PlacementDesBoutonsEtDuLibelle) {
  TKrPanelTitre bande;
  bande.resize(300, 22);
  bande.show();
  bande.SetBoutonFermer(true);
  bande.SetBoutonAide(true);
  bande.SetCaption(QStringLiteral("Titre"));
  // Buttons are 18 wide with gaps of 8. In a band of 300 the close button starts at 300 - 8 - 18 =
  // 274, and the next one 26 further left, at 248.
  EXPECT_EQ(bande.BoutonTitre(btFermer)->x(), 274);
  EXPECT_EQ(bande.BoutonTitre(btAide)->x(), 248);
  EXPECT_EQ(bande.BoutonTitre(btFermer)->size(), QSize(18, 18));
  EXPECT_EQ(bande.Libelle()->x(), 8);
  // The caption starts at 8 and ends where the help button begins: 8 + 240 = 248.
  EXPECT_EQ(bande.Libelle()->width(), 240);
  EXPECT_EQ(bande.Libelle()->textFormat(), Qt::PlainText);

  // Vertical positions for each alignment (band 22 high).
  EXPECT_EQ(bande.height(), 22);
  // An 18-pixel button in a band of 22 leaves 4 pixels to share, hence y = 2, and the centre and
  // bottom alignments checked next give the same place.
  EXPECT_EQ(bande.BoutonTitre(btFermer)->y(), 2);
  bande.SetVerticalAlignment(taVerticalCenter);
  EXPECT_EQ(bande.BoutonTitre(btFermer)->y(), 2);
  bande.SetVerticalAlignment(taAlignBottom);
  EXPECT_EQ(bande.BoutonTitre(btFermer)->y(), 2);

  // A picture takes 18 x 18 at left 8 and pushes the caption.
  TKrPngImage image;
  // The pixels are left unset because only the size of the picture matters here.
  image.SetImage(QImage(18, 18, QImage::Format_ARGB32));
  bande.SetImage(&image);
  ASSERT_NE(bande.ControleImage(), nullptr);
  EXPECT_EQ(bande.ControleImage()->geometry(), QRect(8, bande.ControleImage()->y(), 18, 18));
  // The caption moves right by the picture and one gap, 8 + 18 + 8 = 34, and its width shrinks by
  // the same 26 pixels.
  EXPECT_EQ(bande.Libelle()->x(), 34);
  EXPECT_EQ(bande.Libelle()->width(), 248 - 26 - 8);
  bande.SetImage(nullptr);
  EXPECT_EQ(bande.ControleImage(), nullptr);

  // Maximise and restore share a place; the band tells which one shows.
  bande.SetBoutonMaximiser(true);
  EXPECT_EQ(bande.BoutonTitre(btMaximiser)->x(), 248);
  EXPECT_EQ(bande.BoutonTitre(btRestaurer)->x(), 248);
  // The pair uses up a single slot, so help moves by 26 and not by 52.
  EXPECT_EQ(bande.BoutonTitre(btAide)->x(), 222);
  EXPECT_FALSE(bande.BoutonTitre(btMaximiser)->isHidden());
  EXPECT_TRUE(bande.BoutonTitre(btRestaurer)->isHidden());
  bande.AfficherEtatFenetre(false);
  EXPECT_TRUE(bande.BoutonTitre(btMaximiser)->isHidden());
  EXPECT_FALSE(bande.BoutonTitre(btRestaurer)->isHidden());
  // Taking away the maximise button removes the restore button too, and help gets its place back.
  bande.SetBoutonMaximiser(false);
  EXPECT_EQ(bande.BoutonTitre(btRestaurer), nullptr);
  EXPECT_EQ(bande.BoutonTitre(btAide)->x(), 248);
}

TEST(KrPanelTitre, HauteurSuitLeLibelle) {
  const QFont police = PoliceDeHauteur(15);
  ASSERT_TRUE(police.family().size() > 0);
  TKrPanelTitre bande;
  bande.resize(300, 22);
  bande.show();
  std::vector<std::pair<int, int>> changements;
  // Receives the old height and then the new one.
  bande.SurHauteurChange = [&](QObject*, int a, int n) { changements.emplace_back(a, n); };
  bande.SetCaption(QStringLiteral("Court"));
  EXPECT_EQ(bande.height(), 22);
  EXPECT_TRUE(changements.empty());
  // The caption is emptied before the font changes, so that the one height change recorded below
  // comes from the long caption.
  bande.SetCaption(QString());
  bande.setFont(police);

  // Words are added up to 400 pixels, which is wider than the band of 300, while the assertion
  // keeps the total below 560. The caption thus wraps onto exactly two lines.
  QString longue;
  while (QFontMetrics(police).horizontalAdvance(longue) < 400) longue += QStringLiteral("mot ");
  longue = longue.trimmed();
  ASSERT_LT(QFontMetrics(police).horizontalAdvance(longue), 2 * 280);
  bande.SetCaption(longue);
  EXPECT_EQ(bande.Libelle()->height(), 30);
  // Two lines of 15 plus 8 pixels of margin make 38.
  EXPECT_EQ(bande.height(), 38);
  ASSERT_EQ(changements.size(), 1u);
  EXPECT_EQ(changements[0], std::make_pair(22, 38));

  bande.setFont(QFont(QStringLiteral("Arial"), 8));
  bande.SetCaption(QStringLiteral("<b>Court</b>"));
  // With a short caption the band shrinks back, but not below its initial 22.
  EXPECT_EQ(bande.height(), 22);
  EXPECT_EQ(bande.Libelle()->text(), QStringLiteral("<b>Court</b>"));
}

TEST(KrPanelTitre, BoutonsNommesEtBascules) {
  TKrPanelTitre bande;
  bande.resize(300, 22);
  bande.show();
  bande.SetBoutonFermer(true);
  // Position -1 appends, whereas 0 inserts at the front, which is why c comes before a and b
  // although it was added last.
  TKrFlatBoutonImage* a = bande.AjouterBouton(-1, QStringLiteral("a"));
  TKrFlatBoutonImage* b = bande.AjouterBouton(-1, QStringLiteral("b"));
  TKrFlatBoutonImage* c = bande.AjouterBouton(0, QStringLiteral("c"));
  EXPECT_EQ(bande.NomsBoutons(), (QStringList{"c", "a", "b"}));
  EXPECT_EQ(c->x(), 248);  // nearest to the fixed buttons
  EXPECT_EQ(a->x(), 222);
  EXPECT_EQ(b->x(), 196);
  bande.SupprimerBouton(QStringLiteral("c"));
  // Removing an unknown name does nothing.
  bande.SupprimerBouton(QStringLiteral("absent"));
  EXPECT_EQ(bande.NomsBoutons(), (QStringList{"a", "b"}));
  EXPECT_EQ(a->x(), 248);

  // Without the configuration button the answer is false; once created, the button starts enabled.
  EXPECT_FALSE(bande.BoutonConfigurationEnabled());
  bande.SetBoutonConfiguration(true);
  EXPECT_TRUE(bande.BoutonConfigurationEnabled());
  bande.SetBoutonConfigurationEnabled(false);
  EXPECT_FALSE(bande.BoutonConfigurationEnabled());

  // Full screen is a toggle: pressed twice it is up again.
  bande.SetBoutonPleinEcran(true);
  int clics = 0;
  bande.OnPleinEcranClick = [&](QObject*) { ++clics; };
  TKrFlatBoutonImage* plein = bande.BoutonTitre(btPleinEcran);
  QTest::mouseClick(plein, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(plein->GetEnfonce());
  QTest::mouseClick(plein, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(plein->GetEnfonce());
  EXPECT_EQ(clics, 2);

  // The course-selection toggle flips AfficherCoursSelection.
  bande.SetBasculeCours(true);
  TKrFlatBoutonImage* cours = bande.BoutonTitre(btBasculeCours);
  ASSERT_NE(cours, nullptr);
  EXPECT_FALSE(cours->GetEnfonce());
  int bascules = 0;
  bande.OnBasculeCoursClick = [&](QObject*) { ++bascules; };
  QTest::mouseClick(cours, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(bande.AfficherCoursSelection());
  // Pressed means that the selection is hidden, so the button state is the opposite of
  // AfficherCoursSelection.
  EXPECT_TRUE(cours->GetEnfonce());
  EXPECT_EQ(bascules, 1);
}

TEST(KrPanelTitre, AideParLePersonnageOuParLEvenement) {
  TKrPanelTitre bande;
  bande.resize(300, 22);
  bande.show();
  bande.SetBoutonAide(true);
  int aides = 0;
  bande.OnAideClick = [&](QObject*) { ++aides; };
  // No service is registered yet, so the click raises the event.
  QTest::mouseClick(bande.BoutonTitre(btAide), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(aides, 1);

  IPtr<TMonsieurFicheFactice> fiche = Creer<TMonsieurFicheFactice>();
  TSingletonDictionnaireExtensions::AjouterExtension(IMonsieurFiche::IID, IPtr<IMonsieurFiche>(fiche.get()));
  // The identifier must be set after the service is registered, as this is when the title is
  // fetched for the hint.
  bande.SetIdentifiantAide(QStringLiteral("Aide1"));
  EXPECT_EQ(bande.HintBoutonAide(), QStringLiteral("Titre de Aide1"));
  EXPECT_EQ(TKrCustomPanelTitre::Hint(bande.BoutonTitre(btAide)), QStringLiteral("Titre de Aide1"));
  QTest::mouseClick(bande.BoutonTitre(btAide), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(aides, 1);
  EXPECT_EQ(fiche->Affichees, QStringList{"Aide1"});
  // The dictionary outlives this test, so the entry has to be removed or later tests would find
  // the fake service.
  TSingletonDictionnaireExtensions::SupprimerExtension(IMonsieurFiche::IID);

  // Setting the same identifier again refreshes the hint. With the service gone it becomes empty,
  // and clicks go back to the event.
  bande.SetIdentifiantAide(QStringLiteral("Aide1"));
  EXPECT_TRUE(bande.HintBoutonAide().isEmpty());
  QTest::mouseClick(bande.BoutonTitre(btAide), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(aides, 2);
}

TEST(KrPanelTitre, BulleDAideSurUnBouton) {
  // Installed before the band exists and destroyed after it, so the band's timers run on this
  // clock for its whole life.
  THorlogeManuelleInstallee horloge;
  TKrPanelTitre bande;
  bande.resize(300, 22);
  bande.show();
  bande.SetBoutonAide(true);
  bande.SetHintBoutonAide(QStringLiteral("<i>Aide</i>"));
  TKrFlatBoutonImage* aide = bande.BoutonTitre(btAide);
  EXPECT_TRUE(bande.SuivreSouris(aide->x() + 2, aide->y() + 2));
  // The hint does not show at once: it waits for the style's wake-up delay, which the clock then
  // skips in one step.
  EXPECT_EQ(bande.FenetreHint(), nullptr);
  horloge->Avancer(bande.style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
  ASSERT_NE(bande.FenetreHint(), nullptr);
  EXPECT_EQ(bande.FenetreHint()->Hint(), QStringLiteral("<i>Aide</i>"));
  EXPECT_LE(bande.FenetreHint()->width(), TKrCustomPanelTitre::KLargeurHintMax + 40);
  horloge->Avancer(TKrCustomPanelTitre::KPauseMasquageHintMax);
  EXPECT_EQ(bande.FenetreHint(), nullptr);
  // Moving to the caption: not a button any more, then nothing.
  EXPECT_TRUE(bande.SuivreSouris(10, 10));
  EXPECT_FALSE(bande.SuivreSouris(12, 10));
}

TEST(KrPanelTitre, RelaisDActivation) {
  TKrPanelTitre bande;
  bande.SetBoutonFermer(true);
  auto* enfant = new QWidget(&bande);
  // Enabling is relayed both to a foreign child and to the band's own buttons.
  bande.SetEnabled(false);
  EXPECT_FALSE(enfant->isEnabled());
  EXPECT_FALSE(bande.BoutonTitre(btFermer)->isEnabled());
  bande.SetEnabled(true);
  EXPECT_TRUE(enfant->isEnabled());
}

TEST(KrSkinPanelTitre, CouleursEtPolicesDuSkin) {
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  // Each title type reads its own font entry: 3 for the main title, 5 for the secondary one. Two
  // different colours show which entry was used.
  skin.Police(3).Couleur = 0x00FF00;
  skin.Police(5).Couleur = 0x0000FF;
  const TJeuxCouleurs& jeu = skin.SkinJeuxCouleurs();

  TKrSkinPanelTitre principal;
  principal.SetKrSkinData(&skin);
  EXPECT_EQ(principal.Color(), jeu.CouleurFoncee);
  EXPECT_EQ(principal.CouleurDebutDegrade(), jeu.CouleurFoncee);
  EXPECT_EQ(principal.CouleurFinDegrade(), jeu.CouleurMoyen1);
  EXPECT_EQ(principal.CouleurTexte(), 0x00FF00u);
  // Changing the type applies the skin's colours again without attaching the skin a second time.
  principal.SetTypeTitre(TT_Secondaire);
  EXPECT_EQ(principal.Color(), jeu.CouleurMoyen1);
  EXPECT_EQ(principal.CouleurTexte(), 0x0000FFu);

  TKrSkinPanelTitreDlg dlg;
  EXPECT_FALSE(dlg.Degrade());
  dlg.SetKrSkinData(&skin);
  EXPECT_EQ(dlg.Color(), jeu.CouleurFoncee);
  dlg.SetActive(false);
  // An inactive dialog title takes one colour for its background and for both ends of the
  // gradient, so it would look flat even with the gradient on.
  EXPECT_EQ(dlg.Color(), jeu.CouleurMoyen1);
  EXPECT_EQ(dlg.CouleurDebutDegrade(), jeu.CouleurMoyen1);
  EXPECT_EQ(dlg.CouleurFinDegrade(), jeu.CouleurMoyen1);
}
