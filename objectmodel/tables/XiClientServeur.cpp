/*
 * Checks, follows and rewrites fields that designate articles of other tables, and uses them to
 * refuse deletion of an article still in use. A declaration ties a field of the owner's records to
 * an index on that field and registers itself with the destination table. Deletion walks those
 * registrations and asks each one to look up the referencing articles through its index. Fields
 * may hold an article number or an ident, and the ident index translates between the two. The
 * ident index must therefore exist before idents can be read, written or looked up, since without
 * it these operations answer 0 or do nothing.
 */
#include "objectmodel/tables/XiClientServeur.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "objectmodel/tables/IndexXi.h"

// ---------------------------------------------------------------------------------------------
// References

uint32_t TReferencement::Valeur(const void* enregistrement) const {
  // Copying bytes instead of dereferencing a cast pointer makes the read valid whatever the
  // field's alignment in the record.
  uint32_t v;
  std::memcpy(&v, static_cast<const char*>(enregistrement) + FChamp->Offset(), sizeof v);
  return v;
}

void TReferencement::DefinirValeur(void* enregistrement, uint32_t valeur) const {
  std::memcpy(static_cast<char*>(enregistrement) + FChamp->Offset(), &valeur, sizeof valeur);
}

QString TReferencement::ToString() const {
  QString r = (FOwner != nullptr ? FOwner->NomClasse() : QStringLiteral("NIL")) + QStringLiteral(" : ");
  const QStringList options = Options();
  // The parentheses appear only when an option is set: without one the text reads "TA : champ ->
  // TB".
  if (!options.isEmpty()) r += QLatin1Char('(') + options.join(QStringLiteral(", ")) + QStringLiteral(") ");
  return r + FChamp->NomChamp() + QStringLiteral(" -> ") + NomDestination();
}

