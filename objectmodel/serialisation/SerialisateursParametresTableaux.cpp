// The array serialisers: dynamic arrays (C++ containers or counted blocks), open arrays and
// fixed-size arrays, over their element parameter.

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "foundation/text/KrFormat.h"
#include "objectmodel/serialisation/SerialisateursParametres_p.h"

using namespace kr_serialisateurs;

namespace {

// A dynamic array's container: the counted block's address, or a C++ container (std::vector,
// QList) built in place with its type's operations.
class TConteneurParametreTableauDynamique : public TConteneurParametre {
 public:
  // Without a type the value is a single pointer, FValeur, null for an empty array. With one, the
  // C++ container lives inside FStockage and FValeur plays no part.
  TConteneurParametreTableauDynamique(const QString& nom, PTypeInfo type)
      : TConteneurParametre(nom, nullptr), FType(type) {
    if (!FType) {
      FAdresseValeur = &FValeur;
      return;
    }
    // Rounds the size up to whole max_align_t units. If a unit is 16 bytes, a 24-byte container
    // gives (24 + 15) / 16 = 2 units, or 32 bytes.
    FStockage.resize((static_cast<size_t>(FType->Taille) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    FAdresseValeur = FStockage.data();
    // The storage is only bytes until this builds the container in it; the other operations need a
    // built object.
    FType->Operations->Initialiser(FAdresseValeur);
  }
  ~TConteneurParametreTableauDynamique() override {
    // Runs before the members are destroyed, so the storage still exists. A counted block is not
    // released here but through LibererValeur.
    if (FType) FType->Operations->Detruire(FAdresseValeur);
  }
  void* FValeur = nullptr;
  // Holds one element at a time while the array is written or read. It comes from the container
  // manager and is not deleted here.
  TConteneurParametre* FConteneurElement = nullptr;

 private:
  PTypeInfo FType;
  // The element type gives the alignment the container built inside needs. It must not be resized
  // afterwards, since that would move the object's bytes without the object knowing.
  std::vector<std::max_align_t> FStockage;
};

// The value is a pointer and an upper bound. It refers either to elements held elsewhere or, after
// a read, to those in FStockage; only the latter belong to the container.
class TConteneurParametreTableauOuvert : public TConteneurParametre {
 public:
  explicit TConteneurParametreTableauOuvert(const QString& nom) : TConteneurParametre(nom, nullptr) {
    FAdresseValeur = &FValeur;
  }
  TypeTableauOuvert FValeur;
  TConteneurParametre* FConteneurElement = nullptr;
  // The vector frees bytes and knows nothing of the elements in them, so ViderStockage has to
  // empty those first.
  std::vector<uint8_t> FStockage;
  int32_t FNombreStockes = 0;  // elements held in FStockage
};

// The elements lie end to end in the inherited byte block. Freeing that block does not empty them;
// LibererConteneur does.
class TConteneurParametreTableauTailleFixe : public TConteneurOctets {
 public:
  using TConteneurOctets::TConteneurOctets;
  TConteneurParametre* FConteneurElement = nullptr;
};

// The number of elements a stream may still hold, each taking at least one byte, and whose
// memory stays within TailleMaxValeurParametre.
void VerifierNombreElements(IFormatter* formatter, int64_t nombre, int32_t tailleElement) {
  // A negative answer switches off the comparison with the stream. Otherwise, with 8 bytes left, a
  // count of 10 is refused before anything is allocated. The product is computed in 64 bits, and
  // an element of size 0 counts as 1 so that the limit still applies.
  const int64_t restants = OctetsRestantsFlux(formatter);
  if (nombre < 0 || (restants >= 0 && nombre > restants) || nombre * qMax(1, tailleElement) > TailleMaxValeurParametre)
    throw ERangeError(Format(LoadResString(SerialisateursParametres_RS_BorneTableau_D), {static_cast<qint64>(nombre - 1)}));
}

// Reads one element of an array into the element's container and copies it into `place`.
// The container is emptied first (without releasing: its value was copied into the previous
// element), so that an element the stream does not fill never repeats the one before.
void LireElement(TInfoParametreServiceInvocable& element, TConteneurParametre* conteneur, IFormatter* f,
                 bool contenuSeul, void* place) {
  element.LibererConteneur(conteneur, false);
  LireEnPlace(element, conteneur, f, contenuSeul, place);
}

}  // namespace

// --- arrays ---

TSerialisateurParametreTableau::TSerialisateurParametreTableau(bool libererSurZero)
    : TSerialisateurParametre(libererSurZero), FElement(Creer<TInfoParametreServiceInvocable>()) {}

TSerialisateurParametreTableau::~TSerialisateurParametreTableau() { FElement->Free(); }

// Takes ownership of the new element and frees the one held before, at first the one made by the
// constructor. The destructor frees the last.
void TSerialisateurParametreTableau::SetElement(TInfoParametreServiceInvocable* element) {
  FElement->Free();
  FElement = element;
}

// Null means that there is no element container to clear, which LibererConteneur tests for. The
// array kinds below override this.
TConteneurParametre* TSerialisateurParametreTableau::ConteneurElement(TConteneurParametre*) { return nullptr; }

TInfoParametreServiceInvocable* TSerialisateurParametreTableau::SousParametre(const QString& nom) {
  // Drops everything up to the first dot and lets the element resolve the rest: "A.B.C" asks it
  // for "B.C", and a name without a dot is the element itself.
  const qsizetype point = nom.indexOf(u'.');
  if (point < 0) return FElement;
  return FElement->SousParametre(nom.mid(point + 1));
}
void TSerialisateurParametreTableau::EnregistrerParametres(TInfosParametresParNomComplet& registre) {
  FElement->EnregistrerParametres(registre);
}
void TSerialisateurParametreTableau::LibererConteneur(TConteneurParametre* conteneur, bool liberer) {
  // The array's value owns its elements; the element's container only mirrors one of them.
  if (TConteneurParametre* element = ConteneurElement(conteneur)) FElement->LibererConteneur(element, false);
  LibererValeur(conteneur->FAdresseValeur, liberer);
}
void TSerialisateurParametreTableau::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametre::DecrireType(formatter, format);
  EcrireBloc(formatter, QStringLiteral("SousParametreElements"), [&] { format.Serialiser(FElement, formatter); });
}
void TSerialisateurParametreTableau::Serialiser(IFormatter* formatter, TClasseFormat format) {
  // The element's description is all the base writes. A derived class that adds its own data must
  // add it in the same place when reading.
  FElement->Serialiser(formatter, format);
}
void TSerialisateurParametreTableau::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  FElement->Deserialiser(formatter, format);
}

