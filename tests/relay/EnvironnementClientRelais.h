/*
 * Each test gets a complete relay client side built around process-wide hooks and the global
 * service dictionary. SetUp installs the hooks, registers the services, then creates the client
 * module and links it and the fake screens to the state machine. A test usually calls
 * DemarrerServeurDonnees, which also points the connection information at the new server, then
 * moves the machine with Tour or AvancerJusqua. Message boxes and password requests land in
 * function-level statics shared by the whole process, so SetUp empties them. TearDown undoes
 * everything, because hooks and dictionary entries would otherwise outlive the fixture they refer
 * to.
 */
#pragma once
// What the relay's client module and connection state machine meet in a test, all in one
// process: the product information (version 21.0.0.15), the connection information, the
// state machine (its remote-drive answer and its automatic update under the test's control),
// the client module on the loopback, fake windows, a fake server endpoint and publication,
// journals in memory, a manual clock, every message box caught, and a real data server
// (TKrServeurComptes on 127.0.0.1) deciding logins against one account.

#include <gtest/gtest.h>

#include <QTcpServer>
#include <cstring>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "foundation/kernel/Possession.h"
#include "bases/administration/VerificationMDP.h"
#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/endpoints/KrServeur.h"
#include "communication/transport/TraceSimple.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/KrExceptions.h"
#include "relay/FenetresRelais.h"
#include "relay/InformationApplication.h"
#include "relay/InformationsConnexion.h"
#include "relay/MessagesRelais.h"
#include "relay/ModuleClientRelais.h"
#include "relay/PersonnalisationRelais.h"
#include "support/BoucleEvenements.h"
#include "support/HorlogeManuelle.h"
#include "support/JournauxFaux.h"
#include "support/ServeurTemoin.h"
#include "tools/OutilsReseauTest/ServeurComptes.h"

namespace relaistest {

// One box asked for.
struct TBoite {
  QString Texte;
  QString Titre;
  int Genre = 0;
  uint32_t Delai = 0;  // 0: a box waiting for the user
};

// The capture functions are free functions with no access to the fixture, so they reach the list
// through this static. Being inline, it is a single list even when several test files include the
// header.
inline std::vector<TBoite>& Boites() {
  static std::vector<TBoite> boites;
  return boites;
}

// Answers MR_Ok at once, so the calling code goes on as if the user had accepted the box.
inline int CaptureMessage(bool, const QString& texte, const QString& titre, TypeGenreMessage genre, TypeBoutonsMessage,
                          QObject*, int32_t, int32_t, int32_t, bool) {
  Boites().push_back({texte, titre, genre, 0});
  return MR_Ok;
}

// The delay is stored as received: a timed box is told apart from a waiting one only when its
// delay is not 0.
inline void CaptureMessageAvecDelai(const QString& texte, const QString& titre, uint32_t delai, TypeGenreMessage genre,
                                    TypeBoutonsMessage, int32_t, bool) {
  Boites().push_back({texte, titre, genre, delai});
}

// The password dialog: records each request and answers with the password given (none: the
// dialog stays open).
struct TDialogue {
  int Demandes = 0;
  QString Titre, Nom;
  bool Modifiable = true;
  QString MotDePasse;
  bool Repondre = true;
};
inline TDialogue& Dialogue() {
  static TDialogue d;
  return d;
}
// The answer is given inside the hook call, with the name the verifier proposed, so the login
// moves on before the hook returns. A request is counted even when Repondre is false, and the
// result of the validation is ignored.
inline void DialogueTest(IGestionVerificationMDPReseau* verificateur) {
  TDialogue& d = Dialogue();
  ++d.Demandes;
  verificateur->LireInfos(d.Titre, d.Nom, d.Modifiable);
  if (d.Repondre) (void)ValiderVerificationMDP(verificateur, d.Nom, d.MotDePasse);
}

// Keeps only whether the window is shown and accepts input, and drops the other calls. It starts
// visible, while the client screen starts hidden, so a test sees a change only once the machine
// has made one.
class TEcranPrincipalTest : public IEcranPrincipalRelais {
 public:
  bool Visible = true, Saisie = true;
  void Afficher() override { Visible = true; }
  void Masquer() override { Visible = false; }
  void AutoriserSaisie(bool autoriser) override { Saisie = autoriser; }
  void RestaurerApplication() override {}
  void AffecterPersonnalisation(const IPtr<IPersonnalisationRelais>&) override {}
  void AffecterServeur(const IPtr<IServeur>&) override {}
  void AbonnerEvenementsServeur(bool) override {}
  void SurChangementNomBase(IInfosServeurDonnee*, TypeEventInfosServeurDonnee) override {}
  void AffecterImageAccueil(const QString&) override {}
  void Idle(bool&) override {}
};

class TEcranClientTest : public IEcranClient {
 public:
  bool Visible = false;
  void AffecterGestionClient(IGestionClient*) override {}
  void Afficher() override { Visible = true; }
  void Masquer() override { Visible = false; }
};

class TPublicationTest : public TObjetInterfacable, public virtual IAdministrationGestionPublication {
 public:
  TPublicationTest() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IAdministrationGestionPublication)
  int Activations = 0;
  // Set by Desactiver; Activer leaves it as it is, so a test that needs it lowered does that
  // itself.
  bool ArreteParAdministrateur = false;
  QString Echec;  // Activer raises this message when not empty
  void Activer() override {
    // Counted before the possible exception, so a failed start is included in Activations.
    ++Activations;
    if (!Echec.isEmpty()) throw Exception(Echec);
  }
  bool GetArreteParAdministrateur() override { return ArreteParAdministrateur; }
  void Desactiver() override { ArreteParAdministrateur = true; }
  bool EnregistrerParametres() override { return true; }
  void RestaurerPorts() override {}
  void DeconnecterClient(int32_t) override {}
  bool GetActivationUDP() override { return false; }
  void SetActivationUDP(bool) override {}
  QString GetPortUdp() override { return {}; }
  void SetPortUdp(const QString&) override {}
  QString GetPortTcp() override { return {}; }
  void SetPortTcp(const QString&) override {}
};

