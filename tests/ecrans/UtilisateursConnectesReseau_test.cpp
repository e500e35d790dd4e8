// The connected-users page over a server endpoint listening on 127.0.0.1 (an ephemeral port),
// with a logged-in client.
#include <gtest/gtest.h>

#include <QApplication>

#include "communication/security/XiConnexions.h"
#include "ecrans/FrameUtilisateursConnectes.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "support/BoucleEvenements.h"
#include "support/ExtremitesReseau.h"
#include "support/ui/Captures.h"
#include "support/ui/Contraste.h"
#include "ui/boites/KrMessagesNCheckBox.h"
#include "ui/boites/ReponsesBoites.h"
#include "ui/graphics/Couleur.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/listes/QelStringList.h"
#include "ui/menus/KrSkinMenu.h"
#include "ui/skin/KrbsSkinData.h"

namespace {

// A server endpoint that decides logins itself (a relay's asks its data server), registered as
// the program's server, its change of connections published as the relay's server module
// publishes it; and a client logged in as "marie".
class UtilisateursConnectesReseau : public ::testing::Test {
 protected:
  void SetUp() override {
    serveur->SurChangementClientsConnectes = [this](uint32_t, TypeGenreChangementClientsConnectes, int32_t) {
      serveur->NotifierEvenementServeur(ES_OnChangementClientsConnectes);
    };
    serveur->ComptesLogin = [] {
      std::vector<TCompteLogin> comptes(1);
      comptes[0].Login = TypeLoginCrypte::De(QStringLiteral("marie"));
      comptes[0].MotDePasse = TypeMotDePasseCrypte::De(QStringLiteral("s3cret"));
      comptes[0].IdentUtilisateur = 11;
      return comptes;
    };
    TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID, IPtr<IServeur>(serveur));
    ASSERT_TRUE(ConnecterClient(*client, *serveur));
    TypeResultatReponseLogin resultat = ConnexionRefusee;
    ASSERT_TRUE(LoguerClient(*client, QStringLiteral("marie"), QStringLiteral("s3cret"), resultat));
    ASSERT_EQ(resultat, LoginOk);
  }
  void TearDown() override {
    client.reset();
    TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID);
  }

  TEnvironnementExtremites environnement;
  TPossede<TKrServeurComptes> proprietaire = CreerServeurBouclage();
  TKrServeurComptes* serveur = proprietaire.get();
  TPossede<TKrClient> client{Creer<TKrClient>()};
};

}  // namespace

TEST_F(UtilisateursConnectesReseau, LaPageMontreLeClientEtLeDeconnecteApresConfirmation) {
  TFrameUtilisateursConnectesServeur page;
  page.resize(800, 400);
  page.show();
  TFrameUtilisateurConnecte& frame = *page.Liste();
  ASSERT_TRUE(TournerJusqua([&] { return frame.Table().NombreAffiches() == 1; }));
  const TypeAffUtilisateurConnecte ligne = *frame.Table().LigneAffichee(1);
  EXPECT_EQ(ligne.IdentConnexion, static_cast<uint32_t>(client->IdentConnexion()));
  EXPECT_LT(ligne.Statut, DemandeModif);

  // Delete on the selected row asks, and "&Oui" disconnects it.
  TQelStringList* liste = frame.ListeConnections()->Liste();
  liste->AjouterLigneSelection(1);
  QString question;
  QuandModale([&](TKrCustomBoiteDeDialogue& boite) {
    if (INCheckBoxable* b = NCheckBoxable(boite)) question = b->GetTexteMessage();
    Presser(boite, KrBYes);
  });
  liste->setFocus();
  QTest::keyClick(liste, Qt::Key_Delete);
  EXPECT_EQ(question, QStringLiteral("Voulez-vous vraiment déconnecter l'utilisateur '%1' ?")
                          .arg(IdentiteAffichee(ligne)));
  EXPECT_TRUE(TournerJusqua([&] { return frame.Table().NombreAffiches() == 0; }));
}