// --- dynamic array ---

namespace {
// Sits immediately before the first element. Array values point at the elements, not at this
// header.
struct TEnteteTableauDynamique {
  int32_t References;
  int32_t Nombre;
};
// Steps back over the 8-byte header: for elements at address 1008 it returns 1000. The pointer
// must be non-null and come from CreerElements.
TEnteteTableauDynamique* Entete(const void* tableau) {
  return reinterpret_cast<TEnteteTableauDynamique*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(tableau)) -
                                                    sizeof(TEnteteTableauDynamique));
}
}  // namespace

IPtr<ISerialisateurParametre> TSerialisateurParametreTableauDynamique::Creer(TInfoParametreServiceInvocable* element,
                                                                              PTypeInfo tableau) {
  auto* s = ::Creer<TSerialisateurParametreTableauDynamique>();
  IPtr<ISerialisateurParametre> r(s);
  s->SetElement(element);
  // A type is kept only if it has both tables, since the methods below call through them without
  // testing again. Otherwise the array is handled as a counted block.
  if (tableau && tableau->Kind == TTypeKind::tkDynArray && tableau->Tableau && tableau->Operations)
    s->FTypeTableau = tableau;
  return r;
}

void* TSerialisateurParametreTableauDynamique::CreerElements(int32_t nombre) {
  // An empty array is a null pointer with no block behind it, so the reference and count helpers
  // test for null first.
  if (nombre <= 0) return nullptr;
  // Three elements of 4 bytes take 8 + 3 * 4 = 20 bytes.
  const size_t octets = sizeof(TEnteteTableauDynamique) + size_t(nombre) * size_t(qMax(0, TailleElement()));
  // Zeroed memory is the empty state that elements start from: LireElement later assigns over each
  // slot, and leftover bytes would be taken for a live value.
  auto* bloc = static_cast<uint8_t*>(std::calloc(1, octets));
  if (!bloc) throw std::bad_alloc();
  auto* entete = reinterpret_cast<TEnteteTableauDynamique*>(bloc);
  // This first reference belongs to whoever receives the pointer.
  entete->References = 1;
  entete->Nombre = nombre;
  return bloc + sizeof(TEnteteTableauDynamique);
}

