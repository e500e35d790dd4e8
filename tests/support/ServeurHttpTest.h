#pragma once
// An HTTP/1.1 server on 127.0.0.1 (ephemeral port) for the tests of HTTP clients: it reads
// whole requests and answers each with what the test's responder returns; over TLS when given
// a server configuration (TCertificatTest makes a self-signed one for 127.0.0.1).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

// A request as the test server read it.
struct TDemandeRecue {
  QByteArray Methode;
  QByteArray Chemin;
  QList<QPair<QByteArray, QByteArray>> Entetes;
  QByteArray Corps;

  [[nodiscard]] QByteArray Entete(QByteArrayView nom) const {
    for (const auto& [n, v] : Entetes)
      if (n.compare(nom, Qt::CaseInsensitive) == 0) return v;
    return {};
  }
  [[nodiscard]] bool AEntete(QByteArrayView nom) const {
    for (const auto& e : Entetes)
      if (e.first.compare(nom, Qt::CaseInsensitive) == 0) return true;
    return false;
  }
};

// An HTTP/1.1 server on 127.0.0.1 (ephemeral port) that reads whole requests and answers each
// with what the test's responder returns (nothing: the request stays unanswered).
class TServeurTest {
 public:
  using TRepondeur = std::function<QByteArray(const TDemandeRecue&)>;

  explicit TServeurTest(TRepondeur repondeur, const QSslConfiguration* tls = nullptr) : FRepondeur(std::move(repondeur)) {
    if (tls != nullptr) {
      auto* serveur = new QSslServer;
      serveur->setSslConfiguration(*tls);
      FServeur.reset(serveur);
    } else {
      FServeur = std::make_unique<QTcpServer>();
    }
    EXPECT_TRUE(FServeur->listen(QHostAddress::LocalHost, 0));
    QObject::connect(FServeur.get(), &QTcpServer::pendingConnectionAvailable, [this] {
      while (QTcpSocket* s = FServeur->nextPendingConnection()) {
        auto tampon = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, tampon] {
          tampon->append(s->readAll());
          Traiter(*s, *tampon);
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }

  [[nodiscard]] uint16_t Port() const { return FServeur->serverPort(); }
  std::vector<TDemandeRecue> Demandes;
  // Closes each connection once its answer is written (an answer cut short stays cut).
  bool FermerApresReponse = false;
  // Answers after this many milliseconds (0: at once).
  int DelaiReponseMs = 0;
  // Called as each request is read (tests look at the event loop's depth there).
  std::function<void(const TDemandeRecue&)> SurDemande;

 private:
  void Traiter(QTcpSocket& s, QByteArray& tampon) {
    for (;;) {
      const qsizetype fin = tampon.indexOf("\r\n\r\n");
      if (fin < 0) return;
      TDemandeRecue d;
      const QList<QByteArray> lignes = tampon.left(fin).split('\n');
      const QList<QByteArray> premiere = lignes[0].trimmed().split(' ');
      d.Methode = premiere.value(0);
      d.Chemin = premiere.value(1);
      qsizetype longueur = 0;
      for (qsizetype i = 1; i < lignes.size(); ++i) {
        const QByteArray l = lignes[i].trimmed();
        const qsizetype p = l.indexOf(':');
        d.Entetes.append({l.left(p).trimmed(), l.mid(p + 1).trimmed()});
        if (l.left(p).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0) longueur = l.mid(p + 1).trimmed().toLongLong();
      }
      if (tampon.size() < fin + 4 + longueur) return;
      d.Corps = tampon.mid(fin + 4, longueur);
      tampon.remove(0, fin + 4 + longueur);
      Demandes.push_back(d);
      if (SurDemande) SurDemande(d);
      const QByteArray reponse = FRepondeur(d);
      if (DelaiReponseMs > 0) {
        QPointer<QTcpSocket> socket(&s);
        const bool fermer = FermerApresReponse;
        QTimer::singleShot(DelaiReponseMs, &s, [socket, reponse, fermer] {
          if (socket == nullptr) return;
          if (!reponse.isEmpty()) socket->write(reponse);
          if (fermer) socket->disconnectFromHost();
        });
        continue;
      }
      if (!reponse.isEmpty()) s.write(reponse);
      if (FermerApresReponse) {
        s.disconnectFromHost();
        return;
      }
    }
  }

  std::unique_ptr<QTcpServer> FServeur;
  TRepondeur FRepondeur;
};

// A self-signed certificate for 127.0.0.1 (made with the openssl command), its server
// configuration, and the trust of it by the program's TLS clients while the object lives.
class TCertificatTest {
 public:
  TCertificatTest() {
    EXPECT_TRUE(FDossier.isValid());
    const QString cle = FDossier.filePath(QStringLiteral("cle.pem"));
    const QString certificat = FDossier.filePath(QStringLiteral("certificat.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), cle,
                   QStringLiteral("-out"), certificat});
    EXPECT_TRUE(openssl.waitForFinished(30000));
    EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    QFile c(certificat);
    QFile k(cle);
    EXPECT_TRUE(c.open(QIODevice::ReadOnly) && k.open(QIODevice::ReadOnly));
    Certificat = QSslCertificate(c.readAll(), QSsl::Pem);
    Serveur = QSslConfiguration::defaultConfiguration();
    Serveur.setLocalCertificate(Certificat);
    Serveur.setPrivateKey(QSslKey(k.readAll(), QSsl::Ec, QSsl::Pem));
    Serveur.setPeerVerifyMode(QSslSocket::VerifyNone);
    FAvant = QSslConfiguration::defaultConfiguration();
  }
  ~TCertificatTest() { QSslConfiguration::setDefaultConfiguration(FAvant); }
  TCertificatTest(const TCertificatTest&) = delete;
  TCertificatTest& operator=(const TCertificatTest&) = delete;

  // The program's clients trust the certificate (or no longer do).
  void Approuver(bool oui) {
    QSslConfiguration c = FAvant;
    if (oui) c.addCaCertificate(Certificat);
    QSslConfiguration::setDefaultConfiguration(c);
  }

  QSslCertificate Certificat;
  QSslConfiguration Serveur;

 private:
  QTemporaryDir FDossier;
  QSslConfiguration FAvant;
};

inline QByteArray Reponse(int statut, const QByteArray& texte, const QByteArray& corps, const QByteArray& entetes = {}) {
  return "HTTP/1.1 " + QByteArray::number(statut) + " " + texte + "\r\n" + entetes +
         "Content-Length: " + QByteArray::number(corps.size()) + "\r\n\r\n" + corps;
}