// The page laid out before it is first shown (as the main window does): the columns fill the
// list, "Poste" over both title rows and "Connexion" over the five others are not crossed by
// grid lines, and once the last row is gone the counters read 0.
TEST_F(UtilisateursConnectesReseau, LaPageRemplitSaLargeurEtSesTitresNeSontPasBarres) {
  TFrameUtilisateursConnectesServeur page;
  page.resize(820, 400);  // hidden: the children's resize events wait for the show
  page.show();
  TFrameUtilisateurConnecte& frame = *page.Liste();
  ASSERT_TRUE(TournerJusqua([&] { return frame.Table().NombreAffiches() == 1; }));
  TKrSkinListe* skin = frame.ListeConnections();
  TQelStringList* liste = skin->Liste();
  QApplication::processEvents();
  // No empty strip at the right: column 1 takes what the others leave.
  EXPECT_EQ(skin->LargeurTotale(), skin->width());
  EXPECT_GE(liste->LargeurColonne(1), 100);
  // At the width the columns were drawn for, "Poste" is 130 pixels.
  page.resize(page.width() - (liste->LargeurColonne(1) - 130), page.height());
  QApplication::processEvents();
  EXPECT_EQ(liste->LargeurColonne(1), 130);
  EXPECT_EQ(skin->LargeurTotale(), skin->width());

  const QImage image = liste->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EnregistrerCapture(image, QStringLiteral("utilisateurs-page-titres"));
  const QRgb fixe = VersQColor(liste->FixedColor()).rgb() & 0xFFFFFFu;
  const auto pixel = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; };
  const int lw = liste->ListLineWidth();
  // The line under the first title row, inside "Poste" (left and right of its text).
  const int yLigne = liste->RowHeights(0);
  const int poste = liste->ColWidths(0);
  for (const int x : {4, poste - 5}) EXPECT_EQ(pixel(x, yLigne), fixe) << "line through « Poste » at x " << x;
  // The lines between the columns under "Connexion", in its row, near its top.
  int x = poste + lw;
  for (int c = 1; c + 1 < liste->ColCount(); ++c) {
    x += liste->ColWidths(c);
    EXPECT_EQ(pixel(x, 4), fixe) << "line through « Connexion » after column " << c;
    // Under it, the second title row keeps its separating lines.
    EXPECT_NE(pixel(x, yLigne + lw + 4), fixe) << "second title row without its line after column " << c;
    x += lw;
  }

  // The last row goes: the counters read 0 rows and 0 selected.
  liste->AjouterLigneSelection(1);
  QuandModale([&](TKrCustomBoiteDeDialogue& boite) { Presser(boite, KrBYes); });
  liste->setFocus();
  QTest::keyClick(liste, Qt::Key_Delete);
  ASSERT_TRUE(TournerJusqua([&] { return frame.Table().NombreAffiches() == 0; }));
  QApplication::processEvents();
  EnregistrerCapture(*skin, QStringLiteral("utilisateurs-page-vide"));
  EXPECT_EQ(skin->LibelleExtraction().Caption(), QStringLiteral("0"));
  EXPECT_EQ(skin->LibelleSelection().Caption(), QStringLiteral("0"));
}

// The list's context menu as a right click opens it, in the list's skin: its entry, highlighted,
// reads at 4.5:1 at least in the three schemes.
TEST_F(UtilisateursConnectesReseau, LeMenuDeLaListeSeLitDansLesTroisJeux) {
  TFrameUtilisateursConnectesServeur page;
  page.resize(820, 400);
  page.show();
  TFrameUtilisateurConnecte& frame = *page.Liste();
  ASSERT_TRUE(TournerJusqua([&] { return frame.Table().NombreAffiches() == 1; }));
  TKrSkinListe* liste = frame.ListeConnections();
  liste->Liste()->AjouterLigneSelection(1);
  TKrSkinPopupMenu* menu = liste->GetMenuContextuel();
  for (const int jeu : KJeuxEssai) {
    const TJeuxCouleurs& j = JeuCouleursIntegre(jeu);
    SCOPED_TRACE(j.Nom.toStdString());
    TKrbsSkinData skin;
    skin.SetSkinJeuxCouleurs(j);
    liste->SetKrSkinData(&skin);
    menu->popup(liste->mapToGlobal(QPoint(20, 50)));
    ASSERT_TRUE(menu->isVisible());
    ASSERT_FALSE(menu->actions().isEmpty());
    QAction* entree = menu->actions().front();
    ASSERT_TRUE(entree->text().contains(QStringLiteral("l'utilisateur"))) << entree->text().toStdString();
    menu->setActiveAction(entree);
    menu->setFixedSize(menu->size());  // the blank caption keeps the entry's width
    const QImage avec = menu->grab().toImage();
    EnregistrerCapture(avec, QStringLiteral("utilisateurs-menu-") + j.Nom);
    menu->OnCustomText = [](QAction*) { return QString(); };
    const QImage sans = menu->grab().toImage();
    menu->OnCustomText = nullptr;
    menu->close();
    menu->setMinimumSize(0, 0);
    menu->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const double r = ContrasteLegende(avec, sans, menu->actionGeometry(entree));
    EXPECT_GE(r, KContrasteMinimum) << DecrireContraste(entree->text(), r);
    liste->SetKrSkinData(nullptr);
  }
}
