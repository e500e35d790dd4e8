/*
 * Formats syslog lines and sends them over a Unix datagram socket. Ecrire checks the path, opens
 * the descriptor on first use, has Datagramme build the bytes and sends them; the descriptor then
 * stays open until the destructor. The socket is not connected: the address goes with each send,
 * so a changed path takes effect at the next message.
 */
#include "platform/EcrivainSyslog.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/TexteTerminal.h"

namespace {

// Each writer copies this path at construction, so changing it leaves living writers on their old
// one.
QString& CheminParDefaut() {
  static QString chemin = QStringLiteral("/dev/log");
  return chemin;
}

// The UTF-8 text cut to at most `max` bytes, never inside a character.
QByteArray Couper(const QString& texte, int max) {
  QByteArray octets = texte.toUtf8();
  if (octets.size() <= max) return octets;
  // octets[n] is the first byte dropped; while it is a continuation byte, the cut moves back. For
  // "aé" (61 C3 A9) and max 2, n goes from 2 to 1 and only "a" stays.
  qsizetype n = max;
  while (n > 0 && (static_cast<unsigned char>(octets[n]) & 0xC0) == 0x80) --n;
  octets.truncate(n);
  return octets;
}

}  // namespace

TEcrivainSyslog::TEcrivainSyslog(QString etiquette)
    : FEtiquette(std::move(etiquette)),
      FCheminSocket(CheminParDefaut()),
      FHorloge([] { return QDateTime::currentDateTime(); }) {}

TEcrivainSyslog::~TEcrivainSyslog() {
  if (FDescripteur >= 0) ::close(FDescripteur);
}

void TEcrivainSyslog::DefinirCheminSocketParDefaut(const QString& chemin) { CheminParDefaut() = chemin; }

QString TEcrivainSyslog::CheminSocketParDefaut() { return CheminParDefaut(); }

QByteArray TEcrivainSyslog::Datagramme(TFacilite facilite, TGravite gravite, const QString& message) const {
  static const char* const mois[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDateTime t = FHorloge();
  const QDate d = t.date();
  const QTime h = t.time();
  QByteArray etiquette = FEtiquette.toUtf8();
  // A space, colon or opening bracket inside the tag could be taken for its end.
  etiquette.replace(' ', "");
  etiquette.replace(':', "");
  etiquette.replace('[', "");
  char entete[96];
  // The priority is facility times 8 plus severity: 10 and 5 give 85. An invalid date has month 0,
  // which the bound brings back inside the table.
  std::snprintf(entete, sizeof entete, "<%d>%s %2d %02d:%02d:%02d ", facilite * 8 + gravite,
                mois[qBound(1, d.month(), 12) - 1], d.day(), h.hour(), h.minute(), h.second());
  return QByteArray(entete) + etiquette.left(48) + '[' +
         QByteArray::number(QCoreApplication::applicationPid()) + "]: " + Couper(FinsDeLigneTerminal(message), TailleMaxMessage);
}

bool TEcrivainSyslog::Ecrire(TFacilite facilite, TGravite gravite, const QString& message) {
  const QByteArray chemin = QFile::encodeName(FCheminSocket);
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  if (chemin.isEmpty() || static_cast<size_t>(chemin.size()) >= sizeof adresse.sun_path) return false;
  std::memcpy(adresse.sun_path, chemin.constData(), static_cast<size_t>(chemin.size()));
  if (FDescripteur < 0) FDescripteur = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (FDescripteur < 0) return false;
  const QByteArray d = Datagramme(facilite, gravite, message);
  const ssize_t n =
      ::sendto(FDescripteur, d.constData(), static_cast<size_t>(d.size()), MSG_DONTWAIT | MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse);
  return n == d.size();
}
