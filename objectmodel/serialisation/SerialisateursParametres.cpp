/*
 * Builds the tree of serialisers that describes a parameter's type, and measures that tree as the
 * peer lays it out and as this process does. CreerSerialisateur picks a serialiser from the kind
 * of the type and calls itself for array elements and, through CreerRecord, for record fields. The
 * size and alignment functions walk the finished tree by the concrete class of each node, so a new
 * serialiser class needs a look at each of them. A type that cannot be described gives an empty
 * reference or an exception.
 */
#include "objectmodel/serialisation/SerialisateursParametres.h"

#include <limits>
#include <vector>

#include "foundation/text/KrFormat.h"

// --- TSerialisateurParametre ---

TSerialisateurParametre::TSerialisateurParametre(bool) : TObjetSerialisable(true) {}

// Only the value at the container's address is dealt with; the container itself is not freed here.
void TSerialisateurParametre::LibererConteneur(TConteneurParametre* conteneur, bool liberer) {
  LibererValeur(conteneur->FAdresseValeur, liberer);
}

// ClasseType is virtual, so a descendant that keeps this method still writes its own class name.
void TSerialisateurParametre::DecrireType(IFormatter* formatter, TClasseFormat) {
  EcrireBloc(formatter, QStringLiteral("Classe"), [&] { formatter->EcrireString(ClasseType().Nom()); });
}

namespace {

// Null for a null pointer and also for an implementation of the interface that is not a
// TSerialisateurParametre; the callers treat that second case apart.
TSerialisateurParametre* Objet(ISerialisateurParametre* serialisateur) {
  return dynamic_cast<TSerialisateurParametre*>(serialisateur);
}

// The element's serialiser of a fixed array (null without one).
ISerialisateurParametre* ElementFixe(TSerialisateurParametreTableauTailleFixe* fixe) {
  return fixe->Element().Serialisateur().get();
}

}  // namespace

// True when the peer's bytes and the local ones match in size and position all the way down the
// tree. A raw value described as 4 bytes but held in 8 fails, and so does a record or fixed array
// containing it. Texts, interfaces, objects and the other arrays answer false.
bool MemeDispositionQuePair(ISerialisateurParametre* serialisateur) {
  auto* objet = Objet(serialisateur);
  if (!objet) return false;
  if (auto* raw = dynamic_cast<TSerialisateurParametreRaw*>(objet))
    return raw->TailleDecrite() == static_cast<uint32_t>(raw->Taille());
  if (auto* record = dynamic_cast<TSerialisateurParametreRecord*>(objet)) {
    // Compared before the fields because the offsets alone would not show a difference in padding
    // after the last field.
    if (record->TaillePair() != static_cast<uint32_t>(record->Taille())) return false;
    for (int32_t i = 0; i < record->Champs().Nombre(); ++i) {
      TInfoParametreServiceInvocable* champ = record->Champs().Items(i);
      // A field without a serialiser makes the whole record differ, since the recursive call
      // answers false for null.
      if (champ->Decalage() != champ->DecalagePair() || !MemeDispositionQuePair(champ->Serialisateur().get()))
        return false;
    }
    return true;
  }
  if (auto* fixe = dynamic_cast<TSerialisateurParametreTableauTailleFixe*>(objet))
    return MemeDispositionQuePair(ElementFixe(fixe));
  return false;
}

bool ValeurEnPlace(ISerialisateurParametre* serialisateur) { return MemeDispositionQuePair(serialisateur); }

// A value laid out as at the peer takes its own size, be it 1 byte. Otherwise an open array takes
// 8, and a record or fixed array takes its peer size with a minimum of 4: a peer size of 2 gives
// 4, and 12 gives 12. What remains takes 4, null included.
int32_t TailleSlotValeur(ISerialisateurParametre* serialisateur) {
  if (ValeurEnPlace(serialisateur)) return serialisateur->Taille();
  auto* objet = Objet(serialisateur);
  if (dynamic_cast<TSerialisateurParametreTableauOuvert*>(objet)) return 8;
  if (dynamic_cast<TSerialisateurParametreRecord*>(objet) || dynamic_cast<TSerialisateurParametreTableauTailleFixe*>(objet))
    return qMax(4, TaillePair(serialisateur));
  return 4;
}

