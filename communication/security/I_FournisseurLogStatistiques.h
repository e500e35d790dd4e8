#pragma once
// A provider of a statistics log: a daily file that a collector of statistics picks up.

#include <QString>

#include "foundation/kernel/Interfaces.h"

class IFournisseurLogStatistiques : public virtual IInterface {
 public:
  KR_INTERFACE("{76411F22-03DC-4CE1-8D39-2141019E10C4}");
  // The path of yesterday's log.
  virtual void GetCheminLogStatistiques(QString& aChemin) = 0;
  // The name of the log.
  virtual void GetNomLogStatistiques(QString& aNom) = 0;
};
