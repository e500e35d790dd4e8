#include "foundation/service/ServiceControlManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "foundation/registry/KrRegistre.h"
#include "foundation/service/ServiceNTCorvane.h"
#include "support/RegistreTemporaire.h"
#include "support/ServicesTemporaires.h"

namespace {

QString Lire(const QString& fichier) {
  QFile f(fichier);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void Ecrire(const QString& fichier, const QString& texte) {
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(texte.toUtf8());
}

unsigned Mode(const QString& fichier) {
  struct stat s {};
  if (::stat(QFile::encodeName(fichier).constData(), &s) != 0) return 0;
  return s.st_mode & 0777u;
}

TResultatCommande Resultat(int code, const QByteArray& sortie = {}) {
  TResultatCommande r;
  r.Lance = true;
  r.CodeSortie = code;
  r.Sortie = sortie;
  return r;
}

class ServiceControlManager : public ::testing::Test {
 protected:
  ServiceControlManager() : FService(QStringList{QStringLiteral("prog")}) {
    FService.SetIdentifiant(QStringLiteral("RelaisVELIMAR210Service"));
    FService.SetTitre(QStringLiteral(" Relais VELIMAR 210"));
    FService.SetDescription(QStringLiteral("Service du Relais Velimar"));
    FService.SetParametresLigneDeCommande({QStringLiteral("10.0.0.5"), QStringLiteral("49300")});
  }
  QString Unite() const {
    return FServices.DossierUnites() + QStringLiteral("/RelaisVELIMAR210Service.service");
  }
  QList<QStringList> Appels() const { return FServices.Executeur->Appels; }
  static QStringList Systemctl(std::initializer_list<QString> arguments) {
    return QStringList{QStringLiteral("systemctl")} + QStringList(arguments);
  }

  TRegistreTemporaire FRegistre;
  TServicesTemporaires FServices;
  TServiceNTCorvane FService;
};

TEST_F(ServiceControlManager, InstallerEcritLUniteEtLActive) {
  FService.DefinirSecret(QStringLiteral("motdepasse"), QByteArray("chiffré$%\"", 11));
  ASSERT_TRUE(TServiceControlManager::InstallerServiceNT(FService));
  const QString credential =
      FServices.DossierCredentials() + QStringLiteral("/RelaisVELIMAR210Service.motdepasse");
  EXPECT_EQ(Lire(Unite()), QStringLiteral("[Unit]\n"
                                          "Description=Corvane -  Relais VELIMAR 210\n"
                                          "X-Descriptif=Service du Relais Velimar\n"
                                          "Wants=network-online.target\n"
                                          "After=network-online.target\n"
                                          "\n"
                                          "[Service]\n"
                                          "Type=notify\n"
                                          "NotifyAccess=main\n"
                                          "ExecStart=\"%1\" \"10.0.0.5\" \"49300\" \"-svc\"\n"
                                          "User=daemon\n"
                                          "LoadCredential=motdepasse:%2\n"
                                          "Restart=on-failure\n"
                                          "RestartSec=60\n"
                                          "\n"
                                          "[Install]\n"
                                          "WantedBy=multi-user.target\n")
                               .arg(QCoreApplication::applicationFilePath(), credential));
  EXPECT_EQ(Appels(), (QList<QStringList>{Systemctl({"daemon-reload"}),
                                          Systemctl({"enable", "--", "RelaisVELIMAR210Service.service"})}));
  // The secret is in a file only its owner reads, never on the command line.
  EXPECT_EQ(Lire(credential).toUtf8(), QByteArray("chiffré$%\"", 11));
  EXPECT_EQ(Mode(credential), 0600u);
  EXPECT_EQ(Mode(Unite()), 0644u);
  EXPECT_EQ(Mode(FServices.DossierCredentials()), 0700u);
  EXPECT_FALSE(Lire(Unite()).contains(QStringLiteral("chiffré")));
  EXPECT_TRUE(TServiceControlManager::ServiceNTEstInstalle(FService));

  // Installing again over an existing service fails and keeps it.
  FServices.Executeur->Appels.clear();
  EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(FService));
  EXPECT_TRUE(Appels().isEmpty());
  EXPECT_TRUE(QFileInfo::exists(Unite()));
}

TEST_F(ServiceControlManager, ValeursEchappeesPourSystemd) {
  FService.SetTitre(QStringLiteral("Relais \"A\" $HOME 100%"));
  FService.SetParametresLigneDeCommande(
      {QStringLiteral("a b"), QStringLiteral("\"guillemets\""), QStringLiteral("$HOME ${X}"),
       QStringLiteral("%i%%"), QStringLiteral("C:\\dossier\\"), QStringLiteral("-svc; rm -rf /"), QString()});
  ASSERT_TRUE(TServiceControlManager::InstallerServiceNT(FService));
  const QString texte = Lire(Unite());
  EXPECT_TRUE(texte.contains(QStringLiteral("\nDescription=Corvane - Relais \"A\" $HOME 100%%\n")))
      << texte.toStdString();
  EXPECT_TRUE(texte.contains(
      QStringLiteral("\" \"a b\" \"\\\"guillemets\\\"\" \"$$HOME $${X}\" \"%%i%%%%\" \"C:\\\\dossier\\\\\" "
                     "\"-svc; rm -rf /\" \"\" \"-svc\"\n")))
      << texte.toStdString();
  // The display name reads back unescaped.
  QStringList noms, affichages;
  ASSERT_TRUE(TServiceControlManager::ChercherServicesCorvane(noms, affichages, QStringLiteral("\"A\"")));
  EXPECT_EQ(affichages, QStringList{QStringLiteral("Corvane - Relais \"A\" $HOME 100%")});

  const QString analyse = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
  if (analyse.isEmpty()) GTEST_SKIP() << "systemd-analyze absent";
  QProcess p;
  p.start(analyse, {QStringLiteral("verify"), Unite()});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(p.readAllStandardError(), QByteArray());
}

TEST_F(ServiceControlManager, InstallationRefusee) {
  struct Cas {
    const char* nom;
    QString identifiant, titre, description;
    QStringList parametres;
    QString secret;
  };
  const QString id = QStringLiteral("RelaisVELIMAR210Service");
  const Cas cas[] = {
      {"saut de ligne dans le titre", id, QStringLiteral("A\nExecStartPre=/bin/sh"), {}, {}, {}},
      {"retour chariot dans la description", id, QStringLiteral("A"), QStringLiteral("x\ry"), {}, {}},
      {"caractère de contrôle en paramètre", id, QStringLiteral("A"), {}, {QStringLiteral("a\x01")}, {}},
      {"séparateur de ligne Unicode", id, QString(QStringLiteral("A")) + QChar(0x2028), {}, {}, {}},
      {"barre oblique inverse finale", id, QStringLiteral("A\\"), {}, {}, {}},
      {"identifiant avec un chemin", QStringLiteral("../x"), QStringLiteral("A"), {}, {}, {}},
      {"identifiant vide", QString(), QStringLiteral("A"), {}, {}, {}},
      {"nom de secret avec un chemin", id, QStringLiteral("A"), {}, {}, QStringLiteral("../motdepasse")},
  };
  for (const Cas& c : cas) {
    TServiceNTCorvane s(QStringList{QStringLiteral("prog")});
    s.SetIdentifiant(c.identifiant);
    s.SetTitre(c.titre);
    s.SetDescription(c.description);
    s.SetParametresLigneDeCommande(c.parametres);
    if (!c.secret.isEmpty()) s.DefinirSecret(c.secret, "x");
    EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(s)) << c.nom;
  }
  EXPECT_TRUE(Appels().isEmpty());
  EXPECT_TRUE(QDir(FServices.DossierUnites()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(QDir(FServices.DossierCredentials()).entryList(QDir::Files).isEmpty());

  // An account that is not unprivileged.
  for (const QString& compte : {QStringLiteral("root"), QStringLiteral("0"), QStringLiteral("a b"),
                                QStringLiteral("compte_inexistant_velimar")}) {
    TServicesSystemd::DefinirUtilisateur(compte);
    EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(FService)) << compte.toStdString();
  }
  TServicesSystemd::DefinirUtilisateur(QStringLiteral("daemon"));
  EXPECT_FALSE(QFileInfo::exists(Unite()));

  // Started with "svc": refused without touching anything.
  for (const QString& interrupteur :
       {QStringLiteral("-svc"), QStringLiteral("/SVC"), QStringLiteral("-Svc")}) {
    TServiceNTCorvane s(QStringList{QStringLiteral("prog"), QStringLiteral("x"), interrupteur});
    s.SetIdentifiant(QStringLiteral("Autre"));
    EXPECT_TRUE(s.EstLance());
    EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(s));
  }
  EXPECT_FALSE(TServiceNTCorvane(QStringList{QStringLiteral("-svc")}).EstLance());  // the program's path
  EXPECT_FALSE(TServiceNTCorvane(QStringList{QStringLiteral("p"), QStringLiteral("svc")}).EstLance());
  EXPECT_FALSE(TServiceNTCorvane(QStringList{QStringLiteral("p"), QStringLiteral("--svc")}).EstLance());
  EXPECT_TRUE(Appels().isEmpty());
}

