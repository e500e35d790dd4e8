/*
 * Installs, finds, queries and removes services as systemd unit files, and checks the result on
 * disk and in the commands sent to systemctl. The fixture supplies a temporary registry, temporary
 * unit and credential folders, and an executor that records each command line and gives back the
 * answers a test has prepared. A typical test fills in a service, calls the static manager
 * functions, then compares the files, the recorded calls and the reason given for a failure. The
 * folders and the service account are set through static calls and so are shared by the whole
 * process: a test that changes one has to put it back before relying on it again.
 */
#include "foundation/service/ServiceControlManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "foundation/registry/KrRegistre.h"
#include "platform/ServiceSystemd.h"
#include "foundation/service/ServiceNTCorvane.h"
#include "support/RegistreTemporaire.h"
#include "support/ServicesTemporaires.h"

namespace {

// A file that can't be opened gives a null string, which compares equal to an empty one, so a
// missing unit fails a comparison with the expected text instead of stopping the test.
QString Lire(const QString& fichier) {
  QFile f(fichier);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// ASSERT_TRUE needs a void function and leaves only this helper, so the calling test goes on after
// a failed open. The parent folder must exist already, hence the mkpath calls before some uses; an
// existing file is overwritten.
void Ecrire(const QString& fichier, const QString& texte) {
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(texte.toUtf8());
}

// Returns 0 when stat fails, which matches none of the modes expected below.
unsigned Mode(const QString& fichier) {
  // The word struct is required here because the function stat hides the type of the same name.
  struct stat s {};
  if (::stat(QFile::encodeName(fichier).constData(), &s) != 0) return 0;
  // Keeps the nine permission bits and drops the file type: 0100600 for a regular file becomes
  // 0600.
  return s.st_mode & 0777u;
}

// Stands for a command that did start and ended with the given code. Tests for a command that
// never started build the structure by hand and leave Lance alone.
TResultatCommande Resultat(int code, const QByteArray& sortie = {}) {
  TResultatCommande r;
  r.Lance = true;
  r.CodeSortie = code;
  r.Sortie = sortie;
  return r;
}

// gtest builds a new fixture for each test, so recorded calls, folders and changes to FService
// don't pass from one test to the next.
class ServiceControlManager : public ::testing::Test {
 protected:
  // The argument list holds just the program's path, without the service switch; with that switch,
  // installing would be refused.
  ServiceControlManager() : FService(QStringList{QStringLiteral("prog")}) {
    FService.SetIdentifiant(QStringLiteral("RelaisVELIMAR210Service"));
    // The leading space is deliberate input: it must survive into the unit, where it gives two
    // spaces after "Corvane -".
    FService.SetTitre(QStringLiteral(" Relais VELIMAR 210"));
    FService.SetDescription(QStringLiteral("Service du Relais Velimar"));
    FService.SetParametresLigneDeCommande({QStringLiteral("10.0.0.5"), QStringLiteral("49300")});
  }
  // Follows the identifier set in the constructor and the fixture's own folder; it doesn't track a
  // test that installs under another identifier or into another folder.
  QString Unite() const {
    return FServices.DossierUnites() + QStringLiteral("/RelaisVELIMAR210Service.service");
  }
  // Returns a copy, so clearing the record has to go through FServices.Executeur->Appels.
  QList<QStringList> Appels() const { return FServices.Executeur->Appels; }
  // Builds a command line in the form the executor records it, program name first:
  // Systemctl({"daemon-reload"}) is the list "systemctl", "daemon-reload".
  static QStringList Systemctl(std::initializer_list<QString> arguments) {
    return QStringList{QStringLiteral("systemctl")} + QStringList(arguments);
  }

  // Members are built in this order and destroyed in reverse, so the temporary registry and
  // folders are in place before FService exists and outlast it.
  TRegistreTemporaire FRegistre;
  TServicesTemporaires FServices;
  TServiceNTCorvane FService;
};

TEST_F(ServiceControlManager, InstallerEcritLUniteEtLActive) {
  // The length counts bytes, not characters: é takes two in UTF-8, so six letters, é and three
  // signs make 11. The signs are ones that a unit file would need escaped, and must reach the
  // credential file unchanged.
  FService.DefinirSecret(QStringLiteral("motdepasse"), QByteArray("chiffré$%\"", 11));
  ASSERT_TRUE(TServiceControlManager::InstallerServiceNT(FService));
  const QString credential =
      FServices.DossierCredentials() + QStringLiteral("/RelaisVELIMAR210Service.motdepasse");
  // The whole text is compared, so an added key or a changed order fails here. "-svc" follows the
  // service's own parameters and is what lets the started program recognise that it runs as a
  // service. Both values go through a single arg call, which fills %1 and %2 in one pass, so a
  // percent sign in the path isn't taken for a placeholder.
  EXPECT_EQ(Lire(Unite()), QStringLiteral("[Unit]\n"
                                          "Description=Corvane -  Relais VELIMAR 210\n"
                                          "X-Descriptif=Service du Relais Velimar\n"
                                          "Wants=network-online.target\n"
                                          "After=network-online.target\n"
                                          "StartLimitIntervalSec=0\n"
                                          "\n"
                                          "[Service]\n"
                                          "Type=notify\n"
                                          "NotifyAccess=main\n"
                                          "ExecStart=\"%1\" \"10.0.0.5\" \"49300\" \"-svc\"\n"
                                          "User=daemon\n"
                                          "LoadCredential=motdepasse:%2\n"
                                          "Restart=on-failure\n"
                                          "RestartSec=60\n"
                                          "LimitNOFILE=65536\n"
                                          "\n"
                                          "[Install]\n"
                                          "WantedBy=multi-user.target\n")
                               .arg(QCoreApplication::applicationFilePath(), credential));
  // The reload comes first so that systemd knows the new unit when it is enabled. The "--" ends
  // the options, so a name can't be read as one. Nothing starts the service: installing only
  // enables it for the next boot.
  EXPECT_EQ(Appels(), (QList<QStringList>{Systemctl({"daemon-reload"}),
                                          Systemctl({"enable", "--", "RelaisVELIMAR210Service.service"})}));
  // The secret is in a file only its owner reads, never on the command line.
  EXPECT_EQ(Lire(credential).toUtf8(), QByteArray("chiffré$%\"", 11));
  EXPECT_EQ(Mode(credential), 0600u);
  // The unit is readable by everybody, which is why it may name the credential file but not hold
  // its content.
  EXPECT_EQ(Mode(Unite()), 0644u);
  EXPECT_EQ(Mode(FServices.DossierCredentials()), 0700u);
  EXPECT_FALSE(Lire(Unite()).contains(QStringLiteral("chiffré")));
  EXPECT_TRUE(TServiceControlManager::ServiceNTEstInstalle(FService));

  // Installing again over an existing service fails, says why and keeps it.
  FServices.Executeur->Appels.clear();
  TEchecServiceNT echec;
  EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(FService, echec));
  EXPECT_EQ(echec.Raison, QStringLiteral("Le service est déjà installé : %1 existe.").arg(Unite()));
  EXPECT_FALSE(echec.DroitsInsuffisants);
  // The record was cleared after the first install, so this shows that the refusal comes before
  // any systemctl command.
  EXPECT_TRUE(Appels().isEmpty());
  EXPECT_TRUE(QFileInfo::exists(Unite()));
}

// The two lines follow different rules: Description doubles the percent sign and leaves quotes and
// dollars alone, while ExecStart also doubles dollars and puts a backslash before quotes and
// backslashes.
TEST_F(ServiceControlManager, ValeursEchappeesPourSystemd) {
  FService.SetTitre(QStringLiteral("Relais \"A\" $HOME 100%"));
  FService.SetParametresLigneDeCommande(
      {QStringLiteral("a b"), QStringLiteral("\"guillemets\""), QStringLiteral("$HOME ${X}"),
       QStringLiteral("%i%%"), QStringLiteral("C:\\dossier\\"), QStringLiteral("-svc; rm -rf /"), QString()});
  ASSERT_TRUE(TServiceControlManager::InstallerServiceNT(FService));
  const QString texte = Lire(Unite());
  // The line breaks at both ends of the searched text make it match a complete line, not a part of
  // one.
  EXPECT_TRUE(texte.contains(QStringLiteral("\nDescription=Corvane - Relais \"A\" $HOME 100%%\n")))
      << texte.toStdString();
  // Each parameter stays one quoted argument. For example, %i%% becomes %%i%%%%, since every
  // percent sign is doubled, and "-svc; rm -rf /" keeps its semicolon inside the quotes. The empty
  // parameter is written as "" so that those after it keep their position.
  EXPECT_TRUE(texte.contains(
      QStringLiteral("\" \"a b\" \"\\\"guillemets\\\"\" \"$$HOME $${X}\" \"%%i%%%%\" \"C:\\\\dossier\\\\\" "
                     "\"-svc; rm -rf /\" \"\" \"-svc\"\n")))
      << texte.toStdString();
  // The display name reads back unescaped.
  QStringList noms, affichages;
  // Searches with the quotes as the user typed them, so the match has to be made on the unescaped
  // name.
  ASSERT_TRUE(TServiceControlManager::ChercherServicesCorvane(noms, affichages, QStringLiteral("\"A\"")));
  EXPECT_EQ(affichages, QStringList{QStringLiteral("Corvane - Relais \"A\" $HOME 100%")});

  const QString analyse = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
  // The checks above have already run at this point; the skip leaves out just the reading of the
  // unit by systemd's own parser.
  if (analyse.isEmpty()) GTEST_SKIP() << "systemd-analyze absent";
  QProcess p;
  p.start(analyse, {QStringLiteral("verify"), Unite()});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0);
  // systemd can warn about a line it ignores and still exit with 0, so the error output has to be
  // empty as well.
  EXPECT_EQ(p.readAllStandardError(), QByteArray());
}

