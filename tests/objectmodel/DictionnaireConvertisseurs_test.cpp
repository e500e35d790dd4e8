#include "objectmodel/serialisation/DictionnaireConvertisseurs.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "foundation/kernel/KrExceptions.h"

namespace {

QStringList* GJournal = nullptr;

class TTranslateurPost : public TObjetInterfacable, public virtual ITranslateurPostLecture {
 public:
  explicit TTranslateurPost(QString nom, bool echouer = false)
      : TObjetInterfacable(false), FNom(std::move(nom)), FEchouer(echouer) {}
  KR_INTERFACES(TObjetInterfacable, ITranslateurPostLecture)
  void TraiterPostLecture() override {
    GJournal->append(FNom);
    if (FEchouer) throw Exception(QStringLiteral("échec"));
  }

 private:
  QString FNom;
  bool FEchouer;
};

TEST(DictionnaireConvertisseurs, TranslateurCardinal) {
  TDictionnaireConvertisseurs d;
  d.AjouterTranslateurCardinal("Articles");
  d.AjouterTranslation("Articles", 5, 9);
  EXPECT_EQ(d.Translater("Articles", 5), 9u);
  EXPECT_EQ(d.Translater("Articles", 6), 0u);
  EXPECT_EQ(d.Translater("Articles", 0), 0u);
  try {
    d.AjouterTranslation("Articles", 5, 10);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "Doublons non autorisés");
  }
  EXPECT_EQ(d.Translater("Articles", 5), 9u);
  try {
    (void)d.Translater("articles", 5);  // exact key
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "Elément introuvable");
  }
  EXPECT_THROW(d.AjouterTranslation("Autre", 1, 2), EListError);
  EXPECT_EQ(d.Get("Autre"), nullptr);
  // A translator that does not translate cardinals: nothing, and 0.
  d.AjouterTranslateur("Post", Creer<TTranslateurPost>("Post"));
  d.AjouterTranslation("Post", 1, 2);
  EXPECT_EQ(d.Translater("Post", 1), 0u);
}

TEST(DictionnaireConvertisseurs, EtapesApresLecture) {
  QStringList journal;
  GJournal = &journal;
  {
    TDictionnaireConvertisseurs d;
    d.AjouterTranslateur("B", Creer<TTranslateurPost>("B", true));
    d.AjouterTranslateurCardinal("C");  // no post-read step
    d.AjouterTranslateur("A", Creer<TTranslateurPost>("A"));
    TObjetInterfacable* premier = d.Get("A");
    EXPECT_THROW(d.AjouterTranslateur("A", Creer<TTranslateurPost>("A2")), EListError);
    EXPECT_EQ(d.Get("A"), premier);
    EXPECT_EQ(d.ListeConvertisseursPostLecture().Elements(), QList<QString>({"B", "A"}));
    d.TraiterPostLecture();  // B fails, A still runs
    EXPECT_EQ(journal, QStringList({"B", "A"}));
  }
  GJournal = nullptr;
}

}  // namespace