void TSerialisateurParametreTableauDynamique::AjouterReference(void* tableau) {
  if (tableau) ++Entete(tableau)->References;
}

void TSerialisateurParametreTableauDynamique::LibererReference(void* tableau, bool liberer) {
  if (!tableau) return;
  TEnteteTableauDynamique* entete = Entete(tableau);
  // While other holders remain, the elements stay untouched. The last one to let go empties them,
  // and its liberer flag decides whether what they own is released too.
  if (--entete->References > 0) return;
  for (int32_t i = 0; i < entete->Nombre; ++i)
    Element().LibererValeur(Octets(tableau, int64_t{i} * TailleElement()), liberer);
  std::free(entete);
}

int32_t TSerialisateurParametreTableauDynamique::NombreElements(const void* tableau) {
  return tableau ? Entete(tableau)->Nombre : 0;
}
int32_t TSerialisateurParametreTableauDynamique::CompteReferences(const void* tableau) {
  return tableau ? Entete(tableau)->References : 0;
}

// The size of the array value itself, a C++ container or one pointer, whatever the number of
// elements.
int32_t TSerialisateurParametreTableauDynamique::Taille() {
  return FTypeTableau ? FTypeTableau->Taille : static_cast<int32_t>(sizeof(void*));
}

// Takes the address of the value, not of the elements, hence the extra dereference for a counted
// block.
int32_t TSerialisateurParametreTableauDynamique::Longueur(void* valeur) const {
  if (FTypeTableau) return static_cast<int32_t>(FTypeTableau->Tableau->Longueur(valeur));
  return NombreElements(*static_cast<void**>(valeur));
}

void* TSerialisateurParametreTableauDynamique::ElementDe(void* valeur, int32_t indice) {
  if (FTypeTableau) return FTypeTableau->Tableau->Element(valeur, indice);
  return Octets(*static_cast<void**>(valeur), int64_t{indice} * TailleElement());
}

// In the counted form the old pointer is overwritten without being released, so the value must be
// emptied first, as DeserialiserValeur does.
void TSerialisateurParametreTableauDynamique::Dimensionner(void* valeur, int32_t nombre) {
  if (FTypeTableau)
    FTypeTableau->Tableau->DefinirLongueur(valeur, nombre);
  else
    *static_cast<void**>(valeur) = CreerElements(nombre);
}

std::unique_ptr<TConteneurParametre> TSerialisateurParametreTableauDynamique::CreerConteneur(
    TGestionnaireConteneurs& gestionnaire, const QString& nom) {
  // The container receives the same type as the serialiser, so both agree on whether the value is
  // a C++ container or a pointer to a counted block.
  auto c = std::make_unique<TConteneurParametreTableauDynamique>(nom, FTypeTableau);
  c->FConteneurElement = gestionnaire.GetOrCreate(&Element());
  return c;
}
TConteneurParametre* TSerialisateurParametreTableauDynamique::ConteneurElement(TConteneurParametre* conteneur) {
  // The cast is unchecked: the container must be one made by this class's CreerConteneur.
  return En<TConteneurParametreTableauDynamique>(conteneur)->FConteneurElement;
}

void TSerialisateurParametreTableauDynamique::CopierValeur(void* source, void* destination, bool liberer) {
  if (FTypeTableau) {
    // Without this exit, releasing the destination would empty the source as well before it is
    // copied.
    if (source == destination) return;
    if (liberer) LibererValeur(destination, true);
    FTypeTableau->Operations->Copier(destination, source);
    return;
  }
  void* src = *static_cast<void**>(source);
  void*& dst = *static_cast<void**>(destination);
  // Both values then share one block. The new reference is taken before the old one is dropped:
  // copying a value onto itself takes the count from 1 to 2 and back to 1, while the reverse order
  // would free the block at 0.
  AjouterReference(src);
  LibererReference(dst, liberer);
  dst = src;
}