// The state machine with the drive and the automatic update under the test's control.
class TPersonnalisationTest : public TPersonnalisationRelaisVel {
 public:
  bool Distant = false;
  bool InstallateurLance = false;
  QStringList MisesAJour;  // versions the update was tried for
  TPersonnalisationTest() {
    // Stands in for the update search and calls `fin` before returning. InstallateurLance is read
    // at each call, so a test may set it after SetUp. The options must be exactly the one bit
    // MajOR_VersionExacte; an extra bit fails the test too.
    MajAuto = [this](bool autorisation, bool lancement, const TypeVersion& v, TypeMajOptionsRecherche options,
                     const std::function<void(bool)>& fin) {
      EXPECT_TRUE(autorisation);
      EXPECT_TRUE(lancement);
      EXPECT_EQ(options, 1u << MajOR_VersionExacte);
      MisesAJour << TypeVersion::EnChaine(v);
      fin(InstallateurLance);
    };
  }

 protected:
  bool SurDisqueDistant() const override { return Distant; }
};

// The data server grants a guest's request as a logged-in status (the server endpoint grants
// only the logged-in statuses asked for). With `OrdreAvale` set, an order of that class name is
// received and never answered (counted in `OrdresAvales`), as by a data server gone silent.
class TServeurDonneesTest : public TKrServeurComptes {
 public:
  QString OrdreAvale;
  int OrdresAvales = 0;

 protected:
  // The class name is compared without regard to case. A swallowed order returns before the base
  // class sees it, so nothing answers it from here; an empty OrdreAvale lets every order through.
  void ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) override {
    if (!OrdreAvale.isEmpty() && aReception.NomClasse.VersString().compare(OrdreAvale, Qt::CaseInsensitive) == 0) {
      ++OrdresAvales;
      return;
    }
    TKrServeurComptes::ReceptionOrdreReseauTcp(aReception);
  }

  bool DemandeLogin(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override {
    TypeDemandeLogin demande;
    // A request of another size cannot be read as a TypeDemandeLogin, so it goes unchanged to the
    // base class, which decides on it.
    if (aTaille != sizeof demande) return TKrServeurComptes::DemandeLogin(aIdent, aDonnees, aTaille);
    // Copied rather than cast: the received bytes are const and carry no alignment guarantee.
    std::memcpy(&demande, aDonnees, sizeof demande);
    // Only the low byte of the status is compared, but the whole 32-bit value is replaced, so
    // whatever the upper bits held is dropped for a guest.
    if ((static_cast<uint32_t>(demande.Statut) & 0xFF) == DemandeInvite) demande.Statut = static_cast<uint32_t>(AutoriseConsult);
    return TKrServeurComptes::DemandeLogin(aIdent, reinterpret_cast<const uint8_t*>(&demande), sizeof demande);
  }
};

