/*
 * Builds a command folder, makes it the PATH, and writes scripts and reads their traces there.
 */
#include "support/CommandesFactices.h"

#include <QFile>

TCommandesFactices::TCommandesFactices(bool avecDossiersSysteme) : FAncienPath(qgetenv("PATH")) {
  QByteArray chemin = QFile::encodeName(FDossier.path());
  if (avecDossiersSysteme) chemin += ":/usr/bin:/bin";
  qputenv("PATH", chemin);
}

TCommandesFactices::~TCommandesFactices() { qputenv("PATH", FAncienPath); }

void TCommandesFactices::Script(const QString& nom, const QByteArray& corps) const {
  QFile f(FDossier.filePath(nom));
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write("#!/bin/sh\n" + corps);
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray TCommandesFactices::Lire(const QString& nom) const {
  QFile f(FDossier.filePath(nom));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Called with "id" and "-u", the script leaves "[id][-u]". The error text goes through a file, so
// its bytes need no shell quoting.
void TCommandesFactices::Pkexec(int code, const QByteArray& erreurs) const {
  QFile messages(FDossier.filePath(QStringLiteral("pkexec.erreurs")));
  if (messages.open(QIODevice::WriteOnly)) messages.write(erreurs);
  messages.close();
  Script(QStringLiteral("pkexec"),
         "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.arguments\"\n"
         "cat \"$0.erreurs\" >&2\n"
         "exit " +
             QByteArray::number(code) + "\n");
}
