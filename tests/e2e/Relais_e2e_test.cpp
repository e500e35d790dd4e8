// The relay end to end: the test data server and the test relay as two processes on
// 127.0.0.1 (ephemeral ports), with the test client as a third process or with a client
// endpoint of this process: login and echo through the relay, the data server stopped and
// resumed, the profile the relay asks for, the session key, departures and losses on both
// sides, and a raw frame of an unknown version.
#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>

#include "communication/security/ChargesConnexion.h"
#include "communication/transport/CommunicationTcpClient.h"
#include "communication/endpoints/KrClient.h"
#include "communication/frames/TramesReseau.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/security/XiConnexions.h"
#include "support/ExtremitesReseau.h"
#include "tools/OutilsReseauTest/OrdreEcho.h"
#include "tools/OutilsReseauTest/OutilsProcessus.h"
#include "tools/OutilsReseauTest/ServeurDonnees.h"

namespace {

const QString Login = QStringLiteral("Élève");
const QString MotDePasse = QStringLiteral("mot de passe 1");
constexpr uint32_t ProfilDonnees = 7;

// A program run by a test, its standard output kept as it comes.
class TProgramme {
 public:
  ~TProgramme() { Arreter(); }
  void Demarrer(const QString& aChemin, const QStringList& aArguments, const QString& aDossier) {
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert(QStringLiteral("HOME"), aDossier);
    FProcessus.setProcessEnvironment(environnement);
    FProcessus.start(aChemin, aArguments);
  }
  // Turns the event loop until a line of the output matches; its first capture ("" when none
  // came).
  QString Attendre(const QString& aMotif) {
    const QRegularExpression motif(QStringLiteral("(?m)^") + aMotif + QStringLiteral("$"));
    QString capture;
    (void)TournerJusqua([&] {
      FSortie += QString::fromUtf8(FProcessus.readAllStandardOutput());
      const QRegularExpressionMatch m = motif.match(FSortie);
      if (m.hasMatch()) capture = m.captured(1);
      return m.hasMatch() || FProcessus.state() == QProcess::NotRunning;
    }, 15000);
    return capture;
  }
  [[nodiscard]] qint64 Pid() const { return FProcessus.processId(); }
  void Signaler(int aSignal) const { ::kill(static_cast<pid_t>(Pid()), aSignal); }
  void Arreter() {
    if (FProcessus.state() == QProcess::NotRunning) return;
    Signaler(SIGCONT);
    FProcessus.kill();
    FProcessus.waitForFinished(5000);
  }
  [[nodiscard]] QString Erreurs() { return QString::fromUtf8(FProcessus.readAllStandardError()); }

 private:
  QProcess FProcessus;
  QString FSortie;
};

// A client endpoint of this process that keeps what it received.
class TClientDistant : public TKrClient {
 public:
  std::vector<QByteArray> ReponsesAuthentification;

