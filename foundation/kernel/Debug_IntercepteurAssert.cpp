/*
 * Takes the place of the assertion handler and decides what a failed assertion does.
 * IntercepteurAssertion reads the mode from the library options; IntercepterAssertionSelonMode
 * then forwards the failure, opens the break dialog or stops in the debugger. The previous handler
 * and the set of ignored assertions are shared state under one mutex, and both installing and
 * removing the interceptor empty that set.
 */
#include "foundation/kernel/Debug_IntercepteurAssert.h"

#include <QFileInfo>
#include <mutex>

#include "foundation/kernel/Assertions.h"
#include "foundation/kernel/Debug_BreakPoint.h"
#include "foundation/kernel/EnsembleCardinal.h"
#include "foundation/kernel/OptionsLibrairies.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/text/KrFormat.h"
#include "platform/Debogage.h"

KR_RESOURCESTRING(Debug_IntercepteurAssert_RS_AssertionNonValide, "Assertion non valide");
KR_RESOURCESTRING(Debug_IntercepteurAssert_RS_Emplacement_SS, "%s (ligne %s)");
KR_RESOURCESTRING(Debug_IntercepteurAssert_RS_AucunMessage, "(Aucun message)");
KR_RESOURCESTRING(Debug_IntercepteurAssert_RS_ConfirmationDesactivation,
                  "Etes vous certains de vouloir désactiver cette assertion ?");
KR_RESOURCESTRING(Debug_IntercepteurAssert_RS_Ligne, "Ligne : ");

namespace {

// The interceptor's state. The lock covers the handler swap and the ignored set; it is
// never held while the dialog is shown.
std::mutex GVerrouIntercepteur;
TGestionnaireAssertion GPrecedent = nullptr;  // null while not installed
TypeEnsembleCardinal GIgnorees;               // identities of ignored assertion addresses

bool EstIgnoree(uint32_t identite) {
  std::lock_guard verrou(GVerrouIntercepteur);
  // The count test spares the search in the usual case where nothing has been ignored.
  return GIgnorees.Count() > 0 && GIgnorees.Contient(identite);
}

// Returns the handler by value so that it is called after the lock is released; the default
// handler stands in while nothing is installed.
TGestionnaireAssertion Precedent() {
  std::lock_guard verrou(GVerrouIntercepteur);
  return GPrecedent ? GPrecedent : &GestionnaireAssertionParDefaut;
}

void DialogueAssertion(const QString& message, const QString& fichier, int ligne, const void* adresse) {
  // The same identity serves for the lookup here and for the insertion after the dialog, so an
  // ignored assertion is recognised at its next failure.
  const uint32_t identite = IdentifiantAdresseCode(adresse);
  if (EstIgnoree(identite)) return;
  const QString texteLigne = QString::number(ligne);
  const QString nonValide = LoadResString(Debug_IntercepteurAssert_RS_AssertionNonValide);
  // The trace carries the full path and is written before the dialog opens, so it is there
  // whatever the answer.
  if (DebogueurAttache()) {
    EcrireChaineDebogage(nonValide + u' ' + fichier + u'(' + texteLigne + QStringLiteral(") :") + message);
  }
  const QString emplacement =
      Format(LoadResString(Debug_IntercepteurAssert_RS_Emplacement_SS), {QFileInfo(fichier).fileName(), texteLigne});
  QString titre;
  QString montre = message;
  if (message.trimmed().isEmpty()) {
    montre = LoadResString(Debug_IntercepteurAssert_RS_AucunMessage);
    titre = nonValide + QStringLiteral(" : ") + emplacement;
  } else if (message == LoadResString(Assertions_RS_EchecAssertion)) {
    titre = message;
  } else {
    titre = nonValide + QStringLiteral(" : ") + message;
  }
  const QString texte = emplacement + QStringLiteral("\r\n\r\n") + montre;
  const QString confirmation = LoadResString(Debug_IntercepteurAssert_RS_ConfirmationDesactivation) +
                               QStringLiteral("\r\n\r\n") + fichier + QStringLiteral("\r\n") +
                               LoadResString(Debug_IntercepteurAssert_RS_Ligne) + texteLigne;
  switch (DialogueArret(titre, texte, confirmation)) {
    case DA_Ignorer: {
      std::lock_guard verrou(GVerrouIntercepteur);
      // Another thread may have ignored the same assertion while this dialog was open; adding a
      // value already present changes nothing.
      GIgnorees.Ajouter(identite);
      break;
    }
    case DA_ArretDebogueur:
      // Checked again because the debugger may have detached since DialogueArret saw it.
      if (DebogueurAttache()) PointArretDebogueur();
      break;
    default:
      break;
  }
}

}  // namespace

void InstallerIntercepteurAssertions() {
  std::lock_guard verrou(GVerrouIntercepteur);
  GIgnorees.Vider();
  // Installed twice: the first previous handler is kept. A handler set over the interceptor
  // since has uninstalled it: it becomes the previous one.
  if (GestionnaireAssertion() != &IntercepteurAssertion) GPrecedent = DefinirGestionnaireAssertion(&IntercepteurAssertion);
}

void RetirerIntercepteurAssertions() {
  std::lock_guard verrou(GVerrouIntercepteur);
  GIgnorees.Vider();
  // A handler installed over the interceptor since then is left in place; only the interceptor
  // itself is replaced by its predecessor.
  if (GestionnaireAssertion() == &IntercepteurAssertion) DefinirGestionnaireAssertion(GPrecedent);
  GPrecedent = nullptr;
}

void IntercepteurAssertion(const QString& message, const QString& fichier, int ligne, const void* adresse) {
  IntercepterAssertionSelonMode(OptionsLibrairies().ModeAssertion, message, fichier, ligne, adresse);
}

void IntercepterAssertionSelonMode(uint8_t mode, const QString& message, const QString& fichier, int ligne,
                                   const void* adresse) {
  if (mode == MA_TransmettreAssertion) {
    Precedent()(message, fichier, ligne, adresse);
  } else if (mode == MA_DialogueArret) {
    // Returning from the dialog returns to the code that reported the failure, so execution goes
    // on after it.
    DialogueAssertion(message, fichier, ligne, adresse);
  } else if (DebogueurAttache()) {
    PointArretDebogueur();
  }
}
