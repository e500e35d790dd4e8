/*
 * Turns server events into publication paths and back. One table of value and name pairs drives
 * both directions: EvenementServeur finds the name NotifierEvenementServeur publishes on, and
 * QuelEvenementServeur searches by name.
 */
#include "communication/PublisherServeur.h"

#include <array>
#include <utility>

namespace {

// Searched by value, not indexed: the enumeration skips 4, so ES_OnChangementModeExclusif (5) sits
// at index 4. A new event needs a row here and a larger array size.
constexpr std::array<std::pair<TypeEvenementServeur, const char*>, 12> NomsEvenements{{
    {ES_OnRefusActivation, "ES_OnRefusActivation"},
    {ES_QueryDesactivation, "ES_QueryDesactivation"},
    {ES_OnChangementActivationTcp, "ES_OnChangementActivationTcp"},
    {ES_OnChangementsBasesUtilisateurs, "ES_OnChangementsBasesUtilisateurs"},
    {ES_OnChangementModeExclusif, "ES_OnChangementModeExclusif"},
    {ES_OnAvantExecutionRequete, "ES_OnAvantExecutionRequete"},
    {ES_OnApresExecutionRequete, "ES_OnApresExecutionRequete"},
    {ES_OnErreurSocketTCP, "ES_OnErreurSocketTCP"},
    {ES_OnChangementClientsPresents, "ES_OnChangementClientsPresents"},
    {ES_OnChangementClientsConnectes, "ES_OnChangementClientsConnectes"},
    {ES_OnChangementClientsAContacter, "ES_OnChangementClientsAContacter"},
    {ES_OnChargementBase, "ES_OnChargementBase"},
}};

}  // namespace

QStringList TPublisherServeur::EvenementServeur(TypeEvenementServeur aEvenement) {
  for (const auto& [evenement, nom] : NomsEvenements)
    if (evenement == aEvenement) return {QString::fromLatin1(nom)};
  // A value without a row becomes its decimal text, such as "4", which QuelEvenementServeur does
  // not turn back into an event.
  return {QString::number(aEvenement)};
}

bool TPublisherServeur::QuelEvenementServeur(const QString& aElement, TypeEvenementServeur& aEvenement) {
  // The match is exact, case included, and `aEvenement` is left untouched when nothing matches.
  for (const auto& [evenement, nom] : NomsEvenements) {
    if (aElement == QLatin1String(nom)) {
      aEvenement = evenement;
      return true;
    }
  }
  return false;
}

void TPublisherServeur::NotifierEvenementServeur(TypeEvenementServeur aEvenement, void* aArgument) {
  Notifier(EvenementServeur(aEvenement), aArgument);
}
