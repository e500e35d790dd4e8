// The administration window's service commands over a registered application object, with the
// service installation in temporary folders and a recording systemctl.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "bases/administration/I_AdministrationAuthentification.h"
#include "communication/endpoints/ApplicationCommuneCorvane.h"
#include "ecrans/EcranPrincipalRelais.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/service/ServiceNTCorvane.h"
#include "support/DossiersApplicationTemporaires.h"
#include "support/ServicesTemporaires.h"
#include "support/ui/ReponsesMessages.h"

namespace {

// Grants each login request, so the service commands are never held back by authentication.
class TAuthentificationAcceptee : public TObjetInterfacable, public virtual IAdministrationAuthentification {
 public:
  TAuthentificationAcceptee() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IAdministrationAuthentification)
  bool ConnecterAdministrateur() override { return true; }
  bool MotDePasseSuperviseurValide() override { return true; }
  bool AdministrationVerrouillee() override { return false; }
};

// Reports administrator rights whatever account runs the tests, so the service commands can be
// tried without being root.
class TApplicationService : public TApplicationCommuneCorvane {
 public:
  QString NomClasse() const override { return QStringLiteral("TApplicationService"); }
  bool EstAdministrateur() const override { return true; }
};

// Temporary application and service folders, an accepted administrator and the application
// object registered (with the identifier Installer gives) for the life of each test.
class EcranPrincipalService : public ::testing::Test {
 protected:
  // Each test calls this before it builds a window, because the login and the application object
  // must be registered by then. The identifier also names the service files, as in
  // RelaisEssaiEcran.service.
  void Installer(const QString& identifiant) {
    TSingletonDictionnaireExtensions::AjouterExtension(
        IAdministrationAuthentification::IID,
        IPtr<IAdministrationAuthentification>(Creer<TAuthentificationAcceptee>()));
    application = Creer<TApplicationService>();
    application->EnregistrerInstance();
    application->SetIdentifiant(identifiant);
    application->SetTitre(QStringLiteral("Relais d'essai"));
  }
  void TearDown() override {
    // A null pointer means Installer never ran, so there is nothing registered to undo.
    if (!application) return;
    // The global instance is withdrawn before the object is freed, so it never points to a dead
    // application.
    TApplicationCorvane::LibererInstance();
    application->Free();
    TSingletonDictionnaireExtensions::SupprimerExtension(IAdministrationAuthentification::IID);
  }

  TDossiersApplicationTemporaires dossiers;
  TServicesTemporaires services;
  TApplicationService* application = nullptr;
};

}  // namespace

TEST_F(EcranPrincipalService, SupprimerLeServiceDitSonEtatAvecLeTitre) {
  Installer(QStringLiteral("RelaisEssaiEcran"));
  // QFile does not create missing folders, so the open below would fail without this.
  QDir().mkpath(services.DossierUnites());
  // A unit file written by hand under the application's identifier is enough to make the service
  // look installed.
  QFile unite(services.DossierUnites() + QStringLiteral("/RelaisEssaiEcran.service"));
  ASSERT_TRUE(unite.open(QIODevice::WriteOnly));
  unite.write("[Unit]\nDescription=Relais d'essai\n");
  unite.close();
  {
    // Built after the file is written, so the buttons start in the "installed" state: removal
    // enabled, creation disabled.
    TEcranPrincipalRelais ecran;
    ASSERT_TRUE(ecran.CmdDesEnregistrerLeService()->isEnabled());
    EXPECT_FALSE(ecran.CmdEnregistrerLeService()->isEnabled());
    TReponsesMessages boites;
    ecran.CmdDesEnregistrerLeServiceClick();
    EXPECT_TRUE(boites.Textes.contains(
        QStringLiteral("Le service %1 a été supprimé, il n'est plus enregistré comme service Windows ...")
            .arg(application->GetTitre())))
        << boites.Textes.join(QLatin1Char('|')).toStdString();
    // Asks the disk again, so it sees that the command really deleted the file.
    EXPECT_FALSE(unite.exists());
    // The two commands swap their states in the same window, without it being reopened.
    EXPECT_TRUE(ecran.CmdEnregistrerLeService()->isEnabled());
    EXPECT_FALSE(ecran.CmdDesEnregistrerLeService()->isEnabled());
  }
}

TEST_F(EcranPrincipalService, CreerLeServiceDemandeLeMotDePasseDuSuperviseur) {
  // Another identifier than in the removal test, and no unit file this time, so the creation
  // command starts enabled.
  Installer(QStringLiteral("RelaisEssaiSecret"));
  const QString unite = services.DossierUnites() + QStringLiteral("/RelaisEssaiSecret.service");
  {
    TEcranPrincipalRelais ecran;
    ASSERT_TRUE(ecran.CmdEnregistrerLeService()->isEnabled());
    {
      // Not logged in yet: no password to give the service, nothing installed.
      TReponsesMessages boites;
      // Exactly one message is expected, and the missing unit file shows that the refusal comes
      // before anything is written.
      ecran.CmdEnregistrerLeServiceClick();
      EXPECT_EQ(boites.Textes, QStringList{LoadResString(EcranPrincipal_RS_ServiceSansMotDePasse)});
      EXPECT_FALSE(QFile::exists(unite));
    }
    // Once logged in the secret is there: installed as root with its credential.
    ServiceNTCorvane().DefinirSecret(QStringLiteral("motdepasse"), QByteArrayLiteral("chiffre"));
    // Collects the texts of the second attempt, which are printed if the unit file is missing.
    TReponsesMessages boites;
    ecran.CmdEnregistrerLeServiceClick();
    EXPECT_TRUE(QFile::exists(unite)) << boites.Textes.join(QLatin1Char('|')).toStdString();
    // The credential file is named after the identifier and the secret, joined by a dot.
    QFile credential(services.DossierCredentials() + QStringLiteral("/RelaisEssaiSecret.motdepasse"));
    ASSERT_TRUE(credential.open(QIODevice::ReadOnly));
    EXPECT_EQ(credential.readAll(), QByteArrayLiteral("chiffre"));
    // Keeps just the group and other read bits and expects none of them: the secret may be
    // readable by its owner alone.
    EXPECT_EQ(credential.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_TRUE(ecran.CmdDesEnregistrerLeService()->isEnabled());
    // The secret is held outside the window and the fixture, so it is emptied here to keep it from
    // a later test.
    ServiceNTCorvane().DefinirSecret(QStringLiteral("motdepasse"), QByteArray());
  }
}
