/*
 * Stores typed values in a tree addressed by dotted paths, such as "A.B.C". A level keeps its
 * entries sorted by key and owns their values through TValeurProp; a value may itself be a
 * sub-tree, which is freed with it. Writes pass through Definir and typed reads mostly through
 * Trouver, both of which peel off one key and recurse. Records handed to callers are copies whose
 * sub-tree pointer still belongs to the tree; the SeraFinalise mark stops such a record from being
 * attached twice. The Lier methods use one call for both loading and saving a variable, and the
 * enumerator walks the leaves.
 */
#include "printing/Proprietes.h"

#include <QIODevice>
#include <cstring>

#include "foundation/text/ComparaisonTexte.h"
#include "foundation/text/KrFormat.h"

namespace {

constexpr QChar KSeparateur = QLatin1Char('.');

int Ordinal(TypeTypeProp t) { return static_cast<int>(t); }

// Both types are reported by their ordinal, the expected one first.
[[noreturn]] void LeverTypeMismatch(TypeTypeProp attendu, TypeTypeProp trouve) {
  throw EExceptionProprieteTypeMismatch(
      Format(LoadResString(Proprietes_RS_TypeMismatch_DD), {Ordinal(attendu), Ordinal(trouve)}));
}

// Cuts the path at its first "." (a path beginning with "." is refused; "A." names "A").
void DecomposerPath(const QString& path, QString& tete, QString& queue) {
  // Since the rest of a path is cut again one level down, "A..B" is refused too: it leaves ".B"
  // for the second level.
  if (path.startsWith(KSeparateur))
    throw EExceptionProprietePathInvalide(
        Format(LoadResString(Proprietes_RS_SeparateurMalPlace_SS), {QString(KSeparateur), path}));
  const qsizetype i = path.indexOf(KSeparateur);
  if (i < 0) {
    tete = path;
    queue.clear();
  } else {
    tete = path.left(i);
    // "A.B.C" gives the head "A" and the rest "B.C". An empty rest tells the callers that the head
    // is the final key.
    queue = path.mid(i + 1);
  }
}

// Keys in the user's language, without regard to case; keys that the collation alone would
// merge (it may ignore some marks) stay apart.
int ComparerCles(const QString& a, const QString& b) {
  const int r = ComparerTexteLocale(a, b, Qt::CaseInsensitive);
  return r != 0 ? r : QString::compare(a, b, Qt::CaseInsensitive);
}

// Lists are stored as sub-trees whose keys are "_0", "_1" and so on.
QString CleItem(int i) { return QLatin1Char('_') + QString::number(i); }

void VerifierTailleEnsemble(int taille) {
  if (taille < 0 || taille > TProprietes::TailleMaxEnsemble)
    throw EExceptionPropriete(Format(LoadResString(Proprietes_RS_TailleEnsembleIncorrecte_D), {taille}));
}

}  // namespace

// --- value records ---

using Valeur = TProprietes::TypeValeurProp;

Valeur Valeur::DeInteger(int32_t v) {
  Valeur r;
  r.TypeProp = TypeTypeProp::tvInteger;
  r.VInteger = v;
  return r;
}
Valeur Valeur::DeCardinal(uint32_t v) {
  Valeur r;
  r.TypeProp = TypeTypeProp::tvCardinal;
  r.VCardinal = v;
  return r;
}
Valeur Valeur::DeInt64(int64_t v) {
  Valeur r;
  r.TypeProp = TypeTypeProp::tvInt64;
  r.VInt64 = v;
  return r;
}
Valeur Valeur::DeExtended(double v) {
  Valeur r;
  r.TypeProp = TypeTypeProp::tvExtended;
  r.VExtended = v;
  return r;
}
Valeur Valeur::DeDateTime(TDateTime v) {
  Valeur r;
  r.TypeProp = TypeTypeProp::tvTDateTime;
  r.VTDateTime = v;
  return r;
}
Valeur Valeur::DeString(const QString& v) {
  Valeur r;
  r.TypeProp = TypeTypeProp::tvString;
  r.VString = v;
  return r;
}
Valeur Valeur::DeBoolean(bool v) {
  Valeur r;
  r.TypeProp = TypeTypeProp::tvBoolean;
  r.VBoolean = v;
  return r;
}
// The record only carries the pointer. Ownership passes when a TValeurProp is built from it; until
// then the caller must free the sub-tree.
Valeur Valeur::DeProprietes(TProprietes* v) {
  Valeur r;
  r.TypeProp = TypeTypeProp::tvProprietes;
  r.VProprietes = v;
  return r;
}