void TSerialisateurParametreTableauDynamique::LibererValeur(void* adresse, bool liberer) {
  if (FTypeTableau) {
    // The C++ elements empty themselves; what they own beyond that is released first.
    if (liberer)
      for (int32_t i = 0; i < Longueur(adresse); ++i) Element().LibererValeur(ElementDe(adresse, i), true);
    FTypeTableau->Tableau->DefinirLongueur(adresse, 0);
    return;
  }
  void*& valeur = *static_cast<void**>(adresse);
  LibererReference(valeur, liberer);
  // Nulled so that a second release finds an empty array and does not lower the count again.
  valeur = nullptr;
}

void TSerialisateurParametreTableauDynamique::SerialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                               bool contenuSeul) {
  auto* c = En<TConteneurParametreTableauDynamique>(conteneur);
  void* valeur = c->FAdresseValeur;
  const int32_t nombre = Longueur(valeur);
  // The count goes first, because the reader needs it to size the array before the elements
  // arrive.
  f->EcrireInteger(nombre);
  for (int32_t i = 0; i < nombre; ++i) {
    // Each element passes through the one element container, without release: what that container
    // held before still belongs to the array.
    Element().CopierValeur(ElementDe(valeur, i), c->FConteneurElement->FAdresseValeur, false);
    Element().SerialiserValeur(c->FConteneurElement, f, contenuSeul);
  }
}

void TSerialisateurParametreTableauDynamique::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                                 bool contenuSeul) {
  auto* c = En<TConteneurParametreTableauDynamique>(conteneur);
  void* valeur = c->FAdresseValeur;
  // Empties the previous value without releasing the objects it points to. This also leaves an
  // empty array if the count proves to be zero, negative or refused.
  LibererValeur(valeur, false);
  int32_t nombre = 0;
  f->LireInteger(nombre);
  if (nombre <= 0) return;
  // Must come before Dimensionner, so that a count the stream cannot back never leads to an
  // allocation.
  VerifierNombreElements(f, nombre, TailleElement());
  Dimensionner(valeur, nombre);
  for (int32_t i = 0; i < nombre; ++i)
    LireElement(Element(), c->FConteneurElement, f, contenuSeul, ElementDe(valeur, i));
}

// --- open array ---

IPtr<ISerialisateurParametre> TSerialisateurParametreTableauOuvert::Creer(TInfoParametreServiceInvocable* element) {
  auto* s = ::Creer<TSerialisateurParametreTableauOuvert>();
  IPtr<ISerialisateurParametre> r(s);
  s->SetElement(element);
  return r;
}

std::unique_ptr<TConteneurParametre> TSerialisateurParametreTableauOuvert::CreerConteneur(
    TGestionnaireConteneurs& gestionnaire, const QString& nom) {
  auto c = std::make_unique<TConteneurParametreTableauOuvert>(nom);
  c->FConteneurElement = gestionnaire.GetOrCreate(&Element());
  return c;
}
TConteneurParametre* TSerialisateurParametreTableauOuvert::ConteneurElement(TConteneurParametre* conteneur) {
  return En<TConteneurParametreTableauOuvert>(conteneur)->FConteneurElement;
}

namespace {
// Empties the elements the container's storage holds and gives the storage back.
void ViderStockage(TInfoParametreServiceInvocable& element, TConteneurParametreTableauOuvert* c, bool liberer) {
  // Only the first FNombreStockes slots are emptied, and this must happen while their memory still
  // exists.
  for (int32_t i = 0; i < c->FNombreStockes; ++i)
    element.LibererValeur(c->FStockage.data() + int64_t{i} * element.Taille(), liberer);
  c->FNombreStockes = 0;
  // Swapping with a new vector frees the memory, which clear() would keep as capacity.
  std::vector<uint8_t>().swap(c->FStockage);
}
}  // namespace

