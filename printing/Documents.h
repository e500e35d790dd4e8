#pragma once
// Documents and page sets of a generation: the printables group the pages they make into
// named documents; each target keeps those of its last generation in a TListeDocuments (page
// ranks in the header, the range of pages to output, one PDF file per document).

#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "foundation/kernel/KrExceptions.h"
#include "printing/TypesImpression.h"

KR_RESOURCESTRING(Documents_RS_DocumentSansNom, "DocumentSansNom");

// A page of a generation: its number (from 1) and orientation. Pages compare by number.
struct TPage {
  int FNumeroPage = 0;
  TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
};

using TypeArrayOfPages = QList<TPage>;

// A sorted set of pages, each number at most once. A value type: a copy shares the storage
// until one of the two changes.
class TypeEnsemblePages {
 public:
  void Vider();
  bool Ajouter(const TPage& page);
  [[nodiscard]] bool Contient(const TPage& page) const;
  // Binary search: whether the number is there, and its index or the index where it would go.
  bool Chercher(const TPage& page, int& indice) const;
  void Inserer(int indice, const TPage& page);
  // This set becomes the union of both; returns the number of pages added.
  int Fusionner(const TypeEnsemblePages& autre);
  // The page at the index; a negative index counts from the end (-1: the last page).
  // Outside the set: ERangeError.
  [[nodiscard]] TPage Get(int indice) const;
  [[nodiscard]] TypeArrayOfPages Items() const;
  [[nodiscard]] int Count() const { return FCount; }
  // Room in the storage (for the growth rule: 8 entries, then half as much again).
  [[nodiscard]] int Capacite() const { return FItems ? static_cast<int>(FItems->size()) : 0; }

 private:
  void Detacher();  // a storage shared with a copy is duplicated before a change

  int FCount = 0;
  std::shared_ptr<std::vector<TPage>> FItems;
};

class TDocument {
 public:
  TDocument() = default;
  Q_DISABLE_COPY_MOVE(TDocument)

  [[nodiscard]] const QString& Nom() const { return FNom; }
  void SetNom(const QString& nom) { FNom = nom; }
  [[nodiscard]] const TypeEnsemblePages& Pages() const { return FPages; }
  TypeEnsemblePages& Pages() { return FPages; }

  bool AjouterPage(int numeroPage, TPrinterOrientation orientation);
  // Takes the other's name when this one has none, and the union of both page sets.
  bool Add(const TDocument* document);
  // The name as a safe ASCII file name.
  [[nodiscard]] QString NomEnAscii() const;

 private:
  QString FNom;
  TypeEnsemblePages FPages;
};

class TListeDocuments {
 public:
  TListeDocuments();
  ~TListeDocuments();
  Q_DISABLE_COPY_MOVE(TListeDocuments)

  void ViderDocuments();
  // The documents freed, the single document's pages emptied (its name kept), range 0 to 0.
  void Clear();
  // The first document of that exact name, or a new one appended.
  TDocument* DocumentParNom(const QString& nom);
  bool AjouterPage(const QString& nom, int numeroPage, TPrinterOrientation orientation);
  // Null outside 0..Count()-1.
  [[nodiscard]] TDocument* GetDocument(int indice) const;
  [[nodiscard]] int Count() const { return static_cast<int>(FListeDocuments.size()); }
  [[nodiscard]] TDocument& DocumentUnique() const { return *FDocumentUnique; }
  [[nodiscard]] int NombrePagesTotal() const;
  [[nodiscard]] int NombrePagesDocumentCourant() const;
  [[nodiscard]] int NumeroPremierePage() const { return FNumeroPremierePage; }
  [[nodiscard]] int NumeroDernierePage() const { return FNumeroDernierePage; }
  void SetPremierePage(int n);
  void SetDernierePage(int n);

 private:
  [[nodiscard]] int Borner(int n) const;

  std::vector<std::unique_ptr<TDocument>> FListeDocuments;
  std::unique_ptr<TDocument> FDocumentUnique;
  int FNumeroPremierePage = 0;
  int FNumeroDernierePage = 0;
};