 protected:
  bool ReponseAuthentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override {
    ReponsesAuthentification.emplace_back(reinterpret_cast<const char*>(aDonnees), static_cast<qsizetype>(aTaille));
    return TKrClient::ReponseAuthentification(aIdent, aDonnees, aTaille);
  }
};

QString CleClaire(const QByteArray& aReponse) {
  TypeEnteteReponseAuthentification entete;
  std::memcpy(&entete, aReponse.constData(), sizeof entete);
  return entete.CleSessionClaire.VersString();
}

class RelaisE2E : public ::testing::Test {
 public:
  static void SetUpTestSuite() { TOrdreEcho::DeclarerMetaInfoClasse(); }
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    FFichierMotDePasse = FDossier.filePath(QStringLiteral("mdp"));
    QFile fichier(FFichierMotDePasse);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write((MotDePasse + QStringLiteral("\n")).toUtf8());
    fichier.close();
    Interlocuteur = IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdInterlocuteurEcho));

    Donnees.Demarrer(QStringLiteral(VELIMAR_SERVEUR_DONNEES_TEST),
                     {QStringLiteral("--login"), Login, QStringLiteral("--mot-de-passe"), FFichierMotDePasse,
                      QStringLiteral("--profil"), QString::number(ProfilDonnees)},
                     FDossier.path());
    const QString portDonnees = Donnees.Attendre(QStringLiteral("PortTcp: (\\d+)"));
    ASSERT_FALSE(portDonnees.isEmpty()) << Donnees.Erreurs().toStdString();
    Relais.Demarrer(QStringLiteral(VELIMAR_RELAIS_TEST),
                    {QStringLiteral("--port-donnees"), portDonnees, QStringLiteral("--login"), Login,
                     QStringLiteral("--mot-de-passe"), FFichierMotDePasse},
                    FDossier.path());
    PortRelais = Relais.Attendre(QStringLiteral("PortTcp: (\\d+)"));
    ASSERT_FALSE(PortRelais.isEmpty()) << Relais.Erreurs().toStdString();
  }
  void TearDown() override {
    Clients.clear();
    Interlocuteur = {};
    Relais.Arreter();
    Donnees.Arreter();
    LaisserFinirSuppressions();
  }

  // A client endpoint of this process connected to the relay (its ident not awaited).
  TClientDistant* Connecter(uint32_t aProfil = 0) {
    TPossede<TClientDistant> client(Creer<TClientDistant>());
    client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
    client->DefinirPortTcpServeur(PortRelais);
    client->DefinirIdentProfilServeur(aProfil);
    client->SurReponseLogin = [this](int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection,
                                     TypeResultatReponseLogin r) { Resultats.append(r); };
    client->DeconnexionApplicatif = [this](TKrClientServeur*, int32_t, uint8_t aCause, double) {
      Deconnexions.append(aCause);
    };
    EXPECT_TRUE(client->Activer(TransportTcp));
    Clients.push_back(std::move(client));
    return Clients.back().get();
  }
  // Identification, authentication and login; the login result (ConnexionRefusee when none).
  TypeResultatReponseLogin Loguer(TClientDistant* aClient, const QString& aMotDePasse) {
    if (!TournerJusqua([aClient] { return aClient->IdentConnexion() != 0; }, 15000)) return ConnexionRefusee;
    const qsizetype avant = Resultats.size();
    const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
    aClient->DemanderIdentification(aClient->IdentConnexion(), ML_ModeAdministratif, TypeLoginCrypte::De(Login),
                                    TypeMotDePasseCrypte::De(aMotDePasse), vide, TypeMotDePasseCrypte::De(QString()));
    if (!TournerJusqua([&] { return Resultats.size() > avant; }, 15000)) return ConnexionRefusee;
    return Resultats.back();
  }
  TPossede<TOrdreEcho> Ordre(const QString& aTexte) {
    TPossede<TOrdreEcho> ordre(Creer<TOrdreEcho>(aTexte, Interlocuteur.get()));
    ordre->SetReponseAttendue(true);
    return ordre;
  }
  QString Echo(TClientDistant* aClient, const QString& aTexte) {
    TPossede<TOrdreEcho> ordre = Ordre(aTexte);
    IPtr<IResultat> resultat;
    try {
      aClient->EnvoyerOrdreReseauSynchrone(ModeEnvoiTcp, {aClient->IdentConnexion(), GE_Unique}, ordre.get(), 0,
                                           resultat);
    } catch (const Exception& e) {
      return QStringLiteral("exception:") + e.Message();
    }
    return resultat ? QStringLiteral("erreur:") + resultat->GetTexte() : ordre->Texte;
  }

  QTemporaryDir FDossier;
  QString FFichierMotDePasse;
  TProgramme Donnees;
  TProgramme Relais;
  QString PortRelais;
  IPtr<IInterlocuteur> Interlocuteur;
  std::vector<TPossede<TClientDistant>> Clients;
  QList<TypeResultatReponseLogin> Resultats;
  QList<int> Deconnexions;
};

}  // namespace

TEST_F(RelaisE2E, LeClientDeTestSeLogueEtSesEchosReviennentAuTraversDuRelais) {
  QProcess client;
  client.start(QStringLiteral(VELIMAR_CLIENT_TEST),
               {QStringLiteral("--port-tcp"), PortRelais, QStringLiteral("--login"), QStringLiteral("élève"),
                QStringLiteral("--mot-de-passe"), QStringLiteral("-"), QStringLiteral("--nombre"), QStringLiteral("5")});
  ASSERT_TRUE(client.waitForStarted());
  client.write((MotDePasse + QStringLiteral("\n")).toUtf8());
  client.closeWriteChannel();
  ASSERT_TRUE(client.waitForFinished(15000));
  const QString sortie = QString::fromUtf8(client.readAllStandardOutput());
  EXPECT_EQ(client.exitCode(), 0) << sortie.toStdString() << client.readAllStandardError().toStdString();
  EXPECT_EQ(sortie.count(QRegularExpression(QStringLiteral("(?m)^echo [1-5]: [0-9.]+ ms$"))), 5) << sortie.toStdString();
}

