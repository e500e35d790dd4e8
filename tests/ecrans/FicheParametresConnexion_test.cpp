// The connection-parameters page over the relay's server module and publication service, with
// the settings file in a temporary folder.
#include "ecrans/FicheParametresConnexion.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "communication/transport/AdressesLocales.h"
#include "support/JournauxFaux.h"
#include "support/ModuleServeurRelaisEssai.h"
#include "support/ui/Captures.h"
#include "support/ui/ReponsesMessages.h"
#include "ui/controls/KrbsSkinBoxCtrls.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/saisie/I_Saisies.h"

namespace {

// The module set up by the shared helper, with the server and the publication service also
// registered as extensions (the page finds them there) and one local address.
class FicheParametresConnexion : public ::testing::Test, protected TModuleServeurRelaisEssai {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Valide());
    Enregistrer();
    // A fixed list replaces the machine's own addresses, so the count and the label's wording are
    // the same on any computer.
    DefinirFournisseurAdressesLocales([] { return QList<QHostAddress>{QHostAddress(QStringLiteral("192.168.1.20"))}; });
  }
  void TearDown() override {
    DefinirFournisseurAdressesLocales({});
    Retirer();
  }
  // Enregistrer() has to follow Ouvrir(), because it puts into the dictionary whatever Serveur and
  // Publication hold at that moment.
  void OuvrirModule() {
    Ouvrir();
    Enregistrer();
  }
  // Reverse order of OuvrirModule(): the entries leave the dictionary first, so no lookup finds a
  // service of a closed module.
  void FermerModule() {
    Retirer();
    Fermer();
  }
  void Enregistrer() {
    TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID, IPtr<IServeur>(Serveur));
    TSingletonDictionnaireExtensions::AjouterExtension(IAdministrationGestionPublication::IID, Publication);
  }
  static void Retirer() {
    TSingletonDictionnaireExtensions::SupprimerExtension(IAdministrationGestionPublication::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID);
  }
};

}  // namespace

// Each state gets a page of its own: the inner block destroys the first one before the server's
// settings change, and the second is built when the publication is already active.
TEST_F(FicheParametresConnexion, ArreteModifiableActifEnLectureSeule) {
  {
    TFicheParametresConnexion page;
    page.resize(760, 420);
    page.show();
    EXPECT_EQ(page.PanelSaisiePortDEcouteUDP()->Caption(), QStringLiteral("55100"));
    EXPECT_EQ(page.PanelSaisiePortDEcouteTCP()->Caption(), QStringLiteral("49400"));
    EXPECT_EQ(page.LabelValeurPortTCP()->text(), QStringLiteral("49400"));
    EXPECT_TRUE(page.PanelSaisiePortDEcouteUDP()->isEnabled());
    EXPECT_TRUE(page.BtnDefaut()->isEnabled());
    // A child of a hidden window is not visible either, so this check proves something only
    // because show() came first.
    EXPECT_FALSE(page.LabelMessage()->isVisible());
    EnregistrerCapture(page, QStringLiteral("parametres-connexion-arrete"));
  }
  Serveur->SetActivationUDP(false);
  // Port 0 leaves the choice of a free port to the system, so starting the service cannot collide
  // with a port already taken on the machine.
  Serveur->SetPortTcpLocal(QStringLiteral("0"));
  ASSERT_NO_THROW(Publication->Activer());
  TFicheParametresConnexion page;
  page.resize(760, 420);
  page.show();
  EXPECT_FALSE(page.PanelSaisiePortDEcouteUDP()->isEnabled());
  EXPECT_FALSE(page.PanelSaisiePortDEcouteTCP()->isEnabled());
  EXPECT_FALSE(page.BtnDefaut()->isEnabled());
  EXPECT_TRUE(page.LabelMessage()->isVisible());
  EXPECT_EQ(page.LabelMessage()->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(page.LabelMessage()->text(),
            QStringLiteral("La modification des paramètres de connexion nécessite l'arrêt du relais."));
  EnregistrerCapture(page, QStringLiteral("parametres-connexion-actif"));
  // Stopped while the page still exists, as that page lives until the end of the test.
  Publication->Desactiver();
}

TEST_F(FicheParametresConnexion, AdressesIpEtCopie) {
  {
    TFicheParametresConnexion page;
    EXPECT_EQ(page.LabelAdresseIP()->text(), QStringLiteral("Adresse IP :"));
    EXPECT_EQ(page.ListAdressesIp()->count(), 1);
  }
  DefinirFournisseurAdressesLocales([] {
    return QList<QHostAddress>{QHostAddress(QStringLiteral("10.1.2.3")), QHostAddress(QStringLiteral("::1")),
                               QHostAddress(QStringLiteral("172.16.0.9"))};
  });
  TFicheParametresConnexion page;
  page.resize(760, 420);
  page.show();
  EXPECT_EQ(page.LabelAdresseIP()->text(), QStringLiteral("Adresses IP :"));
  ASSERT_EQ(page.ListAdressesIp()->count(), 2);  // IPv4 only, in the system's order
  EXPECT_EQ(page.ListAdressesIp()->item(1)->text(), QStringLiteral("172.16.0.9"));
  // Another text goes into the clipboard first, so that a match afterwards can only come from the
  // click.
  QApplication::clipboard()->setText(QStringLiteral("autre chose"));
  QListWidget* liste = page.ListAdressesIp();
  QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(liste->item(1)).center());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("172.16.0.9"));
}

