/*
 * Checks that the server-event publisher uses one name per event, equal to its identifier, in both
 * directions. For four sample events it turns the event into a one-element path, turns the name
 * back into the event, and publishes to a subscriber of everything, whose record is compared at
 * the end.
 */
#include "communication/endpoints/PublisherServeur.h"

#include <gtest/gtest.h>

TEST(PublisherServeur, ChaqueEvenementSePublieSousSonNom) {
  const std::pair<TypeEvenementServeur, const char*> cas[] = {
      {ES_OnRefusActivation, "ES_OnRefusActivation"},
      {ES_OnChangementsBasesUtilisateurs, "ES_OnChangementsBasesUtilisateurs"},
      {ES_OnChangementModeExclusif, "ES_OnChangementModeExclusif"},
      {ES_OnChargementBase, "ES_OnChargementBase"},
  };
  TPublisherServeur publisher;
  QStringList recus;
  int argument = 5;
  const auto abonne = TypeCallbackNotification::Fonction(&publisher, [&](TPublisher*, const QStringList& e, void* a) {
    recus.append(e.join(QLatin1Char('/')));
    EXPECT_EQ(a, &argument);
  });
  ASSERT_TRUE(publisher.AbonnerATout(abonne));
  for (const auto& [evenement, nom] : cas) {
    EXPECT_EQ(TPublisherServeur::EvenementServeur(evenement), QStringList{QString::fromLatin1(nom)});
    // Starts from an event absent from the table, so the comparison below fails if the lookup
    // leaves it untouched.
    TypeEvenementServeur lu = ES_OnErreurSocketTCP;
    EXPECT_TRUE(TPublisherServeur::QuelEvenementServeur(QString::fromLatin1(nom), lu));
    EXPECT_EQ(lu, evenement);
    publisher.NotifierEvenementServeur(evenement, &argument);
  }
  EXPECT_EQ(recus, (QStringList{"ES_OnRefusActivation", "ES_OnChangementsBasesUtilisateurs",
                                "ES_OnChangementModeExclusif", "ES_OnChargementBase"}));
  TypeEvenementServeur lu = ES_OnRefusActivation;
  EXPECT_FALSE(TPublisherServeur::QuelEvenementServeur(QStringLiteral("ES_Inconnu"), lu));
  // Lookup is case-sensitive: a known name in lower case is refused.
  EXPECT_FALSE(TPublisherServeur::QuelEvenementServeur(QStringLiteral("es_onchargementbase"), lu));
}
