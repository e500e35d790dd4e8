// The server endpoint's connection parameters in a real settings file of a temporary folder.

#include "relay/StockageParametresConnexionServeur.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "communication/security/EnregistrementsConnexion.h"
#include "communication/security/XiConnexions.h"
#include "foundation/settings/PersistanceParametresApplicatif.h"
#include "foundation/xml/DocumentXML.h"

namespace {

// The parameters of an endpoint, and the clients added to it in order.
class FauxServeur : public TObjetInterfacable, public virtual IParametresConnexionServeur {
 public:
  KR_INTERFACES(TObjetInterfacable, IParametresConnexionServeur)
  bool GetDeconnexionClientsTcpMorts() override { return Deconnexion; }
  void SetDeconnexionClientsTcpMorts(bool v) override { Deconnexion = v; }
  bool GetActivationUDP() override { return ActivationUdp; }
  void SetActivationUDP(bool v) override { ActivationUdp = v; }
  QString GetPortUdpLocal() override { return PortUdp; }
  void SetPortUdpLocal(const QString& p) override { PortUdp = p; }
  QString GetPortTcpLocal() override { return PortTcp; }
  void SetPortTcpLocal(const QString& p) override { PortTcp = p; }
  // The table stays owned by the fake, so the pointer is good only as long as the fake lives.
  TXiClientAContacter* GetClientsAContacter() override { return &Clients; }
  void AjouterClientAContacter(const TypeClientAContacter& client) override { Clients.CreerArticle(client); }

  // The clients as (address, port, name), in the order of the table.
  std::vector<std::tuple<QString, QString, QString>> ListeClients() {
    // Goes by the article numbers the table gives rather than by a count from zero, because a
    // removal, as in EnregistrerPuisRecharger, must not upset the walk. Tuples are used because
    // they compare with == and so let a whole list be checked at once.
    std::vector<std::tuple<QString, QString, QString>> r;
    for (const uint32_t n : Clients.ListeNumeros()) {
      TypeClientAContacter c;
      Clients.LireArticle(n, c);
      r.emplace_back(c.Adresse, c.Port, c.Nom);
    }
    return r;
  }

  // These starting values are what the tests look for when a load must leave a value alone: false,
  // true, 55100 and 49400. The expectations repeat them as literals, so a change here has to be
  // made there too.
  bool Deconnexion = false;
  bool ActivationUdp = true;
  QString PortUdp = QStringLiteral("55100");
  QString PortTcp = QStringLiteral("49400");
  TXiClientAContacter Clients;
};

TypeClientAContacter Client(const QString& adresse, const QString& port, const QString& nom) {
  TypeClientAContacter c;
  c.Adresse = adresse;
  c.Port = port;
  c.Nom = nom;
  return c;
}

// An older version's copy of the settings that holds its own section.
class FauxRecuperateur : public TObjetInterfacable, public virtual IRecuperateurConfiguration {
 public:
  KR_INTERFACES(TObjetInterfacable, IRecuperateurConfiguration)
  void Sauvegarder(const QDomDocument&) override {}
  // Contenu is parsed at each call, so a test can fill it after the object is created.
  QDomDocument ChargerConfigurationPrecedente() override { return ChargerDocumentXML(Contenu.toUtf8()); }
  QString Contenu;
};

// Each test gets its own fixture object and so its own temporary folder; no settings file exists
// until a test writes or saves one.
class StockageParametresConnexionServeur : public ::testing::Test {
 protected:
  QString Fichier() const { return FDossier.filePath(QStringLiteral("RelaisVELIMAR.xcfg")); }
  // Puts the given text under ROOT and replaces the whole file. A failed ASSERT_TRUE leaves only
  // this function, not the test that called it. The file is closed when f goes out of scope, so
  // the content is on disk before a storage reads it.
  void Ecrire(const QString& section) {
    QFile f(Fichier());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ROOT>") + section +
             QStringLiteral("</ROOT>\r\n"))
                .toUtf8());
  }
  // Builds a new persistence object on the same path at each call, so that a load through it
  // starts from the file and not from what an earlier storage held in memory.
  IPtr<TStockageParametresConnexionServeur> Stockage(const IPtr<IRecuperateurConfiguration>& recuperateur = {}) {
    return Creer<TStockageParametresConnexionServeur>(
        IPtr<IPersistanceParametresApplicatif>(Creer<TPersistanceParametresApplicatif>(Fichier(), recuperateur)));
  }
  // The section as it is in the file on disk.
  QDomElement SectionSurDisque() {
    QFile f(Fichier());
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // The document is kept in the fixture so that it outlives this call along with the element
    // returned, and so that a test can also look at the rest of it. The next call replaces it: an
    // element obtained earlier shows the earlier state of the file.
    FLu = ChargerDocumentXML(f.readAll());
    return FLu.documentElement().firstChildElement(QStringLiteral("ParametresConnexionServeur"));
  }

  QTemporaryDir FDossier;
  QDomDocument FLu;
};

