// The relay's user base as its start-up registers it: no file, an empty base of the relay's
// product and version, filled from the data server's stream.
#include "relay/GestionBaseUtilisateursRelais.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "bases/utilisateurs/RecuperationBaseUtilisateurs.h"
#include "support/InstanciateurBaseUTITest.h"

namespace {

TEST(GestionBaseUtilisateursRelais, EnregistrementBaseVideEtChargementDesProfils) {
  EnregistrerBaseUtilisateursRelais(QStringLiteral("VELIMAR"));
  const IPtr<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs();
  ASSERT_TRUE(gestion);
  EXPECT_EQ(GetGestionBaseUtilisateurs().get(), static_cast<IGestionBaseUtilisateurs*>(gestion.get()));
  EXPECT_TRUE(GetRecuperationBaseUtilisateurs());
  ASSERT_TRUE(gestion->BaseXi());
  EXPECT_TRUE(gestion->GetNomFichier().isEmpty());
  EXPECT_EQ(gestion->BaseXi()->GenreBase(), 2);
  EXPECT_TRUE(gestion->BaseXi()->XiProfilServeur->CopierMonoProfil());
  EXPECT_EQ(TypeVersion::EnChaine(gestion->NetBase()->Version()), "3.0.1.0");
  EXPECT_EQ(gestion->NetBase()->Version().NomApplication, "VELIMAR");
  EXPECT_EQ(gestion->BaseXi()->XiUtilisateur->NbArticles(), 0u);
  EXPECT_FALSE(gestion->Ouvrir(false));

  // The data server's stream: the relay finds its single profile, supervisor and guest.
  IPtr<TGestionBaseUtilisateurs> serveur(
      Creer<TGestionBaseUtilisateurs>(IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>()), QString()));
  serveur->CreerBase();
  (void)RemplirBaseUtilisateursTest(*serveur->BaseXi());
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  serveur->EcrireDansFlux(&flux, false);
  gestion->LireDepuisFlux(&flux, false);
  TBaseXiUtilisateurs& b = *gestion->BaseXi();
  EXPECT_NE(b.XiProfilServeur->GetNumeroMonoProfil(), 0u);
  EXPECT_EQ(b.XiUtilisateur->Enregistrement(b.XiUtilisateur->NumeroSuperviseur()).NomUtilisateur, "Superviseur");
  EXPECT_EQ(b.XiUtilisateur->Enregistrement(b.XiUtilisateur->NumeroInvite()).NomUtilisateur, "Invité");

  RetirerBaseUtilisateursRelais();
  EXPECT_FALSE(GetGestionNetBaseUtilisateurs());
  EXPECT_FALSE(GetGestionBaseUtilisateurs());
  EXPECT_FALSE(GetRecuperationBaseUtilisateurs());
}

}  // namespace
