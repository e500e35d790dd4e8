/*
 * Checks the error results of a base, first as built in memory, then after a trip through the
 * binary formatter. A table of cases compares the text, the error flag, the cancellation flag and
 * the exception raised by each result. The second half writes a result to a buffer, reads it back
 * and looks at what survived. Index information is what turns a plain refusal into a cancellation,
 * and it travels with the result, while the table name does not.
 */
#include "bases/ResultatsBase.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "objectmodel/serialisation/BinaryFormatter.h"

namespace {

template <class T>
IPtr<T> Nouveau() {
  return IPtr<T>(Creer<T>());
}

// Writing and reading share one buffer, so the position must go back to 0 before the read. The
// final position check fails if the reader leaves bytes behind.
IPtr<IInterface> AllerRetour(IInterface* objet) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  f.EcrireObjet(objet, TFSComplet::Classe());
  flux.seek(0);
  IPtr<IInterface> lu;
  f.LireObjet(TFSComplet::Classe(), lu);
  EXPECT_EQ(flux.pos(), flux.size());
  return lu;
}

TEST(ResultatsBase, MessagesEtAnnulation) {
  struct TCas {
    IPtr<IResultat> Resultat;
    QString Texte;
    bool Annulation;
  };
  auto creation = Nouveau<TResultatBaseCreationImpossible>();
  auto creationIndex = Nouveau<TResultatBaseCreationImpossible>();
  creationIndex->DefinirInfosIndex("Nom unique");
  creationIndex->DefinirTable("Eleves");
  auto modificationIndex = Nouveau<TResultatBaseModificationImpossible>();
  modificationIndex->DefinirInfosIndex("Crochet");  // no table attached
  // An index without a table shows three question marks in place of the name. They are escaped
  // because two question marks and a closing parenthesis form a trigraph.
  const TCas cas[] = {
      {creation, "Cet article existe déjà", false},
      {creationIndex, "Cet article existe déjà: Nom unique (Eleves)", true},
      {Nouveau<TResultatBaseModificationImpossible>(), "Modification impossible", false},
      {modificationIndex, "Modification impossible: Crochet (\?\?\?)", true},
      {Nouveau<TResultatBaseArticleInexistant>(), "Article Inexistant", false},
      {Nouveau<TResultatBaseSuppressionImpossible>(), "Suppression impossible", false},
      {Nouveau<TResultatBaseArticleParDefaut>(), "Le traitement n'est pas autorisé sur un article par défaut", false},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Texte.toStdString());
    EXPECT_EQ(c.Resultat->GetTexte(), c.Texte);
    EXPECT_TRUE(c.Resultat->EstErreur());
    EXPECT_EQ(c.Resultat->EstAnnulation(), c.Annulation);
    try {
      // The cancellation handler stands first, so whatever reaches the second one is known not to
      // be a cancellation.
      c.Resultat->Lever();
    } catch (const EResultatAnnulation& e) {
      EXPECT_TRUE(c.Annulation);
      EXPECT_EQ(e.Message(), c.Texte);
    } catch (const EResultat& e) {
      EXPECT_FALSE(c.Annulation);
      EXPECT_EQ(e.Message(), c.Texte);
    }
  }
  // These positions follow the order of the table above: 4 is the missing article, 5 the
  // impossible deletion.
  EXPECT_TRUE(Interroger<IBaseArticleInexistant>(cas[4].Resultat));
  EXPECT_FALSE(Interroger<IBaseArticleInexistant>(cas[5].Resultat));
}

TEST(ResultatsBase, RelueGardeSesInfosIndex) {
  auto r = Nouveau<TResultatBaseModificationImpossible>();
  r->DefinirInfosIndex("Index des noms");
  r->DefinirTable("Eleves");  // the table does not travel
  r->AjouterSousResultat(IPtr<IResultat>(Creer<TErreur>("détail")).get());
  const IPtr<IResultat> lu = Interroger<IResultat>(AllerRetour(static_cast<IResultat*>(r.get())));
  ASSERT_TRUE(lu);
  auto* relu = dynamic_cast<TResultatBaseModificationImpossible*>(lu.get());
  ASSERT_NE(relu, nullptr);
  EXPECT_EQ(relu->InfosIndex(), "Index des noms");
  EXPECT_EQ(lu->GetTexte(), "Modification impossible: Index des noms (\?\?\?)");
  EXPECT_TRUE(lu->EstAnnulation());
  // The sub-result added before writing came back too.
  EXPECT_EQ(lu->NombreResultats(), 1);
  // A result without information stays one.
  const IPtr<IResultat> vide =
      Interroger<IResultat>(AllerRetour(static_cast<IResultat*>(Nouveau<TResultatBaseArticleInexistant>().get())));
  ASSERT_TRUE(vide);
  EXPECT_TRUE(Interroger<IBaseArticleInexistant>(vide));
}

}  // namespace
