#pragma once
// What the developer aids need of the system: whether a debugger traces the process, a
// breakpoint trap, a message for the debugger, and a stable 32-bit identity of a code
// address.

#include <QString>
#include <cstdint>

// True when another process traces this one (TracerPid of /proc/self/status is not 0).
[[nodiscard]] bool DebogueurAttache();

// Stops in the attached debugger (SIGTRAP). Call it only when DebogueurAttache() is true:
// without a debugger the signal ends the process.
void PointArretDebogueur();

// Sends a line to the debugger's view: the standard error stream.
void EcrireChaineDebogage(const QString& texte);

// A 32-bit identity of a code address: its offset in the loaded image that holds it (an
// image is far below 4 GiB), or its low 32 bits when the image is unknown.
[[nodiscard]] uint32_t IdentifiantAdresseCode(const void* adresse);
