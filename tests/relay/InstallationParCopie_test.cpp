// The service installed by a user who is not root: a second copy of the relay runs through a
// stand-in pkexec (as the same user), with its unit and credential folders in a temporary
// folder and a stand-in systemctl. The service's secrets reach the copy on its standard input.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "communication/endpoints/ApplicationCommuneCorvane.h"
#include "communication/frames/CryptageInternet.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/CmdLine.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/service/SecretsCopieAdministrateur.h"
#include "foundation/service/ServiceNTCorvane.h"
#include "relay/ApplicationRelais.h"
#include "support/CommandesFactices.h"
#include "support/DossiersApplicationTemporaires.h"

namespace {

// Checks that a service installed through an elevated copy of the relay gets its password without
// exposing it. The fixture puts scripts in place of pkexec and systemctl, and the pkexec script
// records its arguments before starting the real relay on temporary folders. One test installs
// through the application object and then inspects the recorded arguments, the unit and the
// credential file; another feeds the copy broken input directly. The last two tests need no relay:
// they cover the encoding of the secrets and the launch that pipes them.
QStringList gMessagesInstallation;

// Takes the place of the message box through CrochetAfficherMessage: the text is kept for the
// failure output and the answer is MR_Ok, so that no test waits for a user.
int MessageCaptureInstallation(bool, const QString& texte, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*,
                   int32_t, int32_t, int32_t, bool) {
  gMessagesInstallation << texte;
  return MR_Ok;
}

// An application run by a user who is not root: the installation goes through the copy.
class TApplicationUtilisateur : public TApplicationCommuneCorvane {
 public:
  QString NomClasse() const override { return QStringLiteral("TApplicationUtilisateur"); }
  // Fixed to false, so the path through pkexec is taken even when the tests themselves run as
  // root.
  bool EstAdministrateur() const override { return false; }
};

// Names both the unit file and the credential file, so the paths the tests look at follow from it.
const QString kIdentifiant = QStringLiteral("RelaisVELIMAR210Service");
const QString kMotDePasse = QStringLiteral("MOT DE PASSE 7");

class InstallationParCopie : public ::testing::Test {
 protected:
  // Prepares the folders and scripts before the application is registered, since the installation
  // depends on them.
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    for (const char* d : {"unites", "credstore", "home", "xdg-config", "commun", "machine"})
      ASSERT_TRUE(QDir(FDossier.path()).mkpath(QString::fromLatin1(d)));
    // The language module the copy loads, which the build puts beside the executable.
    ASSERT_TRUE(QDir().mkpath(FDossiers.DossierDonnees()));
    for (const char* f : {"Config.lng", "VELIMAR_fr.rcc"})
      ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(VELIMAR_RELAIS)).dir().filePath(QString::fromLatin1(f)),
                              FDossiers.DossierDonnees() + u'/' + QString::fromLatin1(f)));
    // The copy is the relay itself, whatever program pkexec is asked to run; its arguments are
    // recorded first.
    FCommandes.Script(QStringLiteral("systemctl"), "exit 0\n");
    // The shift drops the program pkexec was asked to run, leaving only that program's arguments.
    // Each one is recorded in brackets, so "-install" becomes "[-install]" and an argument with
    // spaces stays recognisable. Because exec replaces the shell, the relay inherits the standard
    // input carrying the secrets, and its exit code is the one the caller sees.
    FCommandes.Script(QStringLiteral("pkexec"),
                      "shift\n"
                      "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.arguments\"\n"
                      "exec env HOME='" + Chemin("home").toUtf8() + "' XDG_CONFIG_HOME='" +
                          Chemin("xdg-config").toUtf8() + "' VELIMAR_DOSSIER_COMMUN='" + Chemin("commun").toUtf8() +
                          "' VELIMAR_REGISTRE_MACHINE='" + Chemin("machine").toUtf8() +
                          "' VELIMAR_DOSSIER_UNITES='" + Chemin("unites").toUtf8() +
                          "' VELIMAR_DOSSIER_CREDENTIALS='" + Chemin("credstore").toUtf8() +
                          "' VELIMAR_UTILISATEUR_SERVICE=nobody '" VELIMAR_RELAIS "' \"$@\"\n");

    TApplicationBibliotheque::Instance().Reinitialiser();
    // Replaces the test program's own arguments until TearDown restores them.
    TCmdLine::DefinirParametres({QStringLiteral("/opt/velimar/RelaisVELIMAR")});
    gMessagesInstallation.clear();
    CrochetAfficherMessage = &MessageCaptureInstallation;
    FApplication = Creer<TApplicationUtilisateur>();
    FApplication->EnregistrerInstance();
    FApplication->SetIdentifiant(kIdentifiant);
    FApplication->SetTitre(QStringLiteral("Relais VELIMAR 210"));
    FApplication->SetDescriptif(QStringLiteral("Service du Relais Velimar"));
    FApplication->SetGroupe(QStringLiteral("VELIMAR"));
    FApplication->SetParametresLigneDeCommande({QStringLiteral("127.0.0.1"), QStringLiteral("49300")});
  }
  // Undoes what outlives the fixture: the secret held by the shared service object, the message
  // hook and the command line. The application is withdrawn as the registered instance before it
  // is freed, so the registration never refers to a destroyed object.
  void TearDown() override {
    ServiceNTCorvane().DefinirSecret(QStringLiteral("motdepasse"), QByteArray());
    TApplicationCorvane::LibererInstance();
    FApplication->Free();
    CrochetAfficherMessage = nullptr;
    TCmdLine::UtiliserParametresApplication();
    TApplicationBibliotheque::Instance().Reinitialiser();
  }
  QString Chemin(const char* nom) const { return FDossier.filePath(QString::fromLatin1(nom)); }
  // For this identifier, unites/RelaisVELIMAR210Service.service.
  QString Unite() const { return Chemin("unites/") + kIdentifiant + QStringLiteral(".service"); }
  // The secret's name is the file's extension: credstore/RelaisVELIMAR210Service.motdepasse.
  QString Secret() const { return Chemin("credstore/") + kIdentifiant + QStringLiteral(".motdepasse"); }

  QTemporaryDir FDossier;
  TDossiersApplicationTemporaires FDossiers;
  TCommandesFactices FCommandes;
  // A plain pointer, created in SetUp and released by hand in TearDown.
  TApplicationUtilisateur* FApplication = nullptr;
};

