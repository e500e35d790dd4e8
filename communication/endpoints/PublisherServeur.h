#pragma once
// The server endpoint's published events: each is notified on a path of one element, the
// name of its TypeEvenementServeur value, with a pointer to its argument (or null). Main
// thread only.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "objectmodel/tables/Publisher.h"

enum TypeEvenementServeur : uint8_t {
  ES_OnRefusActivation = 0,
  // Argument: one permission byte, 1 on entry; a subscriber sets it to 0 to refuse.
  ES_QueryDesactivation = 1,
  // Argument: one byte, the endpoint's new active state (1 active).
  ES_OnChangementActivationTcp = 2,
  ES_OnChangementsBasesUtilisateurs = 3,
  ES_OnChangementModeExclusif = 5,
  ES_OnAvantExecutionRequete = 6,
  ES_OnApresExecutionRequete = 7,
  ES_OnErreurSocketTCP = 8,
  ES_OnChangementClientsPresents = 9,
  ES_OnChangementClientsConnectes = 10,
  ES_OnChangementClientsAContacter = 11,
  ES_OnChargementBase = 12,
};

// The enumeration name of an event ("ES_QueryDesactivation"); empty for a value with none.
[[nodiscard]] QString NomEvenementServeur(TypeEvenementServeur aEvenement);

class TPublisherServeur : public TPublisher {
 public:
  // The path an event is notified on.
  [[nodiscard]] static QStringList EvenementServeur(TypeEvenementServeur aEvenement);
  // The event of a path element, by name; false when the name is none of them.
  [[nodiscard]] static bool QuelEvenementServeur(const QString& aElement, TypeEvenementServeur& aEvenement);
  void NotifierEvenementServeur(TypeEvenementServeur aEvenement, void* aArgument = nullptr) {
    Notifier(EvenementServeur(aEvenement), aArgument);
  }
};
