#include "foundation/http/ClientHttp.h"

#include "support/ServeurHttpTest.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QEventLoop>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Shortened limits for a test, restored afterwards.
struct TParametresCourts {
  explicit TParametresCourts(int64_t connexion = 60000, int64_t transfert = 30000, qint64 taille = 64 << 20) {
    TParametresHttp p;
    p.DelaiConnexionMs = connexion;
    p.DelaiTransfertMs = transfert;
    p.TailleMaximaleReponse = taille;
    DefinirParametresHttp(p);
  }
  ~TParametresCourts() { DefinirParametresHttp(TParametresHttp()); }
};

uint32_t CodeEchec(const std::function<void()>& f, QString* message = nullptr) {
  try {
    f();
  } catch (const EExceptionWinhttp& e) {
    if (message != nullptr) *message = e.Message();
    return e.Code();
  }
  ADD_FAILURE() << "no EExceptionWinhttp";
  return 0;
}

TEST(ClientHttp, GetReadsStatusHeadersAndBody) {
  TServeurTest serveur([](const TDemandeRecue&) {
    return Reponse(200, "OK", "bonjour", "Content-Type: text/plain; charset=utf-8\r\nX-Essai: valeur\r\n");
  });
  TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port());
  TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/modules/fr.rcc.md5?v=1"), false);
  EXPECT_EQ(requete.StatutReponse(), QString());
  requete.Executer();
  EXPECT_EQ(requete.Reponse(), QByteArray("bonjour"));
  EXPECT_EQ(requete.StatutReponse(), QStringLiteral("200"));
  EXPECT_EQ(requete.LireEntete(EnteteCodeStatut), QStringLiteral("200"));
  EXPECT_EQ(requete.StrStatutReponse(), QStringLiteral("OK"));
  EXPECT_EQ(requete.TypeMimeReponse(), QStringLiteral("text/plain; charset=utf-8"));
  EXPECT_EQ(requete.LireEntete(QStringLiteral("x-essai")), QStringLiteral("valeur"));
  EXPECT_EQ(requete.LireEntete(QStringLiteral("X-Absent")), QString());
  ASSERT_EQ(serveur.Demandes.size(), 1u);
  EXPECT_EQ(serveur.Demandes[0].Methode, QByteArray("GET"));
  EXPECT_EQ(serveur.Demandes[0].Chemin, QByteArray("/modules/fr.rcc.md5?v=1"));
  EXPECT_FALSE(serveur.Demandes[0].Entete("User-Agent").isEmpty());
  EXPECT_FALSE(serveur.Demandes[0].AEntete("Authorization"));

  // The same request object serves again; an error status is an answer, not a failure.
  TRequeteHttp absent(client, QStringLiteral("GET"), QStringLiteral("rien"), false);
  TServeurTest introuvable([](const TDemandeRecue&) { return Reponse(404, "Not Found", ""); });
  TClientHttp client2(QStringLiteral("127.0.0.1"), introuvable.Port());
  TRequeteHttp requete2(client2, QStringLiteral("GET"), QStringLiteral("rien"), false);
  requete2.Executer();
  EXPECT_EQ(requete2.StatutReponse(), QStringLiteral("404"));
  EXPECT_TRUE(requete2.Reponse().isEmpty());
  EXPECT_EQ(introuvable.Demandes[0].Chemin, QByteArray("/rien"));
}

TEST(ClientHttp, PostCarriesTheSoapActionAndTheBody) {
  const QByteArray enveloppe =
      "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
      "<soap:Body><Demande>é</Demande></soap:Body></soap:Envelope>";
  TServeurTest serveur([](const TDemandeRecue& d) {
    return Reponse(200, "OK", "<Reponse>" + QByteArray::number(d.Corps.size()) + "</Reponse>", "Content-Type: text/xml\r\n");
  });
  TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port());
  TRequeteHttp requete(client, QStringLiteral("POST"), QStringLiteral("/InfosDynamiques"), false);
  requete.Executer(enveloppe, QStringLiteral("SOAPAction: \"urn:InfosDynamiques-InfosDynamiquesPort#DemanderURLMiseAJour\"\r\n"
                                             "Content-Type: text/xml; charset=utf-8\r\n"));
  ASSERT_EQ(serveur.Demandes.size(), 1u);
  const TDemandeRecue& d = serveur.Demandes[0];
  EXPECT_EQ(d.Methode, QByteArray("POST"));
  EXPECT_EQ(d.Corps, enveloppe);
  EXPECT_EQ(d.Entete("SOAPAction"), QByteArray("\"urn:InfosDynamiques-InfosDynamiquesPort#DemanderURLMiseAJour\""));
  EXPECT_EQ(d.Entete("Content-Type"), QByteArray("text/xml; charset=utf-8"));
  EXPECT_EQ(requete.StatutReponse(), QStringLiteral("200"));
  EXPECT_EQ(requete.TypeMimeReponse(), QStringLiteral("text/xml"));
}

