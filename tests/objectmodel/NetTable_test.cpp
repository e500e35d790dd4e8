/*
 * Defines a minimal table on top of TCustomNetTable and checks its name, version, option bytes and
 * record size, then passes one record through it. The table supplies the serialiser and two
 * conversions that copy a whole TArticleEleve, while its header and content hooks only clear their
 * result. LireArticle takes a source record into the table's container, and EcrireArticle must
 * then fill another record from that same container, so the order of the two calls matters.
 */
#include "objectmodel/tables/NetTable.h"

#include <gtest/gtest.h>

#include "objectmodel/serialisation/SerialisateursParametres.h"

namespace {

struct TArticleEleve {
  int32_t Numero;
  QString Nom;
};

}  // namespace

KR_TYPEINFO_RECORD(TArticleEleve, KR_CHAMP(TArticleEleve, Numero), KR_CHAMP(TArticleEleve, Nom))

namespace {

class TTableEleves : public TCustomNetTable {
  KR_OBJET_SERIALISABLE(TTableEleves, TCustomNetTable)
 public:
  // The flag is ignored. Overload resolution prefers nullptr as IInterface* over bool, so this
  // delegates to the constructor below, with no owner.
  explicit TTableEleves(bool /*libererSurZero*/ = false) : TTableEleves(nullptr) {}
  explicit TTableEleves(IInterface* owner) : TCustomNetTable(owner, {3, 1}, QStringLiteral("Eleves")) {
    // Called from this body because virtual calls reach the overrides of this class only once the
    // base constructor has finished.
    InitialiserArticles(ClasseType().Nom());
  }

  IPtr<ISerialisateurParametre> InitialiserSerialisateurArticle(const TypeOptionsArticle& options) override {
    return CreerSerialisateurArticle(TypeInfo<TArticleEleve>(), sizeof(TArticleEleve), options);
  }
  // Typed assignment keeps the QString's sharing count right, which a raw byte copy would not.
  // Both pointers must therefore designate constructed TArticleEleve records.
  IPtr<IResultat> ConvertirVersArticle(void* valeur, void* article, TypeOperationArticle) override {
    *static_cast<TArticleEleve*>(article) = *static_cast<TArticleEleve*>(valeur);
    return {};
  }
  IPtr<IResultat> ConvertirDepuisArticle(const void* article, void* valeur, uint32_t, bool) override {
    *static_cast<TArticleEleve*>(valeur) = *static_cast<const TArticleEleve*>(article);
    return {};
  }
  int NombreArticles() override { return 0; }

 protected:
  void LireEntete(IFormatter*, IPtr<IResultat>& r) override { r = nullptr; }
  void LireContenu(IFormatter*, IPtr<IResultat>& r) override { r = nullptr; }
  void EcrireEntete(IFormatter*, IPtr<IResultat>& r) override { r = nullptr; }
  void EcrireContenu(IFormatter*, IPtr<IResultat>& r) override { r = nullptr; }
};

TEST(NetTable, UneTableDArticles) {
  TTableEleves table(static_cast<IInterface*>(nullptr));
  EXPECT_EQ(table.Nom(), "Eleves");
  EXPECT_EQ(TypeVersion::EnChaine(table.Version()), "3.1");
  const TypeOptionsArticle& o = table.Options();
  // Compares raw memory, so it depends on the order and size of the first option members. The
  // explicit length 4 is needed because the literal begins with a zero byte.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&o), 4), QByteArray("\x00\x01\x01\x00", 4));
  EXPECT_EQ(table.TailleArticle(), static_cast<int>(sizeof(TArticleEleve)));
  ASSERT_TRUE(table.ConteneurTable());
  EXPECT_EQ(table.ConteneurTable()->FNom, table.ClasseType().Nom());
  const TArticleEleve source{4, QStringLiteral("Léa")};
  EXPECT_FALSE(table.LireArticle(&source, table.ConteneurTable(), 1, false));
  TArticleEleve cible{};
  EXPECT_FALSE(table.EcrireArticle(table.ConteneurTable(), &cible, OA_Creation));
  EXPECT_EQ(cible.Nom, "Léa");
}

}  // namespace
