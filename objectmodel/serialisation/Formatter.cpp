/*
 * Implements the formatter work shared by all encodings: where the bytes live, how objects and
 * classes are named, and which operation suits a type descriptor. Composite operations come down
 * to virtual reads and writes of strings, bytes and numbers. To read an object, LireEtInstancier
 * reads the name, checks the class and creates the instance; the format class then fills it by
 * calling back into the same formatter. Memory mode lasts until GetFlux makes a stream. FPosition
 * no longer follows the reading after that, so the memory helpers must be used only while
 * EnMemoire holds.
 */
#include "objectmodel/serialisation/Formatter.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "foundation/text/KrFormat.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"

namespace {
// The same word marks null on writing and on reading, so a meta-information bearing this name
// would read back as no object.
const QString TexteNil = QStringLiteral("NIL");

// Counts one level of object nesting for the life of the guard.
class TNiveauObjet {
 public:
  explicit TNiveauObjet(int& profondeur) : FProfondeur(profondeur) { ++FProfondeur; }
  ~TNiveauObjet() { --FProfondeur; }
  // A copy would lower the counter a second time when destroyed.
  TNiveauObjet(const TNiveauObjet&) = delete;
  TNiveauObjet& operator=(const TNiveauObjet&) = delete;

 private:
  int& FProfondeur;
};

// Copies the bytes because the address may not be aligned for T, and a read through a cast pointer
// would then be undefined behaviour.
template <class T>
T Lire(const void* adresse) {
  T v;
  std::memcpy(&v, adresse, sizeof(T));
  return v;
}
template <class T>
void Stocker(void* adresse, const T& v) {
  std::memcpy(adresse, &v, sizeof(T));
}
}  // namespace

const TClasse& TCustomFormatSerialisation::Classe() {
  // Built at the first call, so it can be used while other static objects are still being
  // initialised.
  static const TClasseSimple c("TCustomFormatSerialisation", &ClasseTObjetInterfacable());
  return c;
}

TCustomFormatter::TCustomFormatter(QStringConverter::Encoding encodage, IInterface* conteneur,
                                   bool possedeFlux, QIODevice* flux, bool leverExceptions)
    : TObjetInterfacable(conteneur, false),
      FPossedeFlux(possedeFlux),
      FLeverExceptions(leverExceptions),
      FFlux(flux),
      FEncodage(encodage) {
  if (!FFlux) {
    auto* memoire = new QBuffer();
    memoire->open(QIODevice::ReadWrite);
    FFlux = memoire;
    // Forced on whatever the caller passed, or the buffer made here would never be deleted.
    FPossedeFlux = true;
  }
}

// FSortie stays null, which is what makes the append operations refuse to work on this kind of
// formatter.
TCustomFormatter::TCustomFormatter(QStringConverter::Encoding encodage, QByteArrayView octets,
                                   bool leverExceptions)
    : TObjetInterfacable(nullptr, false),
      FPossedeFlux(false),
      FLeverExceptions(leverExceptions),
      FFlux(nullptr),
      FEncodage(encodage),
      FOctets(octets.data()),
      FTailleOctets(octets.size()) {}

// FTailleOctets stays 0, so while in memory OctetsRestants answers 0 even if the array already
// holds bytes.
TCustomFormatter::TCustomFormatter(QStringConverter::Encoding encodage, QByteArray* sortie, bool leverExceptions)
    : TObjetInterfacable(nullptr, false),
      FPossedeFlux(false),
      FLeverExceptions(leverExceptions),
      FFlux(nullptr),
      FEncodage(encodage),
      FSortie(sortie) {}

TCustomFormatter::~TCustomFormatter() {
  MarquerDestruction();
  // Released by hand while the stream still exists; left to the member's own destruction, it would
  // go only after FFlux is deleted.
  FContexte = nullptr;
  if (FPossedeFlux) delete FFlux;
}

EReadError TCustomFormatter::ErreurLecture() { return EReadError(LoadResString(RTLConsts_RS_ErreurLectureFlux)); }

EWriteError TCustomFormatter::ErreurEcriture() {
  return EWriteError(LoadResString(Formatter_RS_ErreurEcriture));
}

int64_t TCustomFormatter::OctetsRestants() {
  return EnMemoire() ? FTailleOctets - FPosition : GetFlux()->bytesAvailable();
}