TEST_F(ServiceControlManager, EchecDeSystemctlNeLaisseRien) {
  FService.DefinirSecret(QStringLiteral("motdepasse"), "x");
  FServices.Executeur->Repondre(QStringLiteral("enable"), Resultat(1));
  EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(FService));
  EXPECT_FALSE(QFileInfo::exists(Unite()));
  EXPECT_TRUE(QDir(FServices.DossierCredentials()).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(Appels().last(), Systemctl({"daemon-reload"}));

  TResultatCommande nonLance;  // systemctl missing
  FServices.Executeur->Repondre(QStringLiteral("daemon-reload"), nonLance);
  EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(FService));
  EXPECT_FALSE(QFileInfo::exists(Unite()));
}

TEST_F(ServiceControlManager, GroupeDansLOrdreDesGroupes) {
  struct Cas {
    const char* nom;
    std::optional<QStringList> avant;
    QString groupe;
    std::optional<QStringList> apres;
  };
  const Cas cas[] = {
      {"ajouté", QStringList{"Base", "NetBIOS"}, "VELIMAR", QStringList{"Base", "NetBIOS", "VELIMAR"}},
      {"déjà présent", QStringList{"VELIMAR", "Base"}, "VELIMAR", QStringList{"VELIMAR", "Base"}},
      {"groupe vide", QStringList{"Base"}, "", QStringList{"Base"}},
      {"liste illisible", std::nullopt, "VELIMAR", std::nullopt},
  };
  for (const Cas& c : cas) {
    TRegistreTemporaire registre;
    TServicesTemporaires services;
    KrRegistre::TRegistre r;
    r.SetPath(QString::fromLatin1(TServiceControlManager::CleOrdreGroupes));
    if (c.avant) {
      ASSERT_TRUE(r.EcrireMachineClefMultiStr(QStringLiteral("List"), *c.avant));
    }
    FService.SetGroupe(c.groupe);
    EXPECT_TRUE(TServiceControlManager::InstallerServiceNT(FService)) << c.nom;
    QStringList lue;
    r.LireMachineClefMultiStr(QStringLiteral("List"), lue);
    EXPECT_EQ(r.WasError(), !c.apres.has_value()) << c.nom;
    EXPECT_EQ(lue, c.apres.value_or(QStringList{})) << c.nom;
  }
}

