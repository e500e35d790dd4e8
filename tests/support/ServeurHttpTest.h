#pragma once
// An HTTP/1.1 server on 127.0.0.1 (ephemeral port) for the tests of HTTP clients: it reads
// whole requests and answers each with what the test's responder returns.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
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

  explicit TServeurTest(TRepondeur repondeur) : FRepondeur(std::move(repondeur)) {
    EXPECT_TRUE(FServeur.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&FServeur, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = FServeur.nextPendingConnection()) {
        auto tampon = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, tampon] {
          tampon->append(s->readAll());
          Traiter(*s, *tampon);
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }

  [[nodiscard]] uint16_t Port() const { return FServeur.serverPort(); }
  std::vector<TDemandeRecue> Demandes;
  // Closes each connection once its answer is written (an answer cut short stays cut).
  bool FermerApresReponse = false;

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
      const QByteArray reponse = FRepondeur(d);
      if (!reponse.isEmpty()) s.write(reponse);
      if (FermerApresReponse) {
        s.disconnectFromHost();
        return;
      }
    }
  }

  QTcpServer FServeur;
  TRepondeur FRepondeur;
};

inline QByteArray Reponse(int statut, const QByteArray& texte, const QByteArray& corps, const QByteArray& entetes = {}) {
  return "HTTP/1.1 " + QByteArray::number(statut) + " " + texte + "\r\n" + entetes +
         "Content-Length: " + QByteArray::number(corps.size()) + "\r\n\r\n" + corps;
}

