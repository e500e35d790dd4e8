/*
 * Builds page sets and document lists from page numbers, all in portrait, and reads back their
 * order, counts and bounds. The set is tested first because a document keeps its pages in one, and
 * the list tests then look through to those sets. Each test makes its own objects, but within a
 * test the steps build on one another, so their order matters.
 */
#include "printing/Documents.h"

#include "foundation/text/MethodesTexte.h"

#include <gtest/gtest.h>

namespace {

constexpr auto kPortrait = TPrinterOrientation::poPortrait;

QList<int> Numeros(const TypeEnsemblePages& e) {
  QList<int> r;
  for (const TPage& p : e.Items()) r.append(p.FNumeroPage);
  return r;
}

TEST(TypeEnsemblePages, TriSansDoublonsAccesParLaFinEtCopieIndependante) {
  TypeEnsemblePages e;
  for (int n : {5, 2, 9, 2}) e.Ajouter(TPage{n, kPortrait});
  EXPECT_EQ(Numeros(e), (QList<int>{2, 5, 9}));
  // Negative indices count back from the end: with three pages, -1 is the last and -3 the first,
  // so 3 and -4 are the nearest values out of range.
  EXPECT_EQ(e.Get(-1).FNumeroPage, 9);
  EXPECT_EQ(e.Get(0).FNumeroPage, 2);
  EXPECT_THROW((void)e.Get(3), ERangeError);
  EXPECT_THROW((void)e.Get(-4), ERangeError);

  // Taken before the set changes: adding to or emptying the source must leave the copy's pages
  // alone.
  TypeEnsemblePages copie = e;
  e.Ajouter(TPage{1, kPortrait});
  e.Vider();
  EXPECT_EQ(Numeros(copie), (QList<int>{2, 5, 9}));
  EXPECT_EQ(e.Count(), 0);
  copie.Ajouter(TPage{7, kPortrait});
  EXPECT_EQ(Numeros(copie), (QList<int>{2, 5, 7, 9}));
}

TEST(TypeEnsemblePages, CroissanceEtFusion) {
  TypeEnsemblePages e;
  for (int n = 1; n <= 8; ++n) e.Ajouter(TPage{n, kPortrait});
  EXPECT_EQ(e.Capacite(), 8);
  e.Ajouter(TPage{9, kPortrait});
  EXPECT_EQ(e.Capacite(), 12);  // half as much again

  TypeEnsemblePages a;
  TypeEnsemblePages b;
  for (int n : {1, 3, 5}) a.Ajouter(TPage{n, kPortrait});
  for (int n : {2, 3, 6}) b.Ajouter(TPage{n, kPortrait});
  // The result counts the pages really added: 2 and 6 are new, 3 was there already.
  EXPECT_EQ(a.Fusionner(b), 2);
  EXPECT_EQ(Numeros(a), (QList<int>{1, 2, 3, 5, 6}));
  int indice = -1;
  EXPECT_FALSE(a.Chercher(TPage{4, kPortrait}, indice));
  // A failed search still gives the place for insertion: 4 would go before 5, at index 3.
  EXPECT_EQ(indice, 3);
}

TEST(TListeDocuments, PagesParDocumentEtPlage) {
  TListeDocuments l;
  EXPECT_EQ(l.NumeroPremierePage(), 0);
  EXPECT_TRUE(l.AjouterPage("  ", 3, kPortrait));
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.GetDocument(0)->Nom(), "DocumentSansNom");
  EXPECT_TRUE(l.DocumentUnique().Pages().Contient(TPage{3, kPortrait}));
  // The range starts at 1 although the one page is numbered 3.
  EXPECT_EQ(l.NumeroPremierePage(), 1);
  EXPECT_EQ(l.NumeroDernierePage(), 3);

  EXPECT_TRUE(l.AjouterPage("A", 4, kPortrait));
  EXPECT_FALSE(l.AjouterPage("B", 4, kPortrait));  // page 4 is A's: no B
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.GetDocument(2), nullptr);
  EXPECT_EQ(l.GetDocument(-1), nullptr);

  // Exact names: "doc" beside "Doc" is a second document.
  TDocument* doc = l.DocumentParNom("Doc");
  EXPECT_NE(l.DocumentParNom("doc"), doc);
  // Found again at the same address, even after another document was added.
  EXPECT_EQ(l.DocumentParNom("Doc"), doc);
}

TEST(TListeDocuments, BornesDeLaPlageEtClear) {
  TListeDocuments l;
  for (int n = 1; n <= 12; ++n) l.AjouterPage("Doc", n, kPortrait);
  EXPECT_EQ(l.NombrePagesTotal(), 12);
  l.SetPremierePage(0);
  EXPECT_EQ(l.NumeroPremierePage(), 1);
  l.SetDernierePage(20);
  EXPECT_EQ(l.NumeroDernierePage(), 12);
  l.SetDernierePage(5);
  // A bound that crosses the other drags it along: 1 to 5 becomes 8 to 8, then a last page of 3
  // pulls the first back to 3.
  l.SetPremierePage(8);
  EXPECT_EQ(l.NumeroPremierePage(), 8);
  EXPECT_EQ(l.NumeroDernierePage(), 8);
  l.SetDernierePage(3);
  EXPECT_EQ(l.NumeroPremierePage(), 3);

  l.DocumentUnique().SetNom("Tout");
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  // The single document outlives Clear with its name; its pages go.
  EXPECT_EQ(l.DocumentUnique().Nom(), "Tout");
  EXPECT_EQ(l.DocumentUnique().Pages().Count(), 0);
  EXPECT_EQ(l.NumeroPremierePage(), 0);
  EXPECT_EQ(l.NumeroDernierePage(), 0);
  l.SetPremierePage(4);  // no page: bounded to 0
  EXPECT_EQ(l.NumeroPremierePage(), 0);
}

TEST(TDocument, AddEtNomEnAscii) {
  TDocument a;
  TDocument b;
  b.SetNom("Relevé été");
  b.AjouterPage(2, kPortrait);
  a.AjouterPage(1, kPortrait);
  EXPECT_FALSE(a.Add(nullptr));
  // Merging takes over the pages (1 and 2) and, as this document has no name yet, the other's
  // name.
  EXPECT_TRUE(a.Add(&b));
  EXPECT_EQ(a.Nom(), "Relevé été");
  EXPECT_EQ(a.Pages().Count(), 2);
  EXPECT_EQ(a.NomEnAscii(), NomFichierAscii("Relevé été"));
}

}  // namespace
