// The stand-by persistence of a table the file does not have: idents still follow.
#include "bases/PersistanceBidon.h"

#include <gtest/gtest.h>

#include "objectmodel/tables/XiType.h"

namespace {
struct TFicheBidon {
  uint32_t ident = 0;
  QString Nom;
};
}  // namespace
KR_TYPEINFO_RECORD(TFicheBidon, KR_CHAMP(TFicheBidon, ident), KR_CHAMP(TFicheBidon, Nom))
namespace {

class TXiBidon : public XiType::TXiClientServeur<TFicheBidon> {};

TEST(PersistanceBidonPourIdentsAuto, LesIdentsSuiventEtLesEchecsLevent) {
  TXiBidon table;
  IPtr<IPersistanceXi> p(Creer<TPersistanceBidonPourIdentsAuto>(&table));
  table.SetDernierIdent(41);
  TFicheBidon f{0, QStringLiteral("Ana")};
  const uint32_t numero = p->Creer(&f);
  EXPECT_EQ(f.ident, 42u);
  EXPECT_EQ(table.DernierIdent(), 42u);
  EXPECT_EQ(table.IdentDeNumero(numero), 42u);
  // The same ident again is refused by the unique ident index: the counter is given back.
  table.SetDernierIdent(41);
  TFicheBidon g{0, QStringLiteral("Bo")};
  EXPECT_THROW((void)p->Creer(&g), EExceptionCreationImpossible);
  EXPECT_EQ(table.DernierIdent(), 41u);
  f.Nom = QStringLiteral("Ana B.");
  p->Modifier(numero, &f);
  EXPECT_EQ(table.Enregistrement(numero).Nom, "Ana B.");
  EXPECT_THROW(p->Modifier(99, &f), EExceptionModificationImpossible);
  p->Supprimer(numero);
  EXPECT_THROW(p->Supprimer(numero), EExceptionArticleInexistant);
  QString nom;
  p->Nom(nom);
  EXPECT_EQ(nom, "TXiBidon_tmp");
}

}  // namespace