TEST(ClientHttp, EmptyBodiesAndOverlongHeaderValues) {
  const QByteArray long499(499, 'a');
  const QByteArray long500(500, 'b');
  TServeurTest serveur([&](const TDemandeRecue&) {
    return QByteArray("HTTP/1.1 204 No Content\r\nX-Court: ") + long499 + "\r\nX-Long: " + long500 + "\r\n\r\n";
  });
  TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port());
  TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), false);
  requete.Executer();
  EXPECT_TRUE(requete.Reponse().isEmpty());
  EXPECT_EQ(requete.StatutReponse(), QStringLiteral("204"));
  EXPECT_EQ(requete.LireEntete(QStringLiteral("X-Court")), QString::fromLatin1(long499));
  EXPECT_EQ(requete.LireEntete(QStringLiteral("X-Long")), QString());  // does not fit the buffer
  EXPECT_EQ(requete.TypeMimeReponse(), QString());
}

TEST(ClientHttp, BasicAuthorisationIsSentAsGiven) {
  const QByteArray attendu = "Basic " + QByteArray("élève:mot de passe").toBase64();
  TServeurTest serveur([&](const TDemandeRecue& d) {
    return d.Entete("Authorization") == attendu
               ? Reponse(200, "OK", "module")
               : Reponse(401, "Unauthorized", "", "WWW-Authenticate: Basic realm=\"modules\"\r\n");
  });
  TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port());
  TRequeteHttp sans(client, QStringLiteral("GET"), QStringLiteral("/fr.rcc"), false);
  sans.Executer();
  EXPECT_EQ(sans.StatutReponse(), QStringLiteral("401"));
  TRequeteHttp avec(client, QStringLiteral("GET"), QStringLiteral("/fr.rcc"), false);
  avec.Executer({}, QStringLiteral("Authorization: ") + QString::fromLatin1(attendu));
  EXPECT_EQ(avec.StatutReponse(), QStringLiteral("200"));
  EXPECT_EQ(avec.Reponse(), QByteArray("module"));
}

TEST(ClientHttp, MalformedHeaderLinesAreRefusedBeforeSending) {
  TServeurTest serveur([](const TDemandeRecue&) { return Reponse(200, "OK", ""); });
  TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port());
  for (const QString& lignes : {QStringLiteral("sans deux-points"), QStringLiteral(": valeur"),
                                QStringLiteral("Nom avec espace: v"), QStringLiteral("X-Injection: a\rHost: autre")}) {
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), false);
    QString message;
    EXPECT_EQ(CodeEchec([&] { requete.Executer({}, lignes); }, &message), ErreurHttpEnteteInvalide)
        << lignes.toStdString();
    EXPECT_EQ(message, QStringLiteral("Échec de la requête http (0x00002F79) : Entête HTTP invalide."));
  }
  EXPECT_TRUE(serveur.Demandes.empty());
}