// Types must match exactly, with no conversion: an Int64 read as an Integer throws even when its
// value would fit.
void Valeur::VerifierType(TypeTypeProp attendu) const {
  if (TypeProp != attendu) LeverTypeMismatch(attendu, TypeProp);
}

int32_t Valeur::AsInteger() const {
  VerifierType(TypeTypeProp::tvInteger);
  return VInteger;
}
uint32_t Valeur::AsCardinal() const {
  VerifierType(TypeTypeProp::tvCardinal);
  return VCardinal;
}
int64_t Valeur::AsInt64() const {
  VerifierType(TypeTypeProp::tvInt64);
  return VInt64;
}
double Valeur::AsExtended() const {
  VerifierType(TypeTypeProp::tvExtended);
  return VExtended;
}
TDateTime Valeur::AsDateTime() const {
  VerifierType(TypeTypeProp::tvTDateTime);
  return VTDateTime;
}
QString Valeur::AsString() const {
  VerifierType(TypeTypeProp::tvString);
  return VString;
}
bool Valeur::AsBoolean() const {
  VerifierType(TypeTypeProp::tvBoolean);
  return VBoolean;
}
// The pointer returned is still owned by the tree it was read from, and may be null.
TProprietes* Valeur::AsProprietes() const {
  VerifierType(TypeTypeProp::tvProprietes);
  return VProprietes;
}

// Rebuilds the list by asking for "_0", "_1" up to the number of entries minus one. Reading by key
// rather than by position keeps the list's order, since sorted keys need not follow numeric order:
// as plain text, "_10" comes before "_2". A missing key or an item of another type throws; a null
// sub-tree gives an empty list.
QList<int32_t> Valeur::AsIntegers() const {
  const TProprietes* p = AsProprietes();
  QList<int32_t> r;
  if (!p) return r;
  for (int i = 0; i < p->NbProprietes(); ++i) r.append(p->GetAvecException(CleItem(i)).AsInteger());
  return r;
}

// Works as AsIntegers does, with string items.
QStringList Valeur::AsStrings() const {
  const TProprietes* p = AsProprietes();
  QStringList r;
  if (!p) return r;
  for (int i = 0; i < p->NbProprietes(); ++i) r.append(p->GetAvecException(CleItem(i)).AsString());
  return r;
}

// Deleting the sub-tree empties it in turn, so a whole branch is freed from its top. The pointer
// is reset so that a second call does nothing to it.
void Valeur::LibererContenu() {
  if (TypeProp == TypeTypeProp::tvProprietes) {
    delete VProprietes;
    VProprietes = nullptr;
  }
  VBuffer.clear();
}

// --- value objects: the node's value, owned by its level ---

class TProprietes::TValeurProp {
 public:
  // A copy of the record. A fresh sub-tree is taken over; one read from a tree is refused,
  // since it has an owner already.
  explicit TValeurProp(const Valeur& v, const QString& path = QString()) : FValeur(v) {
    // SeraFinalise set on a sub-tree record means that it came out of a tree. Taking it over would
    // give the sub-tree two owners and free it twice.
    if (v.TypeProp == TypeTypeProp::tvProprietes && v.SeraFinalise) {
      FValeur.VProprietes = nullptr;
      throw EExceptionPropriete(Format(LoadResString(Proprietes_RS_SousProprieteDejaRattachee_S), {path}));
    }
    // From here the stored record is marked as owned, and so are the copies made of it by TryGet
    // or GetAvecException. To attach their content elsewhere, a sub-tree must first be copied with
    // CreerCopie.
    FValeur.SeraFinalise = true;
  }
  ~TValeurProp() { FValeur.LibererContenu(); }
  TValeurProp(const TValeurProp&) = delete;
  TValeurProp& operator=(const TValeurProp&) = delete;