TEST_F(InstallationParCopie, TheCopyWritesThePasswordCredentialWhichIsOnNoCommandLine) {
  DefinirSecretMotDePasseService(kMotDePasse);
  // The stored form of the secret is fetched as well, because neither it nor the plain password
  // may show up in the arguments or the unit. It must not be empty: contains() is true for an
  // empty value, and the checks below would then fail for no real reason.
  QByteArray chiffre;
  for (const TSecretService& s : ServiceNTCorvane().Secrets())
    if (s.Nom == QStringLiteral("motdepasse")) chiffre = s.Valeur;
  ASSERT_FALSE(chiffre.isEmpty());

  EXPECT_TRUE(FApplication->InstallerServiceNT()) << gMessagesInstallation.join(u'|').toStdString();

  const QByteArray arguments = FCommandes.Lire(QStringLiteral("pkexec.arguments"));
  ASSERT_FALSE(arguments.isEmpty());
  EXPECT_FALSE(arguments.contains(kMotDePasse.toUtf8())) << arguments.constData();
  EXPECT_FALSE(arguments.contains(chiffre)) << arguments.constData();

  QFile unite(Unite());
  ASSERT_TRUE(unite.open(QIODevice::ReadOnly));
  const QString texte = QString::fromUtf8(unite.readAll());
  EXPECT_TRUE(texte.contains(QStringLiteral("LoadCredential=motdepasse:") + Secret())) << texte.toStdString();
  EXPECT_FALSE(texte.contains(kMotDePasse, Qt::CaseInsensitive)) << texte.toStdString();
  EXPECT_FALSE(texte.contains(QString::fromUtf8(chiffre))) << texte.toStdString();
  // The switch that makes the copy read secrets from its input concerns the installation only and
  // must not end up in the unit.
  EXPECT_FALSE(texte.contains(QString::fromLatin1(kSwitchSecretsEntree))) << texte.toStdString();

  // Masks out the owner's read and write bits, which Qt reports under both User and Owner; nothing
  // may remain. Mode 0600 passes, while 0640 would leave ReadGroup.
  EXPECT_EQ(QFileInfo(Secret()).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner |
                                                   QFile::WriteOwner),
            QFile::Permissions());
  QFile fichier(Secret());
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  const QByteArray contenu = fichier.readAll();
  EXPECT_FALSE(contenu.contains(kMotDePasse.toUtf8()));
  // The credential file holds the encrypted text; called with false, the function turns it back
  // into the password.
  EXPECT_EQ(TCryptageInternet::CryptageStringService(QString::fromUtf8(contenu.trimmed()), false), kMotDePasse);
}

