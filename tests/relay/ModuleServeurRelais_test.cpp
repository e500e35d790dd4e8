// The relay's server module over a real endpoint on 127.0.0.1, with its settings file in a
// temporary folder: creation, the stored connection parameters, the host record remote clients
// receive, the server events, and the socket-error handler on a loopback socket pair.

#include "foundation/kernel/Possession.h"
#include "relay/ModuleServeurRelais.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/security/EnregistrementsConnexion.h"
#include "communication/endpoints/KrClient.h"
#include "communication/security/ParametreSecuriteClientServeur.h"
#include "communication/transport/SocketTcp.h"
#include "communication/transport/TraceSimple.h"
#include "communication/security/XiConnexions.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/settings/PersistanceParametresApplicatif.h"
#include "relay/InformationApplication.h"
#include "relay/InfosServeurDonnee.h"
#include "relay/StockageParametresConnexionServeur.h"
#include "support/BoucleEvenements.h"
#include "support/CaptureMessages.h"
#include "support/DossiersApplicationTemporaires.h"
#include "support/JournauxFaux.h"

namespace {

using TClients = std::vector<std::tuple<QString, QString, QString>>;

// A port nobody listens on right now.
uint16_t PortLibre() {
  // Binding to port 0 makes the system choose a free port. The listener is destroyed on return,
  // which releases the port for the module to bind.
  QTcpServer s;
  EXPECT_TRUE(s.listen(QHostAddress::LocalHost, 0));
  return s.serverPort();
}

// A module that runs as a service.
class TModuleService : public TModuleServeurRelais {
 public:
  using TModuleServeurRelais::TModuleServeurRelais;

