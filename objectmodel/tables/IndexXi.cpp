/*
 * Keeps a table's article numbers sorted by key and answers lookups by key, rank or number. The
 * table's changes arrive as pairs of calls: the Avant call works out the mode and the positions
 * and may refuse, and the Apres call applies them from fields the two share. No read of the index
 * may come between the two, because reading merges the pending numbers and would shift the saved
 * positions. Unique entries go straight into the sorted list, while non-unique ones wait in the
 * pending set until Consolider merges them. The enumerator at the end walks the result by rank and
 * number.
 */
#include "objectmodel/tables/IndexXi.h"

#include "foundation/text/KrFormat.h"
#include "objectmodel/values/MergeSort.h"

namespace {
// Adapts the field comparer to the plain function type the base index calls. The data pointer must
// be the TComparateurChamps itself, which is what the constructor below passes.
int ComparerParChamps(void* data, const void* a, const void* b, int nbChamps) {
  return static_cast<const TComparateurChamps*>(data)->ComparerArticles(a, b, nbChamps);
}
}  // namespace

TypeModeIndexation TAuxDeclIndex::DeclIndexUnique(void*, const void*) {
  return TypeModeIndexation::modeUnique;
}
TypeModeIndexation TAuxDeclIndex::DeclIndexNonUnique(void*, const void*) {
  return TypeModeIndexation::modeNonUnique;
}

// Only the low seven bits of the byte decide: 0x01 and 0x81 select the mode for true, 0x00 and
// 0x80 the mode for false.
TypeModeIndexation TFiltreChampBool::Filtrer(void* data, const void* enregistrement) {
  const auto* f = static_cast<const TFiltreChampBool*>(data);
  const uint8_t octet = *(static_cast<const uint8_t*>(enregistrement) + f->FOffset);
  return f->FVals[(octet & 0x7F) != 0 ? 1 : 0];
}

// An empty name gives a declaration without filter. Otherwise the name designates the field to
// test, and a leading '!' indexes the articles where it is false: with '!' and unique, the filter
// holds modeUnique for false and modeNonIndexe for true. An unknown or zero-sized field raises an
// exception.
TDeclIndex TXi::DeclIndexFiltre(const QString& nomChamp, bool unique) const {
  TDeclIndex d;
  if (nomChamp.isEmpty()) {
    d.Fonction = unique ? &TAuxDeclIndex::DeclIndexUnique : &TAuxDeclIndex::DeclIndexNonUnique;
    return d;
  }
  QString nom = nomChamp;
  const bool inverse = nom.startsWith(QLatin1Char('!'));
  if (inverse) nom.remove(0, 1);
  const TInfoChamp* champ = InfosChamps().GetInfoChamp(nom);
  if (champ == nullptr || champ->Size() < 1)
    throw EExceptionErreurCreationIndex(Format(LoadResString(InfosChamps_RS_ChampInexistant_S), {nom}));
  const TypeModeIndexation mode = unique ? TypeModeIndexation::modeUnique : TypeModeIndexation::modeNonUnique;
  const TypeModeIndexation non = TypeModeIndexation::modeNonIndexe;
  auto filtre =
      std::make_unique<TFiltreChampBool>(champ->Offset(), inverse ? mode : non, inverse ? non : mode);
  d.Fonction = &TFiltreChampBool::Filtrer;
  // The raw pointer is taken before ownership moves to Objet. It stays valid when the declaration
  // itself is moved, since the filter lives on the heap.
  d.Data = filtre.get();
  d.Objet = std::move(filtre);
  return d;
}

// ---------------------------------------------------------------------------------------------

TIndexComparaison_::TIndexComparaison_(TXi* table, TDeclIndex declaration,
                                       std::unique_ptr<TComparateurChamps> comparateur)
    : TIndexComparaison_(table, std::move(declaration), comparateur.release()) {}

// Takes the comparer as a raw pointer because it serves twice in one call, as the object handed
// over and as the data of the comparison function. Reading it from a unique_ptr being moved in the
// same argument list would depend on evaluation order.
TIndexComparaison_::TIndexComparaison_(TXi* table, TDeclIndex declaration, TComparateurChamps* comparateur)
    : TIndexXi(table, std::unique_ptr<TComparateurChamps>(comparateur), &ComparerParChamps, comparateur),
      FChampsCle(comparateur->GetChamps()),
      FDeclaration(std::move(declaration)) {
  table->AjouterHook(this);
}

