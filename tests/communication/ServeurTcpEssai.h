#pragma once
// The TCP server transport's test fixture: a server on 127.0.0.1 with a scripted black list,
// the program's manual clock, and raw peers that speak its frames.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <deque>
#include <functional>
#include <memory>

#include "communication/security/BlackListageClientServeur.h"
#include "communication/frames/TramesReseau.h"
#include "foundation/crypto/CryptographieMS.h"
#include "objectmodel/orders/OrdreReseau.h"
#include "objectmodel/orders/ReceptionOrdres.h"
#include "support/BoucleEvenements.h"
#include "support/HorlogeManuelle.h"
#include "support/JournauxFaux.h"

// A named namespace, not an anonymous one: both test files must see one fixture class.
namespace essai_serveur_tcp {


// A black list whose admissions the test scripts (true once the script is used up), and which
// records the events it scores as "name|ip|machine|reason".
class TBlackListeScriptee : public IBlackListageServeur {
 public:
  std::deque<bool> Admissions;
  bool RelaisAutorise = true;
  std::vector<QString> Evenements;

  void EnregistrerResultatEvenement(const QString& aNom, const QString& aIp, const QString& aMachine, bool,
                                    const QString& aRaison) override {
    Evenements.push_back(QStringList({aNom, aIp, aMachine, aRaison}).join(u'|'));
  }
  bool AutoriserEvenement(const QString&, const QString&, TDateTime& aDelai) override {
    aDelai = 0;
    if (Admissions.empty()) return true;
    const bool admis = Admissions.front();
    Admissions.pop_front();
    return admis;
  }
  bool EstUneIPServeurAutorise(const QString&) override { return true; }
  bool EstUneIPServeurHttpAutorise(const QString&) override { return true; }
  bool EstUneIPRelaisAutorise(const QString&) override { return RelaisAutorise; }
  bool EstUneIPServiceWebAutorise(const QString&) override { return true; }
  bool EstUneIPClientAutorise(const QString&) override { return true; }
  [[nodiscard]] int Nombre(const QString& aNom) const {
    int n = 0;
    for (const QString& e : Evenements) n += e.startsWith(aNom + u'|') ? 1 : 0;
    return n;
  }
};

inline QByteArray DeuxEntiers(int32_t a, int32_t b) {
  QByteArray octets(8, '\0');
  qToLittleEndian<int32_t>(a, octets.data());
  qToLittleEndian<int32_t>(b, octets.data() + 4);
  return octets;
}

inline QByteArray Trame(uint32_t aOrdre, int32_t aIdent, const QByteArray& aCharge = {}) {
  return ConstruireTrameClaire(ConstruireMessage(VersionMessage, aOrdre, {aIdent, GE_Unique}, aCharge.constData(),
                                                 static_cast<uint32_t>(aCharge.size())));
}

inline QByteArray HostClient(TypeGenreProcess aGenre, const QString& aHote = QStringLiteral("poste")) {
  TypeEnvoiHostClient host;
  std::memset(&host, 0, sizeof host);
  host.Genre = aGenre;
  host.Host.DepuisString(aHote);
  return OctetsDe(host);
}

// A peer written in the test: a raw socket that reads the server's frames as messages.
struct TPair {
  QTcpSocket Socket;
  QByteArray Recu;
  QList<TypeMessageRecu> Messages;
  bool Ferme = false;