 protected:
  // The socket-error test uses this to check that errors are journalled without a box.
  bool EnModeService() const override { return true; }
};

// Gives each test a fresh temporary settings file, with the storage and the application
// information registered as extensions. The tests create their modules as locals, so these are
// already gone when TearDown runs.
class ModuleServeurRelais : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    TracesCommunication::DefinirEmplacement(FDossier.path(), QStringLiteral("RelaisVELIMAR"));
    // Replaces the transport's pauses with a function that returns at once, so the tests do not
    // wait for them.
    TCommunicationIp::DefinirPause([](int) {});
    // Registered under both interface identifiers, so that a lookup by either one finds the same
    // object.
    TSingletonDictionnaireExtensions::AjouterExtension(
        {IInformationApplication::IID, IInformationApplicationVR::IID},
        IPtr<IInformationApplication>(Creer<TInformationApplicationVR>(
            QStringLiteral("VELIMAR"), QStringLiteral("RELAIS"), QStringLiteral(" Relais VELIMAR"), 3)));
    OuvrirParametres();
  }
  void TearDown() override {
    // Undoes SetUp: the clients go first, then the two extensions, and the settings object once
    // the storage built over it has been unregistered. The hooks are global, so they are reset for
    // the tests that follow.
    Clients.clear();
    TSingletonDictionnaireExtensions::SupprimerExtension(IStockageParametresConnexionServeur::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
    Parametres = {};
    TCommunicationIp::DefinirPause({});
    TracesCommunication::DefinirEmplacement({}, {});
  }

  [[nodiscard]] QString Fichier() const { return FDossier.filePath(QStringLiteral("RelaisVELIMAR.xcfg")); }
  // The settings file (read now) and the storage over it, registered.
  void OuvrirParametres() {
    // The old storage works on the old settings object, so it is withdrawn before that object is
    // replaced.
    TSingletonDictionnaireExtensions::SupprimerExtension(IStockageParametresConnexionServeur::IID);
    // The file is read when this object is built. A test that changes the file must come back
    // through here for the change to be seen.
    Parametres = IPtr<IPersistanceParametresApplicatif>(Creer<TPersistanceParametresApplicatif>(Fichier(), nullptr));
    TSingletonDictionnaireExtensions::AjouterExtension(
        IStockageParametresConnexionServeur::IID,
        IPtr<IStockageParametresConnexionServeur>(Creer<TStockageParametresConnexionServeur>(Parametres)));
  }
  void EcrireSection(const QString& contenu) {
    QFile f(Fichier());
    // A fatal assertion in a helper leaves the helper, not the test; the test goes on, marked as
    // failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ROOT>") + contenu + QStringLiteral("</ROOT>"))
                .toUtf8());
    // Closed before the settings are read again, so that the whole content has reached the file.
    f.close();
    OuvrirParametres();
  }
  // A module defined as the application defines it, listening on 127.0.0.1 only, UDP off.
  template <class M = TModuleServeurRelais>
  std::unique_ptr<M> Module(bool charger = true) {
    auto module = std::make_unique<M>(Parametres);
    // With charger true the stored parameters are loaded here and may replace the ports given.
    // Preparer runs afterwards, so UDP ends up off whatever the file says.
    module->DefinirServeur(QStringLiteral("VELIMAR"), QStringLiteral("55100"), QStringLiteral("49400"), charger);
    Preparer(*module->Serveur());
    return module;
  }
  static void Preparer(TServeurModuleRelais& serveur) {
    // Must be applied before Activer(), so that the sockets are opened on the loopback address and
    // not on the machine's other interfaces.
    serveur.CommunicationTcp()->AdresseLocale = QStringLiteral("127.0.0.1");
    serveur.CommunicationUdp()->AdresseLocale = QStringLiteral("127.0.0.1");
    serveur.SetActivationUDP(false);
  }
  static TClients ClientsAContacter(TServeurModuleRelais& serveur) {
    TClients r;
    TXiClientAContacter* table = serveur.GetClientsAContacter();
    // Follows the order of the table's numbers, so the tests compare the order of the entries as
    // well as their content.
    for (const uint32_t n : table->ListeNumeros()) {
      TypeClientAContacter c;
      table->LireArticle(n, c);
      r.emplace_back(c.Adresse, c.Port, c.Nom);
    }
    return r;
  }
  // A client connected to the endpoint (its ident received).
  TKrClient* Connecter(TServeurModuleRelais& serveur) {
    TPossede<TKrClient> client(Creer<TKrClient>());
    client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
    client->DefinirPortTcpServeur(QString::number(serveur.CommunicationTcpServeur()->PortEcoute()));
    TKrClient* c = client.get();
    Clients.push_back(std::move(client));
    EXPECT_TRUE(c->Activer(TransportTcp));
    EXPECT_TRUE(TournerJusqua([c] { return c->IdentConnexion() != 0; }));
    return c;
  }

  TDossiersApplicationTemporaires FDossiers;
  // Declared before the settings and the clients, so destroyed after them: the folder still exists
  // while they are being released.
  QTemporaryDir FDossier;
  IPtr<IPersistanceParametresApplicatif> Parametres;
  std::vector<TPossede<TKrClient>> Clients;
};

}  // namespace