// The size a value has at the peer, which can differ from Taille. A foreign implementation can
// only be asked for its own Taille, and null counts as 0.
int32_t TaillePair(ISerialisateurParametre* serialisateur) {
  auto* objet = Objet(serialisateur);
  if (!objet) return serialisateur ? serialisateur->Taille() : 0;
  if (auto* raw = dynamic_cast<TSerialisateurParametreRaw*>(objet)) return static_cast<int32_t>(raw->TailleDecrite());
  if (auto* record = dynamic_cast<TSerialisateurParametreRecord*>(objet))
    return static_cast<int32_t>(record->TaillePair());
  if (auto* fixe = dynamic_cast<TSerialisateurParametreTableauTailleFixe*>(objet)) {
    // Multiplied in 64 bits and then capped: 70000 bytes times 40000 elements is 2800000000, which
    // would not fit in an int32_t, so 2147483647 is returned.
    const int64_t taille = int64_t{TaillePair(ElementFixe(fixe))} * fixe->Nombre();
    return static_cast<int32_t>(qMin<int64_t>(taille, std::numeric_limits<int32_t>::max()));
  }
  if (dynamic_cast<TSerialisateurParametreTableauOuvert*>(objet)) return 8;
  // Counted as 4 whatever the size of a pointer in this process.
  if (dynamic_cast<TSerialisateurParametreString*>(objet) || dynamic_cast<TSerialisateurParametreInterface*>(objet) ||
      dynamic_cast<TSerialisateurParametreObject*>(objet) || dynamic_cast<TSerialisateurParametreTableauDynamique*>(objet))
    return 4;
  return serialisateur->Taille();
}

namespace {

// The alignment of raw bytes of that size holding one integer or float: 1, 2, 4 or 8 bytes
// their size; `dix` for 10 bytes (an 80-bit float); 1 otherwise.
int32_t AlignementOctets(int64_t taille, int32_t dix) {
  switch (taille) {
    case 1: case 2: case 4: case 8:
      return static_cast<int32_t>(taille);
    case 10:
      return dix;
    default:
      return 1;
  }
}

// The largest alignment of the record's fields by `alignement` (1 without fields).
int32_t AlignementChamps(const TSerialisateurParametreRecord& record,
                         int32_t (*alignement)(ISerialisateurParametre*)) {
  // Starting at 1 gives a record without fields, or with fields lacking a serialiser, an alignment
  // of 1. Fields aligned on 1, 8 and 4 give 8.
  int32_t r = 1;
  for (int32_t i = 0; i < record.Champs().Nombre(); ++i)
    if (const auto& s = record.Champs().Items(i)->Serialisateur()) r = qMax(r, alignement(s.get()));
  return r;
}

}  // namespace

// Works from the described sizes, where AlignementMemoire works from the local ones. Records and
// fixed arrays have no alignment of their own: it comes from their fields or element.
int32_t AlignementPair(ISerialisateurParametre* serialisateur) {
  auto* objet = Objet(serialisateur);
  if (auto* raw = dynamic_cast<TSerialisateurParametreRaw*>(objet)) return AlignementOctets(raw->TailleDecrite(), 8);
  if (auto* record = dynamic_cast<TSerialisateurParametreRecord*>(objet)) return AlignementChamps(*record, &AlignementPair);
  if (auto* fixe = dynamic_cast<TSerialisateurParametreTableauTailleFixe*>(objet))
    return ElementFixe(fixe) ? AlignementPair(ElementFixe(fixe)) : 1;
  // The cap matters for an open array: its 8 bytes would give 8, but it is aligned on 4 like the
  // other references.
  if (objet) return qMin(4, AlignementOctets(TaillePair(serialisateur), 4));
  return serialisateur ? AlignementOctets(serialisateur->Taille(), 8) : 1;
}

int32_t AlignementMemoire(ISerialisateurParametre* serialisateur) {
  auto* objet = Objet(serialisateur);
  if (auto* raw = dynamic_cast<TSerialisateurParametreRaw*>(objet)) return AlignementOctets(raw->Taille(), 16);
  if (auto* record = dynamic_cast<TSerialisateurParametreRecord*>(objet))
    return AlignementChamps(*record, &AlignementMemoire);
  if (auto* fixe = dynamic_cast<TSerialisateurParametreTableauTailleFixe*>(objet))
    return ElementFixe(fixe) ? AlignementMemoire(ElementFixe(fixe)) : 1;
  // Here the alignment of a local pointer counts, not the 4 that AlignementPair gives for the same
  // kinds.
  if (dynamic_cast<TSerialisateurParametreString*>(objet) || dynamic_cast<TSerialisateurParametreInterface*>(objet) ||
      dynamic_cast<TSerialisateurParametreObject*>(objet) || dynamic_cast<TSerialisateurParametreTableau*>(objet))
    return static_cast<int32_t>(alignof(void*));
  return serialisateur ? AlignementOctets(serialisateur->Taille(), 16) : 1;
}

// The serialiser is built only to be measured and goes with this call, so its names can be empty.
// The answer is -1 for a null or unsupported type, and an exception from the construction passes
// through to the caller.
int32_t TaillePairType(PTypeInfo info) {
  const IPtr<ISerialisateurParametre> s = CreerSerialisateur(QString(), info);
  return s ? TaillePair(s.get()) : -1;
}