QIODevice* TCustomFormatter::GetFlux() {
  if (!FFlux) {
    auto flux = std::make_unique<QBuffer>();
    if (FSortie) {
      flux->setBuffer(FSortie);
      flux->open(QIODevice::ReadWrite);
      // Later writes must go on appending; from position 0 they would overwrite what the array
      // already holds.
      flux->seek(FSortie->size());
    } else {
      FOctetsFlux = QByteArray::fromRawData(FOctets, FTailleOctets);
      // QBuffer keeps only the pointer to its array, so the array has to be a member that outlives
      // the stream.
      flux->setBuffer(&FOctetsFlux);
      flux->open(QIODevice::ReadOnly);
      // Skips what was already taken from memory: after 12 bytes of 40, the stream starts at 12
      // with 28 left.
      flux->seek(FPosition);
    }
    // Setting FFlux ends memory mode, since EnMemoire tests this pointer.
    FFlux = flux.release();
    FPossedeFlux = true;
  }
  return FFlux;
}

qint64 TCustomFormatter::LireMemoire(void* destination, qint64 n) {
  // With 10 bytes, position 7 and n = 5, 3 bytes are copied and the position ends at 10. A
  // negative n counts as 0, which also keeps the upper bound of clamp from falling below the lower
  // one.
  const qint64 lus = std::clamp<qint64>(FTailleOctets - FPosition, 0, std::max<qint64>(n, 0));
  if (lus > 0) std::memcpy(destination, FOctets + FPosition, static_cast<size_t>(lus));
  FPosition += lus;
  return lus;
}

const char* TCustomFormatter::PrendreMemoire(qint64 n) {
  static const char vide = 0;
  // An empty request must not answer null, which means failure here; vide supplies an address when
  // there are no bytes at all.
  if (n == 0) return FOctets ? FOctets + FPosition : &vide;
  if (n < 0 || n > FTailleOctets - FPosition) {
    // A short read uses up the rest, so the next value fails too instead of being read from the
    // middle of this one: asking for 8 with 5 left moves to the end.
    FPosition = FTailleOctets;
    return nullptr;
  }
  const char* p = FOctets + FPosition;
  FPosition += n;
  return p;
}

char* TCustomFormatter::EtendreMemoire(qint64 n) {
  if (!FSortie) return nullptr;
  // Grown by resize (geometric), the bytes copied in place: cheaper than append per value.
  const qsizetype fin = FSortie->size();
  if (FSortie->capacity() == 0) FSortie->reserve(256);
  FSortie->resize(fin + n);
  // Valid only until the array grows again, which may move its bytes.
  return FSortie->data() + fin;
}

bool TCustomFormatter::EcrireMemoire(const void* source, qint64 n) { return EcrireMemoire(source, n, nullptr, 0); }

bool TCustomFormatter::EcrireMemoire(const void* source1, qint64 n1, const void* source2, qint64 n2) {
  if (!FSortie) return false;
  // Negative sizes count as 0: n1 = -3 with n2 = 8 appends only the 8 bytes of source2.
  n1 = std::max<qint64>(n1, 0);
  n2 = std::max<qint64>(n2, 0);
  if (n1 + n2 == 0) return true;
  // Neither source may point into the output array itself, because growing it can move the bytes
  // before they are copied.
  char* p = EtendreMemoire(n1 + n2);
  // The size tests keep a null source away from memcpy, which does not accept one even for 0
  // bytes.
  if (n1 > 0) std::memcpy(p, source1, static_cast<size_t>(n1));
  if (n2 > 0) std::memcpy(p + n1, source2, static_cast<size_t>(n2));
  return true;
}

// --- meta-information, objects and classes ---

int TCustomFormatter::EcrireMetaInfo(const IPtr<IMetaInfo>& metaInfo) {
  return EcrireString(metaInfo ? metaInfo->GetNom() : TexteNil);
}

int TCustomFormatter::LireMetaInfo(IPtr<IMetaInfo>& metaInfo) {
  QString nom;
  const int r = LireString(nom);
  if (r == -1) return -1;
  if (nom == TexteNil) {
    metaInfo = nullptr;
    return r;
  }
  // Held in a local first, so metaInfo keeps its value when the name is refused.
  IPtr<IMetaInfo> trouvee = TSingletonMetaInfo::GetMetaInfoParNom(nom);
  if (!trouvee) throw Exception(Format(LoadResString(Formatter_RS_MetaInfoManquante_S), {nom}));
  metaInfo = trouvee;
  return r;
}