class EnvironnementClientRelais : public ::testing::Test {
 protected:
  // The default for both the account of the data server and the answer of the dialog, so the two
  // match unless a test changes one of them, for example by giving DemarrerServeurDonnees another
  // password.
  static inline const QString MotDePasse = QStringLiteral("s3cret");

  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    Boites().clear();
    Dialogue() = TDialogue{};
    Dialogue().MotDePasse = MotDePasse;
    CrochetAfficherMessage = &CaptureMessage;
    CrochetAfficherMessageAvecDelai = &CaptureMessageAvecDelai;
    CrochetDemanderVerificationMDP = &DialogueTest;
    // Service is read at each call, so a test can change the answer midway. The lambda holds the
    // fixture's address, which is why TearDown must replace it.
    DefinirDetectionServiceRelais([this] { return Service; });
    TracesCommunication::DefinirEmplacement(FDossier.path(), QStringLiteral("RelaisVELIMAR"));
    // Pauses asked for by the communication layer return at once instead of slowing the test.
    TCommunicationIp::DefinirPause([](int) {});
    Ajouter<IInformationApplication>(
        {IInformationApplication::IID, IInformationApplicationVR::IID},
        IPtr<IInformationApplication>(::Creer<TInformationApplicationVR>(
            QStringLiteral("VELIMAR"), QStringLiteral("RELAIS"), QStringLiteral(" Relais VELIMAR"), 3)));
    // The fixture keeps its own handles, most of them to the concrete test types, so tests can
    // reach fields that the registered interfaces do not show.
    Connexion = IPtr<IInformationsConnexion>(::Creer<TInformationsConnexion>());
    Ajouter<IInformationsConnexion>({IInformationsConnexion::IID}, Connexion);
    Personnalisation = IPtr<TPersonnalisationTest>(::Creer<TPersonnalisationTest>());
    Ajouter<IPersonnalisationRelais>({IPersonnalisationRelais::IID},
                                     IPtr<IPersonnalisationRelais>(Personnalisation.get()));
    ServeurLocal = IPtr<TServeurTemoin>(::Creer<TServeurTemoin>());
    Ajouter<IServeur>({IServeur::IID}, IPtr<IServeur>(ServeurLocal.get()));
    Publication = IPtr<TPublicationTest>(::Creer<TPublicationTest>());
    Ajouter<IAdministrationGestionPublication>({IAdministrationGestionPublication::IID},
                                               IPtr<IAdministrationGestionPublication>(Publication.get()));