// The two flags read unknown text in opposite ways. DeconnexionClientsTcpMorts is true only for
// the exact text "true", so "True" and "1" give false; ActivationUDP is false only for the exact
// text "false", so "FALSE" and "0" give true. An empty or absent element changes nothing, for the
// flags and the ports alike.
TEST_F(StockageParametresConnexionServeur, ChargerLesValeurs) {
  // nullopt: the endpoint's value is left as it was.
  const struct {
    const char* Section;
    std::optional<bool> Deconnexion;
    std::optional<bool> ActivationUdp;
    // For the ports, nullptr means that the fake's own starting port is expected.
    const char* PortUdp;
    const char* PortTcp;
  } cas[] = {
      {"<DeconnexionClientsTcpMorts>true</DeconnexionClientsTcpMorts>", true, {}, nullptr, nullptr},
      {"<DeconnexionClientsTcpMorts>True</DeconnexionClientsTcpMorts>", false, {}, nullptr, nullptr},
      {"<DeconnexionClientsTcpMorts>1</DeconnexionClientsTcpMorts>", false, {}, nullptr, nullptr},
      {"<DeconnexionClientsTcpMorts/>", {}, {}, nullptr, nullptr},
      {"<ActivationUDP>false</ActivationUDP>", {}, false, nullptr, nullptr},
      {"<ActivationUDP>FALSE</ActivationUDP>", {}, true, nullptr, nullptr},
      {"<ActivationUDP>0</ActivationUDP>", {}, true, nullptr, nullptr},
      {"<ActivationUDP></ActivationUDP>", {}, {}, nullptr, nullptr},
      {"<PortTCP/><PortUDP></PortUDP>", {}, {}, nullptr, nullptr},
      {"<PortUDP>6000</PortUDP><PortTCP>5000</PortTCP>", {}, {}, "6000", "5000"},
      {"<DeconnexionClientsTcpMorts>true</DeconnexionClientsTcpMorts><ActivationUDP>false</ActivationUDP>"
       "<PortUDP>6000</PortUDP><PortTCP>5000</PortTCP>",
       true, false, "6000", "5000"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Section);
    Ecrire(QStringLiteral("<ParametresConnexionServeur VERSION=\"1\">") + QString::fromUtf8(c.Section) +
           QStringLiteral("</ParametresConnexionServeur>"));
    // From both starting values, so that a value left alone and a value set are told apart.
    for (const bool depart : {false, true}) {
      // A new endpoint for each round, so that no value set by the previous load is taken for one
      // left alone.
      FauxServeur serveur;
      serveur.Deconnexion = depart;
      serveur.ActivationUdp = depart;
      Stockage()->Charger(serveur);
      EXPECT_EQ(serveur.Deconnexion, c.Deconnexion.value_or(depart));
      // With "0" the expected value is true from both starts, so the round starting at false shows
      // that the load did set it. With an empty element the expectation follows the start: false,
      // then true.
      EXPECT_EQ(serveur.ActivationUdp, c.ActivationUdp.value_or(depart));
      EXPECT_EQ(serveur.PortUdp, c.PortUdp ? QString::fromLatin1(c.PortUdp) : QStringLiteral("55100"));
      EXPECT_EQ(serveur.PortTcp, c.PortTcp ? QString::fromLatin1(c.PortTcp) : QStringLiteral("49400"));
      EXPECT_EQ(serveur.Clients.NbArticles(), 0u);
    }
  }
}