// Each case spoils one value of an otherwise acceptable service and expects the exact reason.
// Refusals must come before anything is written or any command is run.
TEST_F(ServiceControlManager, InstallationRefuseeDitPourquoi) {
  // An empty secret means that the case has none; nom only labels the failure messages.
  struct Cas {
    const char* nom;
    QString identifiant, titre, description;
    QStringList parametres;
    QString secret;
    QString raison;
  };
  const QString id = QStringLiteral("RelaisVELIMAR210Service");
  const QString identifiantRefuse = QStringLiteral(
      "Identifiant de service refusé : \"%1\" (lettres, chiffres et « : _ . \\ - », sans « . » ni "
      "« - » au début, au plus 200 caractères).");
  // Values are written on single lines of the unit, so a line break in the title would add a
  // directive such as ExecStartPre, and a final backslash would join the next line to it. The last
  // case passes the limit through its description: 70000 bytes, plus 287, plus the path, against
  // 65536. The 287 covers the fixed lines, the title "A", the account daemon and the quoted
  // "-svc", so a change to any of these changes the number.
  const Cas cas[] = {
      {"saut de ligne dans le titre",
       id,
       QStringLiteral("A\nExecStartPre=/bin/sh"),
       {},
       {},
       {},
       QStringLiteral("Caractère U+000A refusé dans le titre.")},
      {"retour chariot dans la description",
       id,
       QStringLiteral("A"),
       QStringLiteral("x\ry"),
       {},
       {},
       QStringLiteral("Caractère U+000D refusé dans la description.")},
      {"caractère de contrôle en paramètre",
       id,
       QStringLiteral("A"),
       {},
       {QStringLiteral("a\x01")},
       {},
       QStringLiteral("Caractère U+0001 refusé dans un paramètre du service.")},
      {"séparateur de ligne Unicode",
       id,
       QString(QStringLiteral("A")) + QChar(0x2028),
       {},
       {},
       {},
       QStringLiteral("Caractère U+2028 refusé dans le titre.")},
      {"barre oblique inverse finale",
       id,
       QStringLiteral("A\\"),
       {},
       {},
       {},
       QStringLiteral("Une barre oblique inverse « \\ » ne peut pas terminer le titre.")},
      {"identifiant avec un chemin",
       QStringLiteral("../x"),
       QStringLiteral("A"),
       {},
       {},
       {},
       identifiantRefuse.arg(QStringLiteral("../x"))},
      {"identifiant vide", QString(), QStringLiteral("A"), {}, {}, {}, identifiantRefuse.arg(QString())},
      {"nom de secret avec un chemin",
       id,
       QStringLiteral("A"),
       {},
       {},
       QStringLiteral("../motdepasse"),
       QStringLiteral("Nom de secret refusé : \"../motdepasse\".")},
      // Neither an empty title nor a very long one could be found again by its display name.
      {"titre vide", id, QString(), {}, {}, {}, QStringLiteral("Le titre du service est vide.")},
      {"titre blanc",
       id,
       QStringLiteral("  \t"),
       {},
       {},
       {},
       QStringLiteral("Le titre du service est vide.")},
      {"titre trop long",
       id,
       QString(257, QLatin1Char('T')),
       {},
       {},
       {},
       QStringLiteral("Le titre du service compte 257 caractères (au plus 256).")},
      {"unité trop grande",
       id,
       QStringLiteral("A"),
       QString(70000, QLatin1Char('d')),
       {},
       {},
       QStringLiteral("L'unité du service ferait %1 octets (au plus 65536) : raccourcissez la description ou "
                      "les paramètres.")
           // the description, the executable's path and the 287 bytes of the rest of the unit
           .arg(70000 + 287 + QCoreApplication::applicationFilePath().toUtf8().size())},
  };
  for (const Cas& c : cas) {
    // A new object for each case keeps a bad value, or a secret, from reaching the next one.
    TServiceNTCorvane s(QStringList{QStringLiteral("prog")});
    s.SetIdentifiant(c.identifiant);
    s.SetTitre(c.titre);
    s.SetDescription(c.description);
    s.SetParametresLigneDeCommande(c.parametres);
    if (!c.secret.isEmpty()) s.DefinirSecret(c.secret, "x");
    TEchecServiceNT echec;
    EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(s, echec)) << c.nom;
    EXPECT_EQ(echec.Raison, c.raison) << c.nom;
    EXPECT_FALSE(echec.DroitsInsuffisants) << c.nom;
  }
  // Checked once after the loop, so a command or a file left by any of the cases fails here.
  EXPECT_TRUE(Appels().isEmpty());
  EXPECT_TRUE(QDir(FServices.DossierUnites()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(QDir(FServices.DossierCredentials()).entryList(QDir::Files).isEmpty());

  // An account that is not unprivileged, or that does not exist.
  const QString compteRefuse =
      QStringLiteral("Compte du service refusé : \"%1\" (un compte sans privilèges, jamais root).");
  // FService itself is valid, so the account is the sole ground for refusal. "0" is root written
  // as a number and "a b" is malformed; the last name is well formed but unknown to the system,
  // and gets a different message that tells how to create it.
  for (const auto& [compte, raison] :
       {std::pair{QStringLiteral("root"), compteRefuse.arg(QStringLiteral("root"))},
        std::pair{QStringLiteral("0"), compteRefuse.arg(QStringLiteral("0"))},
        std::pair{QStringLiteral("a b"), compteRefuse.arg(QStringLiteral("a b"))},
        std::pair{QStringLiteral("compte_inexistant_velimar"),
                  QStringLiteral("Le compte du service \"compte_inexistant_velimar\" n'existe pas : créez-le "
                                 "(useradd --system compte_inexistant_velimar) ou nommez-en un autre avec "
                                 "VELIMAR_UTILISATEUR_SERVICE.")}}) {
    TServicesSystemd::DefinirUtilisateur(compte);
    TEchecServiceNT echec;
    EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(FService, echec)) << compte.toStdString();
    EXPECT_EQ(echec.Raison, raison);
  }
  // The account is a process-wide setting and would otherwise stay on the unknown name.
  TServicesSystemd::DefinirUtilisateur(QStringLiteral("daemon"));
  EXPECT_FALSE(QFileInfo::exists(Unite()));

  // Started with "svc": refused without touching anything.
  for (const QString& interrupteur :
       {QStringLiteral("-svc"), QStringLiteral("/SVC"), QStringLiteral("-Svc")}) {
    // The switch is accepted with a dash or a slash, in any mix of case, and here stands after
    // another argument. Identifier and title are valid, so the refusal comes from the switch
    // alone.
    TServiceNTCorvane s(QStringList{QStringLiteral("prog"), QStringLiteral("x"), interrupteur});
    s.SetIdentifiant(QStringLiteral("Autre"));
    s.SetTitre(QStringLiteral("Autre"));
    EXPECT_TRUE(s.EstLance());
    TEchecServiceNT echec;
    EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(s, echec));
    EXPECT_EQ(echec.Raison,
              QStringLiteral("Le programme fonctionne comme service : il ne peut pas installer de service."));
  }
  EXPECT_FALSE(TServiceNTCorvane(QStringList{QStringLiteral("-svc")}).EstLance());  // the program's path
  // Neither the bare word nor the form with two dashes counts as the switch.
  EXPECT_FALSE(TServiceNTCorvane(QStringList{QStringLiteral("p"), QStringLiteral("svc")}).EstLance());
  EXPECT_FALSE(TServiceNTCorvane(QStringList{QStringLiteral("p"), QStringLiteral("--svc")}).EstLance());
  EXPECT_TRUE(Appels().isEmpty());
}