TEST_F(ServiceControlManager, DesinstallerSupprimeUniteEtCredentials) {
  FService.DefinirSecret(QStringLiteral("motdepasse"), "x");
  ASSERT_TRUE(TServiceControlManager::InstallerServiceNT(FService));
  FServices.Executeur->Appels.clear();
  EXPECT_TRUE(TServiceControlManager::DesinstallerServiceNT(FService));
  EXPECT_EQ(Appels(), (QList<QStringList>{Systemctl({"disable", "--", "RelaisVELIMAR210Service.service"}),
                                          Systemctl({"daemon-reload"})}));
  EXPECT_FALSE(QFileInfo::exists(Unite()));
  EXPECT_TRUE(QDir(FServices.DossierCredentials()).entryList(QDir::Files).isEmpty());
  EXPECT_FALSE(TServiceControlManager::ServiceNTEstInstalle(FService));
  EXPECT_FALSE(TServiceControlManager::DesinstallerServiceNT(FService));

  // A unit naming a file outside the credential folder never gets that file deleted.
  QTemporaryDir ailleurs;
  const QString autre = ailleurs.filePath(QStringLiteral("precieux"));
  Ecrire(autre, QStringLiteral("garder"));
  QDir().mkpath(FServices.DossierUnites());
  Ecrire(FServices.DossierUnites() + QStringLiteral("/Manuel.service"),
         QStringLiteral("[Unit]\nDescription=Corvane - M\n[Service]\nLoadCredential=x:%1\n").arg(autre));
  EXPECT_TRUE(TServiceControlManager::DesinstallerServiceNT(QStringLiteral("Manuel")));
  EXPECT_TRUE(QFileInfo::exists(autre));

  // A unit that cannot be disabled stays.
  ASSERT_TRUE(TServiceControlManager::InstallerServiceNT(FService));
  FServices.Executeur->Repondre(QStringLiteral("disable"), Resultat(1));
  EXPECT_FALSE(TServiceControlManager::DesinstallerServiceNT(FService));
  EXPECT_TRUE(QFileInfo::exists(Unite()));
}

