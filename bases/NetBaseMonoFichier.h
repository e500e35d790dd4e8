#pragma once
// The single-file base: every table of the base lives in its main file, each table block
// starting with the table's 8-byte header (TNetXiMonoFichier).
//
// Ownership: as TNetBaseTrans (created owned, ended with Free()); the tables it declares are
// its own. Main thread only.

#include <QList>
#include <QString>

#include "bases/NetBaseTrans.h"
#include "bases/NetXi.h"

class TNetBaseMonoFichier : public TNetBaseTrans {
 public:
  using TNetBaseTrans::TNetBaseTrans;

  // Declares the network table of class T (a TNetXiMonoFichier or descendant) for the Xi table
  // under `nom`, stored in the main file (TNetBaseTrans::DeclarerTable).
  template <class T = TNetXiMonoFichier>
  T* DeclarerTable(TXiClientServeur_* xi, const QList<uint8_t>& version, const QString& nom) {
    return TNetBaseTrans::DeclarerTable<T>(xi, version, nom, QString());
  }
};