int TCustomFormatter::EcrireObjet(IInterface* objet, TClasseFormat format) {
  if (!objet) return EcrireMetaInfo(nullptr);
  // An object without a name cannot be written: skipping it would put the stream out of
  // step for whoever reads it.
  const auto avecMeta = Interroger<IAvecMetaInfoClasse>(objet);
  if (!avecMeta) throw EWriteError(LoadResString(Formatter_RS_ObjetSansMetaInfo));
  int r;
  {
    // The guard's scope ends once the name is written, so it is not held while the format writes
    // the content, which may include other objects.
    TVerrouMetaInfo verrou;
    const IPtr<IMetaInfoClasse> meta = avecMeta->GetMetaInfoClasse();
    if (!meta) throw EWriteError(LoadResString(Formatter_RS_ObjetSansMetaInfo));
    r = EcrireMetaInfo(meta);
  }
  if (r == -1) return -1;
  format.Serialiser(objet, this);
  // Counts the bytes of the name; Serialiser answers nothing that could be added.
  return r;
}

int TCustomFormatter::LireEtInstancier(bool libererSurZero, IInterface*& objet, const TClasse* base) {
  objet = nullptr;
  // The counter holds the number of objects whose content is being read. The 256th nested object
  // is accepted with the counter at 255; inside it the counter is 256 and the next read raises,
  // before even a "NIL" is looked at.
  if (FProfondeurObjets >= ProfondeurMaxObjets)
    throw EReadError(Format(LoadResString(Formatter_RS_ImbricationTropProfonde_D), {ProfondeurMaxObjets}));
  TVerrouMetaInfo verrou;
  IPtr<IMetaInfo> meta;
  const int r = LireMetaInfo(meta);
  // A failure and "NIL" both leave the object null; the caller tells them apart by r.
  if (r == -1 || !meta) return r;
  if (base) {
    const auto metaClasse = Interroger<IMetaInfoClasse>(meta);
    const TClasse* classe = metaClasse ? metaClasse->GetClasse() : nullptr;
    // A meta-information that gives no class is refused as well, since its descent cannot be
    // checked.
    if (!classe || !classe->HeriteDe(base))
      throw EReadError(Format(LoadResString(Formatter_RS_ClasseRefusee_SS), {meta->GetNom(), base->Nom()}));
  }
  if (const auto inst = Interroger<IInstanciateurObjetSerialisable>(meta)) {
    objet = inst->Instancier(libererSurZero);
  } else if (const auto instanciateur = Interroger<IInstanciateur>(meta)) {
    objet = instanciateur->Instancier();
    // An exception has no count of its own: one that LireObjet hands out as a reference
    // must free itself with its last one.
    if (libererSurZero)
      if (auto* e = dynamic_cast<EExceptionSerialisable*>(objet)) e->LibererSurZero();
  }
  // A name that cannot be instantiated would leave its content unread: refuse it.
  if (!objet) throw Exception(Format(LoadResString(Formatter_RS_MetaInfoManquante_S), {meta->GetNom()}));
  return r;
}

int TCustomFormatter::LireObjet(TClasseFormat format, IPtr<IInterface>& objet) {
  return LireObjetVerifie(format, nullptr, objet);
}

int TCustomFormatter::LireObjetDe(TClasseFormat format, const TClasse& base, IPtr<IInterface>& objet) {
  return LireObjetVerifie(format, &base, objet);
}

int TCustomFormatter::LireObjetVerifie(TClasseFormat format, const TClasse* base, IPtr<IInterface>& objet) {
  IInterface* cree = nullptr;
  const int r = LireEtInstancier(true, cree, base);
  if (r == -1) return -1;
  IPtr<IInterface> lu(cree);  // freed here when the content cannot be read
  // An instantiator that gives objects to their creator (network orders) makes them owned: the
  // counted read hands them over to their references, so that the last one frees them.
  if (auto* compte = ObjetInterfacableDe(cree); compte && !compte->LibererSurZero())
    compte->Free();
  if (lu) {
    // Lowers the level again even when Deserialiser throws, so the formatter's count stays right
    // after a failed read.
    TNiveauObjet niveau(FProfondeurObjets);
    format.Deserialiser(lu.get(), this);
  }
  // Assigned last, so an exception while the content is read leaves the caller's reference as it
  // was.
  objet = std::move(lu);
  return r;
}

