/*
 * Declares the dispatcher that passes entries, categories and levels on to two journals and
 * reaches one of them by position; Preparer must run first, as the constructor creates no journal.
 */
#pragma once
// TJournaux: the application's event journals behind IJournauxEvenements; position 0 the
// HTML journal file, position 1 the system journal. Both are enabled at creation.

#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TJournaux : public TObjetInterfacable, public virtual IJournauxEvenements {
 public:
  static constexpr int NombreJournaux = 2;

  TJournaux() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IJournauxEvenements)

  void Preparer() override;
  void AjouterEvenement(const QString& categorie, const QString& genre, const QString& titre,
                        const QString& detail, int niveau) override;
  void DeclarerCategorie(const QString& ident, const QString& nom, const QString& description,
                         bool obligatoire, int niveauMax, int niveau) override;
  void SetNiveauActivation(const QString& categorie, int niveau) override;
  // Disabling stops entries only: the journal stays in its slot and GetJournal still returns it. A
  // position out of range is ignored.
  void SetJournalActif(int position, bool actif) override;
  IPtr<IJournalEvenements> GetJournal(int position) override;
  QString GetNomFichier(int position) override;
  QIODevice* GetFlux(int position) override;
  void Afficher(int position) override;

 private:
  IPtr<IJournalEvenements> FJournaux[NombreJournaux];
  // Kept apart from FJournaux, so a choice made before Preparer still holds after it.
  bool FActifs[NombreJournaux] = {true, true};
};
