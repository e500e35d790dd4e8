#pragma once
// Text that leaves for a terminal, a pipe or syslog ends its lines with LF alone: the program's
// texts carry CR LF (message boxes and files that ask for it), converted back here.

#include <QString>

// Every CR LF, and every CR alone, becomes LF.
[[nodiscard]] inline QString FinsDeLigneTerminal(QString texte) {
  texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texte.replace(u'\r', u'\n');
  return texte;
}