QString TReferencement::ToStringAvecNumeros(const std::vector<uint32_t>& numeros) const {
  QStringList n;
  for (uint32_t v : numeros) n.append(QString::number(v));
  return ToString() + QLatin1Char('[') + n.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QStringList TImplReferencement::Options() const {
  QStringList r;
  if (FParIdent) r.append(QStringLiteral("par_ident"));
  if (FNullAutorise) r.append(QStringLiteral("null_ok"));
  return r;
}

// Builds the object only: the caller still has to place it in a list that owns it and call
// Enregistrer. The constructor sets the flag to false, so it is switched on afterwards.
TReferencementSimple* TReferencementSimple::CreateParIdent(const TInfoChamp* champ, TXiClientServeur_* owner,
                                                           bool nullAutorise, TXiClientServeur_* destination,
                                                           TIndexComparaison_* indexRecherche) {
  auto* r = new TReferencementSimple(champ, owner, nullAutorise, destination, indexRecherche);
  r->FParIdent = true;
  return r;
}

// A by-number field is returned as stored. A by-ident field goes through the destination's ident
// index: a stored 42 gives, say, article 7, or 0 if no article has ident 42.
uint32_t TReferencementSimple::NumeroReference(const void* enregistrement) const {
  const uint32_t v = Valeur(enregistrement);
  if (!FParIdent || FTableDest == nullptr || v == 0) return v;
  return FTableDest->NumeroDIdent(v);
}

bool TReferencementSimple::EstValide(const void* enregistrement) const {
  const uint32_t v = Valeur(enregistrement);
  const uint32_t numero = NumeroReference(enregistrement);
  // A stored 0 depends on the null option alone and never reaches the destination. Without a
  // destination, any other value is invalid.
  const bool designe = v == 0 ? FNullAutorise : FTableDest != nullptr && FTableDest->ArticleExiste(numero);
  if (!designe) return false;
  // Forbidden values are compared with the resolved article number, not with a stored ident. An
  // allowed 0 is still refused if 0 is in the list.
  for (const TListeValInterdites* i = FValsInterdites.get(); i != nullptr; i = i->FNext.get())
    if (i->FValeur == numero) return false;
  return true;
}

void TReferencementSimple::RemplacerReference(void* enregistrement, TFonctionRemplacementReference fonction,
                                              void* data) {
  // The callback receives the resolved number, but its result is written unchanged. For a by-ident
  // reference it must therefore return an ident, which is why the flag is passed along.
  DefinirValeur(enregistrement, fonction(data, FTableDest, NumeroReference(enregistrement), FParIdent));
}

bool TReferencementSimple::EstAutoReference() const { return FTableDest == Owner(); }

void TReferencementSimple::Enregistrer() {
  if (FTableDest != nullptr) FTableDest->FReferencementsVersMoi.push_back(this);
}

QString TReferencementSimple::NomDestination() const {
  return FTableDest != nullptr ? FTableDest->NomClasse() : QStringLiteral("NIL");
}

void TReferencementSimple::AjouterValeurInterdite(uint32_t valeur) {
  auto noeud = std::make_unique<TListeValInterdites>();
  noeud->FValeur = valeur;
  // The old chain moves under the new node before the head is replaced, so no node is lost.
  noeud->FNext = std::move(FValsInterdites);
  FValsInterdites = std::move(noeud);
}

void TReferencementSimple::ListeNumerosReferencant(TXiClientServeur_* destination, uint32_t numero,
                                                   std::vector<uint32_t>& resultat, bool ignorerAutoreference) {
  // Cleared before the early return, so a vector reused across calls never keeps the numbers of
  // the previous reference.
  resultat.clear();
  if (destination != FTableDest || destination == nullptr) return;
  // 0 means nothing to exclude. With a self-reference, numero 7 and found articles 3, 7, 9, the
  // result is 3, 9.
  const uint32_t aExclure = ignorerAutoreference && FTableDest == Owner() ? numero : 0;
  // The index holds the field's stored values, so a by-ident reference must be searched by the
  // article's ident.
  const uint32_t cherche = FParIdent && numero != 0 ? FTableDest->IdentDeNumero(numero) : numero;
  TXiClientServeur_& owner = *Owner();
  void* tampon = owner.AllouerTampon(true);
  DefinirValeur(tampon, cherche);
  std::vector<uint32_t> numeros;
  try {
    // The buffer serves as a search key in which only the leading field counts, so an index with
    // further key fields also works.
    numeros = FIndexRecherche_->NumerosDeCle(tampon, FNbChamps);
  } catch (...) {
    // The buffer is a raw allocation and must be released on the failure path too.
    owner.LibererTampon(tampon);
    throw;
  }
  owner.LibererTampon(tampon);
  for (uint32_t n : numeros)
    if (n != aExclure || aExclure == 0) resultat.push_back(n);
}

// ---------------------------------------------------------------------------------------------
// Table

TXiClientServeur_::TXiClientServeur_(const TDescriptionArticle& description) : TXiCourant(description) {
  // The index itself cannot be created here, because CreerIndexIdent is pure virtual until the
  // derived class is constructed. An "ident" field of another type leaves the offset at -1, and
  // the table then has no ident index.
  const TInfoChamp* champ = InfosChamps().GetInfoChamp(QStringLiteral("ident"));
  if (champ != nullptr && champ->GetTypeInfo() == TypeInfo<uint32_t>()) {
    FOffsetIdent = champ->Offset();
    FInfoChampIdent = champ;
  }
}

TXiClientServeur_::~TXiClientServeur_() {
  // Unlink the references between this table and the others, whichever goes first.
  for (TReferencement* r : FReferencementsVersMoi) {
    // References owned by other tables survive this one and must drop their pointer to it.
    // Self-references are left for the next loop, which deletes them.
    if (r->Owner() != this) r->OublierDestination(this);
  }
  for (TReferencement* r : FReferencements) {
    for (TXiClientServeur_* dest : r->TablesDestination()) {
      if (dest == nullptr || dest == this) continue;
      auto& liste = dest->FReferencementsVersMoi;
      // Without this removal the destination would keep a pointer to the reference deleted just
      // below.
      liste.erase(std::remove(liste.begin(), liste.end(), r), liste.end());
    }
    delete r;
  }
  FReferencements.clear();
  FReferencementsVersMoi.clear();
}

void TXiClientServeur_::InitialiserIdent(int modeIndexIdent) {
  FModeIndexIdent = modeIndexIdent;
  if (FOffsetIdent < 0 || modeIndexIdent == 0) return;
  // Mode 1 asks for a unique index, any other non-zero mode for a non-unique one.
  FIndexIdent = CreerIndexIdent(modeIndexIdent == 1);
}

QString TXiClientServeur_::NomClasse() const {
  const char* brut = typeid(*this).name();
  int statut = 0;
  char* demele = abi::__cxa_demangle(brut, nullptr, nullptr, &statut);
  QString nom = statut == 0 && demele != nullptr ? QString::fromLatin1(demele) : QString::fromLatin1(brut);
  std::free(demele);
  // Keep the last qualified part before any template argument.
  const qsizetype chevron = nom.indexOf(QLatin1Char('<'));
  // The search runs backwards from the "<", so "a::TTable<b::TRec>" gives "TTable<b::TRec>" and is
  // not cut inside its argument.
  const qsizetype separateur = nom.lastIndexOf(QStringLiteral("::"), chevron < 0 ? -1 : chevron);
  return separateur >= 0 && (chevron < 0 || separateur < chevron) ? nom.mid(separateur + 2) : nom;
}

uint32_t TXiClientServeur_::GetIdent(const void* enregistrement) const {
  if (FIndexIdent == nullptr) return 0;
  uint32_t v;
  std::memcpy(&v, static_cast<const char*>(enregistrement) + FOffsetIdent, sizeof v);
  return v;
}

void TXiClientServeur_::SetIdent(void* enregistrement, uint32_t valeur) const {
  if (FIndexIdent == nullptr) return;
  std::memcpy(static_cast<char*>(enregistrement) + FOffsetIdent, &valeur, sizeof valeur);
}

uint32_t TXiClientServeur_::NumeroDIdent(uint32_t ident) {
  if (FIndexIdent == nullptr) return 0;
  void* tampon = AllouerTampon(true);
  SetIdent(tampon, ident);
  const uint32_t n = FIndexIdent->ChercherNumero(tampon, 1);
  LibererTampon(tampon);
  return n;
}

uint32_t TXiClientServeur_::IdentDeNumero(uint32_t numero) const {
  // A result of 0 covers a missing index, a missing article and an article whose ident is 0.
  if (FIndexIdent == nullptr || !ArticleExiste(numero)) return 0;
  return GetIdent(EnregistrementDe(numero));
}

uint32_t TXiClientServeur_::NumeroDIdentExistant(uint32_t ident) {
  if (ident == 0) return 0;
  const uint32_t n = NumeroDIdent(ident);
  if (n == 0) throw EExceptionArticleInexistant(this, ident);
  return n;
}

uint32_t TXiClientServeur_::IdentDeNumeroExistant(uint32_t numero) const {
  if (numero == 0) return 0;
  const uint32_t i = IdentDeNumero(numero);
  if (i == 0) throw EExceptionArticleInexistant(this, numero);
  return i;
}

std::vector<uint32_t> TXiClientServeur_::ListeNumerosParIdent() {
  return FIndexIdent != nullptr ? FIndexIdent->ListeNumeros() : std::vector<uint32_t>{};
}

void TXiClientServeur_::Referencer(const QString& nomChamp, TXiClientServeur_* destination, bool nullAutorise) {
  for (const TInfoChamp* champ : InfosChamps().GetChamps(nomChamp)) {
    if (champ == nullptr) continue;
    // An index already on the field is reused, otherwise a single-field one is created. Every
    // reference needs one, since the reverse lookup goes through it.
    TIndexComparaison_* index = ChercherIndexSurChamps(*this, {champ->NomChamp()});
    if (index == nullptr) {
      auto comparateur = std::make_unique<TComparateurChamps>();
      comparateur->CreerDepuisInfosChamps({champ});
      index = CreerIndexReferencement(*this, std::move(comparateur));
    }
    auto* r = new TReferencementSimple(champ, this, nullAutorise, destination, index);
    FReferencements.push_back(r);
    r->Enregistrer();
  }
}

void TXiClientServeur_::SupprimerArticleVerifie(uint32_t numero) {
  if (numero != 0) {
    std::vector<uint32_t> liste;
    // Iterates over a copy, so a change to the list during the lookups cannot invalidate the loop.
    // An article that references only itself may be deleted.
    for (TReferencement* r : TReferencements(FReferencementsVersMoi)) {
      r->ListeNumerosReferencant(this, numero, liste, true);
      if (!liste.empty()) throw EExceptionReferencementArticleSurSuppression(this, numero);
    }
  }
  if (FPersistance) {
    FPersistance->Supprimer(numero);
    // The delegate takes over the deletion, so the direct path must not run as well.
    return;
  }
  if (!SupprimerArticle(numero)) throw EExceptionArticleInexistant(this, numero);
}

int TXiClientServeur_::NombreReferencements(uint32_t numero) {
  int n = 0;
  std::vector<uint32_t> liste;
  for (TReferencement* r : FReferencementsVersMoi) {
    r->ListeNumerosReferencant(this, numero, liste, true);
    // An article designating this one through two references counts twice.
    n += static_cast<int>(liste.size());
  }
  return n;
}

void TXiClientServeur_::SetAssociation(TAssocParGenreValeurEtTable* association) {
  // Setting the same association again must not enter the table twice under its type.
  if (FAssociation == association) return;
  FAssociation = association;
  if (association != nullptr) (*association)[Description().TypeInfo].push_back(this);
}

void TXiClientServeur_::SauverEtat(TEtatXi& vers) const {
  TXiCourant::SauverEtat(vers);
  // The cast relies on CreerEtat, which allocates a TEtatXiCS.
  static_cast<TEtatXiCS&>(vers).DernierIdent = FDernierIdent;
}

void TXiClientServeur_::CopierEtat(const TEtatXi& de) {
  TXiCourant::CopierEtat(de);
  // If the state was saved at 10 and idents 11 and 12 were then given out, restoring it makes 11
  // the next ident again.
  FDernierIdent = static_cast<const TEtatXiCS&>(de).DernierIdent;
}