TEST_F(ServiceControlManager, TitresEtUnitesLimitesSontRetrouves) {
  // The longest title and a unit just under the size read back: found and removed again.
  const QString titre = QString(250, QLatin1Char('x')) + QStringLiteral("Relais");
  // Ties the sample to the constant: if the limit moves, the test stops here instead of quietly no
  // longer testing the edge.
  ASSERT_EQ(titre.size(), TServiceControlManager::LongueurMaxTitre);
  FService.SetTitre(titre);
  // 60000 bytes leave room under 65536 for the title, the path and the fixed lines.
  FService.SetDescription(QString(60000, QLatin1Char('d')));
  TEchecServiceNT echec;
  ASSERT_TRUE(TServiceControlManager::InstallerServiceNT(FService, echec)) << echec.Raison.toStdString();
  QStringList noms, affichages;
  ASSERT_TRUE(TServiceControlManager::ChercherServicesCorvane(noms, affichages, titre));
  EXPECT_EQ(noms, QStringList{FService.Identifiant()});
  QString rapport;
  EXPECT_TRUE(TServiceControlManager::DesinstallerServicesCorvane(titre, rapport));
  EXPECT_FALSE(QFileInfo::exists(Unite()));
}

// When a systemctl command fails, the install has to undo its own work: no unit, no credential,
// and a reason that quotes the command and its error text.
TEST_F(ServiceControlManager, EchecDeSystemctlDitPourquoiEtNeLaisseRien) {
  struct Cas {
    const char* nom;
    QString prefixe;  // the command that fails
    TResultatCommande resultat;
    QString raison;
    bool droits;
  };
  TResultatCommande introuvable;  // systemctl missing
  introuvable.Echec = TEchecCommande::Introuvable;
  // Neither Lance nor the Introuvable code is set, so the reason must come from the system's error
  // text.
  TResultatCommande nonLance;
  nonLance.ErreurSysteme = QStringLiteral("Permission denied");
  TResultatCommande refus = Resultat(1);
  refus.Erreurs = "Failed to enable unit: Access denied\n";
  TResultatCommande sansSystemd = Resultat(1);
  // Two lines of error output: the expected reason keeps the break between them and drops the one
  // at the end.
  sansSystemd.Erreurs =
      "System has not been booted with systemd as init system (PID 1). Can't operate.\n"
      "Failed to connect to bus: Host is down\n";
  // The two cases where systemctl ran and exited with 1 expect DroitsInsuffisants. The two where
  // it could not be run expect false, even though one of them carries the text "Permission
  // denied".
  const Cas cas[] = {
      {"systemctl absent", QStringLiteral("daemon-reload"), introuvable,
       QStringLiteral("Commande introuvable : systemctl daemon-reload (systemd est-il installé ?)"), false},
      {"systemctl non lancé", QStringLiteral("daemon-reload"), nonLance,
       QStringLiteral("La commande « systemctl daemon-reload » n'a pas pu être exécutée : Permission denied"),
       false},
      {"systemd absent", QStringLiteral("daemon-reload"), sansSystemd,
       QStringLiteral(
           "La commande « systemctl daemon-reload » a échoué (code 1) : System has not been booted "
           "with systemd as init system (PID 1). Can't operate.\nFailed to connect to bus: Host is "
           "down"),
       true},
      {"activation refusée", QStringLiteral("enable"), refus,
       QStringLiteral(
           "La commande « systemctl enable -- RelaisVELIMAR210Service.service » a échoué (code 1) : "
           "Failed to enable unit: Access denied"),
       true},
  };
  // Gives the install a credential file as well, so that the clean-up has more than the unit to
  // remove.
  FService.DefinirSecret(QStringLiteral("motdepasse"), "x");
  for (const Cas& c : cas) {
    // Takes over from the fixture's folders and executor for the length of one case, so a file
    // left by one case can't make the next fail as already installed.
    TServicesTemporaires services;
    // The prefix is compared with the command without "systemctl": "enable" catches "enable --
    // RelaisVELIMAR210Service.service" and leaves the earlier daemon-reload to succeed.
    services.Executeur->Repondre(c.prefixe, c.resultat);
    TEchecServiceNT echec;
    EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(FService, echec)) << c.nom;
    EXPECT_EQ(echec.Raison, c.raison) << c.nom;
    EXPECT_EQ(echec.DroitsInsuffisants, c.droits) << c.nom;
    EXPECT_FALSE(
        QFileInfo::exists(services.DossierUnites() + QStringLiteral("/RelaisVELIMAR210Service.service")))
        << c.nom;
    EXPECT_TRUE(QDir(services.DossierCredentials()).entryList(QDir::Files).isEmpty()) << c.nom;
    // After a refused enable, a second reload must follow the deletion so that systemd forgets the
    // unit. In the cases where the reload itself fails, this can't tell the first reload from a
    // repeated one.
    EXPECT_EQ(services.Executeur->Appels.last(), Systemctl({"daemon-reload"})) << c.nom;
  }
}