TEST(ClientHttp, FailureMessages) {
  EXPECT_EQ(EExceptionWinhttp(0).Message(), QStringLiteral("Échec de la requête http"));
  EXPECT_EQ(EExceptionWinhttp(12153).Message(),
            QStringLiteral("Échec de la requête http (0x00002F79) : Entête HTTP invalide."));
  EXPECT_EQ(EExceptionWinhttp(12178).Message(),
            QStringLiteral("Échec de la requête http (0x00002F92) : Auncun proxy n'a pu être localisé pour "
                           "l'URL spécifiée."));
  EXPECT_EQ(EExceptionWinhttp(12999).Message(),
            QStringLiteral("Échec de la requête http (0x000032C7) : Erreur non précisée."));
  // A system text naming a URL never carries its user name and password.
  const QString m = EExceptionWinhttp(12029, QStringLiteral("Error transferring http://jean:secret@hote:81/x")).Message();
  EXPECT_FALSE(m.contains(QStringLiteral("secret"))) << m.toStdString();
  EXPECT_TRUE(m.contains(QStringLiteral("http://hote:81/x"))) << m.toStdString();
  EXPECT_EQ(UrlSansIdentifiants(QStringLiteral("https://jean:p%40ss@hote:8443/m/fr.rcc?a=b")),
            QStringLiteral("https://hote:8443/m/fr.rcc?a=b"));
  EXPECT_EQ(UrlSansIdentifiants(QUrl(QStringLiteral("http://jean@hote/"))), QStringLiteral("http://hote/"));
  EXPECT_EQ(UrlSansIdentifiants(QStringLiteral("http://hote/a@b")), QStringLiteral("http://hote/a@b"));

  // Credentials slipped into the server name make an invalid address, named without them.
  TClientHttp client(QStringLiteral("jean:secret@127.0.0.1"), 80);
  TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), false);
  QString message;
  EXPECT_EQ(CodeEchec([&] { requete.Executer(); }, &message), ErreurHttpUrlInvalide);
  EXPECT_FALSE(message.contains(QStringLiteral("secret"))) << message.toStdString();
}

TEST(ClientHttp, RefusedConnectionIsAFailure) {
  uint16_t port = 0;
  {
    QTcpServer ferme;
    ASSERT_TRUE(ferme.listen(QHostAddress::LocalHost, 0));
    port = ferme.serverPort();
  }
  TClientHttp client(QStringLiteral("127.0.0.1"), port);
  TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), false);
  QString message;
  EXPECT_EQ(CodeEchec([&] { requete.Executer(); }, &message), ErreurHttpConnexionImpossible);
  EXPECT_TRUE(message.startsWith(QStringLiteral("Échec de la requête http (0x00002EFD) : "))) << message.toStdString();
}

TEST(ClientHttp, ServerThatStopsAnsweringTimesOut) {
  TParametresCourts parametres(150, 150);
  struct {
    const char* Nom;
    QString Methode;
    QByteArray Corps;
    QByteArray Reponse;
    const char* Texte;
  } const cas[] = {
      // Nothing heard after a bodiless request: the connection time-out.
      {"get", QStringLiteral("GET"), {}, {}, "Le serveur n'a pas répondu"},
      // The body was taken in, then nothing: the transfer time-out.
      {"post", QStringLiteral("POST"), "<Demande/>", {}, "Aucune donnée"},
      // The answer stops half-way.
      {"moitie", QStringLiteral("GET"), {}, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\ndebut", "Aucune donnée"},
  };
  for (const auto& c : cas) {
    TServeurTest serveur([&](const TDemandeRecue&) { return c.Reponse; });
    TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port());
    TRequeteHttp requete(client, c.Methode, QStringLiteral("/"), false);
    QString message;
    EXPECT_EQ(CodeEchec([&] { requete.Executer(c.Corps); }, &message), ErreurHttpDelaiDepasse) << c.Nom;
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.Texte))) << c.Nom << ": " << message.toStdString();
    EXPECT_EQ(serveur.Demandes.size(), 1u) << c.Nom;
  }
}

TEST(ClientHttp, ServerThatNeverAcceptsTimesOutInConnection) {
  // A listening socket whose one-place accept queue is already full: the kernel drops the
  // next connection's SYN, so the connection never completes.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
  ASSERT_EQ(::listen(fd, 0), 0);
  socklen_t taille = sizeof adresse;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &taille), 0);
  const uint16_t port = ntohs(adresse.sin_port);
  QTcpSocket remplissage;
  remplissage.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(remplissage.waitForConnected(5000));

  TParametresCourts parametres(150, 60000);
  TClientHttp client(QStringLiteral("127.0.0.1"), port);
  TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), false);
  QString message;
  EXPECT_EQ(CodeEchec([&] { requete.Executer(); }, &message), ErreurHttpDelaiDepasse);
  EXPECT_TRUE(message.contains(QStringLiteral("Le serveur n'a pas répondu"))) << message.toStdString();
  remplissage.abort();
  ::close(fd);
}