  // The list {5, 7} becomes a sub-tree with "_0" = 5 and "_1" = 7. An empty list gives an empty
  // sub-tree, which still exists as a property.
  static std::unique_ptr<TValeurProp> CreateIntegers(const QList<int32_t>& valeurs) {
    auto arbre = std::make_unique<TProprietes>();
    for (int i = 0; i < valeurs.size(); ++i) arbre->Ajouter(CleItem(i), Valeur::DeInteger(valeurs[i]));
    return std::make_unique<TValeurProp>(Valeur::DeProprietes(arbre.release()));
  }
  static std::unique_ptr<TValeurProp> CreateStrings(const QStringList& valeurs) {
    auto arbre = std::make_unique<TProprietes>();
    for (int i = 0; i < valeurs.size(); ++i) arbre->Ajouter(CleItem(i), Valeur::DeString(valeurs[i]));
    return std::make_unique<TValeurProp>(Valeur::DeProprietes(arbre.release()));
  }
  // The size is checked before the copy because the record's storage is fixed. It is not stored,
  // so the reader must ask for the size it wrote.
  static std::unique_ptr<TValeurProp> CreateSet(int taille, const void* ensemble) {
    VerifierTailleEnsemble(taille);
    Valeur v;
    v.TypeProp = TypeTypeProp::tvSet;
    if (taille > 0) std::memcpy(v.VSet.data(), ensemble, static_cast<size_t>(taille));
    return std::make_unique<TValeurProp>(v);
  }
  // The bytes are copied, so the caller may free its buffer afterwards. With a size of zero the
  // pointer is not read.
  static std::unique_ptr<TValeurProp> CreateBlob(const void* tampon, int taille) {
    if (taille < 0) throw EExceptionPropriete(Format(LoadResString(Proprietes_RS_TailleBlobIncorrecte_D), {taille}));
    Valeur v;
    v.TypeProp = TypeTypeProp::tvBlob;
    if (taille > 0) v.VBuffer = QByteArray(static_cast<const char*>(tampon), taille);
    return std::make_unique<TValeurProp>(v);
  }
  // Reads from the stream's current position to its end; a stream just written must be rewound
  // first.
  static std::unique_ptr<TValeurProp> CreateBlobFromStream(QIODevice& flux) {
    Valeur v;
    v.TypeProp = TypeTypeProp::tvBlob;
    v.VBuffer = flux.readAll();
    return std::make_unique<TValeurProp>(v);
  }

  [[nodiscard]] const Valeur& Val() const { return FValeur; }
  // Gives the sub-tree away (the value no longer frees it).
  TProprietes* LacherSousArbre() {
    TProprietes* p = FValeur.TypeProp == TypeTypeProp::tvProprietes ? FValeur.VProprietes : nullptr;
    FValeur.VProprietes = nullptr;
    return p;
  }

 private:
  Valeur FValeur;
};

// --- the tree ---

TProprietes::TProprietes() = default;
TProprietes::~TProprietes() { Vider(); }

// Dropping the entries destroys their values, and with them the sub-trees below. Pointers obtained
// earlier from Get or Trouver are then invalid.
void TProprietes::Vider() { FProps.clear(); }

// Binary search that returns the first position whose key is not below the one sought, which is
// also where a new key must be inserted. With keys a, c, e: "c" gives 1 and found, "d" gives 2 and
// not found.
int TProprietes::Chercher(const QString& cle, bool& trouve) const {
  int bas = 0;
  int haut = static_cast<int>(FProps.size()) - 1;
  trouve = false;
  while (bas <= haut) {
    const int milieu = (bas + haut) / 2;
    const int c = ComparerCles(FProps[static_cast<size_t>(milieu)].Cle, cle);
    if (c < 0) {
      bas = milieu + 1;
    } else {
      // The search goes on to the left even after a match, so that the result is the matching
      // position itself.
      haut = milieu - 1;
      if (c == 0) trouve = true;
    }
  }
  return bas;
}