TEST_F(ServiceControlManager, DossierInaccessibleDitPourquoi) {
  // A file where the folder should be: neither folder can be made.
  QTemporaryDir d;
  // A plain file used as a parent folder gives "Not a directory" whatever the user's rights, so
  // unlike the next test this one also works as root.
  const QString fichier = d.filePath(QStringLiteral("fichier"));
  Ecrire(fichier, QStringLiteral("x"));
  TEchecServiceNT echec;
  TServicesSystemd::DefinirDossierUnites(fichier + QStringLiteral("/unites"));
  EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(FService, echec));
  EXPECT_EQ(echec.Raison,
            QStringLiteral("Écriture impossible dans %1/unites : Not a directory").arg(fichier));
  // Running again with more rights wouldn't help here, so the flag stays false.
  EXPECT_FALSE(echec.DroitsInsuffisants);

  // Puts the good unit folder back, so that the credential folder is the one thing that can fail
  // in the second half.
  TServicesSystemd::DefinirDossierUnites(FServices.DossierUnites());
  TServicesSystemd::DefinirDossierCredentials(fichier);
  // Without a secret there would be nothing to write into the credential folder.
  FService.DefinirSecret(QStringLiteral("motdepasse"), "x");
  EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(FService, echec));
  EXPECT_EQ(echec.Raison, QStringLiteral("Écriture impossible dans %1 : Not a directory").arg(fichier));
  // A credential that can't be written must not leave a unit that refers to it.
  EXPECT_FALSE(QFileInfo::exists(Unite()));
  EXPECT_TRUE(Appels().isEmpty());
}

