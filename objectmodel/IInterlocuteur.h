#pragma once
// The party a network order is sent to or received from, identified by an integer (the
// connection ident for network interlocutors).

#include <cstdint>

#include "foundation/kernel/Interfaces.h"

class TComportementCS;

class IInterlocuteur : public virtual IInterface {
 public:
  KR_INTERFACE("{C9C09F2B-DEB1-4224-B008-D7852952F4A4}");
  virtual uint32_t GetIdentifiant() = 0;
  // The behaviour class with which orders sent to this interlocutor are executed when their
  // sender names none (ComportementsCS.h); null when the interlocutor has none.
  [[nodiscard]] virtual const TComportementCS* GetComportementParDefaut() { return nullptr; }
};