// No comparer is handed over here, so whatever data points to must stay alive as long as the index
// compares keys.
TIndexComparaison_::TIndexComparaison_(TXi* table, TDeclIndex declaration, TFonctionComparaisonXi fonction,
                                       void* data, std::vector<const TInfoChamp*> champsCle)
    : TIndexXi(table, nullptr, fonction, data),
      FChampsCle(std::move(champsCle)),
      FDeclaration(std::move(declaration)) {
  table->AjouterHook(this);
}

// Recognises the plain declarations by their function address. With a filter object the answer is
// false and unique is left unwritten.
bool TIndexComparaison_::DeclarationSimple(bool& unique) const {
  if (FDeclaration.Objet != nullptr) return false;
  unique = FDeclaration.Fonction == &TAuxDeclIndex::DeclIndexUnique;
  return unique || FDeclaration.Fonction == &TAuxDeclIndex::DeclIndexNonUnique;
}

// Binary search on the order key, then mode, then number. With numbers 4, 7, 9 under keys 10, 20,
// 20, all of one mode, looking for key 20 and number 8 probes 7 (go right), then 9 (go left), and
// returns 2. egal becomes true when a probed entry of another article has the same key. The
// article's own number is excepted, so that a modified article does not clash with its former
// entry.
int TIndexComparaison_::BorneInf(int debut, const void* cle, int nbChamps, TypeModeIndexation mode,
                                 uint32_t numero, bool& egal) const {
  int bas = debut;
  int haut = FListe.Count();
  while (bas < haut) {
    const int milieu = bas + (haut - bas) / 2;
    const uint32_t n = FListe[milieu];
    const void* enr = Enr(n);
    const int c = Comparer(enr, cle, nbChamps);
    bool aDroite;
    if (c < 0) {
      aDroite = true;
    } else if (c > 0) {
      aDroite = false;
    } else {
      if (n != numero) egal = true;
      const TypeModeIndexation modeEntree = FDeclaration.Mode(enr);
      aDroite = mode > modeEntree || (mode == modeEntree && n < numero);
    }
    if (aDroite)
      bas = milieu + 1;
    else
      haut = milieu;
  }
  return bas;
}

int TIndexComparaison_::PositionExacte(const void* enregistrement, TypeModeIndexation mode,
                                       uint32_t numero) const {
  bool egal = false;
  const int p = BorneInf(0, enregistrement, 0, mode, numero, egal);
  if (p < FListe.Count() && FListe[p] == numero) return p;
  // A comparison that breaks the ordering contract can hide an entry from the search: the
  // list must still never keep the number of an article that left it.
  for (int i = 0; i < FListe.Count(); ++i)
    if (FListe[i] == numero) return i;
  return -1;
}

// Records where the article stands before the change, using its old content, for the Apres call to
// remove it from there. A non-unique article may be in either place, so the pending set is tried
// first and the sorted list next.
void TIndexComparaison_::Localiser(uint32_t numero, const void* enregistrement, TypeModeIndexation mode) {
  FPositionAncienne = -1;
  switch (mode) {
    case TypeModeIndexation::modeNonIndexe:
      FPlaceAncien = TypePlace::NonIndexe;
      return;
    case TypeModeIndexation::modeNonUnique:
      if (FEnAttente.Contains(numero)) {
        FPlaceAncien = TypePlace::EnAttente;
        return;
      }
      [[fallthrough]];
    case TypeModeIndexation::modeUnique:
      FPositionAncienne = PositionExacte(enregistrement, mode, numero);
      FPlaceAncien = FPositionAncienne >= 0 ? TypePlace::Liste : TypePlace::NonIndexe;
      return;
  }
}

// Only a unique entry needs its position now, since a duplicate must be refused before the article
// is created. Returning false leaves both collections untouched.
bool TIndexComparaison_::AvantCreation(uint32_t numero, const void* nouveau) {
  FMode = FDeclaration.Mode(nouveau);
  if (FMode != TypeModeIndexation::modeUnique) return true;
  bool egal = false;
  FPositionInsertion = BorneInf(0, nouveau, 0, FMode, numero, egal);
  return !egal;
}