// DefinirServeur is not called here, so the name, the ports and the security parameters checked
// below come from the constructor alone.
TEST_F(ModuleServeurRelais, CreationConfiguresTheEndpointAndRegistersTheSecurityParameters) {
  auto module = std::make_unique<TModuleServeurRelais>(Parametres);
  TServeurModuleRelais& s = *module->Serveur();
  EXPECT_EQ(s.GenreApplication(), GP_Relais);
  EXPECT_EQ(s.NomApplication().VersString(), QStringLiteral("VELIMAR"));
  // The opposite of the relay's client endpoint, which does keep its TCP socket alive.
  EXPECT_FALSE(s.KeepSocketTcpAlive());
  EXPECT_EQ(s.GetPortUdpLocal(), QStringLiteral("55100"));
  EXPECT_EQ(s.GetPortTcpLocal(), QStringLiteral("49400"));
  EXPECT_FALSE(s.EstActif()) << "the endpoint waits for the publication";

  TParametreSecuriteClientServeur* securite = module->Securite();
  ASSERT_NE(securite, nullptr);
  // Compares addresses, not contents: the security parameters must work on the endpoint's own
  // blacklist and limitation, so that a change made through one is seen by the other.
  EXPECT_EQ(securite->BlackListage, &s.BlackListe());
  EXPECT_EQ(securite->Limitation, &s.CommunicationUdpServeur()->Limitation());
  EXPECT_EQ(securite->DossierJournal, QStringLiteral("journaux"));
  EXPECT_EQ(securite->SousDossierJournal, QStringLiteral("connexions_relais"));
  EXPECT_TRUE(securite->TimerJournal.Active()) << "level 3: the connection log runs";
  EXPECT_EQ(securite->TimerJournal.Intervalle(), TParametreSecuriteClientServeur::IntervalleJournal);
  auto enregistre = GetExtensionAs<IAdminParametresSecuriteClientServeur>();
  ASSERT_TRUE(enregistre);
  // The cast matters: the interface part of the object may lie at another address than the object
  // itself.
  EXPECT_EQ(enregistre.get(), static_cast<IAdminParametresSecuriteClientServeur*>(securite));
  // Gives the reference back before the module goes, so that the check after the reset sees just
  // what the module itself leaves registered.
  enregistre = {};

  module.reset();
  // Destroying the module withdraws the extension; otherwise the registry would keep giving out
  // parameters that point into a destroyed endpoint.
  EXPECT_FALSE(GetExtensionAs<IAdminParametresSecuriteClientServeur>());
}

// Loads one small settings section per row, twice over, and checks both the value that was stored
// and those that must stay as they were.
TEST_F(ModuleServeurRelais, StoredConnectionParametersLoadIntoTheEndpoint) {
  // Longer than the fields keep, to show the cut: 70 characters become 60 for the address, 40
  // become 32 for the port, 50 become 48 for the name.
  const QString l70(70, u'm'), l40(40, u'4'), l50(50, u'n');
  struct Cas {
    QString Section;  // empty: no section at all
    std::optional<bool> Deconnexion, ActivationUdp;  // nullopt: unchanged
    QString PortTcp;                                 // empty: unchanged
    TClients Clients;
  };
  // The two flags read their text in opposite ways, both case-sensitive. The first is true for
  // exactly "true", so "True" and "1" give false. The second is false for exactly "false", so
  // "FALSE" gives true, and an empty element leaves it alone. In the list of clients, the entry
  // without a name is dropped and the other two keep their order.
  const Cas cas[] = {
      {"<DeconnexionClientsTcpMorts>true</DeconnexionClientsTcpMorts>", true, {}, {}, {}},
      {"<DeconnexionClientsTcpMorts>True</DeconnexionClientsTcpMorts>", false, {}, {}, {}},
      {"<DeconnexionClientsTcpMorts>1</DeconnexionClientsTcpMorts>", false, {}, {}, {}},
      {"<ActivationUDP>false</ActivationUDP>", {}, false, {}, {}},
      {"<ActivationUDP>FALSE</ActivationUDP>", {}, true, {}, {}},
      {"<ActivationUDP></ActivationUDP>", {}, {}, {}, {}},
      {"<PortTCP></PortTCP>", {}, {}, {}, {}},
      {"<PortTCP>5000</PortTCP>", {}, {}, "5000", {}},
      {"<ClientsAContacter><ClientAContacter><NomMachine>127.0.0.1</NomMachine><Port>1</Port><Nom>A</Nom>"
       "</ClientAContacter><ClientAContacter><NomMachine>127.0.0.2</NomMachine><Port>2</Port></ClientAContacter>"
       "<ClientAContacter><NomMachine>" + l70 + "</NomMachine><Port>" + l40 + "</Port><Nom>" + l50 +
           "</Nom></ClientAContacter></ClientsAContacter>",
       {}, {}, {}, {{"127.0.0.1", "1", "A"}, {l70.left(60), l40.left(32), l50.left(48)}}},
      {{}, {}, {}, {}, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.Section.toStdString());
    // An empty Section writes a bare root element: that row tests a file with no section at all,
    // not one with an empty section.
    EcrireSection(c.Section.isEmpty() ? QString()
                                      : QStringLiteral("<ParametresConnexionServeur VERSION=\"1\">") + c.Section +
                                            QStringLiteral("</ParametresConnexionServeur>"));
    // From both starting values, so that a value left alone and a value set are told apart.
    for (const bool depart : {false, true}) {
      auto module = std::make_unique<TModuleServeurRelais>(Parametres);
      TServeurModuleRelais& s = *module->Serveur();
      // Set before the load, which may overwrite them. Take "<ActivationUDP>false": starting from
      // false proves nothing, as the value would be false either way; starting from true shows
      // that it was really read.
      s.SetDeconnexionClientsTcpMorts(depart);
      s.SetActivationUDP(depart);
      // Called directly and not through Module(), whose Preparer would switch UDP off and hide the
      // loaded value.
      module->DefinirServeur(QStringLiteral("VELIMAR"), QStringLiteral("55100"), QStringLiteral("49400"), true);
      // True for the row without a section too: this flag says that the load took place, not that
      // something was found.
      EXPECT_TRUE(module->ParametresCharges());
      // value_or gives the stored value when the row has one, and the starting value otherwise.
      EXPECT_EQ(s.GetDeconnexionClientsTcpMorts(), c.Deconnexion.value_or(depart));
      EXPECT_EQ(s.GetActivationUDP(), c.ActivationUdp.value_or(depart));
      // An empty PortTCP element counts as no port, so the port given to DefinirServeur stays.
      EXPECT_EQ(s.GetPortTcpLocal(), c.PortTcp.isEmpty() ? QStringLiteral("49400") : c.PortTcp);
      EXPECT_EQ(s.GetPortUdpLocal(), QStringLiteral("55100"));
      EXPECT_EQ(ClientsAContacter(s), c.Clients);
    }
  }
}

