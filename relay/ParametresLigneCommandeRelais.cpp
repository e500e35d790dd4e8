/*
 * Filters the command line afresh on each call, skipping argument 0, the program.
 */
#include "relay/ParametresLigneCommandeRelais.h"

#include "foundation/application/CmdLine.h"

QStringList ParametresPositionnelsRelais() {
  QStringList r;
  for (int i = 1; i <= TCmdLine::ParamCount(); ++i) {
    const QString p = TCmdLine::ParamStr(i);
    // "/x" counts as a switch; "/a/b" and "-" are kept.
    const bool commeSwitch = p.size() > 1 && (p[0] == u'-' || (p[0] == u'/' && !p.mid(1).contains(u'/')));
    if (!commeSwitch) r << p;
  }
  return r;
}
