#pragma once
// Xi tables with a current record: a window record the caller fills or reads, the current
// article number, the index through which it was reached and a stack of saved positions.
// Every window operation (and every creation, modification and deletion of a table that has a
// window) leaves its status in a per-thread variable, StatutXiCourant():
//    1  the article reached has the window's key in the current index (always after a direct
//       access), or an article was created
//    2  an article was reached through an index, with a key other than the window's
//    0  no article (the window was cleared), or a modification or deletion succeeded
//   <0  the table's refusals and missing articles (Xi.h)
//
// Ownership: the table owns its manager (freed first when the table goes); the manager's
// current index belongs to the table. Main thread only (the status is per thread).

#include <cstdint>
#include <memory>
#include <vector>

#include "objectmodel/tables/Xi.h"

class TXiCourant;
class TIndexComparaison_;

class TGestionCourant_ {
 public:
  virtual ~TGestionCourant_() = default;
  TGestionCourant_(const TGestionCourant_&) = delete;
  TGestionCourant_& operator=(const TGestionCourant_&) = delete;

  // Forgets the current index and reads the article; true when found.
  bool Acceder(uint32_t numero);
  // Reads the article at a 1-based rank of the index, which becomes the current index.
  bool AccederParRang(TIndexXi* index, int rang);
  bool AccederAuPremier(TIndexXi* index) { return AccederParRang(index, 1); }
  bool AccederAuDernier(TIndexXi* index);
  // The next / previous article in the index (from the start / the end when the current
  // article is not in it).
  bool Avancer(TIndexXi* index);
  bool Reculer(TIndexXi* index);
  // Reads the first article whose key is not below the window's; answers its rank.
  int Chercher(TIndexComparaison_* index);
  // Creates an article from the window; it becomes current. The new number, 0 when refused.
  uint32_t CreerEtAcceder();
  // Reads the current article again into the window (forgetting the current index).
  bool AnnulerModifications();
  void Sauver();
  // false when nothing was saved; else forgets the current index and reads the saved number.
  bool Restaurer();

  [[nodiscard]] TXiCourant* Xi() const { return FXi; }
  [[nodiscard]] TIndexXi* IndexCourant() const { return FIndexCourant; }
  [[nodiscard]] uint32_t NumeroArticleCourant() const { return FNumeroArticleCourant; }
  [[nodiscard]] void* Fenetre() const { return FPointeurFenetre; }
  [[nodiscard]] int NbSauvegardes() const { return static_cast<int>(FPileSauvegarde.size()); }

 protected:
  // A typed manager places its window with DefinirFenetre.
  explicit TGestionCourant_(TXiCourant* xi) : FXi(xi) {}
  void DefinirFenetre(void* fenetre) { FPointeurFenetre = fenetre; }

 private:
  friend class TXiCourant;
  // Makes the number current and reads it into the window; the status goes to the table and,
  // with `publier`, to the per-thread status. True when the article exists.
  bool Lire(uint32_t numero, bool publier = true);
  void EffacerFenetre();

  std::vector<uint32_t> FPileSauvegarde;
  TXiCourant* FXi;
  TIndexXi* FIndexCourant = nullptr;
  uint32_t FNumeroArticleCourant = 0;
  void* FPointeurFenetre = nullptr;
};

class TXiCourant : public TXi {
 public:
  explicit TXiCourant(const TDescriptionArticle& description) : TXi(description) {}
  ~TXiCourant() override;

  // The manager (created on first use by CreerGestionCourant); null when the table has none,
  // or when called on no table.
  [[nodiscard]] TGestionCourant_* GestionCourant() {
    if (!FGestionDemandee) {
      FGestionDemandee = true;
      FGestionCourant.reset(CreerGestionCourant());
    }
    return FGestionCourant.get();
  }
  [[nodiscard]] static TGestionCourant_* GestionCourant(TXiCourant* xi) {
    return xi != nullptr ? xi->GestionCourant() : nullptr;
  }
  // The status the last window operation left in this thread.
  [[nodiscard]] static int StatutXiCourant();

  uint32_t CreerArticle(const void* enregistrement) override;
  bool ModifierArticle(uint32_t numero, const void* enregistrement) override;
  bool SupprimerArticle(uint32_t numero) override;
  void Annuler() override;
  void Vider() override;
  using TXi::CreerArticle;
  using TXi::ModifierArticle;

 protected:
  // The manager this table's window needs: none here.
  [[nodiscard]] virtual TGestionCourant_* CreerGestionCourant() { return nullptr; }

 private:
  friend class TGestionCourant_;
  static void DefinirStatutXiCourant(int statut);

  std::unique_ptr<TGestionCourant_> FGestionCourant;
  bool FGestionDemandee = false;
};