TEST_F(RelaisE2E, RienNArriveAuClientPendantQueLeServeurDeDonneesEstArrete) {
  TClientDistant* a = Connecter();
  ASSERT_EQ(Loguer(a, MotDePasse), LoginOk);
  Donnees.Signaler(SIGSTOP);
  TPossede<TOrdreEcho> ordre = Ordre(QStringLiteral("suspendu"));
  IPtr<IResultat> resultat;
  a->EnvoyerOrdreReseauAsynchrone(ModeEnvoiTcp, {a->IdentConnexion(), GE_Unique}, ordre.get(), 0, resultat);
  TClientDistant* b = Connecter();
  // A bounded look only: whatever would come has every chance to within it on loopback.
  EXPECT_FALSE(TournerJusqua([&] { return a->NombreOrdresEnAttente() == 0 || b->IdentConnexion() != 0; }, 300));
  EXPECT_EQ(b->IdentConnexion(), 0) << "a new client learns its ident only once the data server accepted it";
  Donnees.Signaler(SIGCONT);
  EXPECT_TRUE(TournerJusqua([&] { return a->NombreOrdresEnAttente() == 0; }, 15000));
  EXPECT_EQ(Loguer(b, MotDePasse), LoginOk);
  EXPECT_EQ(Echo(b, QStringLiteral("repris")), QStringLiteral("repris"));
}

TEST_F(RelaisE2E, UnLoginAuProfil12ArriveCommeLeProfilDuRelaisEtLaCleNePasseJamaisEnClair) {
  TClientDistant* c = Connecter(12);
  ASSERT_EQ(Loguer(c, MotDePasse), LoginOk) << "the data server accepts only its profile 7";
  ASSERT_EQ(c->ReponsesAuthentification.size(), 1u);
  const QString cle = c->CommunicationTcpClient()->InfosFluxDonnees.Envoi().CleSession.VersString();
  EXPECT_EQ(cle.size(), 60);
  EXPECT_NE(CleClaire(c->ReponsesAuthentification[0]), cle);
  EXPECT_EQ(Echo(c, QStringLiteral("chiffré")), QStringLiteral("chiffré"));
}

TEST_F(RelaisE2E, AvecUnMauvaisMotDePasseLesOctetsDeLaCleNeSontJamaisLaCle) {
  TClientDistant* c = Connecter();
  ASSERT_EQ(Loguer(c, QStringLiteral("faux")), MotDePasseIncorrect);
  ASSERT_EQ(c->ReponsesAuthentification.size(), 1u);
  const QByteArray& recue = c->ReponsesAuthentification[0];
  EXPECT_EQ(static_cast<uint8_t>(recue[0]), ResultatAuthentificationRefusee);
  // The data server left the field empty; the relay put 60 random characters there.
  EXPECT_EQ(CleClaire(recue).size(), 60);
  EXPECT_EQ(c->CommunicationTcpClient()->InfosFluxDonnees.Envoi().Mode, MF_Clair);
}

TEST_F(RelaisE2E, UnClientQuiPartEstAnnonceAuServeurDeDonneesAvecLaRaison1) {
  TClientDistant* c = Connecter();
  ASSERT_EQ(Loguer(c, MotDePasse), LoginOk);
  c->Desactiver(MDA_Aucun, TransportTcp, true);
  EXPECT_EQ(Donnees.Attendre(QStringLiteral("Deconnexion: \\d+ (\\d+)")), QStringLiteral("1"));
  // The relay goes on serving the others.
  TClientDistant* autre = Connecter();
  ASSERT_EQ(Loguer(autre, MotDePasse), LoginOk);
  EXPECT_EQ(Echo(autre, QStringLiteral("encore")), QStringLiteral("encore"));
}