IInterface* TCustomFormatter::LireObjetInstance(TClasseFormat format) {
  return LireObjetInstanceVerifie(format, nullptr);
}

IInterface* TCustomFormatter::LireObjetInstanceDe(TClasseFormat format, const TClasse& base) {
  return LireObjetInstanceVerifie(format, &base);
}

IInterface* TCustomFormatter::LireObjetInstanceVerifie(TClasseFormat format, const TClasse* base) {
  IInterface* objet = nullptr;
  // Both a failure and "NIL" answer null, so with the raise flag off the caller cannot tell one
  // from the other.
  if (LireEtInstancier(false, objet, base) == -1 || !objet) return nullptr;
  try {
    // An object whose class frees it at its last release holds no reference yet: the
    // references taken and dropped while its content is read must not free it.
    auto* compte = ObjetInterfacableDe(objet);
    // Optional so that the guard, made only for objects that free themselves, still lasts through
    // the whole reading.
    std::optional<TConstructionEnCours> garde;
    if (compte && compte->LibererSurZero()) garde.emplace(compte);
    TNiveauObjet niveau(FProfondeurObjets);
    format.Deserialiser(objet, this);
  } catch (...) {
    // No one else holds the object yet. The guards declared in the try block are already destroyed
    // at this point, so none of them touches the object after it is freed.
    LibererObjetInstance(objet);
    throw;
  }
  return objet;
}

int TCustomFormatter::EcrireTClass(const TClasse* v) {
  TVerrouMetaInfo verrou;
  return EcrireMetaInfo(TSingletonMetaInfo::GetMetaInfoClasse(v));
}

int TCustomFormatter::LireTClass(const TClasse*& v) {
  TVerrouMetaInfo verrou;
  IPtr<IMetaInfo> meta;
  const int r = LireMetaInfo(meta);
  if (r == -1) return -1;
  const auto metaClasse = Interroger<IMetaInfoClasse>(meta);
  // A name whose meta-information is not that of a class gives null without raising.
  v = metaClasse ? metaClasse->GetClasse() : nullptr;
  return r;
}

// --- GUID and buffers ---

int TCustomFormatter::EcrireGUID(const TGUID& v) {
  const auto octets = v.EnOctets();
  return EcrireBuffer(octets.data(), static_cast<int>(octets.size()));
}

int TCustomFormatter::LireGUID(TGUID& v) {
  // Read into a local array, because LireBuffer can fail after filling some bytes and v must then
  // stay untouched.
  std::array<uint8_t, 16> octets{};
  const int r = LireBuffer(octets.data(), static_cast<int>(octets.size()));
  if (r != -1) v = TGUID::DepuisOctets(octets.data());
  return r;
}

// Goes through EcrireByte so that each format decides how a byte looks. The total adds up its
// answers and may differ from n: 3 bytes answered as 2 each give 6.
int TCustomFormatter::EcrireBuffer(const void* adresse, int n) {
  const auto* octets = static_cast<const uint8_t*>(adresse);
  int total = 0;
  for (int i = 0; i < n; ++i) {
    const int r = EcrireByte(octets[i]);
    if (r == -1) return -1;
    total += r;
  }
  return total;
}

int TCustomFormatter::LireBuffer(void* adresse, int n) {
  auto* octets = static_cast<uint8_t*>(adresse);
  int total = 0;
  for (int i = 0; i < n; ++i) {
    const int r = LireByte(octets[i]);
    // Bytes read before the failure stay in the buffer: if the fourth fails, the first three have
    // already been replaced.
    if (r == -1) return -1;
    total += r;
  }
  return total;
}

// --- values by type descriptor ---