// Writes through one module and reads through another, so that the values have to pass through the
// file.
TEST_F(ModuleServeurRelais, SavedParametersComeBackInTheNextModule) {
  {
    auto module = Module();
    TServeurModuleRelais& s = *module->Serveur();
    s.SetDeconnexionClientsTcpMorts(true);
    s.SetActivationUDP(false);
    s.SetPortUdpLocal(QStringLiteral("6000"));
    s.SetPortTcpLocal(QStringLiteral("5000"));
    // Added out of alphabetical order, so that a list sorted on saving or loading would differ
    // from the one expected below.
    for (const char* nom : {"B", "A", "C"}) {
      TypeClientAContacter client;
      client.Adresse = QStringLiteral("127.0.0.1");
      client.Port = QStringLiteral("1");
      client.Nom = QString::fromLatin1(nom);
      s.AjouterClientAContacter(client);
    }
    // The storage writes what the endpoint holds at this moment, so the parameters must all be set
    // before this call.
    ASSERT_TRUE(GetStockageParametresConnexionServeur()->Enregistrer(s));
  }
  // Reads the file again; otherwise the second module could be answered from the settings object
  // still in memory.
  OuvrirParametres();
  // Built without Module(), because Preparer turns UDP off and the check on the saved false would
  // then pass by itself.
  auto module = std::make_unique<TModuleServeurRelais>(Parametres);
  module->DefinirServeur(QStringLiteral("VELIMAR"), QStringLiteral("55100"), QStringLiteral("49400"), true);
  TServeurModuleRelais& s = *module->Serveur();
  EXPECT_TRUE(s.GetDeconnexionClientsTcpMorts());
  EXPECT_FALSE(s.GetActivationUDP());
  EXPECT_EQ(s.GetPortUdpLocal(), QStringLiteral("6000"));
  EXPECT_EQ(s.GetPortTcpLocal(), QStringLiteral("5000"));
  EXPECT_EQ(ClientsAContacter(s),
            (TClients{{"127.0.0.1", "1", "B"}, {"127.0.0.1", "1", "A"}, {"127.0.0.1", "1", "C"}}));
}

