#pragma once
// The assertion interceptor: takes over the assertion handler (Assertions.h) for the whole
// process and, by the library options' assertion mode (OptionsLibrairies.h):
//   0  passes the failure on to the previous handler (which raises EAssertionFailed);
//   1  shows the break dialog (Debug_BreakPoint.h); the program then continues after the
//      assertion, or stops in the debugger, or ignores that assertion's address from then on;
//   2+ stops in an attached debugger and continues.
// The application object installs it first thing and removes it last.

#include <QString>
#include <cstdint>

void InstallerIntercepteurAssertions();
void RetirerIntercepteurAssertions();

// The interceptor itself, with the assertion-handler signature.
void IntercepteurAssertion(const QString& message, const QString& fichier, int ligne, const void* adresse);

// What the interceptor does for a given mode (it passes the library options' mode).
void IntercepterAssertionSelonMode(uint8_t mode, const QString& message, const QString& fichier, int ligne,
                                   const void* adresse);
