/*
 * Keeps the articles of a table in slots indexed by number minus one, beside an ordered set of the
 * free numbers below the highest one. Creating, modifying and deleting follow one course: ask the
 * hooks, materialise a pending transaction, change the state, then tell the hooks. Stamps on the
 * articles show whether the current level created or already backed up an article. Closing a level
 * either merges its lists into the enclosing level or puts backups, slots and counters back.
 */
#include "objectmodel/tables/Xi.h"

#include <cstring>

namespace {
void* AllouerAligne(int taille) {
  return ::operator new (static_cast<size_t>(taille), std::align_val_t{alignof(std::max_align_t)});
}
void LibererAligne(void* p) { ::operator delete (p, std::align_val_t{alignof(std::max_align_t)}); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Indexes

TIndexXi::TIndexXi(TXi* table, std::unique_ptr<TComparateurChamps> comparateur,
                   TFonctionComparaisonXi fonction, void* data)
    : THookXi(table), FComparateur(std::move(comparateur)), FFonction(fonction), FData(data) {}

QString TIndexXi::ToString() const {
  return NomClasse() + QLatin1Char(' ') + (FComparateur ? FComparateur->ToString() : QString());
}

uint32_t TIndexCreation_::NumeroDeRang(int rang) {
  const TXi& t = *Table();
  if (rang <= 0 || static_cast<uint32_t>(rang) > t.NbArticles()) return 0;
  // k = how many free numbers lie below the rang-th existing number: the free numbers f(i)
  // (0-based i) with f(i) - i <= rang, a non-decreasing quantity.
  const TEnsemble_Transactionnel& libres = t.NumerosLibres();
  // With 2 and 5 free, the articles are 1, 3, 4 and 6. For rank 3, 5 - 1 = 4 is too high and 2 - 0
  // = 2 is not, so bas ends at 1 and the answer is 3 + 1 = 4.
  int bas = 0;
  int haut = libres.Count();
  while (bas < haut) {
    const int milieu = bas + (haut - bas) / 2;
    if (static_cast<int64_t>(libres[milieu]) - milieu <= rang)
      bas = milieu + 1;
    else
      haut = milieu;
  }
  return static_cast<uint32_t>(rang + bas);
}

int TIndexCreation_::RangDeNumero(uint32_t numero) {
  const TXi& t = *Table();
  if (numero == 0 || numero > t.NumeroLePlusHaut()) return 0;
  int position;
  if (t.NumerosLibres().Chercher(numero, position)) return 0;
  // position counts the free numbers below numero: with 2 and 5 free, number 6 has position 2 and
  // rank 4.
  return static_cast<int>(numero) - position;
}

void TIndexCreation_::Suivant(int& rang, uint32_t& numero) {
  const TXi& t = *Table();
  // Rank 0 with number 0 starts the walk at the first article. This branch also serves when the
  // current article was the highest and has just been deleted: its number is out of range and the
  // rank lookup answers 0.
  if (numero == 0 || numero > t.NumeroLePlusHaut()) {
    ++rang;
    numero = NumeroDeRang(rang);
    return;
  }
  // The next existing number, so that deleting the current article skips none.
  uint32_t suivant = numero + 1;
  while (suivant <= t.NumeroLePlusHaut() && !t.ArticleExiste(suivant)) ++suivant;
  if (suivant > t.NumeroLePlusHaut()) {
    ++rang;
    numero = 0;
    return;
  }
  numero = suivant;
  // The rank is computed afresh, not incremented, because deleting the current article moves the
  // following ones down by one.
  rang = RangDeNumero(suivant);
}

std::vector<uint32_t> TIndexCreation_::ListeNumeros() { return Table()->ListeNumeros(); }
int TIndexCreation_::Nombre() { return static_cast<int>(Table()->NbArticles()); }

void TypeTransactionXi::Commit() {
  if (FTable == nullptr) return;
  TXi* t = FTable;
  // Cleared before the call, so a second Commit or a later Rollback on this handle does nothing.
  // Valider closes the innermost level, so nested handles must be closed in reverse order of
  // opening.
  FTable = nullptr;
  t->Valider();
}

void TypeTransactionXi::Rollback() {
  if (FTable == nullptr) return;
  TXi* t = FTable;
  FTable = nullptr;
  t->Annuler();
}

// ---------------------------------------------------------------------------------------------
// Table

namespace {

// A pointer slot after the objects of `allocateur`, pointer-aligned: an article whose record
// holds only 4-byte fields ends on a 4-byte boundary, and a pointer read there is misaligned.
int ReserverSlotPointeur(TAllocateurRawObjects& allocateur) {
  // Reserving 0 bytes reads the current size. With 8-byte pointers, a size of 20 gets 4 bytes of
  // padding and the slot sits at 24; a size of 24 gets none.
  const int taille = allocateur.ReserverOctets(0);
  const int alignement = static_cast<int>(alignof(void*));
  (void)allocateur.ReserverOctets((alignement - taille % alignement) % alignement);
  return allocateur.ReserverOctets(static_cast<int>(sizeof(void*)));
}

}  // namespace

TXi::TXi(const TDescriptionArticle& description)
    : FDescription(description),
      FAllocSauvegardes(description.Article, 5),
      FAllocArticles(description.Article, 10),
      FAllocTampons(description.Enregistrement, 1),
      FOffsetRefSauvegarde(ReserverSlotPointeur(FAllocSauvegardes)) {
  FArticleVide = static_cast<TArticleXi_*>(AllouerAligne(FDescription.Article.Taille));
  FDescription.Article.Operations->Initialiser(FArticleVide);
  FIndexCreation = std::make_unique<TIndexCreation_>(this);
}

// Open levels are rolled back while the hooks still exist, because Annuler hands their snapshots
// back to them.
TXi::~TXi() {
  while (TransactionOuverte()) Annuler();
  FIndexCreation.reset();
  for (auto it = FHooks.rbegin(); it != FHooks.rend(); ++it) delete *it;
  FHooks.clear();
  FAllocArticles.Clear();
  FAllocSauvegardes.Clear();
  FAllocTampons.Clear();
  FDescription.Article.Operations->Detruire(FArticleVide);
  LibererAligne(FArticleVide);
}

void TXi::AjouterHook(THookXi* hook) { FHooks.push_back(hook); }

TArticleXi_*& TXi::RefSauvegarde(TArticleXi_* sauvegarde) const {
  return *reinterpret_cast<TArticleXi_**>(reinterpret_cast<char*>(sauvegarde) + FOffsetRefSauvegarde);
}

bool TXi::ArticleExiste(uint32_t numero) const {
  return numero != 0 && numero <= NumeroLePlusHaut() && numero <= static_cast<uint32_t>(FSlots.Count()) &&
         FSlots[static_cast<int>(numero) - 1] != nullptr;
}

const TArticleXi_* TXi::Article(uint32_t numero, TypeModeArticle mode) const {
  if (ArticleExiste(numero)) return FSlots[static_cast<int>(numero) - 1];
  switch (mode) {
    case TypeModeArticle::Nil:
      return nullptr;
    case TypeModeArticle::Exception:
      throw EExceptionArticleInexistant(this, numero);
    default:
      return FArticleVide;
  }
}

bool TXi::LireArticle(uint32_t numero, void* enregistrement) const {
  const bool existe = ArticleExiste(numero);
  Copier(Enregistrement(*this, existe ? FSlots[static_cast<int>(numero) - 1] : FArticleVide), enregistrement);
  return existe;
}

std::vector<uint32_t> TXi::ListeNumeros() const {
  std::vector<uint32_t> r;
  r.reserve(FNbArticles);
  const uint32_t haut = NumeroLePlusHaut();
  for (uint32_t n = 1; n <= haut; ++n)
    if (FSlots[static_cast<int>(n) - 1] != nullptr) r.push_back(n);
  return r;
}

void* TXi::AllouerTampon(bool /*zero*/) { return FAllocTampons.AllouerObjet(); }
void TXi::LibererTampon(void* enregistrement, bool /*finaliser*/) {
  FAllocTampons.DetruireObjet(enregistrement);
}

void TXi::InitialiserArticle(void* /*enregistrement*/) {}
bool TXi::NumeroAutorise(uint32_t /*numero*/) { return true; }
bool TXi::NumeroAutoriseBis(uint32_t /*numero*/) { return true; }

void TXi::SauverEtat(TEtatXi& vers) const {
  vers.Transaction = FTransaction;
  vers.NbTransactionsEnAttente = FNbTransactionsEnAttente;
  vers.NbArticles = FNbArticles;
}

void TXi::CopierEtat(const TEtatXi& de) {
  FTransaction = de.Transaction;
  FNbTransactionsEnAttente = de.NbTransactionsEnAttente;
  FNbArticles = de.NbArticles;
}

// Only the innermost pending level gets a transaction object; the count of the others goes into
// its snapshot. After three openings and one change the snapshot holds 2, so two Valider calls
// only lower that count and the third does the work. Callers must come here before touching the
// state, or the snapshot would include their change.
void TXi::MaterialiserTransaction() {
  if (FNbTransactionsEnAttente == 0) return;
  --FNbTransactionsEnAttente;
  std::unique_ptr<TEtatXi> etat = CreerEtat();
  SauverEtat(*etat);
  for (THookXi* hook : CopieHooks()) etat->InstantanesHooks.emplace_back(hook, hook->DebutTransaction());
  FLibres.InitTrans();
  FSlots.InitTrans();
  auto* t = new TInfosTransaction;
  t->Instantane = std::move(etat);
  // Nested levels are stamped 4, 8, 12 and so on, so the stamp + 1 and stamp + 2 of one level
  // cannot be mistaken for those of another, nor for 0 or -2.
  t->Tampon = FTransaction == nullptr ? 4 : FTransaction->Tampon + 4;
  FTransaction = t;
  FNbTransactionsEnAttente = 0;
}

uint32_t TXi::CreerArticle(const void* enregistrement) {
  FHookRefus = nullptr;
  const bool depuisLibres = FLibres.Count() > 0;
  const uint32_t numero = depuisLibres ? FLibres[0] : FNbArticles + 1;
  // Hooks are asked before anything changes, so a refusal leaves nothing to undo. The number is
  // already chosen, so a hook must not create or delete articles of this table here.
  for (THookXi* hook : CopieHooks()) {
    if (!hook->AvantCreation(numero, enregistrement)) {
      FHookRefus = hook;
      FStatut = KStatutXiCreationRefusee;
      return 0;
    }
  }
  MaterialiserTransaction();
  if (depuisLibres) FLibres.Delete(0);
  auto* article = static_cast<TArticleXi_*>(FAllocArticles.AllouerObjet());
  if (FTransaction != nullptr) {
    article->Tampon = FTransaction->Tampon + 1;
    FTransaction->Crees.Ajouter(article);
  }
  article->Numero = numero;
  Copier(enregistrement, EnregistrementMutable(article));
  // The slot may already be there, from a reused number or a deleted highest article. Otherwise
  // FSlots holds exactly numero - 1 entries and the append lands on the right index.
  if (FSlots.Count() >= static_cast<int>(numero))
    FSlots.Set(static_cast<int>(numero) - 1, article);
  else
    FSlots.Append(article);
  ++FNbArticles;
  for (THookXi* hook : CopieHooks()) hook->ApresCreation(numero);
  FStatut = KStatutXiCree;
  return numero;
}

bool TXi::ModifierArticle(uint32_t numero, const void* enregistrement) {
  FHookRefus = nullptr;
  if (!ArticleExiste(numero)) {
    FStatut = KStatutXiModificationInexistant;
    return false;
  }
  TArticleXi_* article = FSlots[static_cast<int>(numero) - 1];
  void* stocke = EnregistrementMutable(article);
  for (THookXi* hook : CopieHooks()) {
    if (!hook->AvantModification(numero, stocke, enregistrement)) {
      FHookRefus = hook;
      FStatut = KStatutXiModificationRefusee;
      return false;
    }
  }
  MaterialiserTransaction();
  // An article that this level created or already backed up needs no further backup. One with
  // stamp 0 changed in level 4 gets a backup holding 0 and becomes 6, so its next change in that
  // level skips this block.
  if (FTransaction != nullptr && article->Tampon != FTransaction->Tampon + 1 &&
      article->Tampon != FTransaction->Tampon + 2) {
    auto* sauvegarde = static_cast<TArticleXi_*>(FAllocSauvegardes.AllouerObjet());
    sauvegarde->Tampon = article->Tampon;
    RefSauvegarde(sauvegarde) = article;
    FTransaction->Sauvegardes.Ajouter(sauvegarde);
    article->Tampon = FTransaction->Tampon + 2;
    Copier(stocke, EnregistrementMutable(sauvegarde));
  }
  Copier(enregistrement, stocke);
  for (THookXi* hook : CopieHooks()) hook->ApresModification(numero);
  FStatut = KStatutXiOk;
  return true;
}

// An article created in level `t` leaves Crees as it is destroyed, or a rollback would destroy it
// twice. One that is older than the level is kept in Supprimes, because a rollback puts its
// pointer back into the slot.
void TXi::LibererArticle(TArticleXi_* article, TInfosTransaction* t) {
  if (t == nullptr) {
    FAllocArticles.DetruireObjet(article);
  } else if (article->Tampon == t->Tampon + 1) {
    t->Crees.Retirer(article);
    FAllocArticles.DetruireObjet(article);
  } else {
    t->Supprimes.Ajouter(article);
  }
}

bool TXi::SupprimerArticle(uint32_t numero) {
  FHookRefus = nullptr;
  if (!ArticleExiste(numero)) {
    FStatut = KStatutXiSuppressionInexistant;
    return false;
  }
  TArticleXi_* article = FSlots[static_cast<int>(numero) - 1];
  for (THookXi* hook : CopieHooks()) {
    if (!hook->AvantSuppression(numero, EnregistrementMutable(article))) {
      FHookRefus = hook;
      FStatut = KStatutXiSuppressionRefusee;
      return false;
    }
  }
  MaterialiserTransaction();
  const uint32_t haut = NumeroLePlusHaut();
  if (numero < haut) {
    FLibres.Add(numero);
  } else {
    // The new highest is the second-highest existing number: drop the free numbers above it.
    uint32_t nouveauHaut = haut - 1;
    // Keeps the highest number equal to FNbArticles plus the free count. With articles 1 and 4,
    // deleting 4 drops the free numbers 3 and then 2, which leaves 1 + 0 = 1.
    while (FLibres.Count() > 0 && FLibres[FLibres.Count() - 1] == nouveauHaut) {
      FLibres.Delete(FLibres.Count() - 1);
      --nouveauHaut;
    }
  }
  FSlots.Set(static_cast<int>(numero) - 1, nullptr);
  LibererArticle(article, FTransaction);
  --FNbArticles;
  for (THookXi* hook : CopieHooks()) hook->ApresSuppression(numero);
  FStatut = KStatutXiOk;
  return true;
}

void TXi::Vider() {
  // The level is materialised before AvantVider, so the hooks' snapshots are taken before they
  // react to the emptying.
  MaterialiserTransaction();
  for (THookXi* hook : CopieHooks()) hook->AvantVider();
  if (FTransaction != nullptr) {
    for (int i = 0; i < FSlots.Count(); ++i)
      if (FSlots[i] != nullptr) LibererArticle(FSlots[i], FTransaction);
  } else {
    FAllocArticles.Clear();
  }
  FLibres.Clear();
  FSlots.Clear();
  FNbArticles = 0;
}

TypeTransactionXi TXi::DebutTransaction() {
  ++FNbTransactionsEnAttente;
  return TypeTransactionXi(this);
}

void TXi::ReglerTransaction(TInfosTransaction& t, TInfosTransaction* englobante) {
  // The restored stamp shows whether the enclosing level created the article or has its own older
  // backup; if so this backup is dropped, otherwise it moves up. From level 8 into level 4, a
  // saved stamp of 0 moves the backup and sets 6, while a saved 6 destroys it.
  for (TArticleXi_* sauvegarde : t.Sauvegardes) {
    TArticleXi_* article = RefSauvegarde(sauvegarde);
    article->Tampon = sauvegarde->Tampon;
    if (englobante == nullptr || article->Tampon == englobante->Tampon + 1 ||
        article->Tampon == englobante->Tampon + 2) {
      FAllocSauvegardes.DetruireObjet(sauvegarde);
    } else {
      englobante->Sauvegardes.Ajouter(sauvegarde);
      article->Tampon = englobante->Tampon + 2;
    }
  }
  // This must follow the loop above, which still reaches deleted articles through their backups.
  // LibererArticle also needs the restored stamp to recognise an article the enclosing level
  // created.
  for (TArticleXi_* article : t.Supprimes) LibererArticle(article, englobante);
  for (TArticleXi_* article : t.Crees) {
    if (englobante != nullptr) {
      englobante->Crees.Ajouter(article);
      article->Tampon = englobante->Tampon + 1;
    } else {
      article->Tampon = -2;
    }
  }
}

void TXi::Valider() {
  if (FNbTransactionsEnAttente > 0) {
    --FNbTransactionsEnAttente;
    return;
  }
  if (FTransaction == nullptr) return;
  TEtatXi& etat = *FTransaction->Instantane;
  if (etat.NbTransactionsEnAttente > 0) {
    --etat.NbTransactionsEnAttente;
    return;
  }
  // t owns the level until the function returns, which keeps etat usable after FTransaction moves
  // to the enclosing level.
  std::unique_ptr<TInfosTransaction> t(FTransaction);
  ReglerTransaction(*t, etat.Transaction);
  FTransaction = etat.Transaction;
  FLibres.Commit();
  FSlots.Commit();
  for (auto& [hook, instantane] : etat.InstantanesHooks) hook->Valider(std::move(instantane));
}

void TXi::Annuler() {
  if (FNbTransactionsEnAttente > 0) {
    --FNbTransactionsEnAttente;
    return;
  }
  if (FTransaction == nullptr) return;
  std::unique_ptr<TInfosTransaction> t(FTransaction);
  for (TArticleXi_* sauvegarde : t->Sauvegardes) {
    TArticleXi_* article = RefSauvegarde(sauvegarde);
    Copier(EnregistrementMutable(sauvegarde), EnregistrementMutable(article));
    article->Tampon = sauvegarde->Tampon;
    FAllocSauvegardes.DetruireObjet(sauvegarde);
  }
  for (TArticleXi_* article : t->Crees) FAllocArticles.DetruireObjet(article);
  // The free numbers, count and slots still show the cancelled state here, and created articles
  // are already destroyed, so a hook must restore itself from its snapshot and not read articles
  // from the table.
  for (auto& [hook, instantane] : t->Instantane->InstantanesHooks) hook->Annuler(std::move(instantane));
  FLibres.Rollback();
  // Brings back the enclosing level and the count of levels pending around it. Deleted articles
  // need no step of their own, as the rolled back slots point to them again.
  CopierEtat(*t->Instantane);
  FSlots.Rollback();
}