TEST_F(ModuleServeurRelais, TheStoredTcpPortIsListenedOnAndTheDefinedPortsAreRestored) {
  const uint16_t port = PortLibre();
  // Only the TCP port is stored, so the UDP port checked further down can come from nowhere but
  // DefinirServeur.
  EcrireSection(QStringLiteral("<ParametresConnexionServeur VERSION=\"1\"><PortTCP>%1</PortTCP>"
                               "</ParametresConnexionServeur>")
                    .arg(port));
  auto module = Module();
  TServeurModuleRelais& s = *module->Serveur();
  EXPECT_EQ(s.GetPortTcpLocal(), QString::number(port));
  ASSERT_TRUE(s.Activer());
  // Asks the listening socket itself, which shows that the stored port was bound and not merely
  // recorded as a setting.
  EXPECT_EQ(s.CommunicationTcpServeur()->PortEcoute(), port);
  // Puts back the ports given to DefinirServeur, not those of the file. The endpoint is still
  // active at this point; the test looks at the settings, not at the socket.
  s.RestaurerPortsServeur();
  EXPECT_EQ(s.GetPortUdpLocal(), QStringLiteral("55100"));
  EXPECT_EQ(s.GetPortTcpLocal(), QStringLiteral("49400"));

  // Other ports given to DefinirServeur are the ones restored.
  module.reset();
  auto autre = std::make_unique<TModuleServeurRelais>(Parametres);
  autre->DefinirServeur(QStringLiteral("VELIMAR"), QStringLiteral("7001"), QStringLiteral("7002"), false);
  // A port set by hand after the definition does not become the one to restore: 7003 gives way to
  // 7002.
  autre->Serveur()->SetPortTcpLocal(QStringLiteral("7003"));
  autre->Serveur()->RestaurerPortsServeur();
  EXPECT_EQ(autre->Serveur()->GetPortUdpLocal(), QStringLiteral("7001"));
  EXPECT_EQ(autre->Serveur()->GetPortTcpLocal(), QStringLiteral("7002"));
}

