/*
 * Finds the program behind a local port by joining two views of /proc: a socket table row ties the
 * port to an inode, and a descriptor link ties that inode to a process. NomProgrammeSurPort chains
 * the three lookups, each fed by the one before; a missing inode or a pid of 0 ends in an empty
 * name. Nothing is kept between calls, so an answer may be out of date as soon as the socket
 * closes.
 */
#include "platform/ProprietairesPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

QStringList FichiersTables(TypeProtocolePort protocole, const QString& racineProc) {
  const QString base = racineProc + QStringLiteral("/net/");
  if (protocole == TypeProtocolePort::Tcp)
    return {base + QStringLiteral("tcp"), base + QStringLiteral("tcp6")};
  return {base + QStringLiteral("udp"), base + QStringLiteral("udp6")};
}

// Upper bound on what is read of one table: far above any real table, keeps a strange
// file from filling memory.
constexpr qint64 TailleMaxTable = 64 * 1024 * 1024;

}  // namespace

// The column pairs joined by ":" stay one field each, which puts the local address in field 1 and
// the inode in field 9. A row "0: 0100007F:1F90 ..." with 12345 in field 9 gives port 8080
// (hexadecimal 1F90) and inode 12345 (decimal).
std::optional<TypeLigneTableSockets> LireLigneTableSockets(const QByteArray& ligne) {
  // "  sl  local_address rem_address   st tx_queue:rx_queue tr:tm->when retrnsmt   uid  timeout inode ..."
  const QList<QByteArray> champs = ligne.simplified().split(' ');
  if (champs.size() < 10) return std::nullopt;
  if (!champs[0].endsWith(':')) return std::nullopt;  // title line
  const QByteArray& local = champs[1];
  const qsizetype deuxPoints = local.lastIndexOf(':');
  if (deuxPoints < 0) return std::nullopt;
  bool ok = false;
  const uint port = local.mid(deuxPoints + 1).toUInt(&ok, 16);
  if (!ok || port > 0xFFFF) return std::nullopt;
  const qulonglong inode = champs[9].toULongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return TypeLigneTableSockets{static_cast<uint16_t>(port), static_cast<uint64_t>(inode)};
}

std::optional<uint64_t> InodeSocketSurPort(TypeProtocolePort protocole, uint16_t port,
                                           const QString& racineProc) {
  for (const QString& nom : FichiersTables(protocole, racineProc)) {
    QFile f(nom);
    if (!f.open(QIODevice::ReadOnly)) continue;  // no IPv6 on this machine, or no /proc
    // Files under /proc report a size of 0, so the read is bounded by a constant and not by the
    // file's size.
    const QByteArray contenu = f.read(TailleMaxTable);
    for (const QByteArray& ligne : contenu.split('\n')) {
      const auto l = LireLigneTableSockets(ligne);
      // A row with inode 0 does not end the search: a later row for the same port may still have
      // an owner.
      if (l && l->PortLocal == port && l->Inode != 0) return l->Inode;
    }
  }
  return std::nullopt;
}

int64_t ProcessusDetenteurInode(uint64_t inode, const QString& racineProc) {
  const QString cible = QStringLiteral("socket:[%1]").arg(inode);
  const QDir racine(racineProc);
  const QStringList processus = racine.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& nomPid : processus) {
    bool ok = false;
    const qlonglong pid = nomPid.toLongLong(&ok);
    if (!ok || pid <= 0) continue;
    const QDir fds(racine.filePath(nomPid + QStringLiteral("/fd")));
    // The target of a socket link is no real file, and QDir lists such dangling links only with
    // the System flag.
    const QStringList descripteurs = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& fd : descripteurs) {
      // symLinkTarget makes the link's text absolute, as in "/proc/42/fd/socket:[12345]"; fileName
      // brings back the part to compare.
      if (QFileInfo(QFile::symLinkTarget(fds.filePath(fd))).fileName() == cible) return pid;
    }
  }
  return 0;
}

QString NomProgrammeProcessus(int64_t pid, const QString& racineProc) {
  if (pid <= 0) return {};
  const QString dossier = racineProc + QStringLiteral("/") + QString::number(pid);
  const QString executable = QFile::symLinkTarget(dossier + QStringLiteral("/exe"));
  if (!executable.isEmpty()) {
    QString nom = QFileInfo(executable).fileName();
    // The kernel marks an executable replaced on disk with " (deleted)".
    if (nom.endsWith(QStringLiteral(" (deleted)"))) nom.chop(10);
    if (!nom.isEmpty()) return nom;
  }
  // Reached for kernel threads, which have no executable, and when the exe link cannot be read.
  // The kernel cuts this name to 15 characters, which is why it comes second.
  QFile comm(dossier + QStringLiteral("/comm"));
  if (!comm.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(comm.read(256)).trimmed();
}

QString NomProgrammeSurPort(TypeProtocolePort protocole, uint16_t port, const QString& racineProc) {
  const auto inode = InodeSocketSurPort(protocole, port, racineProc);
  if (!inode) return {};
  return NomProgrammeProcessus(ProcessusDetenteurInode(*inode, racineProc), racineProc);
}
