#include "foundation/kernel/Debug_IntercepteurAssert.h"

#include <QFileInfo>
#include <mutex>

#include "foundation/kernel/Assertions.h"
#include "foundation/kernel/Debug_BreakPoint.h"
#include "foundation/kernel/EnsembleCardinal.h"
#include "foundation/kernel/OptionsLibrairies.h"
#include "platform/Debogage.h"

namespace {

// The interceptor's state. The lock covers the handler swap and the ignored set; it is
// never held while the dialog is shown.
std::mutex GVerrou;
TGestionnaireAssertion GPrecedent = nullptr;  // null while not installed
TypeEnsembleCardinal GIgnorees;               // identities of ignored assertion addresses

bool EstIgnoree(uint32_t identite) {
  std::lock_guard verrou(GVerrou);
  return GIgnorees.Count() > 0 && GIgnorees.Contient(identite);
}

TGestionnaireAssertion Precedent() {
  std::lock_guard verrou(GVerrou);
  return GPrecedent ? GPrecedent : &GestionnaireAssertionParDefaut;
}

void DialogueAssertion(const QString& message, const QString& fichier, int ligne, const void* adresse) {
  const uint32_t identite = IdentifiantAdresseCode(adresse);
  if (EstIgnoree(identite)) return;
  const QString texteLigne = QString::number(ligne);
  if (DebogueurAttache()) {
    EcrireChaineDebogage(QStringLiteral("Assertion non valide ") + fichier + QStringLiteral("(") +
                         texteLigne + QStringLiteral(") :") + message);
  }
  const QString emplacement =
      QFileInfo(fichier).fileName() + QStringLiteral(" (ligne ") + texteLigne + QStringLiteral(")");
  QString titre;
  QString montre = message;
  if (message.trimmed().isEmpty()) {
    montre = QStringLiteral("(Aucun message)");
    titre = QStringLiteral("Assertion non valide : ") + emplacement;
  } else if (message == QStringLiteral("Echec de l'assertion")) {
    titre = message;
  } else {
    titre = QStringLiteral("Assertion non valide : ") + message;
  }
  const QString texte = emplacement + QStringLiteral("\r\n\r\n") + montre;
  const QString confirmation =
      QStringLiteral("Etes vous certains de vouloir désactiver cette assertion ?\r\n\r\n") + fichier +
      QStringLiteral("\r\nLigne : ") + texteLigne;
  switch (DialogueArret(titre, texte, confirmation)) {
    case DA_Ignorer: {
      std::lock_guard verrou(GVerrou);
      GIgnorees.Ajouter(identite);
      break;
    }
    case DA_ArretDebogueur:
      if (DebogueurAttache()) PointArretDebogueur();
      break;
    default:
      break;
  }
}

}  // namespace

void InstallerIntercepteurAssertions() {
  std::lock_guard verrou(GVerrou);
  GIgnorees.Vider();
  // Installed twice: the first previous handler is kept. A handler set over the interceptor
  // since has uninstalled it: it becomes the previous one.
  if (GestionnaireAssertion() != &IntercepteurAssertion) GPrecedent = DefinirGestionnaireAssertion(&IntercepteurAssertion);
}

void RetirerIntercepteurAssertions() {
  std::lock_guard verrou(GVerrou);
  GIgnorees.Vider();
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
    DialogueAssertion(message, fichier, ligne, adresse);
  } else if (DebogueurAttache()) {
    PointArretDebogueur();
  }
}
