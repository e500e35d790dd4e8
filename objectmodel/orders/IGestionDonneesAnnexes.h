#pragma once
// The annex data of remote service calls: bytes that go with every call beside its parameters
// and let the serving side set up the conditions in which the call runs (a base, a user).
// Implemented by the bases that serve calls.

#include <QByteArray>

#include "foundation/kernel/Interfaces.h"

class IGestionDonneesAnnexes : public virtual IInterface {
 public:
  KR_INTERFACE("{92CBCDB6-8F4A-44B7-BB23-2BEBB36FE65E}");
  // Calling side: the annex bytes to send with the next call.
  virtual void EcrireDonneesAnnexes(QByteArray& donnees) = 0;
  // Serving side, before the call: interprets the annex bytes received; the call's context.
  virtual void DebutAppel(const QByteArray& donnees, IPtr<IInterface>& contexte) = 0;
  // Serving side, after the call: `succes` is false when the call raised.
  virtual void FinAppel(IInterface* contexte, bool succes) = 0;
};