// A copy that finds its input unreadable installs nothing and says why; an empty input holds no
// secret and installs without credentials.
TEST_F(InstallationParCopie, AnUnreadableInputInstallsNothing) {
  // Besides the empty input: a size of 40 followed by only 3 bytes, a size that is not a number,
  // and a stream one byte over the limit.
  const struct {
    const char* nom;
    QByteArray entree;
  } cas[] = {
      {"vide", {}},
      {"tronquée", QByteArrayLiteral("motdepasse\n40\nabc")},
      {"taille illisible", QByteArrayLiteral("motdepasse\nx\nabc")},
      {"trop grande", QByteArray(SecretsEntreeMax + 1, 'a')},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    QProcess copie;
    // Starts the script directly, without the application object, so the input can be chosen
    // freely. The first argument is the program path that the script drops.
    copie.setProgram(FCommandes.Fichier(QStringLiteral("pkexec")));
    copie.setArguments({QStringLiteral("/opt/velimar/RelaisVELIMAR"), QStringLiteral("-InstallerServiceNT"),
                        QStringLiteral("-Identifiant"), kIdentifiant, QStringLiteral("-Titre"),
                        QStringLiteral("Relais"), QStringLiteral("-Descriptif"), QStringLiteral("Relais"),
                        QStringLiteral("-NomApplication"), QStringLiteral("Relais"), QStringLiteral("-install"),
                        QStringLiteral("-") + QString::fromLatin1(kSwitchSecretsEntree)});
    copie.start();
    ASSERT_TRUE(copie.waitForStarted());
    copie.write(c.entree);
    // Marks the end of the input; a copy reading to the end would otherwise keep waiting.
    copie.closeWriteChannel();
    ASSERT_TRUE(copie.waitForFinished(60000));
    const QByteArray erreurs = copie.readAllStandardError();
    if (c.entree.isEmpty()) {
      // No secret at all is a valid stream: installed, with no credential.
      EXPECT_EQ(copie.exitCode(), 0) << erreurs.constData();
      EXPECT_FALSE(QFileInfo::exists(Secret()));
      // The cases share one set of folders, so this unit must go before the next ones check that
      // none was written.
      QFile::remove(Unite());
      continue;
    }
    EXPECT_NE(copie.exitCode(), 0);
    EXPECT_TRUE(erreurs.contains("n'ont pas pu être lus")) << erreurs.constData();
    EXPECT_FALSE(QFileInfo::exists(Unite()));
    EXPECT_FALSE(QFileInfo::exists(Secret()));
  }
}