TEST(ClientHttp, BodiesOverTheCapAreRefused) {
  TParametresCourts parametres(60000, 30000, 1000);
  struct {
    QByteArray Reponse;
    bool Accepte;
  } const cas[] = {
      {Reponse(200, "OK", QByteArray(1000, 'x')), true},
      {Reponse(200, "OK", QByteArray(1001, 'x')), false},  // announced by its length
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3e8\r\n" + QByteArray(1000, 'y') +
           "\r\n1\r\nz\r\n0\r\n\r\n",
       false},  // counted as it arrives
  };
  for (const auto& c : cas) {
    TServeurTest serveur([&](const TDemandeRecue&) { return c.Reponse; });
    TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port());
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), false);
    if (c.Accepte) {
      requete.Executer();
      EXPECT_EQ(requete.Reponse().size(), 1000);
    } else {
      QString message;
      EXPECT_EQ(CodeEchec([&] { requete.Executer(); }, &message), ErreurHttpReponseTropGrande);
      EXPECT_TRUE(message.contains(QStringLiteral("1000"))) << message.toStdString();
    }
  }
  // A body written to a stream is not held in memory and has no such cap.
  TServeurTest serveur([](const TDemandeRecue&) { return Reponse(200, "OK", QByteArray(5000, 'm')); });
  TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port());
  TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/fr.rcc"), false);
  QBuffer fichier;
  fichier.open(QIODevice::WriteOnly);
  requete.ExecuterVersFlux(fichier, {}, QStringLiteral("Authorization: Basic eDp5"));
  EXPECT_EQ(fichier.data(), QByteArray(5000, 'm'));
  EXPECT_TRUE(requete.Reponse().isEmpty());
  EXPECT_EQ(requete.StatutReponse(), QStringLiteral("200"));
}

TEST(ClientHttp, RedirectionsStayOnHttp) {
  TServeurTest autre([](const TDemandeRecue&) { return Reponse(200, "OK", "ailleurs"); });
  const QByteArray versAutre = "http://127.0.0.1:" + QByteArray::number(autre.Port()) + "/cible";
  TServeurTest serveur([&](const TDemandeRecue& d) {
    if (d.Chemin == "/ftp") return Reponse(302, "Found", "", "Location: ftp://jean:secret@127.0.0.1/x\r\n");
    if (d.Chemin == "/fichier") return Reponse(301, "Moved", "", "Location: file:///etc/passwd\r\n");
    if (d.Chemin == "/relatif") return Reponse(302, "Found", "ignored", "Location: /final\r\n");
    if (d.Chemin == "/autre") return Reponse(307, "Temporary", "", "Location: " + versAutre + "\r\n");
    if (d.Chemin == "/voir") return Reponse(303, "See Other", "", "Location: /final\r\n");
    if (d.Chemin == "/boucle") return Reponse(302, "Found", "", "Location: /boucle\r\n");
    return Reponse(200, "OK", "final " + d.Methode);
  });
  TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port());
  for (const char* chemin : {"/ftp", "/fichier"}) {
    TRequeteHttp requete(client, QStringLiteral("GET"), QString::fromLatin1(chemin), false);
    QString message;
    EXPECT_EQ(CodeEchec([&] { requete.Executer(); }, &message), ErreurHttpRedirectionImpossible) << chemin;
    EXPECT_FALSE(message.contains(QStringLiteral("secret"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("jean"))) << message.toStdString();
  }
  {
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/relatif"), false);
    requete.Executer();
    EXPECT_EQ(requete.StatutReponse(), QStringLiteral("200"));
    EXPECT_EQ(requete.Reponse(), QByteArray("final GET"));
  }
  {
    // Another server: the caller's credentials stay behind.
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/autre"), false);
    requete.Executer({}, QStringLiteral("Authorization: Basic eDp5\r\nX-Garde: oui"));
    EXPECT_EQ(requete.Reponse(), QByteArray("ailleurs"));
    ASSERT_EQ(autre.Demandes.size(), 1u);
    EXPECT_FALSE(autre.Demandes[0].AEntete("Authorization"));
    EXPECT_EQ(autre.Demandes[0].Entete("X-Garde"), QByteArray("oui"));
  }
  {
    TRequeteHttp requete(client, QStringLiteral("POST"), QStringLiteral("/voir"), false);
    requete.Executer("corps", QStringLiteral("Content-Type: text/plain\r\nAuthorization: Basic eDp5"));
    EXPECT_EQ(requete.Reponse(), QByteArray("final GET"));
    EXPECT_EQ(serveur.Demandes.back().Entete("Authorization"), QByteArray("Basic eDp5"));  // same server
  }
  {
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/boucle"), false);
    EXPECT_EQ(CodeEchec([&] { requete.Executer(); }), ErreurHttpRedirectionImpossible);
  }
}