// Five entries go in and three come out: the one without a Nom and the one under another tag are
// skipped, and the order of the fields inside an entry does not matter.
TEST_F(StockageParametresConnexionServeur, ChargerLesClientsAContacter) {
  // Each text is longer than what is kept of it: 70 characters are cut to 60 for the address, 40
  // to 32 for the port and 50 to 48 for the name.
  const QString long70(70, QLatin1Char('m'));
  const QString long40(40, QLatin1Char('4'));
  const QString long50(50, QLatin1Char('n'));
  Ecrire(QStringLiteral("<ParametresConnexionServeur VERSION=\"1\"><ClientsAContacter>"
                        "<ClientAContacter><NomMachine>serveur-a</NomMachine><Port>49400</Port><Nom>A</Nom></ClientAContacter>"
                        "<ClientAContacter><NomMachine>sans-nom</NomMachine><Port>1</Port></ClientAContacter>"
                        "<Autre><NomMachine>x</NomMachine><Port>2</Port><Nom>X</Nom></Autre>"
                        "<ClientAContacter><Nom>C</Nom><Port>49401</Port><NomMachine>10.0.0.7</NomMachine></ClientAContacter>"
                        "<ClientAContacter><NomMachine>%1</NomMachine><Port>%2</Port><Nom>%3</Nom></ClientAContacter>"
                        "</ClientsAContacter></ParametresConnexionServeur>")
             .arg(long70, long40, long50));
  FauxServeur serveur;
  Stockage()->Charger(serveur);
  const std::vector<std::tuple<QString, QString, QString>> attendus = {
      {QStringLiteral("serveur-a"), QStringLiteral("49400"), QStringLiteral("A")},
      {QStringLiteral("10.0.0.7"), QStringLiteral("49401"), QStringLiteral("C")},
      {long70.left(60), long40.left(32), long50.left(48)},
  };
  // Comparing whole vectors checks the number of clients and their order as well as their fields.
  EXPECT_EQ(serveur.ListeClients(), attendus);
  // The values the section does not hold are left alone.
  EXPECT_FALSE(serveur.Deconnexion);
  EXPECT_TRUE(serveur.ActivationUdp);
  EXPECT_EQ(serveur.PortTcp, QStringLiteral("49400"));
}

TEST_F(StockageParametresConnexionServeur, SansSectionRienNeChange) {
  // Only the settings file counts: an older version's copy with the section is not read.
  Ecrire(QStringLiteral("<AUTRE VERSION=\"1\"><PortTCP>1</PortTCP></AUTRE>"));
  IPtr<FauxRecuperateur> recuperateur = Creer<FauxRecuperateur>();
  // The values differ from the fake's starting ones (false against true, 5000 against 49400, one
  // client against none), so reading this copy would show in the checks below.
  recuperateur->Contenu = QStringLiteral(
      "<ROOT><ParametresConnexionServeur VERSION=\"1\"><ActivationUDP>false</ActivationUDP><PortTCP>5000</PortTCP>"
      "<ClientsAContacter><ClientAContacter><NomMachine>a</NomMachine><Port>1</Port><Nom>A</Nom></ClientAContacter>"
      "</ClientsAContacter></ParametresConnexionServeur></ROOT>");
  FauxServeur serveur;
  Stockage(recuperateur)->Charger(serveur);
  EXPECT_FALSE(serveur.Deconnexion);
  EXPECT_TRUE(serveur.ActivationUdp);
  EXPECT_EQ(serveur.PortUdp, QStringLiteral("55100"));
  EXPECT_EQ(serveur.PortTcp, QStringLiteral("49400"));
  EXPECT_EQ(serveur.Clients.NbArticles(), 0u);
  // No file at all: the same.
  QFile::remove(Fichier());
  Stockage()->Charger(serveur);
  EXPECT_EQ(serveur.PortTcp, QStringLiteral("49400"));
}