void TIndexComparaison_::ApresCreation(uint32_t numero) {
  if (FMode == TypeModeIndexation::modeUnique)
    FListe.Insert(FPositionInsertion, numero);
  else if (FMode == TypeModeIndexation::modeNonUnique)
    FEnAttente.Add(numero);
}

bool TIndexComparaison_::AvantModification(uint32_t numero, const void* ancien, const void* nouveau) {
  FMode = FDeclaration.Mode(nouveau);
  const TypeModeIndexation modeAncien = FDeclaration.Mode(ancien);
  // Same mode and equal key mean the entry keeps its place, so the Apres call has nothing to
  // apply. Two non-indexed states need no key comparison at all.
  FRienAFaire = FMode == modeAncien &&
                (FMode == TypeModeIndexation::modeNonIndexe || Comparer(ancien, nouveau, 0) == 0);
  if (FRienAFaire) return true;
  Localiser(numero, ancien, modeAncien);
  if (FMode != TypeModeIndexation::modeUnique) return true;
  bool egal = false;
  FPositionInsertion = BorneInf(0, nouveau, 0, FMode, numero, egal);
  return !egal;
}

void TIndexComparaison_::ApresModification(uint32_t numero) {
  if (FRienAFaire) return;
  // An article that was pending and remains non-unique simply stays pending: its key is read from
  // the table at merge time, so a changed key needs no other work.
  if (FPlaceAncien == TypePlace::EnAttente) {
    if (FMode != TypeModeIndexation::modeNonUnique) FEnAttente.Remove(numero);
  } else if (FPlaceAncien == TypePlace::Liste) {
    if (FMode == TypeModeIndexation::modeUnique) {
      // The insertion position was computed with the old entry still in the list. Taking that
      // entry out shifts later positions down by one: from 2 to insertion point 5 the target is 4,
      // while from 5 to 2 it stays 2.
      const int vers = FPositionAncienne < FPositionInsertion ? FPositionInsertion - 1 : FPositionInsertion;
      FListe.MovePos(FPositionAncienne, vers);
      return;
    }
    FListe.Delete(FPositionAncienne);
  }
  if (FMode == TypeModeIndexation::modeUnique)
    FListe.Insert(FPositionInsertion, numero);
  else if (FMode == TypeModeIndexation::modeNonUnique)
    FEnAttente.Add(numero);
}

// Never refuses; it only locates the entry while the record's key can still be used to search for
// it.
bool TIndexComparaison_::AvantSuppression(uint32_t numero, const void* enregistrement) {
  Localiser(numero, enregistrement, FDeclaration.Mode(enregistrement));
  return true;
}

void TIndexComparaison_::ApresSuppression(uint32_t numero) {
  if (FPlaceAncien == TypePlace::EnAttente)
    FEnAttente.Remove(numero);
  else if (FPlaceAncien == TypePlace::Liste)
    FListe.Delete(FPositionAncienne);
  FPlaceAncien = TypePlace::Aucune;
}

void TIndexComparaison_::AvantVider() {
  FListe.Clear();
  FEnAttente.Clear();
}

// Both collections keep their own transaction state, so no snapshot object is needed and null is
// returned.
std::unique_ptr<TObjetInstantane> TIndexComparaison_::DebutTransaction() {
  FListe.InitTrans();
  FEnAttente.InitTrans();
  return nullptr;
}

// The two must be rolled back together: a merge during the transaction moves numbers from the
// pending set to the list, and undoing one side alone would lose or double them.
void TIndexComparaison_::Annuler(std::unique_ptr<TObjetInstantane>) {
  FEnAttente.Rollback();
  FListe.Rollback();
}

void TIndexComparaison_::Valider(std::unique_ptr<TObjetInstantane>) {
  FEnAttente.Commit();
  FListe.Commit();
}