TEST_F(ServiceControlManager, DossierSansDroitDEcritureDitPourquoi) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TEchecServiceNT echec;
  // The folder has to exist before its mode can be changed.
  QDir().mkpath(FServices.DossierUnites());
  // Mode 0555 allows listing and entering the folder but not creating files in it. The checks that
  // follow don't leave the test when they fail, so the last line still gives the rights back,
  // which lets the temporary folder be emptied.
  ASSERT_EQ(::chmod(QFile::encodeName(FServices.DossierUnites()).constData(), 0555), 0);
  EXPECT_FALSE(TServiceControlManager::InstallerServiceNT(FService, echec));
  EXPECT_EQ(echec.Raison,
            QStringLiteral("Écriture impossible dans %1 : Permission denied").arg(FServices.DossierUnites()));
  EXPECT_TRUE(echec.DroitsInsuffisants);
  ::chmod(QFile::encodeName(FServices.DossierUnites()).constData(), 0755);
}

// Installing adds the service's group at the end of the machine-wide "List" value, once, and
// leaves the order of the others as it was.
TEST_F(ServiceControlManager, GroupeDansLOrdreDesGroupes) {
  // No value in avant means that "List" doesn't exist before the install; no value in apres means
  // that it must still not exist afterwards, which is different from an empty list.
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
      {"machine neuve", std::nullopt, "VELIMAR", QStringList{"VELIMAR"}},
      {"machine neuve, groupe vide", std::nullopt, "", std::nullopt},
  };
  for (const Cas& c : cas) {
    // The same FService is installed in every case, so each needs an empty registry and empty
    // folders; otherwise the second install would be refused.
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
    // Reading a missing value sets the error, so this tells "List" being absent from "List" being
    // empty, which the comparison below can't do.
    EXPECT_EQ(r.WasError(), !c.apres.has_value()) << c.nom;
    EXPECT_EQ(lue, c.apres.value_or(QStringList{})) << c.nom;
  }
}