TEST(ClientHttp, AnAnswerCutShortIsAFailure) {
  // 4,000 bytes announced, 1,500 sent, then the server closes: in memory and to a stream.
  TServeurTest serveur([](const TDemandeRecue&) { return Reponse(200, "OK", QByteArray(4000, 'c')).chopped(2500); });
  serveur.FermerApresReponse = true;
  TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port());
  {
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), false);
    EXPECT_EQ(CodeEchec([&] { requete.Executer(); }), ErreurHttpConnexionInterrompue);
  }
  TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), false);
  QBuffer fichier;
  fichier.open(QIODevice::WriteOnly);
  EXPECT_EQ(CodeEchec([&] { requete.ExecuterVersFlux(fichier); }), ErreurHttpConnexionInterrompue);
}

TEST(ClientHttp, LimitsOfOneRequest) {
  TServeurTest autre([](const TDemandeRecue&) { return Reponse(200, "OK", "ailleurs"); });
  const QByteArray versAutre = "http://127.0.0.1:" + QByteArray::number(autre.Port()) + "/cible";
  TServeurTest serveur([&](const TDemandeRecue& d) {
    if (d.Chemin == "/gros") return Reponse(200, "OK", QByteArray(3000, 'g'));
    if (d.Chemin == "/morceaux")
      return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7d0\r\n" + QByteArray(2000, 'c') +
             "\r\n7d0\r\n" + QByteArray(2000, 'c') + "\r\n0\r\n\r\n";
    if (d.Chemin == "/autre") return Reponse(302, "Found", "", "Location: " + versAutre + "\r\n");
    if (d.Chemin == "/ici") return Reponse(302, "Found", "", "Location: /gros\r\n");
    return Reponse(404, "Not Found", "");
  });
  TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port());
  TLimitesRequeteHttp limites;
  limites.TailleMaximaleReponse = 2500;
  // The request's own cap holds for a stream, announced or counted as it arrives.
  for (const char* chemin : {"/gros", "/morceaux"}) {
    TRequeteHttp requete(client, QStringLiteral("GET"), QString::fromLatin1(chemin), false);
    requete.DefinirLimites(limites);
    QBuffer fichier;
    fichier.open(QIODevice::WriteOnly);
    EXPECT_EQ(CodeEchec([&] { requete.ExecuterVersFlux(fichier); }), ErreurHttpReponseTropGrande) << chemin;
    EXPECT_LE(fichier.data().size(), 2500) << chemin;
  }
  // Progress: bytes received against bytes announced, up to the whole body.
  {
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/gros"), false);
    std::vector<std::pair<qint64, qint64>> etapes;
    requete.DefinirProgression([&](qint64 recus, qint64 annonces) { etapes.emplace_back(recus, annonces); });
    QBuffer fichier;
    fichier.open(QIODevice::WriteOnly);
    requete.ExecuterVersFlux(fichier);
    ASSERT_FALSE(etapes.empty());
    EXPECT_EQ(etapes.back(), std::make_pair(qint64(3000), qint64(3000)));
    for (size_t i = 1; i < etapes.size(); ++i) EXPECT_GT(etapes[i].first, etapes[i - 1].first);
  }
  // Redirections kept to the same origin: another server is refused, the same one followed.
  limites = {};
  limites.RedirectionsMemeOrigine = true;
  {
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/autre"), false);
    requete.DefinirLimites(limites);
    EXPECT_EQ(CodeEchec([&] { requete.Executer(); }), ErreurHttpRedirectionImpossible);
    EXPECT_TRUE(autre.Demandes.empty());
  }
  {
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/ici"), false);
    requete.DefinirLimites(limites);
    requete.Executer();
    EXPECT_EQ(requete.Reponse().size(), 3000);
  }
  // No redirection at all.
  limites.RedirectionsMaximales = 0;
  TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/ici"), false);
  requete.DefinirLimites(limites);
  EXPECT_EQ(CodeEchec([&] { requete.Executer(); }), ErreurHttpRedirectionImpossible);
}

}  // namespace