// Compares the record byte by byte as a remote client receives it, so a change in field order,
// size or padding fails here.
TEST_F(ModuleServeurRelais, HostRecordCarriesTheDataServerBaseAndTheRelayVersion) {
  auto module = Module(false);
  TServeurModuleRelais& s = *module->Serveur();
  // Port 0 lets the system choose, so the test cannot collide with a port in use. The real number
  // is available once Activer() has succeeded.
  s.CommunicationTcp()->PortLocal = QStringLiteral("0");
  ASSERT_TRUE(s.Activer());
  const uint16_t port = s.CommunicationTcpServeur()->PortEcoute();

  std::vector<QByteArray> recus;
  TPossede<TKrClient> client(Creer<TKrClient>());
  client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
  client->DefinirPortTcpServeur(QString::number(port));
  // Installed before the activation, because the first record comes with the connection, without
  // being asked for. It copies the raw bytes, since the reference belongs to the caller.
  client->CommunicationTcp()->SurReceptionHostServeur = [&](TCommunicationIp*, int32_t, const TypeEnvoiHostServeur& h) {
    recus.emplace_back(reinterpret_cast<const char*>(&h), static_cast<int>(sizeof h));
    return true;
  };
  ASSERT_TRUE(client->Activer(TransportTcp));
  ASSERT_TRUE(TournerJusqua([&] { return !recus.empty(); }));

  const QByteArray& r = recus[0];
  // Checked first and fatally: the offsets used below mean something only for a record of this
  // size.
  ASSERT_EQ(r.size(), 402);
  // Strings start with a length byte, so a 0 here means an empty name, whatever the bytes after it
  // hold.
  EXPECT_EQ(r[0], 0) << "no base name before the data server's host record";
  EXPECT_EQ(r[361], 0) << "no base identifier";
  EXPECT_EQ(r[85], 0) << "the version without its name";
  // Sixteen bytes compared as hexadecimal; the two adjacent literals join into one string of 32
  // digits.
  EXPECT_EQ(r.mid(341, 16).toHex(), QByteArray("150000000000000000000000" "0f000000"));
  // The port lies low byte first. For example 49400 is 0xC0F8: byte 83 holds 0xF8 (248), byte 84
  // holds 0xC0, and 248 + 192 * 256 = 49400. The casts are needed where char is signed, as 0xF8
  // would otherwise count as -8.
  EXPECT_EQ(static_cast<uint8_t>(r[83]) | (static_cast<uint8_t>(r[84]) << 8), port);

  // Filled by hand and passed straight to the module's handler, so no data server is needed.
  const IPtr<TImplInfosServeurDonnee> infos(Creer<TImplInfosServeurDonnee>());
  infos->SetIdentifiantBase(QStringLiteral("ID-7"));
  infos->SetNomFichier(QStringLiteral("BASE2024"));
  // This one event brings both the file name and the identifier into the records sent from now on.
  // The record already received does not change, so a second one has to be requested.
  module->SurInfosServeurDonneeChange(infos.get(), ISD_NomBaseChange);
  client->CommunicationTcp()->EnvoyerDemandeHost({client->IdentConnexion(), GE_Unique});
  ASSERT_TRUE(TournerJusqua([&] { return recus.size() >= 2; }));
  const QByteArray& b = recus[1];
  // The literal is split because B and A are hexadecimal digits: written in one piece, they would
  // be taken into the \x escape. The 9 bytes are the length 8 and the eight letters.
  EXPECT_EQ(b.mid(0, 9), QByteArray("\x08" "BASE2024"));
  EXPECT_EQ(b.mid(361, 5), QByteArray("\x04" "ID-7"));
  EXPECT_EQ(b[85], 0);
  // Disconnects while the server is still running and while the vector its handler writes to still
  // exists.
  client.reset();
}

