/*
 * Small independent helpers for debugging that share no state.
 */
#include "platform/Debogage.h"

#include <dlfcn.h>

#include <QFile>
#include <csignal>
#include <cstdio>

#include "platform/TexteTerminal.h"

bool DebogueurAttache() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return false;
  // The file is small; read it in bounded lines.
  while (!f.atEnd()) {
    const QByteArray ligne = f.readLine(4096);
    if (ligne.startsWith("TracerPid:")) {
      bool ok = false;
      const int pid = ligne.mid(10).trimmed().toInt(&ok);
      return ok && pid != 0;
    }
  }
  return false;
}

void PointArretDebogueur() { std::raise(SIGTRAP); }

void EcrireChaineDebogage(const QString& texte) {
  // The newline is added before writing, so the text and its line end go out in one call.
  const QByteArray octets = FinsDeLigneTerminal(texte).toUtf8() + '\n';
  std::fwrite(octets.constData(), 1, static_cast<size_t>(octets.size()), stderr);
  std::fflush(stderr);
}

uint32_t IdentifiantAdresseCode(const void* adresse) {
  Dl_info info{};
  const auto a = reinterpret_cast<uintptr_t>(adresse);
  if (dladdr(adresse, &info) != 0 && info.dli_fbase != nullptr) {
    // Subtracting the load base keeps the value the same when the image is loaded elsewhere: base
    // 0x7f0000400000 and address 0x7f0000401234 give 0x1234.
    return static_cast<uint32_t>(a - reinterpret_cast<uintptr_t>(info.dli_fbase));
  }
  return static_cast<uint32_t>(a);
}
