#pragma once
// Which program holds a local TCP or UDP port, read from /proc: the socket tables
// /proc/net/{tcp,tcp6,udp,udp6} give the inode of the socket bound to the port, and the
// /proc/<pid>/fd links of the processes give the process that holds that inode.
//
// A process of another user can only be seen with the rights to read its fd folder; a port
// held by such a process, or by no process (a TCP connection in TIME_WAIT), gives an empty name.

#include <QString>
#include <cstdint>
#include <optional>

enum class TypeProtocolePort { Tcp, Udp };

// Socket inode of the first row of the tables whose local port is `port` and that a process
// still holds (inode not 0); nullopt when none. `racineProc` is "/proc" except in tests.
[[nodiscard]] std::optional<uint64_t> InodeSocketSurPort(TypeProtocolePort protocole, uint16_t port,
                                                         const QString& racineProc = QStringLiteral("/proc"));

// Identifier of the first process having a descriptor on the socket inode; 0 when none.
[[nodiscard]] int64_t ProcessusDetenteurInode(uint64_t inode,
                                              const QString& racineProc = QStringLiteral("/proc"));

// Program name of a process: the file name of its executable, else its command name; empty
// when the process cannot be read.
[[nodiscard]] QString NomProgrammeProcessus(int64_t pid, const QString& racineProc = QStringLiteral("/proc"));

// The program name of the process holding the port; empty when none can be named.
[[nodiscard]] QString NomProgrammeSurPort(TypeProtocolePort protocole, uint16_t port,
                                          const QString& racineProc = QStringLiteral("/proc"));

// One row of a /proc/net socket table: local port and inode; nullopt for the title line
// and for a malformed line.
struct TypeLigneTableSockets {
  uint16_t PortLocal = 0;
  uint64_t Inode = 0;
};
[[nodiscard]] std::optional<TypeLigneTableSockets> LireLigneTableSockets(const QByteArray& ligne);
