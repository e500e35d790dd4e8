#pragma once
// A syslog socket of the test's own: a datagram socket bound in a temporary folder, made the
// default path of the syslog writers while the object lives.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

class TEcouteSyslog {
 public:
  TEcouteSyslog();
  ~TEcouteSyslog();
  TEcouteSyslog(const TEcouteSyslog&) = delete;
  TEcouteSyslog& operator=(const TEcouteSyslog&) = delete;

  [[nodiscard]] QString Chemin() const { return FDossier.filePath(QStringLiteral("log")); }
  // Every datagram received so far (a datagram to a local socket is queued when sent).
  [[nodiscard]] QList<QByteArray> Recevoir();

 private:
  QTemporaryDir FDossier;
  QString FCheminPrecedent;
  int FDescripteur = -1;
};
