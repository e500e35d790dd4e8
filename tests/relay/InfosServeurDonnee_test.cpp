// The data server's base name and identifier, and their change event.

#include "relay/InfosServeurDonnee.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks that setting the data server's base name notifies the listeners through an events
// manager, while setting the identifier stays silent. Both listeners write to the same two
// vectors, one for what was received and one for who received it, so that contents and calling
// order can be checked separately.
struct Ecouteur {
  std::vector<std::pair<IInfosServeurDonnee*, TypeEventInfosServeurDonnee>>* Appels;
  int Numero;
  std::vector<int>* Ordre;
  void SurChangement(IInfosServeurDonnee* infos, TypeEventInfosServeurDonnee genre) {
    Appels->emplace_back(infos, genre);
    Ordre->push_back(Numero);
  }
};

TEST(InfosServeurDonnee, NomFichierDeclencheLEvenement) {
  TMulticastEventsManager gestionnaire;
  std::vector<std::pair<IInfosServeurDonnee*, TypeEventInfosServeurDonnee>> appels;
  std::vector<int> ordre;
  Ecouteur premier{&appels, 1, &ordre};
  Ecouteur second{&appels, 2, &ordre};
  auto& evenement = gestionnaire.Event<TInfosServeurDonneeChangeEvent>();
  evenement.Add(&premier, &Ecouteur::SurChangement);
  evenement.Add(&second, &Ecouteur::SurChangement);

  const IPtr<IInfosServeurDonnee> infos = Creer<TImplInfosServeurDonnee>();
  EXPECT_TRUE(infos->GetNomFichier().isEmpty());
  EXPECT_TRUE(infos->GetIdentifiantBase().isEmpty());
  infos->SetNomFichier(QStringLiteral("sans gestionnaire"));  // no manager yet: nothing fires
  EXPECT_TRUE(appels.empty());

  infos->SetGestionnaireEvenements(&gestionnaire);
  infos->SetNomFichier(QStringLiteral("BASE2024"));
  infos->SetNomFichier(QStringLiteral("BASE2024"));  // the same name fires again
  infos->SetIdentifiantBase(QStringLiteral("ID-7"));  // fires nothing
  EXPECT_EQ(infos->GetNomFichier(), QStringLiteral("BASE2024"));
  EXPECT_EQ(infos->GetIdentifiantBase(), QStringLiteral("ID-7"));
  // Two listeners times the two names set while the manager was attached; the earlier name and the
  // identifier add nothing.
  ASSERT_EQ(appels.size(), 4u);
  for (const auto& [objet, genre] : appels) {
    EXPECT_EQ(objet, infos.get());
    EXPECT_EQ(genre, ISD_NomBaseChange);
  }
  // Listeners are called in the order they were added, at each change.
  EXPECT_EQ(ordre, (std::vector<int>{1, 2, 1, 2}));

  // Detaching the manager silences later changes, so the count stays at 4.
  infos->SetGestionnaireEvenements(nullptr);
  infos->SetNomFichier(QStringLiteral("BASE2025"));
  EXPECT_EQ(appels.size(), 4u);
}

}  // namespace