namespace {

// An asynchronous client's waiting object that records what it is told, and the event loop's
// depth at each call.
struct TAttenteEssai {
  IPtr<TAttenteRetourFonctions> Attente = Creer<TAttenteRetourFonctions>();
  int Attentes = 0;
  int Signaux = 0;
  int ProfondeurAuSignal = -1;
  qint64 DerniereProgression = -1;
  std::function<void(TRequeteHttp&)> ApresSignal;

  TAttenteEssai() {
    Attente->SurAttente = [this](TRequeteHttp&) { ++Attentes; };
    Attente->SurSignal = [this](TRequeteHttp& r) {
      ++Signaux;
      ProfondeurAuSignal = QThread::currentThread()->loopLevel();
      if (ApresSignal) ApresSignal(r);
    };
    Attente->SurProgression = [this](TRequeteHttp&, qint64 recus, qint64) { DerniereProgression = recus; };
  }
  // Runs the test's one event loop until the end is told (bounded).
  bool AttendreSignal() {
    QEventLoop boucle;
    QTimer borne;
    borne.setSingleShot(true);
    QObject::connect(&borne, &QTimer::timeout, &boucle, &QEventLoop::quit);
    borne.start(20000);
    const auto avant = ApresSignal;
    ApresSignal = [&, avant](TRequeteHttp& r) {
      if (avant) avant(r);
      boucle.quit();
    };
    if (Signaux == 0) boucle.exec();
    ApresSignal = avant;
    return Signaux > 0;
  }
};

TEST(ClientHttpAsynchrone, LaReponseArriveParLaBoucleSansBoucleImbriquee) {
  TServeurTest serveur([](const TDemandeRecue& d) {
    if (d.Chemin == "/redirige") return Reponse(302, "Found", "", "Location: /corps\r\n");
    return Reponse(200, "OK", QByteArray(5000, 'c'), "Content-Type: text/plain\r\n");
  });
  TAttenteEssai essai;
  TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port(), essai.Attente);
  TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/redirige"), false);
  requete.Executer();
  // Executer has returned before anything was sent or read: the wait is the event loop's.
  EXPECT_EQ(essai.Attentes, 1);
  EXPECT_EQ(essai.Signaux, 0);
  EXPECT_TRUE(requete.EnCours());
  EXPECT_FALSE(requete.Traitee());
  EXPECT_TRUE(serveur.Demandes.empty());
  const int profondeur = QThread::currentThread()->loopLevel();
  ASSERT_TRUE(essai.AttendreSignal());
  EXPECT_EQ(essai.Signaux, 1);
  // Told from the test's own loop (one level down), never from a loop of the request's.
  EXPECT_EQ(essai.ProfondeurAuSignal, profondeur + 1);
  EXPECT_TRUE(requete.Traitee());
  EXPECT_FALSE(requete.Erreur());
  EXPECT_FALSE(requete.EnCours());
  EXPECT_NO_THROW(requete.VerifierResultat());
  EXPECT_EQ(requete.StatutReponse(), QStringLiteral("200"));
  EXPECT_EQ(requete.Reponse(), QByteArray(5000, 'c'));
  EXPECT_EQ(essai.DerniereProgression, 5000);
  ASSERT_EQ(serveur.Demandes.size(), 2u);  // the redirection followed
  EXPECT_EQ(serveur.Demandes[1].Chemin, QByteArray("/corps"));
}