// Listens to all the endpoint's events at once, then triggers them one by one, to check the name
// under which each is published.
TEST_F(ModuleServeurRelais, EndpointEventsArePublishedUnderTheirNames) {
  auto module = Module(false);
  TServeurModuleRelais& s = *module->Serveur();
  s.CommunicationTcp()->PortLocal = QStringLiteral("0");
  std::vector<std::string> vus;
  std::vector<int> activations;
  // Its address, not its value, identifies the subscriber. The second subscription further down
  // has its own variable for that reason.
  const int cle = 0;
  s.PublisherServeur().AbonnerATout(TypeCallbackNotification::Fonction(
      &cle, [&](TPublisher*, const QStringList& chemin, void* arg) {
        vus.push_back(chemin.join(u'/').toStdString());
        // What the argument points to depends on the event, so it is read as a byte for this one
        // alone.
        if (chemin == TPublisherServeur::EvenementServeur(ES_OnChangementActivationTcp))
          activations.push_back(*static_cast<uint8_t*>(arg));
      }));
  ASSERT_TRUE(s.Activer());
  EXPECT_EQ(activations, std::vector<int>{1});
  // Activation publishes several events, so this one is searched for; the lists compared after
  // vus.clear() are exact.
  EXPECT_NE(std::find(vus.begin(), vus.end(), "ES_OnChangementClientsConnectes"), vus.end());
  vus.clear();
  // The handlers are called directly, as the endpoint would call them. A change of the exclusive
  // mode and a change of its lock share one name, which is why it appears twice in the expected
  // list.
  s.SurChangementModeExclusif(&s, true, 2, 0, false, AE_ChangementManuelMode, 0);
  s.SurChangementVerrouModeExclusif(&s, true, 2, 0);
  s.CommunicationUdpServeur()->SurChangementClientsPresents(s.CommunicationUdpServeur());
  s.CommunicationTcpServeur()->SurChangementClientsAContacter();
  EXPECT_EQ(vus, (std::vector<std::string>{"ES_OnChangementModeExclusif", "ES_OnChangementModeExclusif",
                                           "ES_OnChangementClientsPresents", "ES_OnChangementClientsAContacter"}));
  sockaddr_in adresse{};
  EXPECT_TRUE(s.CommunicationUdp()->SurDemandeCreationInfosDistant(adresse)) << "every present client is recorded";

  // A subscriber that refuses the deactivation keeps the endpoint in service.
  bool refuser = true;
  const int cleRefus = 0;
  s.PublisherServeur().Abonner(TPublisherServeur::EvenementServeur(ES_QueryDesactivation),
                               TypeCallbackNotification::Fonction(&cleRefus, [&](TPublisher*, const QStringList&, void* a) {
                                 // The question arrives with 1, meaning allowed. A subscriber
                                 // refuses by writing 0 through the pointer, and the endpoint
                                 // reads the byte back once the event has been published.
                                 EXPECT_EQ(*static_cast<uint8_t*>(a), 1);
                                 if (refuser) *static_cast<uint8_t*>(a) = 0;
                               }));
  vus.clear();
  s.Desactiver(MDA_DeconnexionParAdministrateur, 0, false);
  EXPECT_TRUE(s.EstActif());
  // After a refusal the question is the only event seen: no change of activation is announced,
  // since none took place.
  EXPECT_EQ(vus, std::vector<std::string>{"ES_QueryDesactivation"});
  refuser = false;
  s.Desactiver(MDA_DeconnexionParAdministrateur, 0, false);
  EXPECT_FALSE(s.EstActif());
  // The refused attempt added nothing: 1 comes from the activation and 0 from the second, accepted
  // deactivation.
  EXPECT_EQ(activations, (std::vector<int>{1, 0}));
}