TEST_F(ServiceControlManager, DesinstallerSupprimeUniteEtCredentials) {
  FService.DefinirSecret(QStringLiteral("motdepasse"), "x");
  ASSERT_TRUE(TServiceControlManager::InstallerServiceNT(FService));
  FServices.Executeur->Appels.clear();
  EXPECT_TRUE(TServiceControlManager::DesinstallerServiceNT(FService));
  // The service is disabled first and systemd reloads last; the end of this test shows that a
  // refused disable stops the removal with the unit still in place.
  EXPECT_EQ(Appels(), (QList<QStringList>{Systemctl({"disable", "--", "RelaisVELIMAR210Service.service"}),
                                          Systemctl({"daemon-reload"})}));
  EXPECT_FALSE(QFileInfo::exists(Unite()));
  EXPECT_TRUE(QDir(FServices.DossierCredentials()).entryList(QDir::Files).isEmpty());
  EXPECT_FALSE(TServiceControlManager::ServiceNTEstInstalle(FService));
  TEchecServiceNT echec;
  EXPECT_FALSE(TServiceControlManager::DesinstallerServiceNT(FService, echec));
  EXPECT_EQ(echec.Raison, QStringLiteral("Le service n'est pas installé : %1 n'existe pas.").arg(Unite()));
  // A slash in the identifier would lead out of the unit folder, so it gets the identifier's
  // message and not the one about a missing unit.
  EXPECT_FALSE(TServiceControlManager::DesinstallerServiceNT(QStringLiteral("a/b"), echec));
  EXPECT_TRUE(echec.Raison.startsWith(QStringLiteral("Identifiant de service refusé : \"a/b\"")));

  // A unit naming a file outside the credential folder never gets that file deleted.
  QTemporaryDir ailleurs;
  const QString autre = ailleurs.filePath(QStringLiteral("precieux"));
  Ecrire(autre, QStringLiteral("garder"));
  QDir().mkpath(FServices.DossierUnites());
  // Written by hand with just the lines that matter: its LoadCredential points to a file that the
  // manager didn't create.
  Ecrire(FServices.DossierUnites() + QStringLiteral("/Manuel.service"),
         QStringLiteral("[Unit]\nDescription=Corvane - M\n[Service]\nLoadCredential=x:%1\n").arg(autre));
  EXPECT_TRUE(TServiceControlManager::DesinstallerServiceNT(QStringLiteral("Manuel")));
  EXPECT_TRUE(QFileInfo::exists(autre));

  // A unit that cannot be disabled stays, and the reason is systemctl's.
  ASSERT_TRUE(TServiceControlManager::InstallerServiceNT(FService));
  TResultatCommande refus = Resultat(1);
  refus.Erreurs = "Failed to disable unit: Access denied\n";
  // The prepared answer applies to disable alone; the install just above has already succeeded.
  FServices.Executeur->Repondre(QStringLiteral("disable"), refus);
  EXPECT_FALSE(TServiceControlManager::DesinstallerServiceNT(FService, echec));
  EXPECT_EQ(echec.Raison,
            QStringLiteral("La commande « systemctl disable -- RelaisVELIMAR210Service.service » a "
                           "échoué (code 1) : Failed to disable unit: Access denied"));
  EXPECT_TRUE(echec.DroitsInsuffisants);
  // With the unit still there, the service remains known and its removal can be tried again.
  EXPECT_TRUE(QFileInfo::exists(Unite()));
}