  bool Connecter(uint16_t aPort) {
    QObject::connect(&Socket, &QIODevice::readyRead, &Socket, [this] { Lire(); });
    QObject::connect(&Socket, &QAbstractSocket::disconnected, &Socket, [this] { Ferme = true; });
    Socket.connectToHost(QStringLiteral("127.0.0.1"), aPort);
    return TournerJusqua([&] { return Socket.state() == QAbstractSocket::ConnectedState || Ferme; }) &&
           Socket.state() == QAbstractSocket::ConnectedState;
  }
  void Lire() {
    Recu += Socket.readAll();
    while (Recu.size() >= TailleEnteteTrame) {
      const int32_t n = qFromLittleEndian<int32_t>(Recu.constData() + 2);
      if (Recu.size() < TailleEnteteTrame + n) break;
      Messages.append(LireCorpsClair(Recu.constData() + TailleEnteteTrame, n));
      Recu.remove(0, TailleEnteteTrame + n);
    }
  }
  void Envoyer(uint32_t aOrdre, int32_t aIdent, const QByteArray& aCharge = {}) {
    Socket.write(Trame(aOrdre, aIdent, aCharge));
  }
  [[nodiscard]] QList<TypeMessageRecu> De(uint32_t aOrdre) const {
    QList<TypeMessageRecu> r;
    for (const auto& m : Messages)
      if (m.OrdreId == aOrdre) r.append(m);
    return r;
  }
  // The ident the server gave this connection (its first CM_ENVOYER_IDENT_CONNEXION), 0 until then.
  [[nodiscard]] int32_t Ident() const {
    const auto idents = De(CM_ENVOYER_IDENT_CONNEXION);
    return idents.isEmpty() ? 0 : idents.first().Infos.IdentConnexion;
  }
  bool AttendreIdent() {
    return TournerJusqua([&] { return Ident() != 0 || Ferme; }) && Ident() != 0;
  }
  bool Attendre(uint32_t aOrdre, qsizetype aNombre = 1) {
    return TournerJusqua([&] { return De(aOrdre).size() >= aNombre || Ferme; }) && De(aOrdre).size() >= aNombre;
  }
};

class ServeurTcp : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    TracesCommunication::DefinirEmplacement(FDossier.path(), QStringLiteral("RelaisVELIMAR"));
    TCommunicationIp::DefinirPause([](int) {});
    Serveur = std::make_unique<TCommunicationTcpServeur>();
    Serveur->DefinirBlackListe(&BlackListe);
    Serveur->PortLocal = QStringLiteral("0");
    Serveur->AdresseLocale = QStringLiteral("127.0.0.1");
    // What the endpoint does: each new connection is told its ident.
    Serveur->SurCommunicationPrete = [this](TCommunicationTcp*, int32_t p, int32_t i) {
      Serveur->EnvoyerIdentConnexion({i, GE_Unique}, p, i);
    };
    Serveur->SurChangementClientsConnectes = [this](uint32_t, TypeGenreChangementClientsConnectes g, int32_t i) {
      Changements.append({g, i});
    };
    ASSERT_TRUE(Serveur->Activer(true));
    ASSERT_NE(Serveur->PortEcoute(), 0);
  }
  void TearDown() override {
    // Handlers a test set over its own locals.
    Serveur->SurSuppressionInfosDistant = nullptr;
    Serveur->SurTraitementOrdreReseauAutorise = nullptr;
    Serveur->SurReceptionHostClient = nullptr;
    Serveur->SurChangementClientsAContacter = nullptr;
    Serveur.reset();
    TCommunicationIp::DefinirPause({});
    TracesCommunication::DefinirEmplacement({}, {});
  }
  // A connection, which the server may have closed at once.
  std::unique_ptr<TPair> NouveauPair() {
    auto pair = std::make_unique<TPair>();
    (void)pair->Connecter(Serveur->PortEcoute());
    return pair;
  }
  // A connection that got its ident.
  std::unique_ptr<TPair> Connecte() {
    auto pair = NouveauPair();
    EXPECT_TRUE(pair->AttendreIdent());
    return pair;
  }
  // The connection of ident `aIdent` logs in (what the endpoint does after authentication).
  void Loguer(int32_t aIdent) {
    uint32_t article = 0;
    TypeClientIP client;
    ASSERT_TRUE(Serveur->ChercherParIdent(aIdent, article, client));
    client.Statut = AutoriseModif;
    Serveur->TableClientsConnectes()->ModifierArticle(article, client);
  }
  // A relay connection that logged in, declared its kind, and announced child `aIdentDistant`;
  // the child's ident.
  int32_t AnnoncerEnfant(TPair& aRelais, int32_t aIdentDistant, uint32_t aAdresse) {
    QByteArray charge(20, '\0');
    qToLittleEndian<int32_t>(aIdentDistant, charge.data());
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(aAdresse);
    std::memcpy(charge.data() + 4, &adresse, sizeof adresse);
    const qsizetype avant = aRelais.De(CM_ENVOYER_IDENT_CONNEXION).size();
    aRelais.Envoyer(CM_DEMANDER_IDENT_CONNEXION, aRelais.Ident(), charge);
    if (!aRelais.Attendre(CM_ENVOYER_IDENT_CONNEXION, avant + 1)) return 0;
    return aRelais.De(CM_ENVOYER_IDENT_CONNEXION).last().Infos.IdentConnexion;
  }
  std::unique_ptr<TPair> Relais() {
    auto relais = Connecte();
    relais->Envoyer(CM_ENVOYER_HOST, relais->Ident(), HostClient(GP_Relais));
    EXPECT_TRUE(relais->Attendre(CM_ENVOYER_HOST));
    Loguer(relais->Ident());
    return relais;
  }

  QTemporaryDir FDossier;
  THorlogeManuelleInstallee Horloge;
  TBlackListeScriptee BlackListe;
  std::unique_ptr<TCommunicationTcpServeur> Serveur;
  QList<std::pair<TypeGenreChangementClientsConnectes, int32_t>> Changements;
};

}  // namespace essai_serveur_tcp

using namespace essai_serveur_tcp;