// Empties the pending set into the sorted list; every read by key or rank goes through here first.
// The mode is asked again for each article, and those now non-indexed are dropped.
void TIndexComparaison_::Consolider() {
  const int nb = FEnAttente.Count();
  if (nb == 0) return;
  if (nb == 1) {
    // The number is copied out before the set is cleared. A single entry needs no sort, just one
    // search.
    const uint32_t numero = FEnAttente[0];
    FEnAttente.Clear();
    const TypeModeIndexation mode = FDeclaration.Mode(Enr(numero));
    if (mode == TypeModeIndexation::modeNonIndexe) return;
    bool egal = false;
    FListe.Insert(BorneInf(0, Enr(numero), 0, mode, numero, egal), numero);
    return;
  }
  struct TEntree {
    const void* Enr;
    uint32_t Numero;
    TypeModeIndexation Mode;
  };
  std::vector<TEntree> entrees;
  entrees.reserve(static_cast<size_t>(nb));
  for (uint32_t numero : FEnAttente) {
    const void* enr = Enr(numero);
    const TypeModeIndexation mode = FDeclaration.Mode(enr);
    if (mode != TypeModeIndexation::modeNonIndexe) entrees.push_back({enr, numero, mode});
  }
  // This order must match the one BorneInf uses, because the insertion loop relies on it.
  TMergeSort<TEntree>::Sort(entrees, [this](const TEntree& a, const TEntree& b) {
    const int c = Comparer(a.Enr, b.Enr, 0);
    if (c != 0) return c;
    if (a.Mode != b.Mode) return a.Mode < b.Mode ? -1 : 1;
    return a.Numero < b.Numero ? -1 : (a.Numero > b.Numero ? 1 : 0);
  });
  FEnAttente.Clear();
  int position = 0;
  for (const TEntree& e : entrees) {
    bool egal = false;
    // As the entries come sorted, each search can start just after the previous insertion: if one
    // lands at position 3, the next looks from 4 on.
    position = BorneInf(position, e.Enr, 0, e.Mode, e.Numero, egal);
    FListe.Insert(position, e.Numero);
    ++position;
  }
}

// Searching with modeNonIndexe and number 0 aims before all entries of equal key, which requires
// that mode to order below the other two. With keys 10, 20, 20 and key 20 the rank is 2; a key
// above all others gives Count() + 1.
int TIndexComparaison_::RangDeCle(const void* cle, int nbChamps, bool& egal) {
  Consolider();
  egal = false;
  return BorneInf(0, cle, nbChamps, TypeModeIndexation::modeNonIndexe, 0, egal) + 1;
}

uint32_t TIndexComparaison_::ChercherNumero(const void* cle, int nbChamps) {
  bool egal;
  const int rang = RangDeCle(cle, nbChamps, egal);
  return egal && rang <= FListe.Count() && Comparer(Enr(FListe[rang - 1]), cle, nbChamps) == 0
             ? FListe[rang - 1]
             : 0;
}

// Equal keys are contiguous, so the walk starts at the first and stops at the first different key.
// The loop's initialiser merges the pending entries before the list's size is read.
std::vector<uint32_t> TIndexComparaison_::NumerosDeCle(const void* cle, int nbChamps) {
  std::vector<uint32_t> r;
  for (int i = RangDeCle(cle, nbChamps) - 1;
       i < FListe.Count() && Comparer(Enr(FListe[i]), cle, nbChamps) == 0; ++i)
    r.push_back(FListe[i]);
  return r;
}

int TIndexComparaison_::NombreDeCle(const void* cle, int nbChamps) {
  return static_cast<int>(NumerosDeCle(cle, nbChamps).size());
}

std::vector<const TArticleXi_*> TIndexComparaison_::ArticlesDeCle(const void* cle, int nbChamps) {
  std::vector<const TArticleXi_*> r;
  for (uint32_t n : NumerosDeCle(cle, nbChamps)) r.push_back(Table()->Article(n, TypeModeArticle::Nil));
  return r;
}

uint32_t TIndexComparaison_::NumeroDeRang(int rang) {
  Consolider();
  return rang >= 1 && rang <= FListe.Count() ? FListe[rang - 1] : 0;
}

