#pragma once
// What a persistent base tells of itself (IInfosNetBase) and its two flags (IControleBase).
// Declared here, below the bases, so that a network data object reaches the base it belongs to
// without naming it.

#include <cstdint>

#include "foundation/kernel/Interfaces.h"
#include "foundation/kernel/Version.h"

class IInfosNetBase : public virtual IInterface {
 public:
  KR_INTERFACE("{3C1F4E2A-8B6D-4F1C-9A27-5E0D7B3C9F18}");
  // The version read from the file when it was opened.
  [[nodiscard]] virtual TypeVersion VersionOuvertureBase() = 0;
  // The version of the data in memory (the file's while it is read, then the program's).
  [[nodiscard]] virtual TypeVersion VersionCourante() = 0;
  [[nodiscard]] virtual TypeVersion VersionProgramme() = 0;
  // The base's state set, one bit per numbered state.
  [[nodiscard]] virtual uint32_t EtatsBase() = 0;
  // 0 for the program's own base.
  [[nodiscard]] virtual int GenreBase() = 0;
};

// The active flag and the control flag of a base (both start false).
class IControleBase : public virtual IInterface {
 public:
  KR_INTERFACE("{9D4B7A61-2E3C-4B58-8F0A-6C1E5D2B7A93}");
  [[nodiscard]] virtual bool FlagActif() = 0;
  virtual void DefinirFlagActif(bool valeur) = 0;
  [[nodiscard]] virtual bool FlagControle() = 0;
  virtual void DefinirFlagControle(bool valeur) = 0;
};
