/*
 * Keeps the pages of a print job as sorted sets of page numbers, grouped by document, together
 * with the range of pages to print. A page set shares its vector between copies and duplicates it
 * before writing; only the first FCount elements count, the rest being spare room. Its order by
 * page number, without duplicates, is what the binary search and the merge depend on. The list
 * adds each new page both to its named document and to FDocumentUnique, which gathers the pages of
 * the whole job.
 */
#include "printing/Documents.h"

#include <algorithm>

#include "foundation/text/MethodesTexte.h"

// --- page sets ---

void TypeEnsemblePages::Detacher() {
  // Called before the vector is written in place, so that other sets sharing it do not see the
  // change.
  if (FItems && FItems.use_count() > 1) FItems = std::make_shared<std::vector<TPage>>(*FItems);
}

void TypeEnsemblePages::Vider() {
  Detacher();
  // Only the count is reset; the vector keeps its size and later insertions reuse it.
  FCount = 0;
}

// Binary search on the page number alone; the orientation plays no part. On a miss, indice is
// where the page would go: in {2, 5, 9}, looking for 6 ends with bas = 2, just before 9. An empty
// set skips the loop, so FItems may be null, and gives 0.
bool TypeEnsemblePages::Chercher(const TPage& page, int& indice) const {
  int bas = 0;
  int haut = FCount - 1;
  while (bas <= haut) {
    const int milieu = (bas + haut) / 2;
    const int n = (*FItems)[static_cast<size_t>(milieu)].FNumeroPage;
    if (n == page.FNumeroPage) {
      indice = milieu;
      return true;
    }
    if (n < page.FNumeroPage) {
      bas = milieu + 1;
    } else {
      haut = milieu - 1;
    }
  }
  indice = bas;
  return false;
}

bool TypeEnsemblePages::Contient(const TPage& page) const {
  int indice = 0;
  return Chercher(page, indice);
}

// Does not check the order: the caller must pass the index that keeps the set sorted, as Ajouter
// does.
void TypeEnsemblePages::Inserer(int indice, const TPage& page) {
  if (indice < 0 || indice > FCount) throw ERangeError(LoadResString(SysConst_RS_ErreurEtendue));
  Detacher();
  if (!FItems) FItems = std::make_shared<std::vector<TPage>>();
  std::vector<TPage>& items = *FItems;
  if (FCount == static_cast<int>(items.size())) {
    const int capacite = static_cast<int>(items.size());
    // The vector's size serves as the capacity, growing 0, 8, 12, 18, 27.
    items.resize(static_cast<size_t>(capacite <= 7 ? 8 : capacite + capacite / 2));
  }
  // Runs from the end downwards, so each element is copied before it is overwritten.
  for (int i = FCount; i > indice; --i) items[static_cast<size_t>(i)] = items[static_cast<size_t>(i - 1)];
  items[static_cast<size_t>(indice)] = page;
  ++FCount;
}

bool TypeEnsemblePages::Ajouter(const TPage& page) {
  // Pages arriving in ascending order are appended without a search. The empty case is tested
  // first because FItems may then be null.
  if (FCount == 0 || page.FNumeroPage > (*FItems)[static_cast<size_t>(FCount - 1)].FNumeroPage) {
    Inserer(FCount, page);
    return true;
  }
  int indice = 0;
  if (Chercher(page, indice)) return false;
  Inserer(indice, page);
  return true;
}

// Merges two sorted sets in one pass and returns how many pages were new: {1, 3} with {2, 3} gives
// {1, 2, 3} and 1. Building a new vector leaves any set that shares the old one unchanged.
int TypeEnsemblePages::Fusionner(const TypeEnsemblePages& autre) {
  auto fusion = std::make_shared<std::vector<TPage>>();
  fusion->reserve(static_cast<size_t>(FCount + autre.FCount));
  int i = 0;
  int j = 0;
  while (i < FCount && j < autre.FCount) {
    const TPage& a = (*FItems)[static_cast<size_t>(i)];
    const TPage& b = (*autre.FItems)[static_cast<size_t>(j)];
    if (a.FNumeroPage < b.FNumeroPage) {
      fusion->push_back(a);
      ++i;
    } else if (b.FNumeroPage < a.FNumeroPage) {
      fusion->push_back(b);
      ++j;
    } else {
      // For a number present in both sets, this set's page wins, with its orientation.
      fusion->push_back(a);
      ++i;
      ++j;
    }
  }
  for (; i < FCount; ++i) fusion->push_back((*FItems)[static_cast<size_t>(i)]);
  for (; j < autre.FCount; ++j) fusion->push_back((*autre.FItems)[static_cast<size_t>(j)]);
  const int ajoutees = static_cast<int>(fusion->size()) - FCount;
  FCount = static_cast<int>(fusion->size());
  FItems = std::move(fusion);
  return ajoutees;
}