// Replaces the inherited version, which would go through the value and could reach elements held
// elsewhere. Here only those in the storage are emptied.
void TSerialisateurParametreTableauOuvert::LibererConteneur(TConteneurParametre* conteneur, bool liberer) {
  auto* c = En<TConteneurParametreTableauOuvert>(conteneur);
  Element().LibererConteneur(c->FConteneurElement, false);
  // The elements read into the storage are the container's own: it releases them.
  ViderStockage(Element(), c, liberer);
  // The pair may still point into the storage just freed, so it is reset as well.
  c->FValeur = TypeTableauOuvert{};
}

// Copies the pointer and the bound only: both values then refer to the same elements.
void TSerialisateurParametreTableauOuvert::CopierValeur(void* source, void* destination, bool) {
  *static_cast<TypeTableauOuvert*>(destination) = *static_cast<const TypeTableauOuvert*>(source);
}
void TSerialisateurParametreTableauOuvert::LibererValeur(void* adresse, bool liberer) {
  // The value merely refers to its elements, so without liberer there is nothing to clear.
  if (!liberer) return;
  const auto& valeur = *static_cast<const TypeTableauOuvert*>(adresse);
  for (int32_t i = 0; i <= valeur.TailleMoinsUn; ++i)
    Element().LibererValeur(Octets(valeur.PtrValeurs, int64_t{i} * TailleElement()), liberer);
}

void TSerialisateurParametreTableauOuvert::SerialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                            bool contenuSeul) {
  auto* c = En<TConteneurParametreTableauOuvert>(conteneur);
  const TypeTableauOuvert valeur = c->FValeur;
  // A null pointer, or a bound below -1, is written as -1, the bound of an empty array. Three
  // elements give 2.
  const int32_t haut = valeur.PtrValeurs ? qMax(-1, valeur.TailleMoinsUn) : -1;
  f->EcrireInteger(haut);
  for (int32_t i = 0; i <= haut; ++i) {
    Element().CopierValeur(Octets(valeur.PtrValeurs, int64_t{i} * TailleElement()),
                           c->FConteneurElement->FAdresseValeur, false);
    Element().SerialiserValeur(c->FConteneurElement, f, contenuSeul);
  }
}

void TSerialisateurParametreTableauOuvert::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                              bool contenuSeul) {
  auto* c = En<TConteneurParametreTableauOuvert>(conteneur);
  int32_t haut = 0;
  f->LireInteger(haut);
  // A bound of -1 is a valid empty array; anything lower is refused.
  if (haut < -1)
    throw ERangeError(Format(LoadResString(SerialisateursParametres_RS_BorneTableau_D), {haut}));
  // Widened before adding 1, since the largest 32-bit bound would overflow.
  const int64_t nombre = int64_t{haut} + 1;
  VerifierNombreElements(f, nombre, TailleElement());
  // Drops what an earlier read left behind; the value is then reset because it may point into that
  // storage. It stays empty until every element has been read.
  ViderStockage(Element(), c, false);
  c->FValeur = TypeTableauOuvert{};
  // Sized once for all elements, so their addresses hold during the loop, and zero-filled so that
  // each slot starts empty. The extra byte keeps the vector non-empty even for no elements.
  c->FStockage.assign(static_cast<size_t>(nombre * TailleElement()) + 1, 0);
  for (int32_t i = 0; i < nombre; ++i) {
    // Counted before the read: if it fails midway, LireElement has already copied the partial
    // element into its slot, and ViderStockage must include it.
    c->FNombreStockes = i + 1;
    LireElement(Element(), c->FConteneurElement, f, contenuSeul, c->FStockage.data() + int64_t{i} * TailleElement());
  }
  // Published only after the loop, so a failed read never exposes a half-filled array.
  c->FValeur.PtrValeurs = nombre > 0 ? c->FStockage.data() : nullptr;
  c->FValeur.TailleMoinsUn = haut;
}

// --- fixed-size array ---

IPtr<ISerialisateurParametre> TSerialisateurParametreTableauTailleFixe::Creer(TInfoParametreServiceInvocable* element,
                                                                             int32_t nombre) {
  auto* s = ::Creer<TSerialisateurParametreTableauTailleFixe>();
  IPtr<ISerialisateurParametre> r(s);
  s->SetElement(element);
  s->FNombre = nombre;
  return r;
}

// Elements are packed without gaps: five of 4 bytes take 20 bytes and start at 0, 4, 8, 12 and 16.
int32_t TSerialisateurParametreTableauTailleFixe::Taille() { return TailleElement() * FNombre; }

