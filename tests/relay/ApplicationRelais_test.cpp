// The relay's application object run through its whole life in one process: the services it
// registers and removes, in order, the command line it reads, the service identity it fills,
// and the start-ups it refuses. Settings, journals and registry live in temporary folders.

#include "relay/ApplicationRelais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QUdpSocket>
#include <stdexcept>

#include "bases/administration/I_AdministrationAuthentification.h"
#include "bases/utilisateurs/I_GestionNetBaseUtilisateurs.h"
#include "communication/endpoints/I_RecuperationBaseUtilisateurs.h"
#include "communication/frames/CryptageInternet.h"
#include "communication/security/I_AdminParametresSecuriteClientServeur.h"
#include "communication/endpoints/I_GestionUtilisateurConnecte.h"
#include "communication/endpoints/I_Serveur.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/CmdLine.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/service/ServiceNTCorvane.h"
#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "objectmodel/orders/IGestionnaireInterlocuteurs.h"
#include "relay/FenetresRelais.h"
#include "relay/I_InformationApplicationVR.h"
#include "relay/I_InformationsConnexion.h"
#include "relay/I_StockageParametresConnexionServeur.h"
#include "relay/ModuleServeurRelais.h"
#include "support/DossiersApplicationTemporaires.h"
#include "support/RegistreTemporaire.h"

namespace {

std::string Texte(const QStringList& liste) { return liste.join(" | ").toStdString(); }

// A port of 127.0.0.1 nobody listens on (TCP), or reads (UDP).
QString PortFerme() {
  QTcpServer serveur;
  if (!serveur.listen(QHostAddress::LocalHost, 0)) return QStringLiteral("1");
  const QString port = QString::number(serveur.serverPort());
  serveur.close();
  return port;
}

QStringList gMessages;  // texts shown through the message boxes

int MessageCapture(bool, const QString& texte, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*,
                   int32_t, int32_t, int32_t, bool) {
  gMessages << texte;
  return MR_Ok;
}

// The services of the relay by GUID, named as the tests expect them.
const QHash<TGUID, QString>& NomsServices() {
  static const QHash<TGUID, QString> noms{
      {IInformationApplication::IID, "InformationApplication"},
      {IInformationApplicationVR::IID, "InformationApplicationVR"},
      {IGestionnaireInterlocuteurs::IID, "GestionnaireInterlocuteurs"},
      {IJournauxEvenements::IID, "JournauxEvenements"},
      {IPersistanceParametresApplicatif::IID, "PersistanceParametresApplicatif"},
      {GuidsRelais::GestionSkin, "GestionSkin"},
      {IInformationsConnexion::IID, "InformationsConnexion"},
      {IStockageParametresConnexionServeur::IID, "StockageParametresConnexionServeur"},
      {GuidsRelais::MonsieurFiche, "MonsieurFiche"},
      {IGestionBaseUtilisateurs::IID, "GestionBaseUtilisateurs"},
      {IGestionNetBaseUtilisateurs::IID, "GestionNetBaseUtilisateurs"},
      {IRecuperationBaseUtilisateurs::IID, "RecuperationBaseUtilisateurs"},
      {IGestionUtilisateurConnecte::IID, "GestionUtilisateurConnecte"},
      {IAdministrationAuthentification::IID, "AdministrationAuthentification"},
      {IPersonnalisationRelais::IID, "PersonnalisationRelais"},
      {GuidsRelais::GestionCacheImages, "GestionCacheImages"},
      {IModeCommit::IID, "ModeCommit"},
      {IAdminParametresSecuriteClientServeur::IID, "AdminParametresSecuriteClientServeur"},
      {IServeur::IID, "Serveur"},
      {IAdministrationGestionPublication::IID, "AdministrationGestionPublication"},
  };
  return noms;
}

// The relay with the drive check and the message boxes under the test's control; the run ends
// after one idle turn, noting what the state machine and the connection information hold
// before it and after it.
class TRelaisTest : public TApplicationRelaisVel {
 public:
  bool Distant = false;
  std::function<void()> AuLancement;  // at the end of LancerApplication
  QStringList Erreurs;
  int EtatAvantTour = 0, EtatApresTour = 0;
  QString Adresse, Port;