// Common path of the Ajouter and Affecter methods: follows the path, creates the missing levels
// and stores the value at its end. It owns the value from the start, so a failure on the way frees
// it, along with any sub-tree it carries; the caller must not use that sub-tree again.
void TProprietes::Definir(const QString& path, std::unique_ptr<TValeurProp> valeur, bool remplacer) {
  QString tete, queue;
  DecomposerPath(path, tete, queue);  // a bad path frees the value (unique_ptr)
  bool trouve = false;
  int i = Chercher(tete, trouve);
  if (!queue.isEmpty()) {
    TProprietes* sous = nullptr;
    if (trouve) {
      const Valeur& v = FProps[static_cast<size_t>(i)].Valeur->Val();
      // A plain value in the middle of a path is never turned into a sub-tree, even when replacing
      // is allowed.
      if (v.TypeProp != TypeTypeProp::tvProprietes)
        throw EExceptionProprietePathInvalide(Format(LoadResString(Proprietes_RS_PathInvalideEcriture_DD),
                                                     {Ordinal(v.TypeProp), Ordinal(TypeTypeProp::tvProprietes)}));
      sous = v.VProprietes;
    }
    // Reached when the key is absent or holds a null sub-tree. Writing "A.B" into an empty tree
    // first creates "A" here, then stores "B" in it.
    if (!sous) {
      auto nouveau = std::make_unique<TProprietes>();
      sous = nouveau.get();
      auto v = std::make_unique<TValeurProp>(Valeur::DeProprietes(nouveau.release()));
      if (trouve) {
        FProps[static_cast<size_t>(i)].Valeur = std::move(v);
      } else {
        // Inserting at the position found by Chercher keeps the level sorted, which its binary
        // search depends on.
        FProps.insert(FProps.begin() + i, TEntree{tete, std::move(v)});
      }
    }
    sous->Definir(queue, std::move(valeur), remplacer);
    return;
  }
  if (trouve) {
    // Ajouter refuses an existing key and Affecter replaces it. Keys differing only in case count
    // as the same, so "Nom" then "nom" is a duplicate.
    if (!remplacer) throw EListError(LoadResString(RTLConsts_RS_DoublonsNonAutorises));
    // The old value is freed here with its whole sub-tree, while the entry keeps the spelling of
    // its first key.
    FProps[static_cast<size_t>(i)].Valeur = std::move(valeur);
    return;
  }
  FProps.insert(FProps.begin() + i, TEntree{tete, std::move(valeur)});
}

// The value object is built before the path is examined, so a fresh sub-tree is taken over even
// when the path is then refused.
void TProprietes::Ajouter(const QString& path, const TypeValeurProp& valeur) {
  Definir(path, std::make_unique<TValeurProp>(valeur, path), false);
}
void TProprietes::AjouterIntegers(const QString& path, const QList<int32_t>& valeurs) {
  Definir(path, TValeurProp::CreateIntegers(valeurs), false);
}
void TProprietes::AjouterStrings(const QString& path, const QStringList& valeurs) {
  Definir(path, TValeurProp::CreateStrings(valeurs), false);
}
void TProprietes::AjouterSet(const QString& path, const void* ensemble, int taille) {
  Definir(path, TValeurProp::CreateSet(taille, ensemble), false);
}
void TProprietes::AjouterBlob(const QString& path, const void* tampon, int taille) {
  Definir(path, TValeurProp::CreateBlob(tampon, taille), false);
}
void TProprietes::AjouterBlob(const QString& path, QIODevice& flux) {
  Definir(path, TValeurProp::CreateBlobFromStream(flux), false);
}
void TProprietes::Affecter(const QString& path, const TypeValeurProp& valeur) {
  Definir(path, std::make_unique<TValeurProp>(valeur, path), true);
}
void TProprietes::AffecterIntegers(const QString& path, const QList<int32_t>& valeurs) {
  Definir(path, TValeurProp::CreateIntegers(valeurs), true);
}
void TProprietes::AffecterStrings(const QString& path, const QStringList& valeurs) {
  Definir(path, TValeurProp::CreateStrings(valeurs), true);
}
void TProprietes::AffecterSet(const QString& path, const void* ensemble, int taille) {
  Definir(path, TValeurProp::CreateSet(taille, ensemble), true);
}
void TProprietes::AffecterBlob(const QString& path, const void* tampon, int taille) {
  Definir(path, TValeurProp::CreateBlob(tampon, taille), true);
}
void TProprietes::AffecterBlob(const QString& path, QIODevice& flux) {
  Definir(path, TValeurProp::CreateBlobFromStream(flux), true);
}