// Differs from AlignementMemoire on raw values, which count as 1 whatever their size: 8 raw bytes
// give 1 here and 8 there. A record answers the alignment it holds itself.
int32_t AlignementValeur(ISerialisateurParametre* serialisateur) {
  auto* objet = Objet(serialisateur);
  if (!objet || dynamic_cast<TSerialisateurParametreRaw*>(objet)) return 1;
  if (auto* record = dynamic_cast<TSerialisateurParametreRecord*>(objet)) return record->Alignement();
  if (auto* fixe = dynamic_cast<TSerialisateurParametreTableauTailleFixe*>(objet))
    return ElementFixe(fixe) ? AlignementValeur(ElementFixe(fixe)) : 1;
  return static_cast<int32_t>(alignof(void*));
}

// --- builder ---

namespace {

// The element parameter of an array: "Elements", full name prefix + ".Elements".
TInfoParametreServiceInvocable* ParametreElements(const QString& prefixe, IPtr<ISerialisateurParametre> s) {
  return ::Creer<TInfoParametreServiceInvocable>(QStringLiteral("Elements"), prefixe + QStringLiteral(".Elements"), 0,
                                            0, std::move(s));
}

// Works in three passes: it lists the fields, derives the size of each entry from the offsets,
// then creates the serialisers. Sizes need the next entry's offset, so they can only be set once
// the list is complete.
IPtr<ISerialisateurParametre> CreerRecord(const QString& prefixe, PTypeInfo info, IInfosADeclarer* declarer) {
  struct TEntree {
    QString Nom;
    PTypeInfo Type;
    int32_t Decalage;
    int32_t Taille = 0;
  };
  std::vector<TEntree> entrees;
  for (const TChampInfo& champ : info->ListeChamps()) {
    // An offset that does not grow reveals the overlap. With offsets 0, 4, 8 and then 4 in a
    // record of 16 bytes, the entries at 4 and 8 are dropped and a single entry from 4 takes their
    // place, 12 bytes long. The fields after that are not looked at.
    if (!entrees.empty() && champ.Offset <= entrees.back().Decalage) {
      // The overlapping fields of a variant part: one untyped entry covers the rest.
      size_t i = 0;
      while (i < entrees.size() && entrees[i].Decalage < champ.Offset) ++i;
      entrees.resize(i);
      entrees.push_back({QStringLiteral("PartieVariable") + info->NomType(), nullptr, champ.Offset});
      break;
    }
    entrees.push_back({QString::fromLatin1(champ.Nom), champ.Type, champ.Offset});
  }
  // A record described without fields (enciphered logins and passwords) travels as its bytes:
  // a record of no entries would carry none of them.
  if (entrees.empty()) return TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(info->Taille));
  // An entry reaches up to the next one, or to the end of the record, so padding is included: a
  // 1-byte field at 0 followed by one at 8 gets 8 bytes. This size serves only the entries that
  // fall back on raw bytes.
  for (size_t i = 0; i < entrees.size(); ++i)
    entrees[i].Taille = (i + 1 < entrees.size() ? entrees[i + 1].Decalage : info->Taille) - entrees[i].Decalage;
  // The list belongs to this function until the record serialiser receives it at the end, so an
  // exception raised while a field is being built has to free it.
  auto* champs = Creer<TListeInfoParametresServiceInvocable>();
  try {
    for (const TEntree& e : entrees) {
      const QString nomComplet = prefixe + u'.' + e.Nom;
      IPtr<ISerialisateurParametre> s;
      if (e.Type) s = CreerSerialisateur(nomComplet, e.Type, declarer);  // may refuse the field's type
      // Reached by the untyped variant entry and by types without a serialiser. The lower bound
      // keeps a negative length from becoming a huge unsigned one: a last field at 8 in a record
      // of 4 would give -4, that is 4294967292.
      if (!s) s = TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(qMax(0, e.Taille)));
      champs->Ajouter(Creer<TInfoParametreServiceInvocable>(e.Nom, nomComplet, e.Decalage, 0, std::move(s)));
    }
  } catch (...) {
    champs->Free();
    throw;
  }
  return TSerialisateurParametreRecord::Creer(static_cast<uint32_t>(info->Taille), champs);
}

uint32_t TailleFlottant(TFloatType genre) {
  switch (genre) {
    case TFloatType::ftSingle: return 4;
    case TFloatType::ftExtended: return 10;
    default: return 8;
  }
}

}  // namespace

