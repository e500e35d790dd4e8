// Nobody shuts the relay's door on everyone else: the test data server (the medium level's
// weights, as it starts) and the relay's two endpoints in this process over loopback, with raw
// peers from other loopback addresses. Connections from an address the data server refused are
// refused alone and at once; a wrong password through the relay holds up nobody else; a data
// server that never answers the announcement of a connection does not hold that connection
// forever.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

#include <QtEndian>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "communication/endpoints/KrRelais.h"
#include "communication/frames/ProtocoleTrames.h"
#include "communication/frames/TramesReseau.h"
#include "communication/transport/CommunicationTcpClient.h"
#include "communication/transport/CommunicationTcpServeur.h"
#include "foundation/kernel/Possession.h"
#include "support/ExtremitesReseau.h"
#include "support/HorlogeManuelle.h"
#include "tools/OutilsReseauTest/Passerelle.h"
#include "tools/OutilsReseauTest/ServeurDonnees.h"

namespace disponibilite_relais {

// Turns the event loop until the condition holds (true) or `aLimiteMs` passed (false).
bool TournerAuPlus(const std::function<bool()>& aCondition, int aLimiteMs) {
  const QDeadlineTimer limite(aLimiteMs);
  while (!aCondition()) {
    if (limite.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

const QString MotDePasse = QStringLiteral("mot de passe");
constexpr uint32_t BoucleDispo = INADDR_LOOPBACK;  // 127.0.0.1

sockaddr_in AdresseBoucleDispo(uint32_t aAdresse, uint16_t aPort) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(aPort);
  a.sin_addr.s_addr = htonl(aAdresse);
  return a;
}

// A raw TCP peer from a loopback address of its own: it reads the plain frames it receives
// without blocking, while the test turns the event loop.
class TPairDispo {
 public:
  TPairDispo(uint32_t aSource, uint16_t aPort) {
    FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in source = AdresseBoucleDispo(aSource, 0);
    const sockaddr_in cible = AdresseBoucleDispo(BoucleDispo, aPort);
    Connecte = FFd >= 0 && ::bind(FFd, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0 &&
               ::connect(FFd, reinterpret_cast<const sockaddr*>(&cible), sizeof cible) == 0;
  }
  ~TPairDispo() { Fermer(); }
  TPairDispo(const TPairDispo&) = delete;
  TPairDispo& operator=(const TPairDispo&) = delete;

  void Fermer() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }
  // Reads what arrived; true once an order of that kind came.
  bool Recu(uint32_t aOrdre) {
    Lire();
    return Ordres.contains(aOrdre);
  }
  // Reads what arrived; true once the peer closed.
  bool Ferme() {
    Lire();
    return FFerme;
  }

  bool Connecte = false;
  QList<uint32_t> Ordres;
  QList<int> Raisons;  // of the disconnection notices

 private:
  void Lire() {
    while (FFd >= 0 && !FFerme) {
      char tampon[4096];
      const ssize_t n = ::recv(FFd, tampon, sizeof tampon, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
      if (n <= 0) {
        FFerme = true;
        return;
      }
      FRecu.append(tampon, n);
      while (FRecu.size() >= TailleEnteteTrame) {
        const int32_t taille = qFromLittleEndian<int32_t>(FRecu.constData() + 2);
        if (taille < 0 || FRecu.size() < TailleEnteteTrame + taille) break;
        const TypeMessageRecu m = LireCorpsClair(FRecu.constData() + TailleEnteteTrame, taille);
        Ordres.append(m.OrdreId);
        if (m.OrdreId == CM_DECONNEXION && m.Parametre.size() >= 1) Raisons.append(static_cast<uint8_t>(m.Parametre[0]));
        FRecu.remove(0, TailleEnteteTrame + taille);
      }
    }
  }
  int FFd = -1;
  bool FFerme = false;
  QByteArray FRecu;
};

class DisponibiliteRelais : public ::testing::Test {
 public:
  void SetUp() override {
    Donnees.Peupler(QString(), MotDePasse);
    ASSERT_TRUE(Donnees.Demarrer(QStringLiteral("127.0.0.1"), QStringLiteral("0")));
    ServeurRelais.reset(Creer<TKrServeurRelais>());
    ClientRelais.reset(Creer<TKrClientRelais>());
    ServeurRelais->ClientServeurLie = ClientRelais.get();
    ClientRelais->ClientServeurLie = ServeurRelais.get();
    ASSERT_TRUE(LoguerRelais());
    ServeurRelais->SetActivationUDP(false);
    ServeurRelais->DefinirGenreApplication(GP_Relais);
    ServeurRelais->CommunicationTcp()->AdresseLocale = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(ServeurRelais->Activer());
    PortRelais = ServeurRelais->CommunicationTcpServeur()->PortEcoute();
  }
  void TearDown() override {
    if (ServeurRelais) ServeurRelais->ClientServeurLie = nullptr;
    if (ClientRelais) ClientRelais->ClientServeurLie = nullptr;
    ServeurRelais.reset();
    ClientRelais.reset();
  }

  bool LoguerRelais() {
    TKrClientRelais* c = ClientRelais.get();
    c->OnVerifierVersionServeur = [](const TypeVersion&) { return true; };
    c->DefinirGenreApplication(GP_Relais);
    c->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
    c->DefinirPortTcpServeur(QString::number(Donnees.PortTcp()));
    TypeResultatReponseLogin resultat = ConnexionRefusee;
    bool repondu = false;
    c->SurReponseLogin = [&](int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection, TypeResultatReponseLogin r) {
      repondu = true;
      resultat = r;
    };
    if (!c->Activer(TransportTcp) || !TournerAuPlus([c] { return c->IdentConnexion() != 0; }, 10000)) return false;
    const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
    c->DemanderIdentification(c->IdentConnexion(), ML_ModeAdministratif, TypeLoginCrypte::De(LoginSuperviseurTest),
                              TypeMotDePasseCrypte::De(MotDePasse), vide, TypeMotDePasseCrypte::De(QString()));
    const bool ok = TournerAuPlus([&] { return repondu; }, 10000) && resultat == LoginOk;
    c->SurReponseLogin = {};
    return ok;
  }
  // The data server refuses that address from now on (one bad exchange at its weights).
  void RefuserAuServeur(const QString& aIp) {
    Donnees.Serveur().BlackListe().EnregistrerResultatEvenement(QStringLiteral("EchangeDonnées"), aIp, QString(),
                                                                true, QStringLiteral("test"));
    TDateTime delai = 0;
    ASSERT_FALSE(Donnees.Serveur().BlackListe().AutoriserEvenement(aIp, QString(), delai));
  }
  [[nodiscard]] size_t EnregistrementsRelais() const {
    return ServeurRelais->CommunicationTcpServeur()->TableClientsConnectes()->NbArticles();
  }

  // A client endpoint of the test data server's supervisor, through the relay (or the port given).
  TPossede<TKrClient> NouveauClient(uint16_t aPort) {
    TPossede<TKrClient> client(Creer<TKrClient>());
    client->OnVerifierVersionServeur = [](const TypeVersion&) { return true; };
    client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
    client->DefinirPortTcpServeur(QString::number(aPort));
    EXPECT_TRUE(client->Activer(TransportTcp));
    return client;
  }

  TEnvironnementExtremites Environnement;
  TServeurDonneesTest Donnees;
  TPossede<TKrServeurRelais> ServeurRelais;
  TPossede<TKrClientRelais> ClientRelais;
  uint16_t PortRelais = 0;
};

// 15 connections from an address the data server refused, each closed at once: a client from
// another address still gets its ident at once.
TEST_F(DisponibiliteRelais, DesEnfantsRefusesParLeServeurNeBloquentPasLesAutres) {
  RefuserAuServeur(QStringLiteral("127.0.0.6"));
  const int32_t identDonnees = Donnees.Serveur().CommunicationTcpServeur()->IdentSuivant();
  for (int i = 0; i < 15; ++i) {
    TPairDispo refuse(BoucleDispo + 5, PortRelais);
    ASSERT_TRUE(refuse.Connecte);
    refuse.Fermer();
  }
  // The relay has accepted them (up to its own black list's limit for the address) and the data
  // server has seen each announcement.
  const auto annonces = [&] { return Donnees.Serveur().CommunicationTcpServeur()->IdentSuivant() - identDonnees; };
  ASSERT_TRUE(TournerAuPlus(
      [&] { return annonces() >= 10 && annonces() == ServeurRelais->CommunicationTcpServeur()->IdentSuivant() - 1; },
      5000))
      << annonces();
  TPairDispo autre(BoucleDispo + 7, PortRelais);
  ASSERT_TRUE(autre.Connecte);
  EXPECT_TRUE(TournerAuPlus([&] { return autre.Recu(CM_ENVOYER_IDENT_CONNEXION); }, 1000))
      << "a client from 127.0.0.8 waits for its ident";
  // Nothing of the refused ones is left, at the relay or at the data server.
  EXPECT_TRUE(TournerAuPlus([&] { return EnregistrementsRelais() == 1; }, 5000)) << EnregistrementsRelais();
  EXPECT_TRUE(TournerAuPlus(
      [&] { return Donnees.Serveur().CommunicationTcpServeur()->TableClientsConnectes()->NbArticles() == 2; }, 5000))
      << "the relay's link and the client from 127.0.0.8";
}

// A connection from a refused address that stays is told why, at once, and closed.
TEST_F(DisponibiliteRelais, UnEnfantRefuseEstRenvoyeAussitotAvecSaRaison) {
  RefuserAuServeur(QStringLiteral("127.0.0.6"));
  TPairDispo refuse(BoucleDispo + 5, PortRelais);
  ASSERT_TRUE(refuse.Connecte);
  TPairDispo autre(BoucleDispo + 7, PortRelais);
  ASSERT_TRUE(autre.Connecte);
  ASSERT_TRUE(TournerAuPlus([&] { return refuse.Ferme(); }, 5000));
  EXPECT_EQ(refuse.Raisons, QList<int>{MDA_AdresseIpBlacklistee});
  EXPECT_TRUE(TournerAuPlus([&] { return autre.Recu(CM_ENVOYER_IDENT_CONNEXION); }, 1000));
  EXPECT_FALSE(autre.Ferme());
}

// At the data server's initial weights one wrong password black-lists its address there; that
// client trying again is sent away, and a client of another address meanwhile gets its ident at
// once and logs in.
TEST_F(DisponibiliteRelais, UnMauvaisMotDePasseNeRetientPasLesAutresAdresses) {
  TPossede<TKrClient> fautive = NouveauClient(PortRelais);
  ASSERT_TRUE(TournerAuPlus([&] { return fautive->IdentConnexion() != 0; }, 5000));
  TypeResultatReponseLogin resultat = LoginOk;
  ASSERT_TRUE(LoguerClient(*fautive, LoginSuperviseurTest, QStringLiteral("faux"), resultat));
  ASSERT_EQ(resultat, MotDePasseIncorrect);
  TDateTime delai = 0;
  ASSERT_FALSE(Donnees.Serveur().BlackListe().AutoriserEvenement(QStringLiteral("127.0.0.1"), QString(), delai));
  // It tries again: the data server sends it away, the relay closes it.
  bool perdue = false;
  fautive->SurDeconnexionServeur = [&](TKrClientServeur*, int32_t, int32_t) { perdue = true; };
  QList<int> raisons;
  fautive->DeconnexionApplicatif = [&](TKrClientServeur*, int32_t, uint8_t aRaison, double) { raisons << aRaison; };
  const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
  fautive->DemanderIdentification(fautive->IdentConnexion(), ML_ModeAdministratif,
                                  TypeLoginCrypte::De(LoginSuperviseurTest), TypeMotDePasseCrypte::De(MotDePasse), vide,
                                  TypeMotDePasseCrypte::De(QString()));
  TPasserelle passerelle(BoucleDispo + 8, PortRelais);  // 127.0.0.9
  ASSERT_NE(passerelle.Port, 0);
  TPossede<TKrClient> autre = NouveauClient(passerelle.Port);
  EXPECT_TRUE(TournerAuPlus([&] { return autre->IdentConnexion() != 0; }, 1000)) << "the client from 127.0.0.9";
  ASSERT_TRUE(TournerAuPlus([&] { return autre->IdentConnexion() != 0; }, 5000));
  ASSERT_TRUE(LoguerClient(*autre, LoginSuperviseurTest, MotDePasse, resultat));
  EXPECT_EQ(resultat, LoginOk);
  EXPECT_TRUE(TournerAuPlus([&] { return perdue; }, 5000));
  EXPECT_EQ(raisons, QList<int>{MDA_AdresseIpBlacklistee});
}

// A data server that never answers the announcement of a connection: past the relay's delay
// the connection is closed and nothing of it stays; an ident that comes later is given back.
TEST_F(DisponibiliteRelais, UnServeurMuetNeRetientPasUnClientAuDelaDeSonDelai) {
  THorlogeManuelleInstallee horloge;
  TCommunicationTcpServeur* donnees = Donnees.Serveur().CommunicationTcpServeur();
  const auto annoncer = donnees->SurCommunicationPrete;
  QList<std::pair<int32_t, int32_t>> retenues;
  donnees->SurCommunicationPrete = [&](TCommunicationTcp* aSender, int32_t aIntermediaire, int32_t aIdent) {
    if (aIntermediaire != 0)
      retenues.append({aIntermediaire, aIdent});
    else
      annoncer(aSender, aIntermediaire, aIdent);
  };
  TPairDispo pair(BoucleDispo + 7, PortRelais);
  ASSERT_TRUE(pair.Connecte);
  ASSERT_TRUE(TournerAuPlus([&] { return retenues.size() == 1; }, 5000));
  horloge->Avancer(TKrServeurRelais::DelaiIdentServeurParDefaut - 1);
  EXPECT_FALSE(TournerAuPlus([&] { return pair.Ferme(); }, 100));
  horloge->Avancer(1);
  EXPECT_TRUE(TournerAuPlus([&] { return pair.Ferme(); }, 5000));
  EXPECT_TRUE(TournerAuPlus([&] { return EnregistrementsRelais() == 0; }, 5000)) << EnregistrementsRelais();
  EXPECT_FALSE(pair.Recu(CM_ENVOYER_IDENT_CONNEXION));
  // The data server answers after all: the relay tells it the connection has gone.
  ASSERT_EQ(donnees->TableClientsConnectes()->NbArticles(), 2u);
  annoncer(donnees, retenues[0].first, retenues[0].second);
  EXPECT_TRUE(TournerAuPlus([&] { return donnees->TableClientsConnectes()->NbArticles() == 1; }, 5000));
  donnees->SurCommunicationPrete = annoncer;
}

}  // namespace disponibilite_relais
