#include "bases/InstanciateurBase.h"

#include <gtest/gtest.h>

#include "foundation/kernel/KrExceptions.h"

namespace {

class TInterlocuteurNote : public TObjetInterfacable, public virtual IInterlocuteur {
 public:
  TInterlocuteurNote() : TObjetInterfacable(false) {}
  KR_INTERFACES(TObjetInterfacable, IInterlocuteur)
  uint32_t GetIdentifiant() override { return 1; }
};

class TInstanciateurEssai : public TCustomInstanciateurBase {
 public:
  using TCustomInstanciateurBase::TCustomInstanciateurBase;
  void CreerBase(IInterface*, IPtr<IInterface>&, IPtr<IInterface>&) override {}
  IInterlocuteur* Interlocuteur = nullptr;
  QStringList Journal;

 protected:
  IInterlocuteur* GetInterlocuteurServices() override { return Interlocuteur; }
  void AttacherBase(IInterlocuteur*, IInterface*) override { Journal << "attacher"; }
  void DetacherBase(IInterlocuteur*, IInterface*) override { Journal << "détacher"; }
};

TEST(InstanciateurBase, PublicationDUneSeuleBase) {
  IPtr<TInstanciateurEssai> inst(Creer<TInstanciateurEssai>(true));
  try {
    (void)inst->GetBasePubliee();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Aucune base n'est publiée");
  }
  TInterlocuteurNote interlocuteur;
  inst->Interlocuteur = &interlocuteur;
  IPtr<IInterface> a(static_cast<IInterface*>(static_cast<TObjetInterfacable*>(Creer<TInterlocuteurNote>())));
  IPtr<IInterface> b(static_cast<IInterface*>(static_cast<TObjetInterfacable*>(Creer<TInterlocuteurNote>())));
  inst->DonneesLues(a.get(), 1);  // not a base of kind 0
  EXPECT_THROW((void)inst->GetBasePubliee(), Exception);
  inst->DonneesLues(a.get(), 0);
  EXPECT_EQ(inst->GetBasePubliee(), a.get());
  inst->PublierBase(a.get());  // the same again: nothing
  try {
    inst->PublierBase(b.get());
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Impossible de publier deux bases");
  }
  inst->BaseFermee(b.get());  // not the published one
  EXPECT_EQ(inst->GetBasePubliee(), a.get());
  inst->BaseFermee(a.get());
  EXPECT_THROW((void)inst->GetBasePubliee(), Exception);
  EXPECT_EQ(inst->Journal, QStringList({"attacher", "détacher"}));
  QList<TFabriqueNetFormatter> liste{nullptr};
  inst->ListeFormatters(liste);
  EXPECT_TRUE(liste.isEmpty());
}

TEST(InstanciateurBase, CodesDeTroisCaracteres) {
  const char code[3] = {'E', 'L', '\xC9'};
  const char court[3] = {'A', 'B', '\0'};
  EXPECT_EQ(CodeVersTexte(code), QStringLiteral("ELÉ"));
  EXPECT_TRUE(CodeEgalTexte(code, QStringLiteral("ELÉ")));
  EXPECT_FALSE(CodeEgalTexte(code, QStringLiteral("ELE")));
  EXPECT_EQ(CodeVersTexte(court), "AB");
  char octets[40];
  for (int i = 0; i < 40; ++i) octets[i] = static_cast<char>(i);
  EXPECT_EQ(Copier32Octets(octets), QByteArray(octets, 32));
}

}  // namespace