TPage TypeEnsemblePages::Get(int indice) const {
  // Negative indices count from the end: with four pages, -1 is index 3, and -5 becomes -1 and
  // throws.
  const int i = indice < 0 ? FCount + indice : indice;
  if (i < 0 || i >= FCount) throw ERangeError(LoadResString(SysConst_RS_ErreurEtendue));
  return (*FItems)[static_cast<size_t>(i)];
}

TypeArrayOfPages TypeEnsemblePages::Items() const {
  TypeArrayOfPages r;
  r.reserve(FCount);
  for (int i = 0; i < FCount; ++i) r.append((*FItems)[static_cast<size_t>(i)]);
  return r;
}

// --- documents ---

bool TDocument::AjouterPage(int numeroPage, TPrinterOrientation orientation) {
  return FPages.Ajouter(TPage{numeroPage, orientation});
}

bool TDocument::Add(const TDocument* document) {
  if (!document) return false;
  // A name already set is kept. The result is true even when the merge brings no new page.
  if (FNom.isEmpty()) FNom = document->FNom;
  FPages.Fusionner(document->FPages);
  return true;
}

QString TDocument::NomEnAscii() const { return NomFichierAscii(FNom); }

TListeDocuments::TListeDocuments() : FDocumentUnique(std::make_unique<TDocument>()) {}

TListeDocuments::~TListeDocuments() = default;

// Destroys the documents, so pointers obtained from DocumentParNom or GetDocument end here.
// FDocumentUnique and the page range are left alone.
void TListeDocuments::ViderDocuments() { FListeDocuments.clear(); }

void TListeDocuments::Clear() {
  ViderDocuments();
  FDocumentUnique->Pages().Vider();
  FNumeroPremierePage = 0;
  FNumeroDernierePage = 0;
}

// Never returns null: an unknown name creates a document at the end of the list. The comparison is
// exact, including case.
TDocument* TListeDocuments::DocumentParNom(const QString& nom) {
  for (const auto& d : FListeDocuments)
    if (d->Nom() == nom) return d.get();
  FListeDocuments.push_back(std::make_unique<TDocument>());
  FListeDocuments.back()->SetNom(nom);
  return FListeDocuments.back().get();
}

bool TListeDocuments::AjouterPage(const QString& nom, int numeroPage, TPrinterOrientation orientation) {
  // Zero means that no range has been set yet.
  if (FNumeroPremierePage == 0) FNumeroPremierePage = 1;
  QString n = Rogner(nom);
  if (n.isEmpty()) n = LoadResString(Documents_RS_DocumentSansNom);
  const TPage page{numeroPage, orientation};
  // A page number belongs to one document at most, so it is looked for in all of them before
  // DocumentParNom can create an empty one.
  for (const auto& d : FListeDocuments)
    if (d->Pages().Contient(page)) return false;
  const bool ajoutee = DocumentParNom(n)->AjouterPage(numeroPage, orientation);
  FDocumentUnique->AjouterPage(numeroPage, orientation);
  if (numeroPage > FNumeroDernierePage) FNumeroDernierePage = numeroPage;
  return ajoutee;
}

TDocument* TListeDocuments::GetDocument(int indice) const {
  if (indice < 0 || indice >= Count()) return nullptr;
  return FListeDocuments[static_cast<size_t>(indice)].get();
}

int TListeDocuments::NombrePagesTotal() const {
  int total = 0;
  for (const auto& d : FListeDocuments) total += d->Pages().Count();
  return total;
}

int TListeDocuments::NombrePagesDocumentCourant() const {
  // The current document is the last one created, not necessarily the last to receive a page.
  return FListeDocuments.empty() ? 0 : FListeDocuments.back()->Pages().Count();
}

int TListeDocuments::Borner(int n) const {
  if (n <= 0) n = 1;
  // With 12 pages, 0 gives 1 and 20 gives 12. With no pages the result is 0, the unset value.
  return std::min(n, NombrePagesTotal());
}

void TListeDocuments::SetPremierePage(int n) {
  FNumeroPremierePage = Borner(n);
  // The other bound follows to keep first <= last: moving the first page of 3 to 5 up to 8 gives 8
  // to 8.
  if (FNumeroDernierePage < FNumeroPremierePage) FNumeroDernierePage = FNumeroPremierePage;
}

void TListeDocuments::SetDernierePage(int n) {
  FNumeroDernierePage = Borner(n);
  if (FNumeroPremierePage > FNumeroDernierePage) FNumeroPremierePage = FNumeroDernierePage;
}