TEST_F(RelaisE2E, LaMortDuServeurDeDonneesCoupeLeClientAvecLaRaison4) {
  TClientDistant* c = Connecter();
  ASSERT_EQ(Loguer(c, MotDePasse), LoginOk);
  Donnees.Signaler(SIGKILL);
  ASSERT_TRUE(TournerJusqua([&] { return !Deconnexions.isEmpty(); }, 15000));
  EXPECT_EQ(Deconnexions[0], MDA_ArretFonctionServeur);
  EXPECT_FALSE(Relais.Attendre(QStringLiteral("(LienPerdu)")).isEmpty());
}

TEST_F(RelaisE2E, UneTrameDeVersion2EstSignaleeEtLAdresseMiseEnListeNoire) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), PortRelais.toUShort());
  QByteArray recu;
  const auto lire = [&] {
    recu += socket.readAll();
    return false;
  };
  ASSERT_TRUE(TournerJusqua([&] { return (lire(), recu.size() > 0); }, 15000)) << "its ident first";
  socket.write(QByteArray::fromHex("0200080000000102030405060708"));
  EXPECT_EQ(Relais.Attendre(QStringLiteral("MauvaisFormat: (.*)")), QStringLiteral("Version 2 non supportée"));
  EXPECT_EQ(Relais.Attendre(QStringLiteral("ListeNoire: (.*)")), QStringLiteral("127.0.0.1"));
  // The next data it sends gets the notice (reason 8), then the close.
  recu.clear();
  socket.write(QByteArray::fromHex("01"));
  ASSERT_TRUE(TournerJusqua([&] { return (lire(), socket.state() == QAbstractSocket::UnconnectedState); }, 15000));
  recu += socket.readAll();
  int raison = -1;
  qsizetype position = 0;
  while (position + 6 <= recu.size()) {
    const qsizetype longueur = qFromLittleEndian<int32_t>(recu.constData() + position + 2);
    const QByteArray trame = recu.mid(position, 6 + longueur);
    position += 6 + longueur;
    const TypeMessageRecu message = LireTrameDechiffree(trame);
    TypeMessageDeconnexion avis;
    if (message.OrdreId == CM_DECONNEXION &&
        LireEnregistrement(reinterpret_cast<const uint8_t*>(message.Parametre.constData()),
                           static_cast<uint32_t>(message.Parametre.size()), avis))
      raison = avis.Raison;
  }
  EXPECT_EQ(raison, MDA_AdresseIpBlacklistee);
}

TEST_F(RelaisE2E, UnClientPartiAvantLAcceptationEstAnnonceAvecLaRaison1QuandElleArrive) {
  TClientDistant* present = Connecter();
  ASSERT_EQ(Loguer(present, MotDePasse), LoginOk);
  Donnees.Signaler(SIGSTOP);
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), PortRelais.toUShort());
  ASSERT_TRUE(TournerJusqua([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 15000));
  socket.abort();
  // The relay noticed the departure while its announcement still waits at the data server.
  (void)TournerJusqua([] { return false; }, 200);
  Donnees.Signaler(SIGCONT);
  EXPECT_EQ(Donnees.Attendre(QStringLiteral("Deconnexion: \\d+ (\\d+)")), QStringLiteral("1"));
  // The others are served as before.
  EXPECT_EQ(Echo(present, QStringLiteral("toujours")), QStringLiteral("toujours"));
}

// A chain of two relays: the second test relay logs in to the first as to a data server, and a
// client of the second, announced by the first to the data server in its turn, logs in to the
// data server through both; its echo comes back, and its departure reaches the data server.
TEST_F(RelaisE2E, UnClientSeLogueAuTraversDeDeuxRelaisEtSonEchoRevient) {
  TProgramme second;
  second.Demarrer(QStringLiteral(VELIMAR_RELAIS_TEST),
                  {QStringLiteral("--port-donnees"), PortRelais, QStringLiteral("--login"), Login,
                   QStringLiteral("--mot-de-passe"), FFichierMotDePasse},
                  FDossier.path());
  const QString portSecond = second.Attendre(QStringLiteral("PortTcp: (\\d+)"));
  ASSERT_FALSE(portSecond.isEmpty()) << second.Erreurs().toStdString();
  const QString premier = PortRelais;
  PortRelais = portSecond;
  TClientDistant* c = Connecter();
  PortRelais = premier;
  ASSERT_EQ(Loguer(c, MotDePasse), LoginOk) << second.Erreurs().toStdString();
  EXPECT_EQ(Echo(c, QStringLiteral("par deux relais")), QStringLiteral("par deux relais"));
  EXPECT_EQ(Echo(c, QStringLiteral("encore")), QStringLiteral("encore"));
  // Its departure reaches the data server through both relays.
  c->Desactiver(MDA_Aucun, TransportTcp, true);
  EXPECT_EQ(Donnees.Attendre(QStringLiteral("Deconnexion: \\d+ (\\d+)")), QStringLiteral("1"));
  Clients.clear();
  second.Arreter();
}

