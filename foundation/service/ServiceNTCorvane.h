#pragma once
// Running as a service: the program started with the switch "svc" ("-svc" or "/svc", in any
// case, anywhere after the program's path) keeps its normal main thread and event loop; a
// stop request from the service manager (SIGTERM, or SIGINT) ends the message loop, and the
// program then shuts down in order. When $NOTIFY_SOCKET is set, the service manager is told
// "READY=1" when the service runs and "STOPPING=1" when it stops.
//
// The object also carries the service's identity for the installation (ServiceControlManager.h).
// Main thread only.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "platform/ServiceSystemd.h"

class TArretSignaux;

// States reported to the service manager.
enum : uint32_t {
  SERVICE_STOPPED = 1,
  SERVICE_START_PENDING = 2,
  SERVICE_STOP_PENDING = 3,
  SERVICE_RUNNING = 4,
};
// The one control the service accepts.
constexpr uint32_t SERVICE_CONTROL_STOP = 1;

class TServiceNTCorvane {
 public:
  // `arguments` is the whole command line, the program's path first.
  explicit TServiceNTCorvane(const QStringList& arguments);
  ~TServiceNTCorvane();
  TServiceNTCorvane(const TServiceNTCorvane&) = delete;
  TServiceNTCorvane& operator=(const TServiceNTCorvane&) = delete;

  // Whether the command line holds the switch "svc".
  [[nodiscard]] static bool ArgumentsDemandentService(const QStringList& arguments);

  // Starts the hosting: the stop request handler, then Main.
  void Demarrer();
  // When no stop has been reported yet, acts as a stop request.
  void Arreter();
  // Ends the hosting: the stop request handler is removed and the state is stopped.
  void ArreterThreadService();
  // Reports the service running.
  void Main();
  // The control handler: the stop control reports stop-pending, sets ArretEnCours, ends the
  // application's message loop (TApplicationBibliotheque::Terminate) and the event loops
  // running now; every other control is ignored.
  void CtrlHandler(uint32_t code);

  [[nodiscard]] bool EstLance() const { return FEstLance; }
  [[nodiscard]] bool ArretEnCours() const { return FArretEnCours; }
  [[nodiscard]] uint32_t EtatCourant() const { return FEtat; }

  [[nodiscard]] const QString& Identifiant() const { return FIdentifiant; }
  void SetIdentifiant(const QString& v) { FIdentifiant = v; }
  [[nodiscard]] const QString& Titre() const { return FTitre; }
  void SetTitre(const QString& v) { FTitre = v; }
  // "Corvane - " followed by the title.
  [[nodiscard]] QString NomAffichage() const { return QStringLiteral("Corvane - ") + FTitre; }
  [[nodiscard]] const QString& Description() const { return FDescription; }
  void SetDescription(const QString& v) { FDescription = v; }
  // Extra arguments placed before the service switch on the service's command line, one
  // list item per argument (never a text to be split).
  [[nodiscard]] const QStringList& ParametresLigneDeCommande() const { return FParametresLigneDeCommande; }
  void SetParametresLigneDeCommande(const QStringList& v) { FParametresLigneDeCommande = v; }
  [[nodiscard]] const QString& NomGroupe() const { return FNomGroupe; }
  void SetGroupe(const QString& v) { FNomGroupe = v; }
  // Secrets the installed service receives as credentials ($CREDENTIALS_DIRECTORY/<name>,
  // read with LireCredentialService), never on its command line. Setting a name again
  // replaces its value.
  [[nodiscard]] const QList<TSecretService>& Secrets() const { return FSecrets; }
  void DefinirSecret(const QString& nom, const QByteArray& valeur);

 private:
  void Signaler(uint32_t etat);

  QString FIdentifiant;
  QString FTitre;
  QString FDescription;
  QStringList FParametresLigneDeCommande;
  QString FNomGroupe;
  QList<TSecretService> FSecrets;
  bool FArretEnCours = false;
  bool FEstLance = false;
  uint32_t FEtat = 0;
  std::unique_ptr<TArretSignaux> FArretSignaux;  // while hosting
};

// The program's service object, created at first use from the application's arguments.
TServiceNTCorvane& ServiceNTCorvane();