TEST_F(FicheParametresConnexion, SaisieReinitialisationEtEnregistrementALaFermeture) {
  {
    TFicheParametresConnexion page;
    page.resize(760, 420);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    TReponsesMessages boites;  // "http" is a reserved TCP port: the input says so
    // PanelSaisiePortClick() returns when the input is over, so the typing is queued beforehand
    // and delivered by the event loop that runs inside it. Called directly, the lambda would look
    // for the field before it is opened.
    QMetaObject::invokeMethod(qApp, [] {
      auto* champ = dynamic_cast<QLineEdit*>(ControleDynamiqueSaisie());
      ASSERT_NE(champ, nullptr);
      // Spaces at both ends and in the middle are typed on purpose: the value expected below is
      // "http" without them.
      QTest::keyClicks(champ, QStringLiteral(" ht tp "));
      QTest::keyClick(champ, Qt::Key_Return);
    }, Qt::QueuedConnection);
    page.PanelSaisiePortClick(1);
    EXPECT_EQ(Publication->GetPortTcp(), QStringLiteral("http"));
    EXPECT_EQ(page.PanelSaisiePortDEcouteTCP()->Caption(), QStringLiteral("http"));
    EXPECT_EQ(page.LabelValeurPortTCP()->text(), QStringLiteral("http"));
    EXPECT_EQ(boites.Textes.size(), 1);

    // The reset has something to undo on both sides: 6000 for UDP here, "http" for TCP from the
    // input above.
    Publication->SetPortUdp(QStringLiteral("6000"));
    page.BtnDefautClick();
    EXPECT_EQ(page.PanelSaisiePortDEcouteUDP()->Caption(), QStringLiteral("55100"));
    EXPECT_EQ(page.PanelSaisiePortDEcouteTCP()->Caption(), QStringLiteral("49400"));
    // Given to the service and not to the page's fields, with no save asked for: the block's end,
    // which destroys the page, is what must write them.
    Publication->SetPortUdp(QStringLiteral("6001"));
    Publication->SetPortTcp(QStringLiteral("5001"));
  }
  // The page saved the ports when it went: the next module reads them from the file.
  FermerModule();
  // The services are registered again here, which keeps TearDown's Retirer() paired with an
  // Enregistrer().
  OuvrirModule();
  EXPECT_EQ(Serveur->GetPortUdpLocal(), QStringLiteral("6001"));
  EXPECT_EQ(Serveur->GetPortTcpLocal(), QStringLiteral("5001"));
}

namespace {

// A publication service whose port reset fails.
class TPublicationEnPanne : public TObjetInterfacable, public virtual IAdministrationGestionPublication {
 public:
  TPublicationEnPanne() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IAdministrationGestionPublication)
  void Desactiver() override {}
  void Activer() override {}
  bool GetArreteParAdministrateur() override { return false; }
  bool EnregistrerParametres() override { return true; }
  void RestaurerPorts() override { throw Exception(QStringLiteral("ports introuvables")); }
  void DeconnecterClient(int32_t) override {}
  bool GetActivationUDP() override { return true; }
  void SetActivationUDP(bool) override {}
  // Differs from the default 55100, so a caption of 6000 after the failed reset shows the
  // service's own value.
  QString GetPortUdp() override { return QStringLiteral("6000"); }
  void SetPortUdp(const QString&) override {}
  QString GetPortTcp() override { return QStringLiteral("5000"); }
  void SetPortTcp(const QString&) override {}
};

}  // namespace

TEST(FicheParametresConnexionPanne, UneReinitialisationQuiEchoueEstJournalisee) {
  TJournauxFauxInstalles journaux;
  TSingletonDictionnaireExtensions::AjouterExtension(
      IAdministrationGestionPublication::IID, IPtr<IAdministrationGestionPublication>(Creer<TPublicationEnPanne>()));
  {
    TFicheParametresConnexion page;
    ASSERT_NO_THROW(page.BtnDefautClick());
    EXPECT_EQ(page.PanelSaisiePortDEcouteUDP()->Caption(), QStringLiteral("6000"));
  }
  // Removed once the page is gone, because its destruction still saves the ports through the
  // service.
  TSingletonDictionnaireExtensions::SupprimerExtension(IAdministrationGestionPublication::IID);
  const auto entrees = journaux->EntreesDeTitre(QStringLiteral("Réinitialisation des ports impossible"));
  ASSERT_EQ(entrees.size(), 1u);
  EXPECT_EQ(entrees[0].Detail, QStringLiteral("ports introuvables"));
}