int TCustomFormatter::EcrireValeur(const void* adresse, PTypeInfo info) {
  // A null descriptor is treated as an unknown type and ends in the exception below.
  const TTypeKind kind = info ? info->Kind : TTypeKind::tkUnknown;
  switch (kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
      // The ordinal type alone picks the width, so a character described as otUWord is written as
      // a number by EcrireWord, not by EcrireChar.
      switch (info->OrdType) {
        case TOrdType::otSByte:
          return EcrireShortInt(Lire<int8_t>(adresse));
        case TOrdType::otUByte:
          return EcrireByte(Lire<uint8_t>(adresse));
        case TOrdType::otSWord:
          return EcrireSmallInt(Lire<int16_t>(adresse));
        case TOrdType::otUWord:
          return EcrireWord(Lire<uint16_t>(adresse));
        // Signed and unsigned share one operation, as only the bits matter: -1 is written as
        // 4294967295, and LireValeur stores the same 32 bits back, which read as -1 again.
        case TOrdType::otSLong:
        case TOrdType::otULong:
          return EcrireCardinal(Lire<uint32_t>(adresse));
      }
      break;
    case TTypeKind::tkFloat:
      switch (info->FloatType) {
        case TFloatType::ftSingle:
          return EcrireSingle(Lire<float>(adresse));
        case TFloatType::ftDouble:
          return EcrireDouble(Lire<double>(adresse));
        case TFloatType::ftExtended:
          return EcrireExtended(Lire<TExtended>(adresse));
        case TFloatType::ftComp:
        case TFloatType::ftCurr:
          return 0;
      }
      break;
    // For both kinds the address must hold a class descriptor pointer, not a pointer to an object.
    case TTypeKind::tkClass:
    case TTypeKind::tkClassRef:
      return EcrireTClass(Lire<const TClasse*>(adresse));
    case TTypeKind::tkInt64:
      return EcrireInt64(Lire<int64_t>(adresse));
    case TTypeKind::tkUString:
      // Used in place, since a bytewise copy of a QString would share its data without being
      // counted as a reference.
      return EcrireString(*static_cast<const QString*>(adresse));
    default:
      break;
  }
  // Thrown directly and not through Echec, so it is raised even when the raise flag is off.
  throw Exception(
      Format(LoadResString(Formatter_RS_EcritureTypeInconnu_SS), {NomClasse(), NomTypeKind(kind)}));
}

int TCustomFormatter::LireValeur(void* adresse, PTypeInfo info) {
  const TTypeKind kind = info ? info->Kind : TTypeKind::tkUnknown;
  // Reads a T and stores it at the address only when the read succeeded.
  auto lire = [adresse](auto&& operation, auto valeur) {
    const int r = operation(valeur);
    if (r != -1) Stocker(adresse, valeur);
    return r;
  };
  switch (kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
      switch (info->OrdType) {
        case TOrdType::otSByte:
          return lire([this](int8_t& v) { return LireShortInt(v); }, int8_t{});
        case TOrdType::otUByte:
          return lire([this](uint8_t& v) { return LireByte(v); }, uint8_t{});
        case TOrdType::otSWord:
          return lire([this](int16_t& v) { return LireSmallInt(v); }, int16_t{});
        case TOrdType::otUWord:
          return lire([this](uint16_t& v) { return LireWord(v); }, uint16_t{});
        // Must mirror EcrireValeur case by case, or the reader would fall out of step with the
        // written data.
        case TOrdType::otSLong:
        case TOrdType::otULong:
          return lire([this](uint32_t& v) { return LireCardinal(v); }, uint32_t{});
      }
      break;
    case TTypeKind::tkFloat:
      switch (info->FloatType) {
        case TFloatType::ftSingle:
          return lire([this](float& v) { return LireSingle(v); }, float{});
        case TFloatType::ftDouble:
          return lire([this](double& v) { return LireDouble(v); }, double{});
        case TFloatType::ftExtended:
          return lire([this](TExtended& v) { return LireExtended(v); }, TExtended{});
        case TFloatType::ftComp:
        case TFloatType::ftCurr:
          return 0;
      }
      break;
    case TTypeKind::tkClass:
    case TTypeKind::tkClassRef:
      return lire([this](const TClasse*& v) { return LireTClass(v); }, static_cast<const TClasse*>(nullptr));
    case TTypeKind::tkInt64:
      return lire([this](int64_t& v) { return LireInt64(v); }, int64_t{});
    case TTypeKind::tkUString:
      // The address must hold a QString already constructed, because the read works on that object
      // itself and not on raw storage.
      return LireString(*static_cast<QString*>(adresse));
    default:
      break;
  }
  throw Exception(
      Format(LoadResString(Formatter_RS_LectureTypeInconnu_SS), {NomClasse(), NomTypeKind(kind)}));
}
