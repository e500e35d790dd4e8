#pragma once
// The server endpoint's publisher: each server event is published on a path of one element,
// the event's name ("ES_OnRefusActivation", ...). Main thread only.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "objectmodel/Publisher.h"

enum TypeEvenementServeur : uint8_t {
  ES_OnRefusActivation = 0,
  ES_QueryDesactivation = 1,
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

class TPublisherServeur : public TPublisher {
 public:
  // The path of an event: its name alone.
  [[nodiscard]] static QStringList EvenementServeur(TypeEvenementServeur aEvenement);
  // The event of a path element (its name); false for a name no event has.
  [[nodiscard]] static bool QuelEvenementServeur(const QString& aElement, TypeEvenementServeur& aEvenement);
  void NotifierEvenementServeur(TypeEvenementServeur aEvenement, void* aArgument = nullptr);
};