// Returns the stored record itself, or null when the path leads nowhere. It remains owned by the
// tree and is valid only until that value is replaced or removed.
const TProprietes::TypeValeurProp* TProprietes::Trouver(const QString& path) const {
  QString tete, queue;
  DecomposerPath(path, tete, queue);
  bool trouve = false;
  const int i = Chercher(tete, trouve);
  if (!trouve) return nullptr;
  const Valeur& v = FProps[static_cast<size_t>(i)].Valeur->Val();
  if (queue.isEmpty()) return &v;
  // Going through a plain value is an error and not an absence: with "A" an integer, asking for
  // "A.B" throws.
  if (v.TypeProp != TypeTypeProp::tvProprietes)
    throw EExceptionProprietePathInvalide(Format(LoadResString(Proprietes_RS_PathInvalideLecture_DD),
                                                 {Ordinal(v.TypeProp), Ordinal(TypeTypeProp::tvProprietes)}));
  return v.VProprietes ? v.VProprietes->Trouver(queue) : nullptr;
}

// An absent value gives null, but a present value of another type throws. The Get methods
// therefore use their default only for a missing path, never to hide a wrong type.
const TProprietes::TypeValeurProp* TProprietes::TrouverDuType(const QString& path, TypeTypeProp type) const {
  const Valeur* v = Trouver(path);
  if (v) v->VerifierType(type);
  return v;
}

// Leaves valeur untouched when the path is absent. The copy of a sub-tree record shares the tree's
// pointer, so the caller must not delete it.
bool TProprietes::TryGet(const QString& path, TypeValeurProp& valeur) const {
  const Valeur* v = Trouver(path);
  if (!v) return false;
  valeur = *v;
  return true;
}

TProprietes::TypeValeurProp TProprietes::GetAvecException(const QString& path) const {
  const Valeur* v = Trouver(path);
  if (!v) throw EExceptionProprieteInexistante(Format(LoadResString(Proprietes_RS_ProprieteNonTrouvee_S), {path}));
  return *v;
}

// Unlike Trouver, this answers false when the path crosses a plain value. A misplaced separator
// still throws.
bool TProprietes::ProprieteExiste(const QString& path) const {
  QString tete, queue;
  DecomposerPath(path, tete, queue);
  bool trouve = false;
  const int i = Chercher(tete, trouve);
  if (!trouve) return false;
  if (queue.isEmpty()) return true;
  const Valeur& v = FProps[static_cast<size_t>(i)].Valeur->Val();
  if (v.TypeProp != TypeTypeProp::tvProprietes || !v.VProprietes) return false;
  return v.VProprietes->ProprieteExiste(queue);
}

int32_t TProprietes::Get(const QString& path, int32_t defaut) const {
  const Valeur* v = TrouverDuType(path, TypeTypeProp::tvInteger);
  return v ? v->VInteger : defaut;
}
uint32_t TProprietes::Get(const QString& path, uint32_t defaut) const {
  const Valeur* v = TrouverDuType(path, TypeTypeProp::tvCardinal);
  return v ? v->VCardinal : defaut;
}
int64_t TProprietes::Get(const QString& path, int64_t defaut) const {
  const Valeur* v = TrouverDuType(path, TypeTypeProp::tvInt64);
  return v ? v->VInt64 : defaut;
}
double TProprietes::Get(const QString& path, double defaut) const {
  const Valeur* v = TrouverDuType(path, TypeTypeProp::tvExtended);
  return v ? v->VExtended : defaut;
}
TDateTime TProprietes::GetDateTime(const QString& path, TDateTime defaut) const {
  const Valeur* v = TrouverDuType(path, TypeTypeProp::tvTDateTime);
  return v ? v->VTDateTime : defaut;
}
QString TProprietes::Get(const QString& path, const QString& defaut) const {
  const Valeur* v = TrouverDuType(path, TypeTypeProp::tvString);
  return v ? v->VString : defaut;
}
// Without this overload a literal default would pick the bool version, since C++ prefers pointer
// to bool over a conversion to QString.
QString TProprietes::Get(const QString& path, const char* defaut) const {
  return Get(path, QString::fromUtf8(defaut));
}
bool TProprietes::Get(const QString& path, bool defaut) const {
  const Valeur* v = TrouverDuType(path, TypeTypeProp::tvBoolean);
  return v ? v->VBoolean : defaut;
}
// The sub-tree stays owned by this tree. A property holding a null sub-tree returns null, not the
// default.
TProprietes* TProprietes::Get(const QString& path, TProprietes* defaut) const {
  const Valeur* v = TrouverDuType(path, TypeTypeProp::tvProprietes);
  return v ? v->VProprietes : defaut;
}
QList<int32_t> TProprietes::GetIntegers(const QString& path, const QList<int32_t>& defauts) const {
  const Valeur* v = Trouver(path);
  return v ? v->AsIntegers() : defauts;
}
QStringList TProprietes::GetStrings(const QString& path, const QStringList& defauts) const {
  const Valeur* v = Trouver(path);
  return v ? v->AsStrings() : defauts;
}

