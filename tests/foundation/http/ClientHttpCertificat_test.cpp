// The client certificate of a request: a local https server on 127.0.0.1 that requires a
// certificate signed by its test authority. The authority, the server's and the client's
// certificates are made for each run with the openssl command, in a temporary folder.
#include "foundation/http/ClientHttp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// The test authority and the certificates it signs, made with openssl.
class TCertificatsTest {
 public:
  TCertificatsTest() {
    if (!FDossier.isValid()) return;
    QFile ext(Chemin("ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\n") <= 0) return;
    ext.close();
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    Valide = Openssl(QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                                                                    "-subj", "/CN=AC-essai"}) &&
             Signer(ec, "serveur", "/CN=127.0.0.1", true) && Signer(ec, "client", "/CN=client-essai", false) &&
             Openssl({"pkey", "-in", "client.key", "-aes128", "-passout", "pass:phrase-essai", "-out",
                      "client-chiffre.key"});
  }
  [[nodiscard]] QString Chemin(const QString& nom) const { return FDossier.filePath(nom); }
  [[nodiscard]] QByteArray Lire(const QString& nom) const {
    QFile f(Chemin(nom));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  bool Valide = false;

 private:
  bool Openssl(const QStringList& arguments) {
    QProcess p;
    p.setWorkingDirectory(FDossier.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      ADD_FAILURE() << "openssl " << arguments.join(u' ').toStdString() << ": " << p.readAll().toStdString();
      return false;
    }
    return true;
  }
  bool Signer(const QStringList& ec, const QString& nom, const QString& sujet, bool adresse) {
    QStringList signature = {"x509", "-req", "-in", nom + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                             "-CAcreateserial", "-out", nom + ".pem", "-days", "2"};
    if (adresse) signature += QStringList{"-extfile", "ext.cnf"};
    return Openssl(QStringList{"req"} + ec + QStringList{"-keyout", nom + ".key", "-out", nom + ".csr", "-subj", sujet}) &&
           Openssl(signature);
  }
  QTemporaryDir FDossier;
};

// An https server on 127.0.0.1 that asks for a client certificate and answers each request
// with the certificate's common name.
class TServeurTlsExigeant : public QTcpServer {
 public:
  explicit TServeurTlsExigeant(const TCertificatsTest& c)
      : FCertificat(c.Lire("serveur.pem"), QSsl::Pem),
        FCle(c.Lire("serveur.key"), QSsl::Ec, QSsl::Pem),
        FAutorite(c.Lire("ca.pem"), QSsl::Pem) {
    listen(QHostAddress::LocalHost, 0);
  }
  [[nodiscard]] uint16_t Port() const { return serverPort(); }
  QStringList ClientsServis;

 protected:
  void incomingConnection(qintptr descripteur) override {
    auto* s = new QSslSocket(this);
    if (!s->setSocketDescriptor(descripteur)) return;
    QSslConfiguration tls = s->sslConfiguration();
    tls.setLocalCertificate(FCertificat);
    tls.setPrivateKey(FCle);
    tls.setCaCertificates({FAutorite});
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    s->setSslConfiguration(tls);
    auto recu = std::make_shared<QByteArray>();
    connect(s, &QSslSocket::readyRead, this, [this, s, recu] {
      *recu += s->readAll();
      if (!recu->contains("\r\n\r\n")) return;
      const QByteArray nom = s->peerCertificate().subjectInfo(QSslCertificate::CommonName).value(0).toUtf8();
      ClientsServis << QString::fromUtf8(nom);
      s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(nom.size()) +
               "\r\nConnection: close\r\n\r\n" + nom);
      s->disconnectFromHost();
    });
    connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
    s->startServerEncryption();
  }

 private:
  QSslCertificate FCertificat;
  QSslKey FCle;
  QSslCertificate FAutorite;
};

// The test authority trusted by the program's requests for the length of a test.
class TAutoriteDeConfiance {
 public:
  explicit TAutoriteDeConfiance(const QSslCertificate& autorite) {
    QSslConfiguration c = FAvant;
    c.addCaCertificate(autorite);
    QSslConfiguration::setDefaultConfiguration(c);
  }
  ~TAutoriteDeConfiance() { QSslConfiguration::setDefaultConfiguration(FAvant); }

 private:
  QSslConfiguration FAvant = QSslConfiguration::defaultConfiguration();
};

TEST(ClientHttpCertificat, LeServeurExigeantServeLeClientQuiPresenteSonCertificat) {
  if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS back-end";
  const TCertificatsTest certificats;
  ASSERT_TRUE(certificats.Valide);
  const TAutoriteDeConfiance confiance(QSslCertificate(certificats.Lire("ca.pem"), QSsl::Pem));
  TServeurTlsExigeant serveur(certificats);
  ASSERT_TRUE(serveur.isListening());
  const QString cle = certificats.Chemin("client.key");
  const QString cleChiffree = certificats.Chemin("client-chiffre.key");
  const QString certificat = certificats.Chemin("client.pem");
  // `certificat`/`cle` empty: none given. `codeAjout`: the failure of AjouterCertificatClient;
  // `servi`: the request reaches the server.
  const struct {
    const char* nom;
    QString certificat, cle;
    QByteArray phrase;
    uint32_t codeAjout;
    bool servi;
  } cas[] = {
      {"sans certificat", {}, {}, {}, 0, false},
      {"certificat et clé", certificat, cle, {}, 0, true},
      {"clé chiffrée et sa phrase", certificat, cleChiffree, "phrase-essai", 0, true},
      {"clé chiffrée, mauvaise phrase", certificat, cleChiffree, "autre", ErreurHttpCertificatSansCle, false},
      {"clé absente", certificat, certificats.Chemin("absente.key"), {}, ErreurHttpCertificatSansCle, false},
      {"certificat illisible", certificats.Chemin("ext.cnf"), cle, {}, ErreurHttpEchecSecurite, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    serveur.ClientsServis.clear();
    TClientHttp client(QStringLiteral("127.0.0.1"), serveur.Port());
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/qui"), true);
    if (!c.certificat.isEmpty()) {
      try {
        requete.AjouterCertificatClient(c.certificat, c.cle, c.phrase);
        EXPECT_EQ(c.codeAjout, 0u);
      } catch (const EExceptionWinhttp& e) {
        EXPECT_EQ(e.Code(), c.codeAjout);
        continue;
      }
    }
    if (c.servi) {
      requete.Executer();
      EXPECT_EQ(requete.StatutReponse(), QStringLiteral("200"));
      EXPECT_EQ(requete.Reponse(), QByteArray("client-essai"));
      EXPECT_EQ(serveur.ClientsServis, QStringList{QStringLiteral("client-essai")});
    } else {
      EXPECT_THROW(requete.Executer(), EExceptionWinhttp);
      EXPECT_TRUE(serveur.ClientsServis.isEmpty());
    }
  }
}

}  // namespace
