/*
 * Drives the relay's main window as a real widget, with fakes in place of the administrator login,
 * the server and the personalisation. The fixture registers the login and server fakes in the
 * global extension dictionary, builds the window, then subscribes it to the server's publisher.
 * Tests act on the window through its commands or by publishing server events. They read the
 * result in the widgets, in the fakes' counters and in the texts that TReponsesMessages collects
 * while it answers the message boxes from its list.
 */
#include "ecrans/EcranPrincipalRelais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "bases/administration/I_AdministrationAuthentification.h"
#include "communication/endpoints/PublisherServeur.h"
#include "ecrans/FicheParametreSecuriteClientServeur.h"
#include "ecrans/FicheParametresConnexion.h"
#include "ecrans/FrameUtilisateursConnectes.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "support/ServeurTemoin.h"
#include "support/ui/Captures.h"
#include "support/ui/Contraste.h"
#include "support/ui/ReponsesMessages.h"
#include "support/ui/VerificationMenus.h"
#include "ui/controls/KrFlatBoutonImage.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/menus/KrMainMenu.h"
#include "ui/skin/GestionSkin.h"

namespace {

// Login fake whose answer can be switched during a test, so accepted and refused page changes can
// be tried on the same window.
class TAuthentificationFausse : public TObjetInterfacable, public virtual IAdministrationAuthentification {
 public:
  TAuthentificationFausse() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IAdministrationAuthentification)
  bool ConnecterAdministrateur() override {
    // Counted before the answer is given, so a refused request raises the counter too.
    ++Demandes;
    return Accepter;
  }
  bool MotDePasseSuperviseurValide() override { return true; }
  bool AdministrationVerrouillee() override { return false; }
  bool Accepter = true;
  int Demandes = 0;
};

// Personalisation fake that counts the calls the tests check; the remaining overrides do nothing
// or return a fixed value.
class TPersonnalisationFausse : public TObjetInterfacable, public virtual IPersonnalisationRelais {
 public:
  TPersonnalisationFausse() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IPersonnalisationRelais)
  void AfficherAPropos() override { ++APropos; }
  QString TitreFenetre() override { return QStringLiteral("VELIMAR Relais - essai"); }
  void Avancer(bool& termine) override {
    // The window's Idle passes its flag through here. Writing false over the true that the idle
    // test starts with shows that the call arrived and that its result came back.
    ++Avances;
    termine = false;  // "not done"
  }
  void SetFenetrePrincipale(IEcranPrincipalRelais*) override {}
  void SetEcranClient(IEcranClient*) override {}
  void LibererDialogueMotDePasse() override {}
  int GetEtat() override { return 0; }
  void SetEtat(int) override {}
  void SetGestionClient(IGestionClient*) override {}
  void ChargerParametresClient(IGestionClient*) override {}
  void SauverParametresClient(IGestionClient*) override {}
  bool VerifierVersionServeur(const TypeVersion&, bool&) override { return true; }
  void VerifierReconnexion() override {}
  int Avances = 0;
  int APropos = 0;
};

// Gives each test its own window and fakes. QuestionArret relies on the subscription made in
// SetUp, since it talks to the window through the server's publisher alone.
class EcranPrincipalRelais : public ::testing::Test {
 protected:
  void SetUp() override {
    Authentification = IPtr<TAuthentificationFausse>(Creer<TAuthentificationFausse>());
    // The login and the server go into the dictionary before the window is constructed, so a
    // lookup made from its constructor already finds them.
    TSingletonDictionnaireExtensions::AjouterExtension(IAdministrationAuthentification::IID,
                                                       IPtr<IAdministrationAuthentification>(Authentification));
    Serveur = IPtr<TServeurTemoin>(Creer<TServeurTemoin>());
    TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID, IPtr<IServeur>(Serveur));
    Personnalisation = IPtr<TPersonnalisationFausse>(Creer<TPersonnalisationFausse>());
    Ecran = std::make_unique<TEcranPrincipalRelais>();
    // Replaces the ending of the application with a counter, so a confirmed close can be tested
    // without stopping the test program.
    Ecran->TerminerApplication = [this] { ++Terminaisons; };
    Ecran->AffecterPersonnalisation(IPtr<IPersonnalisationRelais>(Personnalisation));
    Ecran->AffecterServeur(IPtr<IServeur>(Serveur));
    Ecran->AbonnerEvenementsServeur(true);
    Ecran->AffecterImageAccueil(QStringLiteral("AccueilReseauRelais"));
  }
  void TearDown() override {
    // The window goes first, while the server and the login are still registered for whatever its
    // destruction looks up.
    Ecran.reset();
    TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IAdministrationAuthentification::IID);
  }
  // The stop question the window asks for that census; empty when it asks none. `permission`
  // gets what the window answered.
  QString QuestionArret(uint32_t utilisateurs, uint32_t serveursHttp, int reponse, uint8_t& permission) {
    // Clears the whole census first, so nothing from an earlier call in the same test leaks into
    // this question.
    Serveur->Recensement = {};
    Serveur->Recensement.NbUtilisateurs = utilisateurs;
    Serveur->Recensement.NbServeursHttp = serveursHttp;
    TReponsesMessages boites({reponse});
    // Starts at "allowed". The window refuses by writing 0 through the pointer sent with the
    // event, so a value still at 1 means the stop may go ahead.
    permission = 1;
    Serveur->Publisher.NotifierEvenementServeur(ES_QueryDesactivation, &permission);
    // Returns the first text alone; a further box in the same notification would not show in the
    // result.
    return boites.Textes.isEmpty() ? QString() : boites.Textes.first();
  }

  IPtr<TAuthentificationFausse> Authentification;
  IPtr<TServeurTemoin> Serveur;
  IPtr<TPersonnalisationFausse> Personnalisation;
  std::unique_ptr<TEcranPrincipalRelais> Ecran;
  // Number of times the window asked for the application to end.
  int Terminaisons = 0;
};

}  // namespace