TEST_F(StockageParametresConnexionServeur, EnregistrerPuisRecharger) {
  FauxServeur serveur;
  // All four values are the opposite of, or different from, the fake's starting ones, so a value
  // that is not saved or not loaded cannot pass unnoticed.
  serveur.Deconnexion = true;
  serveur.ActivationUdp = false;
  serveur.PortUdp = QStringLiteral("6000");
  serveur.PortTcp = QStringLiteral("5000");
  // The saves of this test share this storage, while its loads go through a new one and so depend
  // on what reached the disk.
  const auto stockage = Stockage();
  ASSERT_TRUE(stockage->Enregistrer(serveur));

  // No client: the four values in order, no ClientsAContacter.
  QDomElement section = SectionSurDisque();
  ASSERT_FALSE(section.isNull());
  EXPECT_EQ(section.attribute(QStringLiteral("VERSION")), QStringLiteral("1"));
  QStringList noms, textes;
  // Only elements are visited, so line breaks and indentation between them do not count. Comparing
  // the full lists below then fixes the order and also shows that nothing else was written.
  for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    noms << e.tagName();
    textes << e.text();
  }
  EXPECT_EQ(noms, QStringList({QStringLiteral("DeconnexionClientsTcpMorts"), QStringLiteral("ActivationUDP"),
                               QStringLiteral("PortUDP"), QStringLiteral("PortTCP")}));
  // The flags must be written in lower case: "True" would be read back as false for
  // DeconnexionClientsTcpMorts.
  EXPECT_EQ(textes, QStringList({QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("6000"),
                                 QStringLiteral("5000")}));
  FauxServeur sansClient;
  Stockage()->Charger(sansClient);
  EXPECT_EQ(sansClient.Clients.NbArticles(), 0u);

  // With clients (one removed from the middle): they come last, in the table's order, and a
  // second save replaces the section.
  serveur.AjouterClientAContacter(Client(QStringLiteral("serveur-a"), QStringLiteral("49400"), QStringLiteral("Établissement A")));
  serveur.AjouterClientAContacter(Client(QStringLiteral("retire"), QStringLiteral("1"), QStringLiteral("R")));
  // A load skips an entry that has no Nom, so this client comes back only if its empty name is
  // still written as an element.
  serveur.AjouterClientAContacter(Client(QStringLiteral("10.0.0.7"), QStringLiteral("49401"), QString()));
  ASSERT_TRUE(serveur.Clients.SupprimerArticle(2));
  // Ports are plain text from end to end, so a service name must come back as it is.
  serveur.AjouterClientAContacter(Client(QStringLiteral("serveur-d"), QStringLiteral("https"), QStringLiteral("D")));
  serveur.Deconnexion = false;
  ASSERT_TRUE(stockage->Enregistrer(serveur));
  // Read again after the save: this also refreshes FLu, which the next check counts the sections
  // in.
  section = SectionSurDisque();
  EXPECT_EQ(FLu.documentElement().elementsByTagName(QStringLiteral("ParametresConnexionServeur")).size(), 1);
  EXPECT_EQ(section.lastChildElement().tagName(), QStringLiteral("ClientsAContacter"));

  FauxServeur relu;
  // Starts at the opposite of the saved false, so that the load has to change it.
  relu.Deconnexion = true;
  relu.ActivationUdp = true;
  Stockage()->Charger(relu);
  EXPECT_FALSE(relu.Deconnexion);
  EXPECT_FALSE(relu.ActivationUdp);
  EXPECT_EQ(relu.PortUdp, QStringLiteral("6000"));
  EXPECT_EQ(relu.PortTcp, QStringLiteral("5000"));
  EXPECT_EQ(relu.ListeClients(), serveur.ListeClients());
  // Four clients added less one removed. Without this count, two empty lists would also pass the
  // comparison above.
  EXPECT_EQ(relu.ListeClients().size(), 3u);

  // Empty ports are written as empty elements, and read back as "leave it".
  serveur.PortUdp.clear();
  ASSERT_TRUE(stockage->Enregistrer(serveur));
  FauxServeur apres;
  Stockage()->Charger(apres);
  // The starting port of the new fake, not the 6000 of the earlier save: the save did replace the
  // old port with an empty one.
  EXPECT_EQ(apres.PortUdp, QStringLiteral("55100"));
  EXPECT_EQ(apres.PortTcp, QStringLiteral("5000"));
}

TEST_F(StockageParametresConnexionServeur, EcritureImpossible) {
  // The settings file's folder cannot be made (a file stands in its way): the save says so.
  QFile obstacle(FDossier.filePath(QStringLiteral("obstacle")));
  ASSERT_TRUE(obstacle.open(QIODevice::WriteOnly));
  obstacle.close();
  // Built by hand because Stockage() uses the fixture's usual path. Here the path runs through a
  // plain file, where a folder would be needed.
  const IPtr<TStockageParametresConnexionServeur> stockage(Creer<TStockageParametresConnexionServeur>(IPtr<IPersistanceParametresApplicatif>(
      Creer<TPersistanceParametresApplicatif>(FDossier.filePath(QStringLiteral("obstacle/RelaisVELIMAR.xcfg")), nullptr))));
  FauxServeur serveur;
  EXPECT_FALSE(stockage->Enregistrer(serveur));
  // Without a settings file nothing is loaded or written.
  const IPtr<TStockageParametresConnexionServeur> sansFichier(Creer<TStockageParametresConnexionServeur>(IPtr<IPersistanceParametresApplicatif>()));
  sansFichier->Charger(serveur);
  EXPECT_FALSE(sansFichier->Enregistrer(serveur));
  EXPECT_EQ(serveur.PortTcp, QStringLiteral("49400"));
}

}  // namespace