TEST(ClientHttpAsynchrone, EchecsDitsParLeSignal) {
  quint16 ferme = 0;
  {
    QTcpServer libre;
    ASSERT_TRUE(libre.listen(QHostAddress::LocalHost, 0));
    ferme = libre.serverPort();
  }
  TServeurTest gros([](const TDemandeRecue&) { return Reponse(200, "OK", QByteArray(3000, 'g')); });
  TServeurTest muet([](const TDemandeRecue&) { return QByteArray(); });
  const TParametresCourts courts(300, 300, 1000);
  const struct {
    const char* Cas;
    uint16_t Port;
    uint32_t Code;
  } cas[] = {
      {"nobody listening", ferme, ErreurHttpConnexionImpossible},
      {"answer over the cap", gros.Port(), ErreurHttpReponseTropGrande},
      {"server silent", muet.Port(), ErreurHttpDelaiDepasse},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Cas);
    TAttenteEssai essai;
    TClientHttp client(QStringLiteral("127.0.0.1"), c.Port, essai.Attente);
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/x"), false);
    requete.Executer();
    ASSERT_TRUE(essai.AttendreSignal());
    EXPECT_EQ(essai.Signaux, 1);
    EXPECT_TRUE(requete.Erreur());
    EXPECT_FALSE(requete.Traitee());
    EXPECT_EQ(requete.CodeErreur(), c.Code);
    EXPECT_EQ(CodeEchec([&] { requete.VerifierResultat(); }), c.Code);
  }
}

TEST(ClientHttpAsynchrone, UneRequeteAbandonneeOuDetruiteNEstPlusSignalee) {
  TServeurTest serveur([](const TDemandeRecue&) { return Reponse(200, "OK", "x"); });
  TAttenteEssai essai;
  TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port(), essai.Attente);
  {
    TRequeteHttp detruite(client, QStringLiteral("GET"), QStringLiteral("/a"), false);
    detruite.Executer();
  }
  TRequeteHttp annulee(client, QStringLiteral("GET"), QStringLiteral("/b"), false);
  annulee.Executer();
  annulee.Annuler();
  EXPECT_FALSE(annulee.EnCours());
  // A request destroyed from inside its own end notice is fine too.
  auto detruiteAuSignal = std::make_unique<TRequeteHttp>(client, QStringLiteral("GET"), QStringLiteral("/c"), false);
  essai.ApresSignal = [&](TRequeteHttp&) { detruiteAuSignal.reset(); };
  detruiteAuSignal->Executer();
  ASSERT_TRUE(essai.AttendreSignal());
  EXPECT_EQ(detruiteAuSignal, nullptr);
  QEventLoop boucle;
  QTimer::singleShot(100, &boucle, &QEventLoop::quit);
  boucle.exec();
  EXPECT_EQ(essai.Signaux, 1);
}

TEST(ClientHttpAsynchrone, PasDeRequeteSynchroneTantQueDesExtremitesVivent) {
  TServeurTest serveur([](const TDemandeRecue&) { return Reponse(200, "OK", "x"); });
  TClientHttp synchrone(QStringLiteral("127.0.0.1"), serveur.Port());
  EXPECT_FALSE(RequetesSynchronesInterdites());
  {
    const TInterdictionRequetesSynchrones extremite;
    EXPECT_TRUE(RequetesSynchronesInterdites());
    TRequeteHttp refusee(synchrone, QStringLiteral("GET"), QStringLiteral("/"), false);
    EXPECT_EQ(CodeEchec([&] { refusee.Executer(); }), ErreurHttpSynchroneInterdite);
    EXPECT_TRUE(serveur.Demandes.empty());
    // The asynchronous mode is the one that runs meanwhile.
    TAttenteEssai essai;
    TClientHttp asynchrone(QStringLiteral("127.0.0.1"), serveur.Port(), essai.Attente);
    TRequeteHttp permise(asynchrone, QStringLiteral("GET"), QStringLiteral("/"), false);
    permise.Executer();
    ASSERT_TRUE(essai.AttendreSignal());
    EXPECT_EQ(permise.Reponse(), QByteArray("x"));
  }
  EXPECT_FALSE(RequetesSynchronesInterdites());
  TRequeteHttp apres(synchrone, QStringLiteral("GET"), QStringLiteral("/"), false);
  apres.Executer();
  EXPECT_EQ(apres.Reponse(), QByteArray("x"));
}

}  // namespace
