/*
 * Checks how an instantiator publishes a single base and how three-character codes and 32-byte
 * blocks are converted. The publication test goes through one life cycle in order: nothing
 * published, a base read, a second one refused, then closing. At each stage it looks at both the
 * instantiator and the interlocutor, since publishing a base also offers its services and its
 * serialisation context there. The test classes supply the interlocutor, the proxy list and the
 * side-data manager that the instantiator asks for.
 */
#include "bases/InstanciateurBase.h"

#include <gtest/gtest.h>

#include "foundation/kernel/KrExceptions.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "objectmodel/orders/ListeProxiesServicesInvocables.h"

namespace {

const TGUID KGuidListe = GuidDe("{0B5E1E44-6B0E-4E43-9C39-3E0A4B1D2F77}");

// Does nothing when called; it serves both as the side-data manager and, through UneBase, as an
// object to publish.
class TAnnexesEssai : public TObjetInterfacable, public virtual IGestionDonneesAnnexes {
 public:
  KR_INTERFACES(TObjetInterfacable, IGestionDonneesAnnexes)
  void EcrireDonneesAnnexes(QByteArray&) override {}
  void DebutAppel(const QByteArray&, IPtr<IInterface>&) override {}
  void FinAppel(IInterface*, bool) override {}
};

class TInstanciateurEssai : public TCustomInstanciateurBase {
 public:
  using TCustomInstanciateurBase::TCustomInstanciateurBase;
  void CreerBase(IInterface*, IPtr<IInterface>&, IPtr<IInterface>&) override {}
  // A plain pointer that owns nothing: the test's own IPtr keeps the interlocutor alive.
  IInterlocuteur* Interlocuteur = nullptr;
  TListeProxiesServicesInvocables Liste{KGuidListe};

 protected:
  IInterlocuteur* GetInterlocuteurServices() override { return Interlocuteur; }
  TListeProxiesServicesInvocables* ListeProxiesBase(IInterface*) override { return &Liste; }
  IPtr<IGestionDonneesAnnexes> CreerGestionDonneesAnnexes(IInterface*) override {
    return IPtr<IGestionDonneesAnnexes>(Creer<TAnnexesEssai>());
  }
};

// Each call makes a new object, so two results differ by address, which is what tells one base
// from another here.
IPtr<IInterface> UneBase() {
  return IPtr<IInterface>(static_cast<IInterface*>(Creer<TAnnexesEssai>()));
}

TEST(InstanciateurBase, PublicationDUneSeuleBase) {
  IPtr<TInstanciateurEssai> inst(Creer<TInstanciateurEssai>(true));
  try {
    (void)inst->GetBasePubliee();
    // Reached only when nothing was thrown; ADD_FAILURE records the failure without ending the
    // test.
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Aucune base n'est publiée");
  }
  IPtr<TInterlocuteur> interlocuteur(Creer<TInterlocuteur>(1));
  inst->Interlocuteur = interlocuteur.get();
  const IPtr<IInterface> a = UneBase();
  const IPtr<IInterface> b = UneBase();
  inst->DonneesLues(a.get(), 1);  // not a base of kind 0
  EXPECT_THROW((void)inst->GetBasePubliee(), Exception);
  inst->DonneesLues(a.get(), 0);
  EXPECT_EQ(inst->GetBasePubliee(), a.get());
  // Offered through the interlocutor: its services and its serialisation context.
  EXPECT_EQ(interlocuteur->ListeProxies(KGuidListe), &inst->Liste);
  EXPECT_TRUE(interlocuteur->GetGestionDonneesAnnexes());
  inst->PublierBase(a.get());  // the same again: nothing
  try {
    inst->PublierBase(b.get());
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Impossible de publier deux bases");
  }
  // Closing another base must leave the publication as it is.
  inst->BaseFermee(b.get());  // not the published one
  EXPECT_EQ(inst->GetBasePubliee(), a.get());
  inst->BaseFermee(a.get());
  EXPECT_THROW((void)inst->GetBasePubliee(), Exception);
  // Closing the published base also withdraws what the interlocutor was offered: the list lookup
  // throws again and the context is null.
  EXPECT_THROW((void)interlocuteur->ListeProxies(KGuidListe), Exception);
  EXPECT_FALSE(interlocuteur->GetGestionDonneesAnnexes());
  IPtr<IListeNetFormatterClass> liste(static_cast<IListeNetFormatterClass*>(nullptr));
  inst->ListeFormatters(liste);
  EXPECT_FALSE(liste);
}

TEST(InstanciateurBase, CodesDeTroisCaracteres) {
  // The byte C9 is "É" in Latin-1, so one byte gives one character; read as UTF-8 it would be
  // invalid.
  const char code[3] = {'E', 'L', '\xC9'};
  // A shorter code is padded with a zero byte, which must not appear in the text.
  const char court[3] = {'A', 'B', '\0'};
  EXPECT_EQ(CodeVersTexte(code), QStringLiteral("ELÉ"));
  EXPECT_TRUE(CodeEgalTexte(code, QStringLiteral("ELÉ")));
  EXPECT_FALSE(CodeEgalTexte(code, QStringLiteral("ELE")));
  EXPECT_EQ(CodeVersTexte(court), "AB");
  char octets[40];
  // The first byte is 0, so a copy that stopped at a zero would be empty; bytes 32 to 39 must be
  // left out.
  for (int i = 0; i < 40; ++i) octets[i] = static_cast<char>(i);
  EXPECT_EQ(Copier32Octets(octets), QByteArray(octets, 32));
}

}  // namespace
