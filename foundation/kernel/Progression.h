#pragma once
// The progress interface of the wait windows. The windows themselves belong to the user
// interface; lower layers only call through this interface.

#include <QString>
#include <cstdint>

#include "foundation/kernel/Interfaces.h"

class IProgression : public virtual IInterface {
 public:
  KR_INTERFACE("{6690DAC9-3298-4B0B-85A8-3BD4688EC613}");
  // True once the user pressed the interrupt button.
  virtual bool InterruptionDemandee() = 0;
  // The main text; the window re-sizes and repaints at once.
  virtual void AfficherTexte(const QString& texte) = 0;
  // The progress text; the window re-sizes and repaints at once.
  virtual void SetTexteInfoProgression(const QString& texte) = 0;
  virtual void SetValeur(uint32_t valeur) = 0;
  virtual void SetValeurMin(uint32_t valeur) = 0;
  virtual void SetValeurMax(uint32_t valeur) = 0;
  // Adds n to the current value (a window that counts down subtracts at most the current
  // value), keeps the value between the minimum and the maximum and redraws.
  virtual void Avancer(uint32_t n) = 0;
  virtual void SetOptions(uint8_t options) = 0;
  virtual uint8_t GetOptions() = 0;
  // Shows the window and paints it at once.
  virtual void Afficher() = 0;
  virtual void Masquer() = 0;
};

// Bits of the option byte of a wait window.
namespace OptionsProgression {
inline constexpr uint8_t Interruptible = 1;       // interrupt button shown
inline constexpr uint8_t JaugeInfinie = 2;        // endless gauge instead of the progress bar
inline constexpr uint8_t Decompte = 4;            // counting down
inline constexpr uint8_t TexteInfo = 8;           // progress text shown
inline constexpr uint8_t RafraichirLimite = 16;   // at most one refresh per 500 ms
inline constexpr uint8_t Pourcentage = 32;        // the bar shows a percentage
inline constexpr uint8_t TexteBarre = 64;         // the bar shows its progress text
inline constexpr uint8_t Restant = 128;           // the bar's text is the remaining amount
}  // namespace OptionsProgression
