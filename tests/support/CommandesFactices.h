#pragma once
// PATH pointed at a temporary folder for the life of the object, where tests put shell scripts
// standing in for system commands (pkexec, ...). The system folders follow it unless asked
// otherwise, so the scripts can use the usual tools. Restores PATH at the end.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TCommandesFactices {
 public:
  explicit TCommandesFactices(bool avecDossiersSysteme = true);
  ~TCommandesFactices();
  TCommandesFactices(const TCommandesFactices&) = delete;
  TCommandesFactices& operator=(const TCommandesFactices&) = delete;

  // An executable "#!/bin/sh" script `nom` with that body; in it, "$0" is its own path.
  void Script(const QString& nom, const QByteArray& corps) const;
  [[nodiscard]] QString Fichier(const QString& nom) const { return FDossier.filePath(nom); }
  // The content of a file of the folder, empty when absent.
  [[nodiscard]] QByteArray Lire(const QString& nom) const;

  // A pkexec that writes its arguments, each in brackets, into "pkexec.arguments", then
  // `erreurs` on its error output, and ends with `code`.
  void Pkexec(int code, const QByteArray& erreurs = {}) const;

 private:
  QTemporaryDir FDossier;
  QByteArray FAncienPath;
};