TEST(SecretsCopieAdministrateur, EncodedSecretsReadBackAndBrokenStreamsAreRefused) {
  // Each secret is written as name, size and bytes, so a value may itself contain line breaks or a
  // zero byte, or be empty. The explicit length of 5 keeps the part after the zero byte, where a
  // plain C string would stop.
  const QList<TSecretService> secrets{{QStringLiteral("motdepasse"), QByteArray("a\nb\0c", 5)},
                                      {QStringLiteral("cle"), QByteArray()},
                                      {QStringLiteral("autre"), QByteArrayLiteral("12\n34")}};
  QList<TSecretService> lus;
  ASSERT_TRUE(DecoderSecrets(EncoderSecrets(secrets), lus));
  ASSERT_EQ(lus.size(), secrets.size());
  for (qsizetype i = 0; i < lus.size(); ++i) {
    EXPECT_EQ(lus[i].Nom, secrets[i].Nom);
    EXPECT_EQ(lus[i].Valeur, secrets[i].Valeur);
  }
  const QByteArray complet = EncoderSecrets(secrets);
  // In order: last byte missing, one byte too many, empty name, negative size, empty size, and a
  // name with nothing after it.
  for (const QByteArray& casse : {complet.left(complet.size() - 1), complet + "x", QByteArray("\n1\na"),
                                  QByteArray("nom\n-1\n"), QByteArray("nom\n\n"), QByteArray("nom")}) {
    EXPECT_FALSE(DecoderSecrets(casse, lus)) << casse.constData();
    // A refused stream also empties the list, which still held the three secrets read above when
    // the first broken one is tried.
    EXPECT_TRUE(lus.isEmpty());
  }
}

// The secrets reach the program on its standard input, and only there; without pkexec, or
// with more than the pipe takes, nothing runs.
TEST(SecretsCopieAdministrateur, TheStreamReachesTheCopyOnItsInputOrNothingRuns) {
  const QByteArray flux = EncoderSecrets({{QStringLiteral("motdepasse"), QByteArrayLiteral("s3cr\n\0t")}});
  {
    TCommandesFactices chemin(true);
    // This script has no shift, so the program path is recorded too. It copies its input to a
    // file, and the unusual exit code 5 shows that the program's own code is returned.
    chemin.Script(QStringLiteral("pkexec"),
                  "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.arguments\"\n"
                  "cat > \"$0.entree\"\n"
                  "exit 5\n");
    const TResultatCommande r = LancerAvecPkexecEntree(QStringLiteral("/opt/velimar/Relais"),
                                                       {QStringLiteral("-install")}, flux);
    EXPECT_TRUE(r.Lance);
    EXPECT_EQ(r.CodeSortie, 5);
    EXPECT_EQ(chemin.Lire(QStringLiteral("pkexec.arguments")), "[/opt/velimar/Relais][-install]");
    EXPECT_EQ(chemin.Lire(QStringLiteral("pkexec.entree")), flux);

    // Had pkexec run, the record would have been rewritten without "[-install]"; finding it
    // unchanged proves that nothing started.
    const TResultatCommande tropLong = LancerAvecPkexecEntree(QStringLiteral("/opt/velimar/Relais"), {},
                                                              QByteArray(SecretsEntreeMax + 1, 'x'));
    EXPECT_FALSE(tropLong.Lance);
    EXPECT_EQ(chemin.Lire(QStringLiteral("pkexec.arguments")), "[/opt/velimar/Relais][-install]");
  }
  // Created after the block above has ended, so its pkexec script is no longer in place. The
  // failure then names the program that could not be found.
  TCommandesFactices sansPkexec(false);
  const TResultatCommande r = LancerAvecPkexecEntree(QStringLiteral("/opt/velimar/Relais"), {}, flux);
  EXPECT_FALSE(r.Lance);
  EXPECT_EQ(r.Echec, TEchecCommande::Introuvable);
  EXPECT_EQ(r.ErreurSysteme, QStringLiteral("pkexec"));
}

}  // namespace
