#pragma once
// A printer of the tests' own: a private CUPS scheduler (cupsd, its configuration and spool in
// a temporary folder, listening on a unix socket of that folder only) with one queue,
// "VirtualPDF", the system's default for this process. Its backend keeps each job as sent
// (the PDF that Qt's print support makes) with its title, in the folder Sorties().

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QProcess;

class TImprimanteVirtuelle {
 public:
  TImprimanteVirtuelle();
  ~TImprimanteVirtuelle();
  TImprimanteVirtuelle(const TImprimanteVirtuelle&) = delete;
  TImprimanteVirtuelle& operator=(const TImprimanteVirtuelle&) = delete;

  // Empty when the printer is ready; else why not (a missing program, a scheduler that did
  // not start), for the tests to skip with.
  [[nodiscard]] const QString& Raison() const { return FRaison; }
  [[nodiscard]] QString Sorties() const;
  // The captured jobs' documents, by job number, once there are at least n (waits for them,
  // within a bound of a minute: fewer when the scheduler failed).
  QStringList AttendreTravaux(int n);
  // The title of a captured job's document.
  [[nodiscard]] static QString Titre(const QString& document);
  // Every job the scheduler knows, finished or not.
  [[nodiscard]] int NombreTravaux() const;

 private:
  bool Demarrer();
  [[nodiscard]] QStringList Documents() const;

  QTemporaryDir FDossier;
  std::unique_ptr<QProcess> FCupsd;
  QString FSocket;
  QString FRaison;
};

// A program's output (stdout), or nothing when it cannot be run.
QString SortieProgramme(const QString& programme, const QStringList& arguments);
