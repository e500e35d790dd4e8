#pragma once
// The system journal: syslog messages sent as datagrams to the local syslog socket
// (/dev/log by default; settable, so that tests can listen on a socket of their own).
//
// Each message is one datagram in the local syslog form "<PRI>Mmm dd hh:mm:ss TAG[PID]: MSG".
// Sending never blocks and never raises: a message the socket does not take is dropped and
// reported by the result. Main thread only.

#include <QDateTime>
#include <QString>
#include <functional>

class TEcrivainSyslog {
 public:
  // Facilities and severities of the syslog protocol.
  enum TFacilite : int { FaciliteUtilisateur = 1, FaciliteAuthPriv = 10 };
  enum TGravite : int {
    GraviteErreur = 3,
    GraviteAvertissement = 4,
    GraviteNotice = 5,
    GraviteInformation = 6
  };

  // Longest message text sent, in UTF-8 bytes; a longer one is cut.
  static constexpr int TailleMaxMessage = 16 * 1024;

  // `etiquette` names the program in every message (the syslog tag).
  explicit TEcrivainSyslog(QString etiquette);
  ~TEcrivainSyslog();
  TEcrivainSyslog(const TEcrivainSyslog&) = delete;
  TEcrivainSyslog& operator=(const TEcrivainSyslog&) = delete;

  // The socket path writers created from now on use ("/dev/log" at start).
  static void DefinirCheminSocketParDefaut(const QString& chemin);
  [[nodiscard]] static QString CheminSocketParDefaut();

  void DefinirCheminSocket(const QString& chemin) { FCheminSocket = chemin; }
  [[nodiscard]] const QString& CheminSocket() const { return FCheminSocket; }
  // The clock of the messages' time stamps (local time).
  void DefinirHorloge(std::function<QDateTime()> horloge) { FHorloge = std::move(horloge); }

  // Sends one message; false when the socket did not take it.
  bool Ecrire(TFacilite facilite, TGravite gravite, const QString& message);

  // The datagram of a message (without sending it).
  [[nodiscard]] QByteArray Datagramme(TFacilite facilite, TGravite gravite, const QString& message) const;

 private:
  QString FEtiquette;
  QString FCheminSocket;
  std::function<QDateTime()> FHorloge;
  int FDescripteur = -1;
};