TEST_F(EcranPrincipalRelais, TailleALActivationEtEtatDuRelais) {
  Ecran->show();
  // The second pass shrinks the window again, which proves that the size is restored on every
  // activation and not just on the first.
  for (int i = 0; i < 2; ++i) {
    Ecran->resize(500, 300);
    QApplication::setActiveWindow(Ecran.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Ecran.get()));
    // Sent by hand because the window is already active on the second pass, where Qt has no
    // activation change to report.
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(Ecran.get(), &activation);
    EXPECT_EQ(Ecran->size(), QSize(800, 585));
  }
  EXPECT_EQ(Ecran->windowTitle(), QStringLiteral("VELIMAR Relais - essai"));
  EXPECT_EQ(Ecran->LabelEtat()->text(), QStringLiteral("Relais arrêté"));
  EXPECT_EQ(Ecran->BtnActivation()->Caption(), QStringLiteral("Mettre en service"));
  EXPECT_TRUE(Ecran->BoutonPage(TEcranPrincipalRelais::PageConnexion)->isVisible());
  EnregistrerCapture(*Ecran, QStringLiteral("principal-accueil"));
  // The welcome picture shows without its magenta ground.
  const QImage accueil = Ecran->PanelImage()->grab().toImage();
  // Samples a point 170 pixels left of and 110 above the centre, away from the middle of the
  // picture.
  EXPECT_NE(accueil.pixelColor(accueil.width() / 2 - 170, accueil.height() / 2 - 110), QColor(255, 0, 255));

  // The fake's state changes before the event goes out, and the event carries the same value, so
  // the window finds one answer whether it reads the server or the payload.
  Serveur->Actif = true;
  uint8_t un = 1;
  Serveur->Publisher.NotifierEvenementServeur(ES_OnChangementActivationTcp, &un);
  EXPECT_EQ(Ecran->LabelEtat()->text(), QStringLiteral("Relais en service"));
  EXPECT_EQ(Ecran->CmdActiverServeur()->text(), QStringLiteral("Arrêter le Relais"));
  EXPECT_EQ(Ecran->BtnActivation()->Caption(), QStringLiteral("Arrêter le Relais"));
  // No page was chosen here: the activation event alone brings up the connected users.
  EXPECT_NE(dynamic_cast<TFrameUtilisateursConnectesServeur*>(Ecran->PageCourante()), nullptr);
  // Shown while active: the connection button is hidden.
  Ecran->hide();
  Ecran->show();
  EXPECT_FALSE(Ecran->BoutonPage(TEcranPrincipalRelais::PageConnexion)->isVisible());
}