// An empty reference means a null or unsupported type, and each caller decides what follows:
// CreerRecord falls back on bytes, an open array is refused, TaillePairType answers -1. The prefix
// only serves the full names: from "A", an array's elements become "A.Elements" and a record's
// field X becomes "A.X".
IPtr<ISerialisateurParametre> CreerSerialisateur(const QString& prefixe, PTypeInfo info, IInfosADeclarer* declarer) {
  if (!info) return {};
  switch (info->Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkWChar:
      return TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(info->Taille));
    case TTypeKind::tkFloat:
      // Taken from the float kind and not from info->Taille, because the size of an extended float
      // in memory depends on the platform; here it is described as 10 bytes.
      return TSerialisateurParametreRaw::Creer(TailleFlottant(info->FloatType));
    case TTypeKind::tkSet:
      return TSerialisateurParametreRaw::Creer(
          static_cast<uint32_t>(info->TypeElement ? info->TypeElement->TailleEnsemble() : info->Taille));
    case TTypeKind::tkClass:
      // The declarer is passed down through each recursive call, so classes nested in records and
      // arrays are reported as well.
      if (declarer && info->Classe) declarer->AjouterClasse(info->Classe);
      return IPtr<ISerialisateurParametre>(Creer<TSerialisateurParametreObject>());
    case TTypeKind::tkWString:
      return IPtr<ISerialisateurParametre>(Creer<TSerialisateurParametreWideString>());
    case TTypeKind::tkUString:
      return IPtr<ISerialisateurParametre>(Creer<TSerialisateurParametreString>());
    case TTypeKind::tkArray: {
      IPtr<ISerialisateurParametre> element;
      if (info->TypeElement) element = CreerSerialisateur(prefixe + QStringLiteral(".Elements"), info->TypeElement, declarer);
      // Without a usable element or count, the array is described as one block of its whole size.
      if (!element || info->NombreElements <= 0)
        return TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(info->Taille));
      return TSerialisateurParametreTableauTailleFixe::Creer(ParametreElements(prefixe, std::move(element)),
                                                             info->NombreElements);
    }
    case TTypeKind::tkRecord:
      return CreerRecord(prefixe, info, declarer);
    case TTypeKind::tkInterface:
      return TSerialisateurParametreInterface::Creer(info->Guid);
    case TTypeKind::tkInt64:
      return TSerialisateurParametreRaw::Creer(8);
    case TTypeKind::tkDynArray: {
      // The program's dynamic arrays are C++ containers (std::vector, QList). Elements without
      // a descriptor travel as their bytes, which only elements copyable byte for byte allow:
      // copying a text or an interface that way would corrupt memory.
      IPtr<ISerialisateurParametre> element;
      if (info->TypeElement) {
        element = CreerSerialisateur(prefixe + QStringLiteral(".Elements"), info->TypeElement, declarer);
        // A serialiser whose size is not that of the element, 10 against 16 for instance, does not
        // describe what the container holds, so the type is refused.
        if (!element || element->Taille() != info->TypeElement->Taille) return {};
      } else {
        // Throws where other refusals answer empty: an empty answer would let CreerRecord take the
        // field as raw bytes, whereas the exception passes through it, after its list is freed, up
        // to the caller.
        if (!info->ElementCopiableOctets || info->TailleElement <= 0)
          throw EInvalidOperation(Format(LoadResString(SerialisateursParametres_RS_ElementsNonCopiables_S), {info->NomType()}));
        element = TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(info->TailleElement));
      }
      return TSerialisateurParametreTableauDynamique::Creer(ParametreElements(prefixe, std::move(element)), info);
    }
    default:
      // No serialiser for short or ANSI strings, variants, methods, class references,
      // pointers, procedures.
      return {};
  }
}

// Takes the element's type, not an array type. There is no fallback on bytes: an element without a
// serialiser makes the whole array unsupported.
IPtr<ISerialisateurParametre> CreerSerialisateurTableauOuvert(const QString& prefixe, PTypeInfo element,
                                                              IInfosADeclarer* declarer) {
  IPtr<ISerialisateurParametre> s = CreerSerialisateur(prefixe + QStringLiteral(".Elements"), element, declarer);
  if (!s) return {};
  return TSerialisateurParametreTableauOuvert::Creer(ParametreElements(prefixe, std::move(s)));
}

// A reader can only re-create a class declared in the process, so a serialiser class added to
// those CreerSerialisateur can return also needs its line here.
void EnregistrerSerialisateursParametres() {
  TSerialisateurParametreRaw::DeclarerMetaInfoClasse();
  TSerialisateurParametreString::DeclarerMetaInfoClasse();
  TSerialisateurParametreWideString::DeclarerMetaInfoClasse();
  TSerialisateurParametreInterface::DeclarerMetaInfoClasse();
  TSerialisateurParametreObject::DeclarerMetaInfoClasse();
  TSerialisateurParametreRecord::DeclarerMetaInfoClasse();
  TSerialisateurParametreTableauDynamique::DeclarerMetaInfoClasse();
  TSerialisateurParametreTableauOuvert::DeclarerMetaInfoClasse();
  TSerialisateurParametreTableauTailleFixe::DeclarerMetaInfoClasse();
}