TEST_F(ServiceControlManager, EtatDuService) {
  struct Cas {
    QByteArray sortie;
    int etat;
  };
  const Cas cas[] = {
      {"LoadState=not-found\nActiveState=inactive\nFreezerState=running\n", 0},
      {"LoadState=loaded\nActiveState=inactive\nFreezerState=running\n", 1},
      {"LoadState=loaded\nActiveState=failed\n", 1},
      {"LoadState=loaded\nActiveState=activating\n", 2},
      {"LoadState=loaded\nActiveState=deactivating\n", 3},
      {"LoadState=loaded\nActiveState=active\nFreezerState=running\n", 4},
      {"LoadState=not-found\nActiveState=active\n", 4},  // deleted while running
      {"LoadState=loaded\nActiveState=reloading\n", 4},
      {"LoadState=loaded\nActiveState=active\nFreezerState=thawing\n", 5},
      {"LoadState=loaded\nActiveState=active\nFreezerState=freezing\n", 6},
      {"LoadState=loaded\nActiveState=active\nFreezerState=frozen\n", 7},
      {"", 0},
      {"ActiveState=maintenance\n", 0},
  };
  for (const Cas& c : cas) {
    TServicesTemporaires services;
    services.Executeur->Repondre(QStringLiteral("show"), Resultat(0, c.sortie));
    EXPECT_EQ(TServiceControlManager::EtatDuServiceNT(QStringLiteral("X")), c.etat) << c.sortie.constData();
    EXPECT_EQ(services.Executeur->Appels,
              (QList<QStringList>{
                  Systemctl({"show", "--property=LoadState,ActiveState,FreezerState", "--", "X.service"})}));
  }
  FServices.Executeur->Repondre(QStringLiteral("show"), Resultat(1, "ActiveState=active\n"));
  EXPECT_EQ(TServiceControlManager::EtatDuServiceNT(FService), 0);
  EXPECT_EQ(TServiceControlManager::EtatDuServiceNT(QStringLiteral("a/b")), 0);
}