// Tries the cached rank, then the one after it, which makes a sequential walk cheap. The cache is
// checked against the list on each use, so changes to the list need not reset it. Otherwise the
// article's record gives the key to search with; 0 means unknown or not indexed.
int TIndexComparaison_::RangDeNumero(uint32_t numero) {
  Consolider();
  if (numero == 0) return 0;
  if (FCacheRang >= 1 && FCacheRang <= FListe.Count() && FListe[FCacheRang - 1] == numero) return FCacheRang;
  if (FCacheRang >= 0 && FCacheRang < FListe.Count() && FListe[FCacheRang] == numero) return ++FCacheRang;
  if (!Table()->ArticleExiste(numero)) return 0;
  const void* enr = Enr(numero);
  const TypeModeIndexation mode = FDeclaration.Mode(enr);
  if (mode == TypeModeIndexation::modeNonIndexe) return 0;
  const int p = PositionExacte(enr, mode, numero);
  if (p < 0) return 0;
  FCacheRang = p + 1;
  return FCacheRang;
}

void TIndexComparaison_::Suivant(int& rang, uint32_t& numero) {
  Consolider();
  const int ancien = rang;
  ++rang;
  if (ancien >= 1 && ancien <= FListe.Count() && FListe[ancien - 1] == numero) {
    numero = NumeroDeRang(rang);
    return;
  }
  const int r = RangDeNumero(numero);
  numero = r != 0 && r + 1 > rang ? NumeroDeRang(r + 1) : 0;
}

std::vector<uint32_t> TIndexComparaison_::ListeNumeros() {
  Consolider();
  return FListe.Items();
}

int TIndexComparaison_::Nombre() {
  Consolider();
  return FListe.Count();
}

// ---------------------------------------------------------------------------------------------

TIndexComparaison_* ChercherIndexSurChamps(TXi& table, const QStringList& champs) {
  std::vector<const TInfoChamp*> demandes;
  for (const QString& nom : champs) {
    const TInfoChamp* c = table.InfosChamps().GetInfoChamp(nom);
    if (c == nullptr) return nullptr;
    demandes.push_back(c);
  }
  const auto n = static_cast<std::ptrdiff_t>(demandes.size());
  TIndexComparaison_* nonUnique = nullptr;
  for (THookXi* hook : table.Hooks()) {
    auto* index = dynamic_cast<TIndexComparaison_*>(hook);
    bool unique = false;
    if (index == nullptr || !index->DeclarationSimple(unique)) continue;
    const auto& cle = index->ChampsCle();
    if (static_cast<std::ptrdiff_t>(cle.size()) < n) continue;
    bool couvre = true;
    for (const TInfoChamp* d : demandes)
      couvre = couvre && std::find(cle.begin(), cle.begin() + n, d) != cle.begin() + n;
    if (!couvre) continue;
    if (unique) return index;
    if (nonUnique == nullptr) nonUnique = index;
  }
  return nonUnique;
}

TIndexComparaisonInterne_* CreerIndexReferencement(TXi& table,
                                                   std::unique_ptr<TComparateurChamps> comparateur) {
  // The empty name yields the plain non-unique declaration, so ChercherIndexSurChamps can find
  // this index on later requests.
  return new TIndexComparaisonInterne_(&table, table.DeclIndexFiltre(QString(), false),
                                       std::move(comparateur));
}

// ---------------------------------------------------------------------------------------------

void TypeEnumerateurIndex::InitialiserDebut(TIndexXi* index) {
  Index = index;
  Table = index->Table();
  Etat = 0;
  Rang = 1;
  Numero = index->NumeroDeRang(1);
}

// The walk that follows does not stop where the key ends; the caller has to compare keys itself.
// The result only tells whether an equal key exists.
bool TypeEnumerateurIndex::InitialiserCle(TIndexComparaison_* index, const void* cle, int nbChamps) {
  Index = index;
  Table = index->Table();
  Etat = 0;
  bool egal = false;
  Rang = index->RangDeCle(cle, nbChamps, egal);
  Numero = index->NumeroDeRang(Rang);
  return egal;
}

// The first call delivers the article already placed, without advancing; later calls move on
// through the index. If the placed article does not exist the walk ends at once, and an ended walk
// stays ended until it is initialised again.
bool TypeEnumerateurIndex::Suivant() {
  if (Etat == 0 && Table != nullptr && Table->ArticleExiste(Numero)) {
    Etat = 1;
    return true;
  }
  if (Etat == 1) {
    Index->Suivant(Rang, Numero);
    if (Numero != 0) return true;
  }
  Etat = 2;
  Numero = 0;
  return false;
}