    Module.reset(::Creer<TModuleClientRelais>());
    Module->DefinirClient(QStringLiteral("VELIMAR"), PortFerme(), QStringLiteral("49300"));
    // Presence requests go to the loopback instead of being broadcast on the network.
    Module->Client().CommunicationUdp()->AdresseDiffusion = QStringLiteral("127.0.0.1");
    // The machine receives plain pointers to the module and the two screens, which the fixture
    // owns. TearDown has to clear them before the module is freed.
    Personnalisation->SetGestionClient(Module.get());
    Personnalisation->SetFenetrePrincipale(&Principal);
    Personnalisation->SetEcranClient(&EcranClient);
  }

  void TearDown() override {
    Personnalisation->SetGestionClient(nullptr);
    Personnalisation->SetFenetrePrincipale(nullptr);
    Personnalisation->SetEcranClient(nullptr);
    Module.reset();
    Donnees.reset();
    // Services leave in the reverse order of their registration, and before the fixture drops its
    // own handles.
    for (auto it = FAjouts.rbegin(); it != FAjouts.rend(); ++it) TSingletonDictionnaireExtensions::SupprimerExtension(*it);
    Personnalisation = {};
    ServeurLocal = {};
    Publication = {};
    Connexion = {};
    DefinirDetectionServiceRelais({});
    CrochetAfficherMessage = nullptr;
    CrochetAfficherMessageAvecDelai = nullptr;
    CrochetDemanderVerificationMDP = nullptr;
    // SetUp does not install this hook; clearing it here covers a test that did.
    CrochetBoiteMessageOuverte = nullptr;
    TCommunicationIp::DefinirPause({});
    TracesCommunication::DefinirEmplacement({}, {});
  }

  // The list must hold at least one GUID, since the first is read without a check. It is the one
  // kept for the removal in TearDown, even when the service is registered under several, as the
  // product information is.
  template <class I>
  void Ajouter(std::initializer_list<TGUID> guids, const IPtr<I>& service) {
    TSingletonDictionnaireExtensions::AjouterExtension(guids, service);
    FAjouts.push_back(*guids.begin());
  }

  // A port of 127.0.0.1 nobody listens on.
  static QString PortFerme() {
    // Port 0 lets the system choose a free port. The socket closes when the function returns, so
    // the number is free at that moment but not reserved, and only TCP was tried.
    QTcpServer serveur;
    if (!serveur.listen(QHostAddress::LocalHost, 0)) return QStringLiteral("1");
    return QString::number(serveur.serverPort());
  }

  // The data server: one account, the guest and the supervisor with its password; its host
  // record carries the version given.
  void DemarrerServeurDonnees(const QString& version = QStringLiteral("21.0.0.15"),
                              const QString& motDePasse = MotDePasse) {
    // A second call in the same test frees the previous server first.
    Donnees.reset(::Creer<TServeurDonneesTest>());
    Donnees->SetActivationUDP(false);
    Donnees->CommunicationTcp()->AdresseLocale = QStringLiteral("127.0.0.1");
    Donnees->SetIdentProfilServeur(7);
    // The password is captured by value because the server calls this after the function has
    // returned; the account is built afresh at each call.
    Donnees->ComptesLogin = [motDePasse] {
      TCompteLogin compte;
      compte.Login = TypeLoginCrypte::De(QStringLiteral("INV"));
      compte.MotDePasse = TypeMotDePasseCrypte::De(QString());
      compte.LoginEtendu = TypeLoginCrypte::De(QStringLiteral("SPR"));
      compte.MotDePasseEtendu = TypeMotDePasseCrypte::De(motDePasse);
      compte.IdentUtilisateur = 1;
      return std::vector<TCompteLogin>{compte};
    };
    QList<uint8_t> numeros;
    for (const QString& n : version.split(u'.')) numeros << static_cast<uint8_t>(n.toUInt());
    const TypeVersion v = TypeVersion::Creer(numeros, QStringLiteral("VELIMAR"));
    Donnees->RemplirHost = [v](TCommunicationIp*, int32_t, TypeEnvoiHostServeur& h) {
      h.NomFichier = TypeChaineCourte50Ansi::De(QStringLiteral("College.vel"));
      h.IdentifiantBase = TypeChaineCourte40Ansi::De(QStringLiteral("ID-COLLEGE"));
      h.VersionBase.DepuisTypeVersion(v);
    };
    // A failure here leaves only this function: the test itself goes on, with the connection
    // information not yet filled.
    ASSERT_TRUE(Donnees->Activer());
    Connexion->SetAdresse(QStringLiteral("127.0.0.1"));
    // Read after the activation, so that the client is given the port actually listened on.
    Connexion->SetPort(QString::number(Donnees->CommunicationTcpServeur()->PortEcoute()));
  }

  // One idle turn of the machine; whether it acted.
  bool Tour() {
    // The flag follows the idle convention: it starts true, meaning nothing left to do, and the
    // machine lowers it when it has acted.
    bool termine = true;
    Personnalisation->Avancer(termine);
    return !termine;
  }
  // Idle turns and events until the machine is in that state.
  bool AvancerJusqua(int etat) {
    // A turn is taken before each look at the state. At least one turn therefore runs even if the
    // machine is already in `etat`, and a state entered and left within a single turn is not
    // noticed.
    return TournerJusqua([&] {
      (void)Tour();
      return Personnalisation->GetEtat() == etat;
    });
  }

  // The folder, the clock and the journals exist before SetUp and last beyond TearDown. Members
  // are destroyed in reverse order, so the folder outlives all those declared after it.
  QTemporaryDir FDossier;
  THorlogeManuelleInstallee Horloge;
  TJournauxFauxInstalles Journaux;
  bool Service = false;
  IPtr<IInformationsConnexion> Connexion;
  IPtr<TPersonnalisationTest> Personnalisation;
  IPtr<TServeurTemoin> ServeurLocal;
  IPtr<TPublicationTest> Publication;
  std::unique_ptr<TModuleClientRelais, TLibere<TModuleClientRelais>> Module;
  std::unique_ptr<TServeurDonneesTest, TLibere<TServeurDonneesTest>> Donnees;
  TEcranPrincipalTest Principal;
  TEcranClientTest EcranClient;

 private:
  // The first GUID of each registration, in the order made.
  std::vector<TGUID> FAjouts;
};

}  // namespace relaistest