std::unique_ptr<TConteneurParametre> TSerialisateurParametreTableauTailleFixe::CreerConteneur(
    TGestionnaireConteneurs& gestionnaire, const QString& nom) {
  // The block is sized here once, so the element and FNombre must already be set; changing them
  // later would not enlarge it.
  auto c = std::make_unique<TConteneurParametreTableauTailleFixe>(nom, Taille());
  c->FConteneurElement = gestionnaire.GetOrCreate(&Element());
  return c;
}
TConteneurParametre* TSerialisateurParametreTableauTailleFixe::ConteneurElement(TConteneurParametre* conteneur) {
  return En<TConteneurParametreTableauTailleFixe>(conteneur)->FConteneurElement;
}
void TSerialisateurParametreTableauTailleFixe::AvantCopieEntree(TTrameVirtuelle& trame,
                                                                TConteneurParametre* conteneur) {
  // The element's hook gets the element's own container, as it would not recognise the array's.
  Element().AvantCopieEntree(trame, ConteneurElement(conteneur));
}
void TSerialisateurParametreTableauTailleFixe::ApresCopieSortie(TTrameVirtuelle& trame,
                                                                TConteneurParametre* conteneur) {
  Element().ApresCopieSortie(trame, ConteneurElement(conteneur));
}
void TSerialisateurParametreTableauTailleFixe::CopierValeur(void* source, void* destination, bool liberer) {
  // Goes element by element rather than copying the whole block, so that texts and counted
  // references are assigned properly and liberer reaches each old element.
  for (int32_t i = 0; i < FNombre; ++i)
    Element().CopierValeur(Octets(source, int64_t{i} * TailleElement()),
                           Octets(destination, int64_t{i} * TailleElement()), liberer);
}
void TSerialisateurParametreTableauTailleFixe::LibererValeur(void* adresse, bool liberer) {
  for (int32_t i = 0; i < FNombre; ++i) Element().LibererValeur(Octets(adresse, int64_t{i} * TailleElement()), liberer);
}
void TSerialisateurParametreTableauTailleFixe::SerialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                                bool contenuSeul) {
  TConteneurParametre* element = ConteneurElement(conteneur);
  // No count is written with the values: the reader loops over its own FNombre, which must match.
  for (int32_t i = 0; i < FNombre; ++i) {
    Element().CopierValeur(Octets(conteneur->FAdresseValeur, int64_t{i} * TailleElement()), element->FAdresseValeur,
                           false);
    Element().SerialiserValeur(element, f, contenuSeul);
  }
}
void TSerialisateurParametreTableauTailleFixe::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                                  bool contenuSeul) {
  TConteneurParametre* element = ConteneurElement(conteneur);
  for (int32_t i = 0; i < FNombre; ++i)
    LireElement(Element(), element, f, contenuSeul, Octets(conteneur->FAdresseValeur, int64_t{i} * TailleElement()));
}
void TSerialisateurParametreTableauTailleFixe::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametreTableau::DecrireType(formatter, format);
  EcrireBloc(formatter, QStringLiteral("NombreElements"),
             [&] { formatter->EcrireCardinal(static_cast<uint32_t>(FNombre)); });
}
void TSerialisateurParametreTableauTailleFixe::Serialiser(IFormatter* formatter, TClasseFormat format) {
  // The element comes first and the count second; Deserialiser reads them in that order.
  TSerialisateurParametreTableau::Serialiser(formatter, format);
  formatter->EcrireCardinal(static_cast<uint32_t>(FNombre));
}
void TSerialisateurParametreTableauTailleFixe::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametreTableau::Deserialiser(formatter, format);
  uint32_t nombre = 0;
  formatter->LireCardinal(nombre);
  // The element has just been read, so its size is known and the total can be checked before
  // FNombre changes. The product is 64-bit, and a size of 0 counts as 1 so that the count stays
  // bounded.
  if (int64_t{nombre} * qMax(1, TailleElement()) > TailleMaxValeurParametre)
    RefuserDescription(Format(LoadResString(ParametresService_RS_Nombre_D), {static_cast<qint64>(nombre)}));
  FNombre = static_cast<int32_t>(nombre);
}