// Socket errors driven on a loopback socket pair: a send error keeps the socket and asks for
// one box; a disconnect error closes it and asks for none; every error is journalled; while the
// box waits for its turn no other is asked for; as a service none is.
TEST_F(ModuleServeurRelais, SocketErrors) {
  // Both fakes are declared before the module, so they are still installed while it is being
  // destroyed.
  TJournauxFauxInstalles journaux;
  TCaptureMessagesAvecDelai boites;
  auto module = Module(false);

  // Two connected sockets over 127.0.0.1, and the peers they reach.
  TEcouteTcp ecoute;
  std::vector<std::unique_ptr<TSocketTcp>> pairs;
  // The accepted sockets have to be kept: letting the unique_ptr go would destroy the socket and
  // end the pair.
  ecoute.SurConnexionEntrante = [&](std::unique_ptr<TSocketTcp> s) { pairs.push_back(std::move(s)); };
  ASSERT_TRUE(ecoute.Ecouter(QStringLiteral("127.0.0.1"), 0));
  TSocketTcp a, b;
  a.Ouvrir(QStringLiteral("127.0.0.1"), ecoute.Port());
  b.Ouvrir(QStringLiteral("127.0.0.1"), ecoute.Port());
  // Both ends must be ready: the callers connected and the two peers accepted. Otherwise the peers
  // would not all get their handler below.
  ASSERT_TRUE(TournerJusqua([&] { return a.Connecte() && b.Connecte() && pairs.size() == 2; }));
  int fermes = 0;
  // The closing is observed from the far end. The counter does not say which peer closed, so the
  // errors are played one at a time and the total is checked after those that close.
  for (auto& p : pairs) p->SurDeconnexion = [&] { ++fermes; };
  // Holds the module pointer by reference, so the same function drives the service module that
  // replaces it at the end.
  const auto erreur = [&](TSocketTcp* socket, TErrorEvent evenement) {
    // A fresh code for each call; the handler sets it to 0 to mark the error as handled.
    int32_t code = 10054;
    module->FServeurSurErreurSocketTcp(module->Serveur()->CommunicationTcp(), socket, evenement, code);
    EXPECT_EQ(code, 0);
  };

  // A disconnect error closes the socket and asks for nothing.
  erreur(&a, TErrorEvent::eeDisconnect);
  EXPECT_TRUE(boites.Messages().isEmpty());
  EXPECT_TRUE(TournerJusqua([&] { return fermes == 1; }));
  EXPECT_FALSE(a.Connecte());

  // A send error leaves the socket connected and asks for one box.
  erreur(&b, TErrorEvent::eeSend);
  // This socket must stay open, as the receive error below uses it again to show a closing.
  EXPECT_TRUE(b.Connecte());
  ASSERT_EQ(boites.Messages().size(), 1);
  EXPECT_EQ(boites.Messages()[0].Texte.toStdString(),
            "Une erreur réseau est survenue (\"Erreur d'envoi\" sur le socket \"127.0.0.1\").\r\n"
            "Vérifier les paramètres de communication et l'état des applications.");
  EXPECT_TRUE(boites.Messages()[0].Titre.isEmpty());
  // The box closes itself after 5 s even though this module does not run as a service, and it is
  // not modal, so the server is not held up by it.
  EXPECT_EQ(boites.Messages()[0].Delai, 5000u);
  EXPECT_FALSE(boites.Messages()[0].Modal);
  EXPECT_EQ(boites.Messages()[0].Genre, GB_Information);

  // While that box waits for its turn, the next errors are only journalled.
  erreur(&b, TErrorEvent::eeReceive);
  // The count has not moved, yet the socket is closed below: the waiting box holds back just the
  // display, not the handling of the error.
  EXPECT_EQ(boites.Messages().size(), 1);
  EXPECT_TRUE(TournerJusqua([&] { return fermes == 2; })) << "a receive error closes the socket";
  // A box shown modally lets the waiting one through: the next error asks again.
  AfficherMessageAvecDelai(QStringLiteral("autre"), QString(), 0, GB_Information, BM_Ok, 0, true);
  // With no socket there is nothing to close, and the name in the text stays empty.
  erreur(nullptr, TErrorEvent::eeAccept);
  // Three in all: the send error, the modal box "autre" and this one, hence index 2 below.
  ASSERT_EQ(boites.Messages().size(), 3);
  EXPECT_TRUE(boites.Messages()[2].Texte.startsWith(
      QStringLiteral("Une erreur réseau est survenue (\"Problème acceptation connexion cliente\" sur le socket \"\").")));

  // As a service: journalled, no box.
  module.reset();
  // The first module is destroyed before this one is built. A plain assignment would build the new
  // one first, and the old one's destruction would then withdraw the security extension after the
  // new module had registered it.
  module = Module<TModuleService>(false);
  erreur(nullptr, TErrorEvent::eeGeneral);
  // Still the three boxes from before: the error reached the journal alone.
  EXPECT_EQ(boites.Messages().size(), 3);

  std::vector<std::string> entrees;
  // Joins title and detail so that the whole journal can be compared at once, in order.
  for (const auto& e : journaux->Entrees) {
    EXPECT_EQ(e.Categorie, QStringLiteral("Base"));
    entrees.push_back((e.Titre + QStringLiteral(" / ") + e.Detail).toStdString());
  }
  // Five errors were played and five entries are expected, including the receive error and the
  // service one, which showed no box. The last two had no socket, so nothing follows the
  // separator.
  EXPECT_EQ(entrees, (std::vector<std::string>{
                         "Erreur fermeture de connexion / 127.0.0.1",
                         "Erreur d'envoi / 127.0.0.1",
                         "Erreur de lecture / 127.0.0.1",
                         "Problème acceptation connexion cliente / ",
                         "Erreur générale / ",
                     }));
}