// Copies exactly taille bytes, so ensemble must have room for them; it is left unchanged when the
// path is absent.
bool TProprietes::GetSet(const QString& path, void* ensemble, int taille) const {
  VerifierTailleEnsemble(taille);
  const Valeur* v = TrouverDuType(path, TypeTypeProp::tvSet);
  if (!v) return false;
  if (taille > 0) std::memcpy(ensemble, v->VSet.data(), static_cast<size_t>(taille));
  return true;
}

QByteArray TProprietes::GetBlob(const QString& path) const {
  const Valeur* v = TrouverDuType(path, TypeTypeProp::tvBlob);
  return v ? v->VBuffer : QByteArray();
}

// An absent blob leaves the stream alone. Otherwise it is rewound, even for an empty blob, so that
// the caller can read from the start.
void TProprietes::BlobToStream(const QString& path, QIODevice& flux) const {
  const Valeur* v = TrouverDuType(path, TypeTypeProp::tvBlob);
  if (!v) return;
  if (!v->VBuffer.isEmpty() && flux.write(v->VBuffer) != v->VBuffer.size())
    throw EWriteError(LoadResString(Proprietes_RS_ErreurEcritureFlux));
  flux.seek(0);
}

namespace {
template <class T, class Lecteur>
void LierValeur(TProprietes& p, const QString& path, T& v, TypeSensLiaison sens, Lecteur lire,
                TProprietes::TypeValeurProp (*fabrique)(T)) {
  if (sens == TypeSensLiaison::sLire) {
    TProprietes::TypeValeurProp valeur;
    // When loading, an absent path keeps the variable's current value, which thus serves as the
    // default. A value of another type throws in the reader.
    if (p.TryGet(path, valeur)) v = lire(valeur);
  } else {
    // Saving adds and does not replace, so binding the same path twice into one tree raises the
    // duplicate error.
    p.Ajouter(path, fabrique(v));
  }
}
}  // namespace

void TProprietes::Lier(const QString& path, int32_t& v, TypeSensLiaison sens) {
  LierValeur<int32_t>(*this, path, v, sens, [](const Valeur& x) { return x.AsInteger(); }, &Valeur::DeInteger);
}
void TProprietes::Lier(const QString& path, uint32_t& v, TypeSensLiaison sens) {
  LierValeur<uint32_t>(*this, path, v, sens, [](const Valeur& x) { return x.AsCardinal(); }, &Valeur::DeCardinal);
}
void TProprietes::Lier(const QString& path, int64_t& v, TypeSensLiaison sens) {
  LierValeur<int64_t>(*this, path, v, sens, [](const Valeur& x) { return x.AsInt64(); }, &Valeur::DeInt64);
}
void TProprietes::Lier(const QString& path, double& v, TypeSensLiaison sens) {
  LierValeur<double>(*this, path, v, sens, [](const Valeur& x) { return x.AsExtended(); }, &Valeur::DeExtended);
}
void TProprietes::LierDateTime(const QString& path, TDateTime& v, TypeSensLiaison sens) {
  LierValeur<TDateTime>(*this, path, v, sens, [](const Valeur& x) { return x.AsDateTime(); }, &Valeur::DeDateTime);
}
void TProprietes::Lier(const QString& path, QString& v, TypeSensLiaison sens) {
  if (sens == TypeSensLiaison::sLire) {
    Valeur valeur;
    if (TryGet(path, valeur)) v = valeur.AsString();
  } else {
    Ajouter(path, Valeur::DeString(v));
  }
}
void TProprietes::Lier(const QString& path, bool& v, TypeSensLiaison sens) {
  LierValeur<bool>(*this, path, v, sens, [](const Valeur& x) { return x.AsBoolean(); }, &Valeur::DeBoolean);
}
void TProprietes::Lier(const QString& path, QList<int32_t>& v, TypeSensLiaison sens) {
  if (sens == TypeSensLiaison::sLire) {
    if (const Valeur* valeur = Trouver(path)) v = valeur->AsIntegers();
  } else {
    AjouterIntegers(path, v);
  }
}
void TProprietes::Lier(const QString& path, QStringList& v, TypeSensLiaison sens) {
  if (sens == TypeSensLiaison::sLire) {
    if (const Valeur* valeur = Trouver(path)) v = valeur->AsStrings();
  } else {
    AjouterStrings(path, v);
  }
}
void TProprietes::LierEnum(const QString& path, uint8_t& v, TypeSensLiaison sens) {
  if (sens == TypeSensLiaison::sLire) {
    // The enumeration is stored as an integer and only its low byte is kept on loading: 258 would
    // come back as 2.
    if (const Valeur* valeur = TrouverDuType(path, TypeTypeProp::tvInteger))
      v = static_cast<uint8_t>(valeur->VInteger & 0xFF);
  } else {
    Ajouter(path, Valeur::DeInteger(v));
  }
}
void TProprietes::LierSet(const QString& path, void* ensemble, int taille, TypeSensLiaison sens) {
  if (sens == TypeSensLiaison::sLire) {
    GetSet(path, ensemble, taille);
  } else {
    AjouterSet(path, ensemble, taille);
  }
}
void TProprietes::LierBlob(const QString& path, QIODevice& flux, TypeSensLiaison sens) {
  if (sens == TypeSensLiaison::sLire) {
    BlobToStream(path, flux);
  } else {
    // Saving a blob replaces an existing one, where the bindings built on Ajouter refuse it.
    AffecterBlob(path, flux);
  }
}

