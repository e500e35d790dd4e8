/*
 * Moves a one-record window over a table and keeps it in step with changes made to that table.
 * Navigation ends in Lire, which sets the current number, fills or clears the window and works out
 * the status. The table's overrides run the base operation first and then correct the manager's
 * number, index and window. Creation, modification and deletion also copy the table's status to
 * the thread, so the manager must be adjusted after the base call, not before.
 */
#include "objectmodel/tables/XiCourant.h"

#include "objectmodel/tables/IndexXi.h"

namespace {
thread_local int GStatutXiCourant = 0;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Manager

void TGestionCourant_::EffacerFenetre() {
  if (FPointeurFenetre != nullptr) FXi->Description().Effacer(FPointeurFenetre);
}

bool TGestionCourant_::Lire(uint32_t numero, bool publier) {
  FNumeroArticleCourant = numero;
  int statut;
  const TArticleXi_* article = FXi->Article(numero, TypeModeArticle::Nil);
  if (article != nullptr) {
    const void* enregistrement = TXi::Enregistrement(*FXi, article);
    // The key comparison must come before LireArticle overwrites the window, or the keys would
    // always match. With key 5 in the window and an article of key 7 reached through a keyed
    // index, the status is 2; without an index it is 1.
    statut = FIndexCourant != nullptr && FIndexCourant->AvecCle() &&
                     FIndexCourant->Comparer(FPointeurFenetre, enregistrement, 0) != 0
                 ? 2
                 : 1;
    FXi->LireArticle(numero, FPointeurFenetre);
  } else {
    FNumeroArticleCourant = 0;
    statut = 0;
    EffacerFenetre();
  }
  // Without publier both statuses stay as they were, which lets Annuler refresh the window
  // silently.
  if (publier) {
    FXi->DefinirStatut(statut);
    TXiCourant::DefinirStatutXiCourant(statut);
  }
  return article != nullptr;
}

bool TGestionCourant_::Acceder(uint32_t numero) {
  FIndexCourant = nullptr;
  return Lire(numero);
}

bool TGestionCourant_::AccederParRang(TIndexXi* index, int rang) {
  FIndexCourant = index;
  // A rank below 1 becomes number 0 without asking the index.
  return Lire(rang >= 1 ? index->NumeroDeRang(rang) : 0);
}

bool TGestionCourant_::AccederAuDernier(TIndexXi* index) {
  return AccederParRang(index, static_cast<int>(FXi->NbArticles()));
}

bool TGestionCourant_::Avancer(TIndexXi* index) {
  // From rank 3 this reads rank 4; a current article absent from the index has rank 0, so rank 1
  // is read.
  return AccederParRang(index, index->RangDeNumero(FNumeroArticleCourant) + 1);
}

bool TGestionCourant_::Reculer(TIndexXi* index) {
  const int rang = index->RangDeNumero(FNumeroArticleCourant);
  // Stepping back from rank 1 asks for rank 0, which clears the window.
  return AccederParRang(index, rang == 0 ? static_cast<int>(FXi->NbArticles()) : rang - 1);
}

int TGestionCourant_::Chercher(TIndexComparaison_* index) {
  // The rank is taken first because the access replaces the key held in the window.
  const int rang = index->RangDeCle(FPointeurFenetre, 0);
  AccederParRang(index, rang);
  return rang;
}

uint32_t TGestionCourant_::CreerEtAcceder() {
  const uint32_t numero = FXi->CreerArticle(FPointeurFenetre);
  // A refused creation leaves the previous article current.
  if (numero != 0) FNumeroArticleCourant = numero;
  return numero;
}

bool TGestionCourant_::AnnulerModifications() {
  FIndexCourant = nullptr;
  return Lire(FNumeroArticleCourant);
}

void TGestionCourant_::Sauver() { FPileSauvegarde.push_back(FNumeroArticleCourant); }

bool TGestionCourant_::Restaurer() {
  if (FPileSauvegarde.empty()) return false;
  FIndexCourant = nullptr;
  const uint32_t numero = FPileSauvegarde.back();
  FPileSauvegarde.pop_back();
  return Lire(numero);
}

// ---------------------------------------------------------------------------------------------
// Table

TXiCourant::~TXiCourant() { FGestionCourant.reset(); }

int TXiCourant::StatutXiCourant() { return GStatutXiCourant; }
void TXiCourant::DefinirStatutXiCourant(int statut) { GStatutXiCourant = statut; }

uint32_t TXiCourant::CreerArticle(const void* enregistrement) {
  const uint32_t numero = TXi::CreerArticle(enregistrement);
  if (TGestionCourant_* g = GestionCourant()) {
    g->FIndexCourant = nullptr;
    DefinirStatutXiCourant(Statut());
  }
  return numero;
}

bool TXiCourant::ModifierArticle(uint32_t numero, const void* enregistrement) {
  const bool fait = TXi::ModifierArticle(numero, enregistrement);
  if (TGestionCourant_* g = GestionCourant()) {
    // When the window itself was the source it already holds the new contents, so only another
    // record forces a read.
    if (fait && numero == g->FNumeroArticleCourant && enregistrement != g->FPointeurFenetre)
      LireArticle(numero, g->FPointeurFenetre);
    g->FIndexCourant = nullptr;
    DefinirStatutXiCourant(Statut());
  }
  return fait;
}

bool TXiCourant::SupprimerArticle(uint32_t numero) {
  const bool fait = TXi::SupprimerArticle(numero);
  if (TGestionCourant_* g = GestionCourant()) {
    if (fait && numero == g->FNumeroArticleCourant) {
      g->EffacerFenetre();
      g->FNumeroArticleCourant = 0;
    }
    DefinirStatutXiCourant(Statut());
  }
  return fait;
}

void TXiCourant::Annuler() {
  TXi::Annuler();
  if (TGestionCourant_* g = GestionCourant()) {
    g->FIndexCourant = nullptr;
    // If the cancellation removed the current article, this clears the window and resets the
    // number to 0.
    g->Lire(g->FNumeroArticleCourant, false);
  }
}

void TXiCourant::Vider() {
  TXi::Vider();
  if (TGestionCourant_* g = GestionCourant()) {
    g->FNumeroArticleCourant = 0;
    g->EffacerFenetre();
  }
}
