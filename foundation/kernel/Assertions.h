#pragma once
// Assertions with a replaceable, process-wide handler.
//
//   KR_ASSERT(compte >= 0);
//   KR_ASSERT(compte >= 0, "compte négatif");
//
// A failed assertion calls the current handler with its message, source file, line and the
// code address of the failure. The default handler raises EAssertionFailed with
// "<message> (<file>, ligne <line>)", the message being "Echec de l'assertion" when empty.
// Assertions are checked in every build.

#include <QString>

#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(Assertions_RS_EchecAssertion, "Echec de l'assertion");
KR_RESOURCESTRING(Assertions_RS_ErreurAssertion, "%s (%s, ligne %d)");

using TGestionnaireAssertion = void (*)(const QString& message, const QString& fichier, int ligne,
                                        const void* adresse);

// The default handler: raises EAssertionFailed.
void GestionnaireAssertionParDefaut(const QString& message, const QString& fichier, int ligne,
                                    const void* adresse);

// The current handler (never null). Any thread.
[[nodiscard]] TGestionnaireAssertion GestionnaireAssertion();
// Puts a handler in place (null restores the default) and answers the one it replaces.
TGestionnaireAssertion DefinirGestionnaireAssertion(TGestionnaireAssertion gestionnaire);

// Called by KR_ASSERT at a failure; the code address is the caller's return address.
[[gnu::noinline]] void KrEchecAssertion(const QString& message, const char* fichier, int ligne);

#define KR_ASSERT(condition, ...)                                 \
  do {                                                            \
    if (!(condition)) [[unlikely]]                                \
      KrEchecAssertion(QString(__VA_ARGS__), __FILE__, __LINE__); \
  } while (false)
