#pragma once
// The progress interface of the wait windows. The windows themselves belong to the user
// interface; lower layers only call through this interface.

#include <QString>
#include <cstdint>

#include "foundation/kernel/Interfaces.h"

class IProgression : public virtual IInterface {
 public:
  KR_INTERFACE("{6690DAC9-3298-4B0B-85A8-3BD4688EC613}");
  // Shows the window and paints it at once.
  virtual void Montrer() = 0;
  virtual void Cacher() = 0;
  virtual void SetTexte(const QString& texte) = 0;
  virtual void SetValeur(uint32_t valeur) = 0;
  virtual void SetMinimum(uint32_t valeur) = 0;
  virtual void SetMaximum(uint32_t valeur) = 0;
  // Adds n to the current value (a window that counts down subtracts at most the current
  // value), keeps the value between the minimum and the maximum and redraws.
  virtual void Progresser(uint32_t n) = 0;
};