// The window's menu bar can be read and its drop-downs are drawn by the menu.
TEST_F(EcranPrincipalRelais, MenuLisible) {
  Ecran->show();
  // Geometry and captures mean something only once the window is really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Ecran.get()));
  TKrMainMenu* menu = Ecran->Menu();
  EXPECT_EQ(menu->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(menu->width(), Ecran->width());
  VerifierMenuPrincipalLisible(*menu, "principal");
  EnregistrerCapture(*menu, QStringLiteral("principal-barre-menu"));
  QMenu* fichier = menu->actions().front()->menu();
  ASSERT_NE(fichier, nullptr);
  // popup() returns at once, unlike exec(), so the open menu can be captured. It takes screen
  // coordinates, hence the mapping of the point just under the bar.
  fichier->popup(Ecran->mapToGlobal(QPoint(0, menu->height())));
  EnregistrerCapture(*fichier, QStringLiteral("principal-menu-fichier"));
  fichier->hide();
}

TEST_F(EcranPrincipalRelais, PagesAuthentifieesEtBoutonCourantEnJaune) {
  Ecran->show();
  Ecran->ChoisirPage(TEcranPrincipalRelais::PageConnexion);
  EXPECT_NE(dynamic_cast<TFicheParametresConnexion*>(Ecran->PageCourante()), nullptr);
  // Yellow text marks the current page's button, while the others keep white.
  EXPECT_EQ(Ecran->BoutonPage(TEcranPrincipalRelais::PageConnexion)->palette().color(QPalette::ButtonText),
            QColor(255, 255, 0));
  EXPECT_EQ(Ecran->BoutonPage(TEcranPrincipalRelais::PageUtilisateurs)->palette().color(QPalette::ButtonText),
            QColor(Qt::white));
  EnregistrerCapture(*Ecran, QStringLiteral("principal-connexion"));
  Ecran->ChoisirPage(TEcranPrincipalRelais::PageSecurite);
  EXPECT_NE(dynamic_cast<TFicheParametreSecuriteClientServeur*>(Ecran->PageCourante()), nullptr);
  EnregistrerCapture(*Ecran, QStringLiteral("principal-securite"));
  Ecran->ChoisirPage(TEcranPrincipalRelais::PageUtilisateurs);
  QWidget* utilisateurs = Ecran->PageCourante();
  EXPECT_NE(dynamic_cast<TFrameUtilisateursConnectesServeur*>(utilisateurs), nullptr);
  EnregistrerCapture(*Ecran, QStringLiteral("principal-utilisateurs"));

  // Refused: the page and its pressed button stay.
  Authentification->Accepter = false;
  // The page changes above have already raised the counter, so the refused one is measured as a
  // difference from here.
  const int demandes = Authentification->Demandes;
  Ecran->ChoisirPage(TEcranPrincipalRelais::PageConnexion);
  EXPECT_EQ(Authentification->Demandes, demandes + 1);
  // Compares the pointer and not just the type: the refusal must leave the same page object in
  // place, not a rebuilt one.
  EXPECT_EQ(Ecran->PageCourante(), utilisateurs);
  EXPECT_EQ(Ecran->PageBouton(), TEcranPrincipalRelais::PageUtilisateurs);
  EXPECT_TRUE(Ecran->BoutonPage(TEcranPrincipalRelais::PageUtilisateurs)->GetEnfonce());
  EXPECT_FALSE(Ecran->BoutonPage(TEcranPrincipalRelais::PageConnexion)->GetEnfonce());
  // Nor do the commands.
  Serveur->Appels.clear();
  // With the login still refused, neither starting the server nor closing the window may get
  // through: the server records no call and the window stays open.
  Ecran->CmdActiverServeurClick();
  Ecran->close();
  EXPECT_TRUE(Ecran->isVisible());
  EXPECT_TRUE(Serveur->Appels.isEmpty());
  EXPECT_FALSE(Ecran->BtnVerrou()->isVisible());
}

TEST_F(EcranPrincipalRelais, ConfirmationDArretSelonLesConnexions) {
  uint8_t permission = 1;
  // With nobody connected no box appears, so the scripted 7 is never used and the permission keeps
  // its 1.
  EXPECT_EQ(QuestionArret(0, 0, 7, permission), QString());
  EXPECT_EQ(permission, 1);
  // One user gives the singular line and two servers the plural one. Answer 7 is No, which turns
  // the permission to 0.
  EXPECT_EQ(QuestionArret(1, 2, 7, permission),
            QStringLiteral("Un utilisateur est connecté.\n2 serveurs .Net sont connectés.\n"
                           "Confirmez-vous l'arrêt du serveur ?"));
  EXPECT_EQ(permission, 0);
  // A single HTTP server has its own sentence instead of a count, and a census of zero users adds
  // no line. Answer 6 is Yes, so the permission stays at 1.
  EXPECT_EQ(QuestionArret(0, 1, 6, permission),
            QStringLiteral("La base est publiée sur Internet avec VELIMAR.net.\nConfirmez-vous l'arrêt du serveur ?"));
  EXPECT_EQ(permission, 1);
  EXPECT_EQ(QuestionArret(3, 0, 6, permission),
            QStringLiteral("3 utilisateurs sont connectés.\nConfirmez-vous l'arrêt du serveur ?"));
}

TEST_F(EcranPrincipalRelais, QuitterDemandeEtRespecteLArret) {
  Ecran->show();
  Serveur->Actif = true;
  Serveur->Recensement.NbUtilisateurs = 1;
  {
    // The census has one user, so a stop would raise a question of its own. Seeing one text only
    // proves that a No here ends the close before the server is touched.
    TReponsesMessages boites({7});  // No to quitting
    Ecran->close();
    EXPECT_EQ(boites.Textes, QStringList{QStringLiteral("Voulez-vous vraiment quitter le relais ?")});
    EXPECT_TRUE(Ecran->isVisible());
    EXPECT_TRUE(Serveur->Actif);
    EXPECT_TRUE(Serveur->Appels.isEmpty());
  }
  {
    TReponsesMessages boites({6, 7});  // Yes, then No to the stop
    Ecran->close();
    // Both questions were asked, and the second refusal cancels the whole close: the server stays
    // active and the application is not ended.
    EXPECT_EQ(boites.Textes.size(), 2);
    EXPECT_TRUE(Ecran->isVisible());
    EXPECT_TRUE(Serveur->Actif);
    EXPECT_EQ(Terminaisons, 0);
  }
  {
    // Two confirmations let the close run through: server stopped, window hidden and the end of
    // the application requested exactly once.
    TReponsesMessages boites({6, 6});
    Ecran->close();
    EXPECT_FALSE(Ecran->isVisible());
    EXPECT_FALSE(Serveur->Actif);
    EXPECT_EQ(Terminaisons, 1);
  }
}

TEST_F(EcranPrincipalRelais, IdleAvanceLaPersonnalisationAChaqueTour) {
  for (int i = 0; i < 3; ++i) {
    // Reset to true on each turn, so the false checked below has to come from that turn's call.
    bool termine = true;
    Ecran->Idle(termine);
    EXPECT_FALSE(termine);
  }
  EXPECT_EQ(Personnalisation->Avances, 3);
  Ecran->AProposClick();
  EXPECT_EQ(Personnalisation->APropos, 1);
}

// The state band's text ("Relais arrêté", "Relais en service") reads at 4.5:1 at least on the
// band in the three schemes the screens are tried in.
TEST_F(EcranPrincipalRelais, BandeDEtatLisibleDansLesTroisJeux) {
  for (const int jeu : KJeuxEssai) {
    const TJeuxCouleurs& j = JeuCouleursIntegre(jeu);
    SCOPED_TRACE(j.Nom.toStdString());
    IPtr<IGestionSkin> gestion;
    {
      TReponsesMessages boites;  // no skin file: the manager says so and runs without
      gestion = IPtr<IGestionSkin>(Creer<TGestionSkinRelais>(QString()));
    }
    // The colours are set before the manager is registered, and it is registered before the window
    // is built, so the window is created and drawn with this scheme.
    gestion->SetJeuCouleurs(1, j);
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionSkin::IID, gestion);
    {
      // This inner block destroys the window before its skin manager is taken out of the
      // dictionary.
      TEcranPrincipalRelais ecran;
      ecran.AffecterServeur(IPtr<IServeur>(Serveur));
      ecran.AbonnerEvenementsServeur(true);
      ecran.resize(800, 585);
      // Both states are measured because the text of the band changes with them.
      for (const bool actif : {false, true}) {
        Serveur->Actif = actif;
        uint8_t valeur = actif ? 1 : 0;
        Serveur->Publisher.NotifierEvenementServeur(ES_OnChangementActivationTcp, &valeur);
        // Grabs the parent and not the label, so the picture holds the band's real ground. The
        // label's geometry is relative to that parent and can therefore be used directly as the
        // area to measure.
        QWidget* bande = ecran.LabelEtat()->parentWidget();
        const QImage image = bande->grab().toImage();
        EnregistrerCapture(image, QStringLiteral("bande_etat_%1_%2").arg(j.Nom, actif ? "service" : "arret"));
        const double r = ContrasteSurFondUni(image, ecran.LabelEtat()->geometry());
        EXPECT_GE(r, KContrasteMinimum) << DecrireContraste(ecran.LabelEtat()->text(), r);
      }
      // The publisher belongs to the fixture's server, which outlives this local window, so the
      // subscription is dropped before the window goes.
      ecran.AbonnerEvenementsServeur(false);
    }
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionSkin::IID);
  }
  Serveur->Actif = false;
}

// The window opens at its size, centred on the available screen (not at its top-left corner).
TEST_F(EcranPrincipalRelais, SOuvreCentreeSurLEcran) {
  Ecran->show();
  const QRect zone = Ecran->screen()->availableGeometry();
  EXPECT_EQ(Ecran->size(), QSize(800, 585));
  // The frame is compared, title bar included. QRect::center() works in whole pixels, so a
  // horizontal and vertical offset adding up to 2 is accepted.
  EXPECT_LE((Ecran->frameGeometry().center() - zone.center()).manhattanLength(), 2)
      << Ecran->frameGeometry().x() << "," << Ecran->frameGeometry().y();
  Ecran->hide();
}
