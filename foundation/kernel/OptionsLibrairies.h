#pragma once
// Library-wide options: one record, set from a constant default when first read and never
// changed afterwards. A build chooses the assertion mode with the compile definition
// VELIMAR_MODE_ASSERTION (0 when absent).

#include <cstdint>

#ifndef VELIMAR_MODE_ASSERTION
#define VELIMAR_MODE_ASSERTION 0
#endif

// Assertion modes of the interceptor (Debug_IntercepteurAssert.h).
constexpr uint8_t MA_TransmettreAssertion = 0;  // to the previous handler, which raises
constexpr uint8_t MA_DialogueArret = 1;         // the break dialog
constexpr uint8_t MA_ArretDebogueur = 2;        // 2 and above: stop in an attached debugger

struct TOptionsLibrairies {
  uint8_t ModeAssertion;
};

inline constexpr TOptionsLibrairies OptionsLibrairiesDefaut{VELIMAR_MODE_ASSERTION};

[[nodiscard]] inline const TOptionsLibrairies& OptionsLibrairies() {
  static const TOptionsLibrairies options = OptionsLibrairiesDefaut;
  return options;
}
