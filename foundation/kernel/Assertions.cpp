/*
 * Routes failed assertions to a handler held in one atomic pointer, shared by all threads; the
 * default handler throws.
 */
#include "foundation/kernel/Assertions.h"

#include <atomic>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"

namespace {
std::atomic<TGestionnaireAssertion> GGestionnaire{&GestionnaireAssertionParDefaut};
}

void GestionnaireAssertionParDefaut(const QString& message, const QString& fichier, int ligne,
                                    const void* /*adresse*/) {
  const QString texte = message.isEmpty() ? LoadResString(Assertions_RS_EchecAssertion) : message;
  throw EAssertionFailed(Format(LoadResString(Assertions_RS_ErreurAssertion), {texte, fichier, ligne}));
}

TGestionnaireAssertion GestionnaireAssertion() { return GGestionnaire.load(); }

TGestionnaireAssertion DefinirGestionnaireAssertion(TGestionnaireAssertion gestionnaire) {
  // The exchange is one atomic step, so two threads replacing the handler at once each get the one
  // they displaced; null becomes the default, which keeps the pointer callable.
  return GGestionnaire.exchange(gestionnaire ? gestionnaire : &GestionnaireAssertionParDefaut);
}

void KrEchecAssertion(const QString& message, const char* fichier, int ligne) {
  // Level 0 is this function's own return address, a place inside the caller only while the
  // function is not inlined.
  GestionnaireAssertion()(message, QString::fromUtf8(fichier), ligne, __builtin_return_address(0));
}