namespace {

// The idents of the connections a server endpoint holds, in table order.
QList<int32_t> Connexions(TKrServeur& aServeur) {
  QList<int32_t> idents;
  TXiClientConnecte* table = aServeur.CommunicationTcpServeur()->TableClientsConnectes();
  for (const uint32_t numero : table->ListeNumeros()) idents << table->Enregistrement(numero).IdentConnexion;
  return idents;
}

}  // namespace

// The test data server in this process, the test relay as a process: when a remote client of
// the relay leaves, the relay's departure notice for it makes the data server drop that
// client's record, as the relay drops the record of a connection behind it; the relay's own
// record stays.
TEST(RelaisE2EServeurLocal, LAvisDeDepartDUnClientDuRelaisRetireSonEnregistrementDuServeurDeDonnees) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString fichierMotDePasse = dossier.filePath(QStringLiteral("mdp"));
  QFile fichier(fichierMotDePasse);
  ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
  fichier.write((MotDePasse + QStringLiteral("\n")).toUtf8());
  fichier.close();
  TEnvironnementExtremites environnement;
  TServeurDonneesTest donnees;
  donnees.Peupler(Login, MotDePasse);
  QList<int32_t> departs;
  donnees.Serveur().DeconnexionApplicatif = [&](TKrClientServeur*, int32_t aIdent, uint8_t, double) { departs << aIdent; };
  ASSERT_TRUE(donnees.Demarrer(QStringLiteral("127.0.0.1"), QStringLiteral("0")));
  TProgramme relais;
  relais.Demarrer(QStringLiteral(VELIMAR_RELAIS_TEST),
                  {QStringLiteral("--port-donnees"), QString::number(donnees.PortTcp()), QStringLiteral("--login"), Login,
                   QStringLiteral("--mot-de-passe"), fichierMotDePasse},
                  dossier.path());
  const QString portRelais = relais.Attendre(QStringLiteral("PortTcp: (\\d+)"));
  ASSERT_FALSE(portRelais.isEmpty()) << relais.Erreurs().toStdString();
  const QList<int32_t> avant = Connexions(donnees.Serveur());
  ASSERT_EQ(avant.size(), 1) << "the relay's link";

  TPossede<TKrClient> client(Creer<TKrClient>());
  client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
  client->DefinirPortTcpServeur(portRelais);
  TypeResultatReponseLogin resultat = ConnexionRefusee;
  ASSERT_TRUE(client->Activer(TransportTcp));
  ASSERT_TRUE(TournerJusqua([&] { return client->IdentConnexion() != 0; }, 15000));
  ASSERT_TRUE(LoguerClient(*client, Login, MotDePasse, resultat));
  ASSERT_EQ(resultat, LoginOk);
  const QList<int32_t> pendant = Connexions(donnees.Serveur());
  ASSERT_EQ(pendant.size(), 2);
  const int32_t enfant = pendant.contains(avant[0]) ? pendant[pendant[0] == avant[0] ? 1 : 0] : 0;
  ASSERT_NE(enfant, 0);

  client->Desactiver(MDA_Aucun, TransportTcp, true);
  ASSERT_TRUE(TournerJusqua([&] { return departs.contains(enfant); }, 15000));
  EXPECT_EQ(Connexions(donnees.Serveur()), avant);
  TypeClientIP enregistrement;
  EXPECT_FALSE(donnees.Serveur().LireClient(enfant, enregistrement));
  client.reset();
  relais.Arreter();
}
