// What the relay relies on in the layers below it, asserted where it builds on them.

#include <gtest/gtest.h>

#include <cstddef>

#include "communication/transport/EnregistrementsReseau.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/MulticastEvent.h"
#include "foundation/kernel/Version.h"
#include "foundation/registry/Registre.h"
#include "objectmodel/values/ChampsCryptes.h"
#include "relay/InformationApplication.h"
#include "support/RegistreTemporaire.h"

namespace {

// Each call builds a new object, so the duplicate registration below offers a different one from
// the object already registered.
IPtr<TInformationApplicationVR> InformationRelaisServices() {
  return Creer<TInformationApplicationVR>(QStringLiteral("VELIMAR"), QStringLiteral("RELAIS"),
                                          QStringLiteral(" Relais VELIMAR"), 3);
}

// Leaves the dictionary without the product information, whatever a test did.
struct SansInformationApplication {
  // Being a destructor, this also runs when an ASSERT leaves the test early. The GUIDs may already
  // be gone by then, as at the end of DictionnaireExtensions, so removal has to accept an absent
  // one.
  ~SansInformationApplication() {
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplicationVR::IID);
  }
};

TEST(ServicesUtilises, DictionnaireExtensions) {
  SansInformationApplication nettoyage;
  // The dictionary is shared by the whole process, so the test first makes sure no earlier
  // registration is left in it.
  ASSERT_FALSE(GetInformationApplication());
  const IPtr<TInformationApplicationVR> info = InformationRelaisServices();
  // One registration under both GUIDs; both accessors answer the one object.
  TSingletonDictionnaireExtensions::AjouterExtension({IInformationApplication::IID, IInformationApplicationVR::IID},
                                                     IPtr<IInformationApplicationVR>(info));
  // The cast comes before the comparison because each interface of one object may sit at its own
  // address.
  EXPECT_EQ(GetInformationApplication().get(), static_cast<IInformationApplication*>(info.get()));
  EXPECT_EQ(GetInformationApplicationVR().get(), static_cast<IInformationApplicationVR*>(info.get()));
  // A GUID registered twice raises, and the first registration stays.
  EXPECT_THROW(TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, InformationRelaisServices()),
               EListError);
  EXPECT_EQ(GetInformationApplicationVR().get(), static_cast<IInformationApplicationVR*>(info.get()));
  // Removing one GUID removes the other of the same registration.
  TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
  EXPECT_FALSE(GetInformationApplication());
  EXPECT_FALSE(GetInformationApplicationVR());
  // The dictionary's reference was the last but ours.
  EXPECT_EQ(info->CompteurReferences(), 1);
}

// Counts its calls. Autre has the same signature as Surveiller, so only the method tells the two
// subscriptions apart.
struct Abonne {
  int Appels = 0;
  void Surveiller() { ++Appels; }
  void Autre() {}
};

TEST(ServicesUtilises, EvenementMulticast) {
  TMulticastEvent<> evenement;
  Abonne a, b;
  evenement.Add(&a, &Abonne::Surveiller);
  evenement.Add(&b, &Abonne::Surveiller);
  EXPECT_EQ(evenement.Remove(&a, &Abonne::Autre), -1);  // same object, other method
  // Remove answers the position the subscriber held, or -1 when there is no match: a was added at
  // 0 and b at 1.
  EXPECT_EQ(evenement.Remove(&b, &Abonne::Surveiller), 1);
  EXPECT_EQ(evenement.Remove(&b, &Abonne::Surveiller), -1);  // no longer there
  // Only a is still subscribed. Its count of 1 also shows that the failed removal with Autre left
  // its subscription in place.
  evenement.Invoke();
  EXPECT_EQ(a.Appels, 1);
  EXPECT_EQ(b.Appels, 0);
}

TEST(ServicesUtilises, ComparaisonDeVersions) {
  const TypeVersion courte = TypeVersion::Creer({21, 0});
  const TypeVersion complete = TypeVersion::Creer({21, 0, 0, 15}, QStringLiteral("VELIMAR"));
  // The first two parts are equal, so the further 0 and 15 of the longer version decide the order.
  EXPECT_TRUE(TypeVersion::Inferieur(courte, complete));
  EXPECT_TRUE(TypeVersion::InferieurOuEgal(courte, complete));
  EXPECT_FALSE(TypeVersion::SuperieurOuEgal(courte, complete));
  EXPECT_TRUE(TypeVersion::Different(courte, complete));
  EXPECT_TRUE(TypeVersion::Egal(TypeVersion::Tronquer(complete, 2), courte));
  // With an empty second argument nothing separates the parts, so 21 and 0 read as 210.
  EXPECT_EQ(TypeVersion::EnChaine(TypeVersion::Tronquer(complete, 2), QString()), QStringLiteral("210"));
}

TEST(ServicesUtilises, EnregistrementsHost) {
  // Sizes and offsets are fixed to the byte, so a resized field or added padding fails here. In
  // the server record Host takes the 32 bytes from 51 to 83, and PortTCP the 2 bytes up to 85.
  EXPECT_EQ(sizeof(TypeEnvoiHostServeur), 402u);
  EXPECT_EQ(offsetof(TypeEnvoiHostServeur, NomFichier), 0u);
  EXPECT_EQ(offsetof(TypeEnvoiHostServeur, Host), 51u);
  EXPECT_EQ(offsetof(TypeEnvoiHostServeur, PortTCP), 83u);
  EXPECT_EQ(offsetof(TypeEnvoiHostServeur, VersionBase), 85u);
  EXPECT_EQ(offsetof(TypeEnvoiHostServeur, IdentProfilServeur), 357u);
  EXPECT_EQ(offsetof(TypeEnvoiHostServeur, IdentifiantBase), 361u);
  // Host again has 32 bytes, from 1 to 33. The 272 bytes from Version to the end equal the
  // distance from VersionBase to IdentProfilServeur in the server record.
  EXPECT_EQ(sizeof(TypeEnvoiHostClient), 305u);
  EXPECT_EQ(offsetof(TypeEnvoiHostClient, Genre), 0u);
  EXPECT_EQ(offsetof(TypeEnvoiHostClient, Host), 1u);
  EXPECT_EQ(offsetof(TypeEnvoiHostClient, Version), 33u);
}

TEST(ServicesUtilises, LoginCrypte) {
  TypeLoginCrypte login;
  login.AffecterValeur(QStringLiteral(" spr\t"));
  // The login loses the space and the tab around it and is upper-cased, unlike the password below,
  // which keeps its spaces.
  EXPECT_EQ(login.LireValeur(), QStringLiteral("SPR"));
  TypeMotDePasseCrypte motDePasse;
  motDePasse.AffecterValeur(QStringLiteral(" mdp "));
  EXPECT_EQ(motDePasse.LireValeur(), QStringLiteral(" MDP "));  // upper-cased, not trimmed
}

TEST(ServicesUtilises, RacineRegistre) {
  TRegistreTemporaire registre;
  // Declared after the temporary registry, so it is destroyed first: FinaliserRegistre runs while
  // that registry still exists, even if a check fails.
  struct Fin {
    ~Fin() { FinaliserRegistre(); }
  } fin;
  InitialiserRegistre(InformationRelaisServices()->GetVersion(), 10);
  // The root carries the product name and the first two version parts, and ends with a separator
  // so that a subkey can be appended directly.
  EXPECT_EQ(RacineRegistreApplication(), QStringLiteral("Software\\Corvane\\VELIMAR\\21.0\\"));
  EXPECT_EQ(NombreBasesMemorisees(), 5);
}

}  // namespace
