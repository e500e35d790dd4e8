#pragma once
// A fake of the event journals that keeps every entry in memory, and the fixture that
// registers one in the extension dictionary for its life:
//
//   TJournauxFauxInstalles journaux;
//   ... code that writes to GetJournauxEvenements() ...
//   EXPECT_EQ(journaux->Entrees.size(), 1u);
//
// While the fixture lives, the fake answers GetJournauxEvenements(); the journals registered
// before it come back afterwards.

#include <QString>
#include <vector>

#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TJournauxFaux : public TObjetInterfacable, public virtual IJournauxEvenements {
 public:
  KR_INTERFACES(TObjetInterfacable, IJournauxEvenements)

  struct TEntree {
    QString Categorie;
    QString Genre;
    QString Titre;
    QString Detail;
    int Niveau = 0;
  };
  std::vector<TEntree> Entrees;

  // The entries of one title, in order.
  [[nodiscard]] std::vector<TEntree> EntreesDeTitre(const QString& titre) const;

  void Preparer() override {}
  void AjouterEvenement(const QString& categorie, const QString& genre, const QString& titre,
                        const QString& detail, int niveau) override {
    Entrees.push_back({categorie, genre, titre, detail, niveau});
  }
  void DeclarerCategorie(const QString&, const QString&, const QString&, bool, int, int) override {}
  void SetNiveauActivation(const QString&, int) override {}
  void SetJournalActif(int, bool) override {}
  IPtr<IJournalEvenements> GetJournal(int) override { return {}; }
  QString GetNomFichier(int) override { return {}; }
  QIODevice* GetFlux(int) override { return nullptr; }
  void Afficher(int) override {}
};

class TJournauxFauxInstalles {
 public:
  TJournauxFauxInstalles();
  ~TJournauxFauxInstalles();
  TJournauxFauxInstalles(const TJournauxFauxInstalles&) = delete;
  TJournauxFauxInstalles& operator=(const TJournauxFauxInstalles&) = delete;

  TJournauxFaux* operator->() const { return FJournaux.get(); }
  TJournauxFaux& operator*() const { return *FJournaux; }

 private:
  IPtr<TJournauxFaux> FJournaux;
  IPtr<IJournauxEvenements> FAvant;
};
