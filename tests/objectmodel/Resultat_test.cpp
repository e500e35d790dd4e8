/*
 * Builds results, errors and cancellations as reference-counted trees, then checks how they nest,
 * flatten, turn into exceptions and gather under an aggregate. Nodes are held by IPtr and attached
 * through raw pointers, after which the parent keeps its children alive. Raising a node wraps it
 * in an exception that carries the node and takes its text as message. Each test creates its own
 * nodes, so none depends on what another left behind.
 */
#include "objectmodel/values/Resultat.h"

#include <gtest/gtest.h>

#include "objectmodel/values/Erreur.h"

namespace {

IPtr<IResultat> Resultat() { return IPtr<IResultat>(Creer<TResultat>(false)); }
IPtr<IErreur> ErreurResultat(const QString& message) { return IPtr<IErreur>(Creer<TErreur>(message)); }

QStringList Textes(const IResultats& resultats) {
  QStringList r;
  for (const auto& e : resultats) r.append(e->GetTexte());
  return r;
}

TEST(Resultat, GenresDesResultats) {
  const IPtr<IResultat> r = Resultat();
  const IPtr<IErreur> e = ErreurResultat(QStringLiteral("échec"));
  const IPtr<IErreur> a(Creer<TErreurAnnulation>(QStringLiteral("annulé")));
  EXPECT_EQ(r->GetTexte(), QString());
  EXPECT_FALSE(r->EstErreur());
  EXPECT_FALSE(r->EstAnnulation());
  // A plain result does not answer the error interface, whereas an error answers the result
  // interface, as the last check shows.
  EXPECT_FALSE(Interroger<IErreur>(r));
  EXPECT_EQ(e->GetTexte(), QStringLiteral("échec"));
  EXPECT_TRUE(e->EstErreur());
  EXPECT_FALSE(e->EstAnnulation());
  EXPECT_TRUE(a->EstErreur());
  EXPECT_TRUE(a->EstAnnulation());
  EXPECT_TRUE(Interroger<IResultat>(e));
}

TEST(Resultat, LibereAvecSaDerniereReference) {
  // The flag given is ignored: a result always frees itself with its last reference.
  auto* r = Creer<TResultat>(false);
  EXPECT_TRUE(r->LibererSurZero());
  bool libere = false;
  // Sets the caller's flag when destroyed, so the flag must outlive the tree; that is why it is
  // declared outside the inner block.
  struct TTemoin : TErreur {
    bool* Libere;
    explicit TTemoin(bool* l) : Libere(l) {}
    ~TTemoin() override { *Libere = true; }
  };
  {
    IPtr<IResultat> racine(r);
    racine->AjouterSousResultat(IPtr<IErreur>(Creer<TTemoin>(&libere)).get());
    EXPECT_FALSE(libere);
  }
  EXPECT_TRUE(libere);  // the root freed its children with itself
}

TEST(Resultat, ArbreEtAplatissement) {
  const IPtr<IResultat> racine = Resultat();
  const IPtr<IErreur> a = ErreurResultat("A"), a1 = ErreurResultat("A1"), b = ErreurResultat("B");
  // AjouterDans is the same link made from the child's side: the object attaches itself to the
  // parent it is given.
  a1->AjouterDans(a.get());
  racine->AjouterSousResultat(a.get());
  b->AjouterDans(racine.get());
  racine->AjouterSousResultat(nullptr);  // ignored
  b->AjouterDans(nullptr);               // ignored

  EXPECT_EQ(racine->NombreResultats(), 2);
  EXPECT_EQ(Textes(racine->GetResultats()), QStringList({"A", "B"}));
  // A node comes before its own children and the starting node is left out, so the order is A, A1,
  // B.
  EXPECT_EQ(Textes(racine->GetTousLesResultats()), QStringList({"A", "A1", "B"}));
  EXPECT_EQ(Textes(a->GetTousLesResultats()), QStringList({"A1"}));
  EXPECT_TRUE(b->GetTousLesResultats().isEmpty());
}

TEST(Resultat, Lever) {
  struct TCas {
    const char* Nom;
    IPtr<IResultat> Resultat;
    bool Annulation;
    QString Message;
  };
  const TCas cas[] = {
      {"erreur", IPtr<IResultat>(Creer<TErreur>("E")), false, "E"},
      {"annulation", IPtr<IResultat>(Creer<TErreurAnnulation>("X")), true, "X"},
      {"résultat simple", IPtr<IResultat>(Creer<TResultat>()), false, ""},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    // Handlers are tried in order, so the one for cancellations comes first. A cancellation that
    // reached the general handler would fail its check that c.Annulation is false.
    try {
      c.Resultat->Lever();
    } catch (const EResultatAnnulation& e) {
      EXPECT_TRUE(c.Annulation);
      EXPECT_EQ(e.Message(), c.Message);
      EXPECT_TRUE(e.Resultat() == c.Resultat);
      EXPECT_EQ(e.NomClasse(), QStringLiteral("EResultatAnnulation"));
    } catch (const EResultat& e) {
      EXPECT_FALSE(c.Annulation);
      EXPECT_EQ(e.Message(), c.Message);
      EXPECT_TRUE(e.Resultat() == c.Resultat);
      EXPECT_EQ(e.NomClasse(), QStringLiteral("EResultat"));
    }
  }
}

TEST(Resultat, EResultat) {
  EResultat vide;
  EXPECT_EQ(vide.Message(), QString());
  EXPECT_FALSE(vide.GetResultat());

  const IPtr<IResultat> r = ErreurResultat("R");
  EResultat e(r);
  EXPECT_EQ(e.Message(), QStringLiteral("R"));
  const IPtr<IResultat> p = ErreurResultat("P");
  // The new parent takes the place of the carried result and receives the old one as its last
  // child, so the message goes from "R" to "P". A null parent changes nothing.
  e.AjouterResultatParent(p);
  EXPECT_TRUE(e.GetResultat() == p);
  EXPECT_TRUE(p->GetResultats().last() == r);
  EXPECT_EQ(e.Message(), QStringLiteral("P"));
  e.AjouterResultatParent(nullptr);
  EXPECT_TRUE(e.GetResultat() == p);

  // Reached through its interface, as code below the object model sees it.
  auto* avecResultat = dynamic_cast<IExceptionAvecResultat*>(static_cast<Exception*>(&e));
  ASSERT_NE(avecResultat, nullptr);
  EXPECT_TRUE(avecResultat->GetResultat() == p);
  EXPECT_TRUE(Interroger<IExceptionAvecResultat>(avecResultat));
}

TEST(Resultat, Agregation) {
  IPtr<IErreur> agregat;
  const IPtr<IErreur> e1 = ErreurResultat("e1"), e2 = ErreurResultat("e2");
  // The reference is empty, so this call creates the aggregate with the given message, in which %1
  // stays as written. The second call finds the aggregate, adds to it and leaves its message
  // alone.
  e1->AgregerDans(agregat, QStringLiteral("Opération %1"));
  ASSERT_TRUE(agregat);
  const IErreur* premier = agregat.get();
  e2->AgregerDans(agregat, QStringLiteral("autre message"));
  EXPECT_EQ(agregat.get(), premier);
  EXPECT_EQ(agregat->GetTexte(), QStringLiteral("Opération %1"));
  EXPECT_EQ(Textes(agregat->GetResultats()), QStringList({"e1", "e2"}));
  EXPECT_TRUE(agregat->EstErreur());
}

TEST(Resultat, FabriqueEnregistree) {
  // The factory is fetched rather than built here, so it must already be registered when the test
  // runs.
  const IPtr<IFabriqueResultats> fabrique = GetFabriqueResultats();
  ASSERT_TRUE(fabrique);
  const IPtr<IErreur> e = fabrique->CreerErreur(QStringLiteral("m"));
  EXPECT_EQ(e->GetTexte(), QStringLiteral("m"));
  EXPECT_TRUE(e->EstErreur());
}

}  // namespace