TEST_F(ServiceControlManager, RapportDeSuppressionDesServicesDuFabricant) {
  const QStringList messages = {
      "Le service X a été supprimé, il n'est plus enregistré comme service Windows ...",
      "Le service X est arrêté, vous devez fermer le gestionnaire des services Windows et recommencer "
      "l'opération ou "
      "redémarrer Windows.",
      "Le service X est en cours de démarrage ...",
      "Le service X est en cours d'arrêt ...",
      "Le service X est lancé ...",
      "Le service X est en cours de redémarrage ...",
      "Le service X va être suspendu ...",
      "Le service X est suspendu ...",
  };
  for (int etat = 0; etat < 8; ++etat)
    EXPECT_EQ(TServiceControlManager::MessageEtat(etat, QStringLiteral("X")), messages[etat]);

  QDir().mkpath(FServices.DossierUnites());
  for (const auto& [id, affichage] :
       {std::pair{"A", "Corvane - Relais A"}, std::pair{"B", "Corvane - Relais B"},
        std::pair{"C", "Corvane - Serveur"}, std::pair{"D", "Autre Relais"}})
    Ecrire(FServices.DossierUnites() + QLatin1Char('/') + QLatin1String(id) + QStringLiteral(".service"),
           QStringLiteral("[Unit]\nDescription=%1\n").arg(QLatin1String(affichage)));
  FServices.Executeur->Repondre(
      QStringLiteral("show --property=LoadState,ActiveState,FreezerState -- A.service"),
      Resultat(0, "LoadState=not-found\nActiveState=inactive\n"));
  FServices.Executeur->Repondre(
      QStringLiteral("show --property=LoadState,ActiveState,FreezerState -- B.service"),
      Resultat(0, "LoadState=not-found\nActiveState=active\n"));

  QString rapport = QStringLiteral("ancien");
  TServiceControlManager::DesinstallerServicesCorvane(QStringLiteral("Zzz"), rapport);
  EXPECT_TRUE(rapport.isEmpty());
  EXPECT_TRUE(Appels().isEmpty());

  TServiceControlManager::DesinstallerServicesCorvane(QStringLiteral("Relais"), rapport);
  EXPECT_EQ(rapport,
            QStringLiteral("Le service Corvane - Relais A a été supprimé, il n'est plus enregistré comme "
                           "service Windows ...\r\nLe service Corvane - Relais B est lancé ..."));
  EXPECT_EQ(FServices.Attentes, (QList<int>{1000, 1000}));
  EXPECT_EQ(QDir(FServices.DossierUnites()).entryList(QDir::Files),
            (QStringList{QStringLiteral("C.service"), QStringLiteral("D.service")}));

  QStringList noms, affichages;
  EXPECT_TRUE(TServiceControlManager::ChercherServicesCorvane(noms, affichages, QString()));
  EXPECT_EQ(noms, QStringList{QStringLiteral("C")});
  EXPECT_EQ(affichages, QStringList{QStringLiteral("Corvane - Serveur")});
  noms.clear();
  EXPECT_FALSE(TServiceControlManager::ChercherServicesCorvane(noms, affichages, QStringLiteral("serveur")));

  TListeServices liste;
  EXPECT_TRUE(liste.Charger());
  EXPECT_EQ(liste.NombreServices(), 2);
  EXPECT_EQ(liste.Entree(2)->NomAffichage, QStringLiteral("Autre Relais"));
  EXPECT_EQ(liste.Entree(0), nullptr);
  EXPECT_EQ(liste.Entree(3), nullptr);
  TServicesSystemd::DefinirDossierUnites(FServices.DossierUnites() + QStringLiteral("/absent"));
  EXPECT_FALSE(liste.Charger());
  EXPECT_EQ(liste.NombreServices(), 0);
}

}  // namespace
