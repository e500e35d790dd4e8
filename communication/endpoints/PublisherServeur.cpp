/*
 * Translates server event values to the names used as notification paths, and back, by scanning
 * one table in either direction.
 */
#include "communication/endpoints/PublisherServeur.h"

#include <array>
#include <utility>

namespace {

// The pairs are explicit because the enumeration skips 4, so a value cannot serve as an index. An
// event without a row would be notified on a path holding one empty string.
const std::array<std::pair<TypeEvenementServeur, const char*>, 12> kNoms = {{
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

QString NomEvenementServeur(TypeEvenementServeur aEvenement) {
  for (const auto& [valeur, nom] : kNoms)
    if (valeur == aEvenement) return QString::fromLatin1(nom);
  return {};
}

QStringList TPublisherServeur::EvenementServeur(TypeEvenementServeur aEvenement) {
  return {NomEvenementServeur(aEvenement)};
}

bool TPublisherServeur::QuelEvenementServeur(const QString& aElement, TypeEvenementServeur& aEvenement) {
  for (const auto& [valeur, nom] : kNoms)
    if (aElement == QLatin1String(nom)) {
      // Written on a match alone: after a false answer the caller's variable holds what it held
      // before.
      aEvenement = valeur;
      return true;
    }
  return false;
}