// Maps systemd's properties to the numbers 0 to 7, whose meaning shows in the messages of the next
// test: 0 is removed, 1 stopped, 4 running, 7 suspended.
TEST_F(ServiceControlManager, EtatDuService) {
  struct Cas {
    QByteArray sortie;
    int etat;
  };
  // ActiveState weighs most. LoadState matters for an inactive unit, where not-found gives 0 and
  // loaded gives 1, while a unit not found but still active is 4. For an active unit FreezerState
  // then chooses between 4, 5, 6 and 7. Empty output and an unknown ActiveState both give 0.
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
    // One call asks for all three properties, and ".service" is added to the identifier.
    EXPECT_EQ(services.Executeur->Appels,
              (QList<QStringList>{
                  Systemctl({"show", "--property=LoadState,ActiveState,FreezerState", "--", "X.service"})}));
  }
  // The output says active, but the exit code is 1, so it must not be believed.
  FServices.Executeur->Repondre(QStringLiteral("show"), Resultat(1, "ActiveState=active\n"));
  EXPECT_EQ(TServiceControlManager::EtatDuServiceNT(FService), 0);
  EXPECT_EQ(TServiceControlManager::EtatDuServiceNT(QStringLiteral("a/b")), 0);
}

TEST_F(ServiceControlManager, RapportDeSuppressionDesServicesDuFabricant) {
  // The position in the list is the state number, so the order of these messages matters.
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
  // Four units for the search "Relais": A and B match, C has the prefix but not the word, and D
  // has the word but not the "Corvane - " prefix.
  for (const auto& [id, affichage] :
       {std::pair{"A", "Corvane - Relais A"}, std::pair{"B", "Corvane - Relais B"},
        std::pair{"C", "Corvane - Serveur"}, std::pair{"D", "Autre Relais"}})
    Ecrire(FServices.DossierUnites() + QLatin1Char('/') + QLatin1String(id) + QStringLiteral(".service"),
           QStringLiteral("[Unit]\nDescription=%1\n").arg(QLatin1String(affichage)));
  // The complete command is given as the prefix so that A and B get different answers: A is gone
  // (state 0), while B still runs (state 4) after its unit has been deleted.
  FServices.Executeur->Repondre(
      QStringLiteral("show --property=LoadState,ActiveState,FreezerState -- A.service"),
      Resultat(0, "LoadState=not-found\nActiveState=inactive\n"));
  FServices.Executeur->Repondre(
      QStringLiteral("show --property=LoadState,ActiveState,FreezerState -- B.service"),
      Resultat(0, "LoadState=not-found\nActiveState=active\n"));

  // The old text must disappear even when nothing matches, and finding nothing to remove counts as
  // success.
  QString rapport = QStringLiteral("ancien");
  EXPECT_TRUE(TServiceControlManager::DesinstallerServicesCorvane(QStringLiteral("Zzz"), rapport));
  EXPECT_TRUE(rapport.isEmpty());
  EXPECT_TRUE(Appels().isEmpty());

  EXPECT_TRUE(TServiceControlManager::DesinstallerServicesCorvane(QStringLiteral("Relais"), rapport));
  // One message for each service, joined by a carriage return and line feed, with none after the
  // last.
  EXPECT_EQ(rapport,
            QStringLiteral("Le service Corvane - Relais A a été supprimé, il n'est plus enregistré comme "
                           "service Windows ...\r\nLe service Corvane - Relais B est lancé ..."));
  // One wait of 1000 is recorded for each of the two services removed.
  EXPECT_EQ(FServices.Attentes, (QList<int>{1000, 1000}));
  // B's unit is deleted too, although its service is reported as still running.
  EXPECT_EQ(QDir(FServices.DossierUnites()).entryList(QDir::Files),
            (QStringList{QStringLiteral("C.service"), QStringLiteral("D.service")}));

  QStringList noms, affichages;
  // An empty search text matches every service with the prefix; D stays out.
  EXPECT_TRUE(TServiceControlManager::ChercherServicesCorvane(noms, affichages, QString()));
  EXPECT_EQ(noms, QStringList{QStringLiteral("C")});
  EXPECT_EQ(affichages, QStringList{QStringLiteral("Corvane - Serveur")});
  noms.clear();
  // The search respects case, so "serveur" doesn't find "Serveur". Unlike the removal, a search
  // without a match returns false.
  EXPECT_FALSE(TServiceControlManager::ChercherServicesCorvane(noms, affichages, QStringLiteral("serveur")));

  // A service that cannot be removed is reported with the reason, never as removed (systemd
  // may not answer for its state), and the whole operation fails.
  Ecrire(FServices.DossierUnites() + QStringLiteral("/E.service"),
         QStringLiteral("[Unit]\nDescription=Corvane - Relais E\n"));
  TResultatCommande refus = Resultat(1);
  refus.Erreurs = "Access denied\n";
  FServices.Executeur->Repondre(QStringLiteral("disable -- E.service"), refus);
  FServices.Attentes.clear();
  EXPECT_FALSE(TServiceControlManager::DesinstallerServicesCorvane(QStringLiteral("Relais"), rapport));
  EXPECT_EQ(rapport, QStringLiteral("Le service Corvane - Relais E n'a pas pu être supprimé : La commande "
                                    "« systemctl disable -- E.service » a échoué (code 1) : Access denied"));
  // A service that couldn't be removed isn't waited for.
  EXPECT_TRUE(FServices.Attentes.isEmpty());
  // Leaves C and D alone for the count below.
  ASSERT_TRUE(QFile::remove(FServices.DossierUnites() + QStringLiteral("/E.service")));

  // The list takes every unit in the folder, whatever its prefix. Entree counts from 1, so with
  // two services 0 and 3 give a null pointer.
  TListeServices liste;
  EXPECT_TRUE(liste.Charger());
  EXPECT_EQ(liste.NombreServices(), 2);
  EXPECT_EQ(liste.Entree(2)->NomAffichage, QStringLiteral("Autre Relais"));
  EXPECT_EQ(liste.Entree(0), nullptr);
  EXPECT_EQ(liste.Entree(3), nullptr);
  TServicesSystemd::DefinirDossierUnites(FServices.DossierUnites() + QStringLiteral("/absent"));
  // A folder that can't be read makes the load fail and also empties the list, so the two earlier
  // entries aren't kept.
  EXPECT_FALSE(liste.Charger());
  EXPECT_EQ(liste.NombreServices(), 0);
}

}  // namespace