// Refreshes the leaves this tree already has from the same paths in source; paths found only in
// source are ignored. With A.X = 1 and B = 2 here, and A.X = 5 and C = 9 in source, the result is
// A.X = 5 and B = 2. With purge, the values taken are removed from source, which is left with C
// alone.
void TProprietes::Update(TProprietes& source, bool purge) {
  // The leaves first: the tree changes while their values are replaced.
  QStringList feuilles;
  for (auto e = GetEnumerator(); e->MoveNext();) feuilles.append(e->Current().PathProp);
  for (const QString& path : feuilles) {
    if (!source.ProprieteExiste(path)) continue;
    Valeur v = source.GetAvecException(path);
    if (v.TypeProp == TypeTypeProp::tvProprietes) {
      // A sub-tree still belongs to source, so it is copied in depth; the null one becomes an
      // empty tree.
      v = Valeur::DeProprietes(v.VProprietes ? v.VProprietes->CreerCopie().release() : new TProprietes);
    } else {
      // A plain value holds no owned pointer, so clearing the mark is enough to make the record a
      // fresh one.
      v.SeraFinalise = false;
    }
    Affecter(path, v);
    // Removal comes after the value has been stored here, and also drops the levels it leaves
    // empty in source.
    if (purge) source.Supprimer(path, true);
  }
}

// Copies in depth, so the two trees share no sub-tree and can be changed or freed separately.
std::unique_ptr<TProprietes> TProprietes::CreerCopie() const {
  auto copie = std::make_unique<TProprietes>();
  copie->FProps.reserve(FProps.size());
  for (const TEntree& e : FProps) {
    Valeur v = e.Valeur->Val();
    if (v.TypeProp == TypeTypeProp::tvProprietes) {
      v = Valeur::DeProprietes(v.VProprietes ? v.VProprietes->CreerCopie().release() : new TProprietes);
    } else {
      v.SeraFinalise = false;
    }
    // The entries are read in sorted order, so appending them keeps the copy sorted without a
    // search.
    copie->FProps.push_back(TEntree{e.Cle, std::make_unique<TValeurProp>(v)});
  }
  return copie;
}