  bool ExecutableSurDisqueDistant() const override { return Distant; }
  void AfficherErreur(const QString&, const QString& texte) override { Erreurs << texte; }
  void LancerApplication() override {
    TApplicationRelaisVel::LancerApplication();
    // Presence requests stay on the loopback.
    if (ClientRelais()) {
      ClientRelais()->CommunicationUdp()->AdresseDiffusion = QStringLiteral("127.0.0.1");
      ClientRelais()->DefinirPortUdpServeur(PortFerme());
    }
    EtatAvantTour = GetPersonnalisationRelais()->GetEtat();
    Adresse = GetInformationsConnexion()->GetAdresse();
    Port = GetInformationsConnexion()->GetPort();
    if (AuLancement) AuLancement();
    auto idle = SurIdle;
    SurIdle = [this, idle](bool& termine) {
      idle(termine);
      EtatApresTour = GetPersonnalisationRelais()->GetEtat();
      TApplicationBibliotheque::Instance().Terminate();
    };
  }
};

// A window factory whose main window cannot be created.
class TFabriqueEnEchec : public TFabriqueFenetresSansEcran {
 public:
  std::unique_ptr<IEcranPrincipalRelais> CreerEcranPrincipal() override {
    throw std::runtime_error("fenêtre principale impossible");
  }
};

class ApplicationRelais : public ::testing::Test {
 protected:
  void SetUp() override { Preparer({}); }
  void Preparer(const QStringList& arguments) {
    TApplicationBibliotheque::Instance().Reinitialiser();
    TCmdLine::DefinirParametres(QStringList{QStringLiteral("/opt/velimar/RelaisVELIMAR")} + arguments);
    gMessages.clear();
    AppelsFenetresRelais().clear();
    CrochetAfficherMessage = &MessageCapture;
    FIdentifiantAvant = ServiceNTCorvane().Identifiant();
    FApplication = Creer<TRelaisTest>();
    FApplication->EnregistrerInstance();
    TSingletonDictionnaireExtensions::SetObservateur([this](bool ajout, const TGUID& iid) {
      const QString nom = NomsServices().value(iid);
      if (!nom.isEmpty()) (ajout ? FAjouts : FRetraits) << nom;
    });
  }
  void Liberer() {
    TSingletonDictionnaireExtensions::SetObservateur({});
    if (!FApplication) return;
    TApplicationCorvane::LibererInstance();
    FApplication->Free();
    FApplication = nullptr;
  }
  void TearDown() override {
    Liberer();
    DefinirFabriqueFenetresRelais(nullptr);
    CrochetAfficherMessage = nullptr;
    TCmdLine::UtiliserParametresApplication();
    TApplicationBibliotheque::Instance().Reinitialiser();
  }
  [[nodiscard]] QString FichierParametres() const { return FDossiers.DossierDonnees() + "/RelaisVELIMAR.xcfg"; }
  [[nodiscard]] QByteArray LireFichier(const QString& chemin) const {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  [[nodiscard]] QString Journal() const {
    return QString::fromUtf8(
        LireFichier(FDossiers.DossierDonneesUtilisateur() +
                    "/Corvane/RelaisVELIMAR-21-TApplicationRelaisVel/JournalEvenements/Journal.log"));
  }

  TDossiersApplicationTemporaires FDossiers;
  TRegistreTemporaire FRegistre;
  TRelaisTest* FApplication = nullptr;
  QStringList FAjouts, FRetraits;
  QString FIdentifiantAvant;
};

TEST_F(ApplicationRelais, StartUpRegistersTheServicesInOrderAndShutDownRemovesThemAllInOrder) {
  QStringList categories;
  FApplication->AuLancement = [&] {
    auto journal = GetJournauxEvenements()->GetJournal(0);
    ASSERT_TRUE(journal);
    for (const QString c : {"Base", "Sécurité", "Inconnue"})
      if (journal->SetNiveauActivation(c, 1)) categories << c;
  };
  FApplication->Executer();
  EXPECT_EQ(categories, (QStringList{"Base", "Sécurité"})) << "the relay's journal categories are declared";
  EXPECT_EQ(FApplication->CodeSortie(), 0) << FApplication->Erreurs.join('\n').toStdString();
  EXPECT_EQ(Texte(FAjouts), Texte({"InformationApplication", "InformationApplicationVR", "GestionnaireInterlocuteurs",
                                  "JournauxEvenements", "PersistanceParametresApplicatif", "GestionSkin",
                                  "InformationsConnexion", "StockageParametresConnexionServeur", "MonsieurFiche",
                                  "GestionBaseUtilisateurs", "GestionNetBaseUtilisateurs",
                                  "RecuperationBaseUtilisateurs", "GestionUtilisateurConnecte", "AdministrationAuthentification",
                                  "PersonnalisationRelais", "GestionCacheImages", "ModeCommit",
                                  "AdminParametresSecuriteClientServeur", "Serveur",
                                  "AdministrationGestionPublication"}));
  // The server endpoint and the publication leave before the server module is freed (its
  // security parameters with it).
  EXPECT_EQ(Texte(FRetraits),
            Texte({"GestionCacheImages", "PersonnalisationRelais", "InformationApplication",
                         "InformationApplicationVR", "AdministrationAuthentification", "GestionUtilisateurConnecte",
                         "RecuperationBaseUtilisateurs", "GestionBaseUtilisateurs", "GestionNetBaseUtilisateurs", "MonsieurFiche",
                         "AdministrationGestionPublication", "Serveur", "InformationsConnexion",
                         "AdminParametresSecuriteClientServeur", "GestionSkin", "StockageParametresConnexionServeur",
                         "PersistanceParametresApplicatif", "JournauxEvenements", "ModeCommit",
                         "GestionnaireInterlocuteurs"}));
  for (auto it = NomsServices().cbegin(); it != NomsServices().cend(); ++it)
    EXPECT_FALSE(TSingletonDictionnaireExtensions::GetExtension(it.key())) << it.value().toStdString();

  // The windows through the factory.
  const QStringList fenetres{"GestionSkin.Creer(VelimarSkin2011.skn)", "Patienter(Chargement en cours ...)",
                  "EcranPrincipal.Creer", "EcranPrincipal.AffecterPersonnalisation", "EcranPrincipal.AffecterServeur",
                  "EcranPrincipal.AbonnerEvenementsServeur(1)", "EcranPrincipal.AffecterImageAccueil(AccueilReseauRelais)",
                  "EcranClient.Creer", "EcranClient.AffecterGestionClient"};
  EXPECT_EQ(AppelsFenetresRelais().mid(0, fenetres.size()).join(" | ").toStdString(),
            fenetres.join(" | ").toStdString());
  EXPECT_EQ(FApplication->TitreApplication(), "VELIMAR 2011");

  // The loaded connection parameters were saved.
  const QByteArray parametres = LireFichier(FichierParametres());
  EXPECT_TRUE(parametres.contains("ParametresConnexionServeur")) << parametres.constData();
  EXPECT_TRUE(parametres.contains("49400")) << parametres.constData();
  // The journal categories of the relay.
  const QString journal = Journal();
  EXPECT_TRUE(journal.contains("démarre")) << journal.toStdString();
}

TEST_F(ApplicationRelais, TheFourServerInterlocutorsAreRegisteredEachUnderItsOwnId) {
  QList<int32_t> trouves;
  FApplication->AuLancement = [&] {
    auto gestionnaire = GetGestionnaireInterlocuteurs();
    ASSERT_TRUE(gestionnaire);
    QList<IInterlocuteur*> distincts;
    for (const int32_t id : {2, 8, 4, 16, 1, 3}) {
      IPtr<IInterlocuteur> i;
      if (!gestionnaire->ChercherInterlocuteur(id, i)) continue;
      trouves << id;
      EXPECT_FALSE(distincts.contains(i.get())) << id;
      distincts << i.get();
    }
    // Each endpoint forwards to the other.
    EXPECT_EQ(FApplication->ModuleServeur()->Serveur()->ClientServeurLie, FApplication->ClientRelais());
    EXPECT_EQ(FApplication->ClientRelais()->ClientServeurLie, FApplication->ModuleServeur()->Serveur());
  };
  FApplication->Executer();
  EXPECT_EQ(trouves, (QList<int32_t>{2, 8, 4, 16}));
}

// Exactly two parameters are the data server's address and port, and connect at the first
// idle turns; any other count is not read, and a third is never taken for a password.
TEST_F(ApplicationRelais, CommandLineParameters) {
  struct Cas {
    QStringList arguments;
    QString adresse, port;
    int etatAvant, etatApres;
    bool avertissement;
  };
  const QString port = PortFerme();
  // Two parameters connect at the first turn (state 3, the connection under way); otherwise
  // the first turn shows the client screen and waits there (state 1).
  const Cas cas[] = {
      {{"127.0.0.1", port}, "127.0.0.1", port, 2, 3, false},
      {{"10.0.0.5"}, "", "", 0, 1, false},
      {{"10.0.0.5", "49300", "Motdepasse42"}, "", "", 0, 1, true},
      {{}, "", "", 0, 1, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    Liberer();
    TDossiersApplicationTemporaires dossiers;  // a journal of this run's own
    Preparer(c.arguments);
    FApplication->Executer();
    EXPECT_EQ(FApplication->CodeSortie(), 0);
    EXPECT_EQ(FApplication->Adresse, c.adresse);
    EXPECT_EQ(FApplication->Port, c.port);
    EXPECT_EQ(FApplication->EtatAvantTour, c.etatAvant);
    EXPECT_EQ(FApplication->EtatApresTour, c.etatApres);
    QFile f(dossiers.DossierDonneesUtilisateur() +
            "/Corvane/RelaisVELIMAR-21-TApplicationRelaisVel/JournalEvenements/Journal.log");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString journal = QString::fromUtf8(f.readAll());
    EXPECT_EQ(journal.contains("Paramètre ignoré"), c.avertissement) << journal.toStdString();
    EXPECT_FALSE(journal.contains("Motdepasse42")) << "the ignored parameter is not written out";
    if (c.etatApres == 1) {
      // Interactively the first turn shows the client screen and hides the main window.
      const QStringList fenetres = AppelsFenetresRelais();
      EXPECT_TRUE(fenetres.contains("EcranClient.Afficher")) << Texte(fenetres);
      EXPECT_GT(fenetres.lastIndexOf("EcranPrincipal.Masquer"), fenetres.lastIndexOf("EcranPrincipal.Afficher"));
    }
  }
}

TEST_F(ApplicationRelais, ServiceIdentityKeepsThePasswordOffTheCommandLine) {
  // Registered as the instance, before any product information: nothing changes.
  EXPECT_EQ(ServiceNTCorvane().Identifiant(), FIdentifiantAvant);
  FApplication->AuLancement = [&] {
    FApplication->ClientRelais()->DefinirAdresseIpServeur("10.0.0.5");
    GetInformationsConnexion()->SetMotDePasseEtendu(TypeMotDePasseCrypte::De("Superviseur1"));
    FApplication->PreparerServiceNT();  // as a login starts
  };
  FApplication->Executer();
  EXPECT_EQ(FApplication->GetIdentifiant(), "RelaisVELIMAR210Service");
  EXPECT_EQ(FApplication->GetTitre(), " Relais VELIMAR 210");
  EXPECT_EQ(FApplication->GetDescriptif(), "Service du Relais Velimar");
  EXPECT_EQ(FApplication->GetGroupe(), "VELIMAR");
  EXPECT_EQ(FApplication->GetParametresLigneDeCommande(), (QStringList{"10.0.0.5", "49300"}));
  QByteArray secret;
  for (const TSecretService& s : ServiceNTCorvane().Secrets())
    if (s.Nom == "motdepasse") secret = s.Valeur;
  ASSERT_FALSE(secret.isEmpty());
  EXPECT_EQ(TCryptageInternet::CryptageStringService(QString::fromUtf8(secret), false),
            TypeMotDePasseCrypte::De("Superviseur1").LireValeur());
  for (const QString& p : FApplication->GetParametresLigneDeCommande()) {
    EXPECT_FALSE(p.contains("SUPERVISEUR1", Qt::CaseInsensitive));
    EXPECT_NE(p.toUtf8(), secret);
  }
}

TEST_F(ApplicationRelais, ARemoteDriveIsRefusedBeforeAnyModule) {
  FApplication->Distant = true;
  FApplication->Executer();
  EXPECT_EQ(FApplication->CodeSortie(), TApplicationCorvane::CodeSortieEchecDemarrage);
  EXPECT_TRUE(gMessages.contains("Cette application ne peut pas être exécutée à partir d'un poste distant."))
      << gMessages.join('\n').toStdString();
  EXPECT_EQ(FApplication->Erreurs, QStringList{"Exécution à distance interdite!"});
  EXPECT_FALSE(FAjouts.contains("AdminParametresSecuriteClientServeur")) << "no server module";
  EXPECT_FALSE(FRetraits.contains("Serveur"));
  for (auto it = NomsServices().cbegin(); it != NomsServices().cend(); ++it)
    EXPECT_FALSE(TSingletonDictionnaireExtensions::GetExtension(it.key())) << it.value().toStdString();
}

// A start-up that fails once the server endpoint is registered but before its ports are
// defined does not overwrite the stored connection parameters with the defaults.
TEST_F(ApplicationRelais, FailedStartUpDoesNotSaveTheConnectionParameters) {
  DefinirFabriqueFenetresRelais(std::make_unique<TFabriqueEnEchec>());
  FApplication->Executer();
  EXPECT_EQ(FApplication->CodeSortie(), TApplicationCorvane::CodeSortieEchecDemarrage);
  EXPECT_EQ(FApplication->Erreurs, QStringList{"fenêtre principale impossible"});
  EXPECT_TRUE(FAjouts.contains("Serveur"));
  EXPECT_FALSE(LireFichier(FichierParametres()).contains("ParametresConnexionServeur"));
  EXPECT_TRUE(FRetraits.contains("AdminParametresSecuriteClientServeur")) << "the server module was freed";
  for (auto it = NomsServices().cbegin(); it != NomsServices().cend(); ++it)
    EXPECT_FALSE(TSingletonDictionnaireExtensions::GetExtension(it.key())) << it.value().toStdString();
}

}  // namespace

namespace {

// The connection parameters cannot be written at the stop (the data folder is gone, a file
// stands in its place): the failure is journalled, the stop goes on, and the settings file
// written before is left whole.
TEST_F(ApplicationRelais, AFailedSaveAtTheStopIsJournalledAndTheStopGoesOn) {
  FApplication->Executer();  // a first run writes the settings file
  ASSERT_TRUE(LireFichier(FichierParametres()).contains("ParametresConnexionServeur"));
  Liberer();
  Preparer({});
  const QString ailleurs = FDossiers.DossierDonnees() + "-ailleurs";
  QByteArray avant;
  FApplication->AuLancement = [&] {
    avant = LireFichier(FichierParametres());
    ASSERT_TRUE(QDir().rename(FDossiers.DossierDonnees(), ailleurs));
    QFile obstacle(FDossiers.DossierDonnees());
    ASSERT_TRUE(obstacle.open(QIODevice::WriteOnly));
  };
  FApplication->Executer();
  EXPECT_EQ(FApplication->CodeSortie(), 0) << FApplication->Erreurs.join('\n').toStdString();
  EXPECT_TRUE(FRetraits.contains("JournauxEvenements")) << "the stop went on to the end";
  EXPECT_TRUE(Journal().contains("\"Base\", \"Anomalie\", \"Les paramètres de connexion du serveur n\\'ont pas pu être enregistrés"))
      << Journal().toStdString();
  EXPECT_EQ(LireFichier(ailleurs + "/RelaisVELIMAR.xcfg"), avant);
  QFile::remove(FDossiers.DossierDonnees());
  QDir().rename(ailleurs, FDossiers.DossierDonnees());
}

}  // namespace