// Takes the sub-tree out of this tree and makes the caller its owner. Null may mean an absent
// path, a null sub-tree or a value of another kind, and in the last two cases the entry is removed
// all the same. Parent levels left empty stay in place.
std::unique_ptr<TProprietes> TProprietes::DetacherSousPropriete(const QString& path) {
  QString tete, queue;
  DecomposerPath(path, tete, queue);
  bool trouve = false;
  const int i = Chercher(tete, trouve);
  if (!trouve) return nullptr;
  TValeurProp& valeur = *FProps[static_cast<size_t>(i)].Valeur;
  if (!queue.isEmpty()) {
    const Valeur& v = valeur.Val();
    if (v.TypeProp != TypeTypeProp::tvProprietes)
      throw EExceptionProprietePathInvalide(Format(LoadResString(Proprietes_RS_PathInvalideLecture_DD),
                                                   {Ordinal(v.TypeProp), Ordinal(TypeTypeProp::tvProprietes)}));
    return v.VProprietes ? v.VProprietes->DetacherSousPropriete(queue) : nullptr;
  }
  // The sub-tree is released before the entry is erased, otherwise erasing would free it.
  std::unique_ptr<TProprietes> sous(valeur.LacherSousArbre());
  FProps.erase(FProps.begin() + i);  // a value of another kind is freed with its entry
  return sous;
}

// Returns true only when something was removed; a path crossing a plain value gives false.
bool TProprietes::Supprimer(const QString& path, bool supprimerVides) {
  QString tete, queue;
  DecomposerPath(path, tete, queue);
  bool trouve = false;
  const int i = Chercher(tete, trouve);
  if (!trouve) return false;
  if (queue.isEmpty()) {
    FProps.erase(FProps.begin() + i);
    return true;
  }
  const Valeur& v = FProps[static_cast<size_t>(i)].Valeur->Val();
  if (v.TypeProp != TypeTypeProp::tvProprietes || !v.VProprietes) return false;
  const bool supprime = v.VProprietes->Supprimer(queue, supprimerVides);
  // Pruning happens on the way back up. If "A.B.C" is the only leaf, removing it empties B, then
  // A, and both go. A level that was already empty is not touched unless the removal happened
  // beneath it.
  if (supprime && supprimerVides && v.VProprietes->NbProprietes() == 0) FProps.erase(FProps.begin() + i);
  return supprime;
}

// The number is a position in key order, so adding or removing an entry can change which property
// it designates.
void TProprietes::GetPropNumero(int n, QString& nom, TypeValeurProp& valeur) const {
  if (n < 0 || n >= NbProprietes())
    throw EExceptionProprieteInexistante(Format(LoadResString(Proprietes_RS_IndexHorsLimites_D), {n}));
  nom = FProps[static_cast<size_t>(n)].Cle;
  valeur = FProps[static_cast<size_t>(n)].Valeur->Val();
}

// The enumerator refers to this tree without owning it, so the tree must outlive it and stay
// unchanged during the walk.
std::unique_ptr<TProprietes::TEnumerateurProprietes> TProprietes::GetEnumerator() const {
  return std::make_unique<TEnumerateurProprietes>(this, QString());
}

// --- enumerator ---

TProprietes::TEnumerateurProprietes::TEnumerateurProprietes(const TProprietes* props, QString prefixe)
    : Props(props), Prefixe(std::move(prefixe)) {}

TProprietes::TEnumerateurProprietes::~TEnumerateurProprietes() = default;

// Advances to the next leaf, depth first. A sub-tree is never returned itself: a child enumerator
// is opened on it and used up before this level moves on. With A.X and B, the first call opens A
// and stops on "A.X"; the second finds A exhausted and stops on "B". Empty and null sub-trees
// yield nothing.
bool TProprietes::TEnumerateurProprietes::MoveNext() {
  for (;;) {
    if (Fils) {
      if (Fils->MoveNext()) return true;
      Fils.reset();
    }
    ++Indice;
    if (Indice >= Props->NbProprietes()) return false;
    const TEntree& e = Props->FProps[static_cast<size_t>(Indice)];
    const Valeur& v = e.Valeur->Val();
    if (v.TypeProp != TypeTypeProp::tvProprietes) return true;
    if (v.VProprietes)
      Fils = std::make_unique<TEnumerateurProprietes>(v.VProprietes,
                                                      Prefixe.isEmpty() ? e.Cle : Prefixe + KSeparateur + e.Cle);
  }
}

// Valid only after MoveNext has returned true. The deepest open child answers, since its prefix
// already holds the keys of the levels above.
TProprietes::TypeCoupleEnumere TProprietes::TEnumerateurProprietes::Current() const {
  if (Fils) return Fils->Current();
  const TEntree& e = Props->FProps[static_cast<size_t>(Indice)];
  return TypeCoupleEnumere{Prefixe.isEmpty() ? e.Cle : Prefixe + KSeparateur + e.Cle, e.Valeur->Val()};
}
