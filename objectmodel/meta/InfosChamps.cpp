/*
 * Flattens a record's type descriptor into a list of named fields with offsets from the start of
 * the record, then searches, prints and compares raw records through that list. Decrire walks
 * nested records and enumeration-indexed arrays and hands each field to Ajouter, which owns it in
 * FChamps and indexes it by name in FChampsParNom. TComparateurChamps keeps offsets, comparers and
 * plain pointers taken from those fields, so the TInfosChamps it was built from must outlive it.
 * Record addresses arrive untyped, so the caller must pass records of the described type.
 */
#include "objectmodel/meta/InfosChamps.h"

#include <cstring>

#include "foundation/text/KrFormat.h"
#include "objectmodel/meta/Classe.h"
#include "objectmodel/serialisation/LectureValeur_p.h"

namespace {
// Reads the value at the width and sign given by OrdType, then widens it: the byte 0xFF gives -1
// as otSByte but 255 as otUByte. An OrdType outside the six cases gives 0.
int64_t Ordinal(PTypeInfo t, const void* p) {
  switch (t->OrdType) {
    case TOrdType::otSByte:
      return LireValeur<int8_t>(p);
    case TOrdType::otUByte:
      return LireValeur<uint8_t>(p);
    case TOrdType::otSWord:
      return LireValeur<int16_t>(p);
    case TOrdType::otUWord:
      return LireValeur<uint16_t>(p);
    case TOrdType::otSLong:
      return LireValeur<int32_t>(p);
    case TOrdType::otULong:
      return LireValeur<uint32_t>(p);
  }
  return 0;
}

// Names are indexed from 0 by the ordinal itself, not from the type's Min. A value outside the
// table, as uninitialised memory may hold, is printed as its number: with 3 names, 1 gives the
// second name and 7 gives "7".
QString NomValeur(PTypeInfo t, int64_t v) {
  return v >= 0 && v < t->NombreValeurs ? QString::fromLatin1(t->NomsValeurs[v]) : QString::number(v);
}

// The plain text of a value of any described type.
QString TexteValeur(PTypeInfo t, const void* p) {
  switch (t->Kind) {
    case TTypeKind::tkInteger:
      return QString::number(Ordinal(t, p));
    case TTypeKind::tkEnumeration:
      return NomValeur(t, Ordinal(t, p));
    case TTypeKind::tkChar:
      return QString(QChar::fromLatin1(LireValeur<char>(p)));
    case TTypeKind::tkWChar:
      return QString(QChar(LireValeur<char16_t>(p)));
    case TTypeKind::tkInt64:
      return QString::number(LireValeur<int64_t>(p));
    case TTypeKind::tkFloat:
      // Nine significant digits are enough to read a single back unchanged, and 17 do the same for
      // a double. An extended value is converted to double first, so precision beyond that is not
      // shown.
      switch (t->FloatType) {
        case TFloatType::ftSingle:
          return QString::number(LireValeur<float>(p), 'g', 9);
        case TFloatType::ftExtended:
          return QString::number(static_cast<double>(LireValeur<TExtended>(p)), 'g', 17);
        default:
          return QString::number(LireValeur<double>(p), 'g', 17);
      }
    case TTypeKind::tkUString:
      return *static_cast<const QString*>(p);
    case TTypeKind::tkSet: {
      const PTypeInfo e = t->TypeElement;
      // A set whose element type is not described gives an empty text, which stays distinct from
      // "[]", the text of an empty set.
      if (e == nullptr) return QString();
      QStringList noms;
      const auto* octets = static_cast<const uint8_t*>(p);
      // The set's storage begins at the byte that holds Min, with bits placed by v % 8, not by
      // distance from Min. With Min = 10, the value 10 is bit 2 of octets[0] and 16 is bit 0 of
      // octets[1].
      for (int64_t v = e->Min; v <= e->Max; ++v)
        if (octets[v / 8 - e->Min / 8] & (1u << (v % 8)))
          noms.append(e->Kind == TTypeKind::tkEnumeration ? NomValeur(e, v) : QString::number(v));
      return QLatin1Char('[') + noms.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case TTypeKind::tkClassRef: {
      const TClasse* c = LireValeur<const TClasse*>(p);
      return c == nullptr ? QStringLiteral("nil") : c->Nom();
    }
    default:
      return QString();
  }
}
}  // namespace

// A field without type information gets size -1, which makes CompareContenus skip it, and kind
// tkUnknown. The comparer, serialiser and text form are looked up once here by type and size; the
// first two can be replaced later through their setters.
TInfoChamp::TInfoChamp(const QString& nomChamp, TInfoChamp* parent, int offset, int taille,
                       PTypeInfo typeInfo)
    : FNomChamp(nomChamp),
      FParent(parent),
      FOffset(offset),
      FSize(typeInfo == nullptr ? -1 : taille),
      FTypeInfo(typeInfo),
      FTypeKind(typeInfo == nullptr ? TTypeKind::tkUnknown : typeInfo->Kind),
      FComparateur(TInfosGlobalesComparateurs::GetInfo(typeInfo, taille)),
      FSerialiseur(TInfosGlobalesSerialiseurs::GetInfo(typeInfo, taille)),
      FStringRepr(TInfosGlobalesStringRepr::GetInfo(typeInfo, taille)) {}

// The search starts at the parent, so a field's own text form does not count. Garder relies on
// this to keep a field that has a text form while dropping what lies beneath it.
bool TInfoChamp::Parent_Has_Repr() const {
  for (const TInfoChamp* p = FParent; p != nullptr; p = p->FParent)
    if (p->FStringRepr != nullptr) return true;
  return false;
}

QString TInfoChamp::StrContenuChamp(const void* data) const {
  // Any exception raised by the text form or by the value reader becomes a fixed text, so one
  // unreadable field does not interrupt the listing of the others.
  try {
    const void* adresse = static_cast<const char*>(data) + FOffset;
    if (FStringRepr != nullptr && FStringRepr->ToStringRepr != nullptr)
      return FStringRepr->ToStringRepr(adresse);
    return FTypeInfo != nullptr ? TexteValeur(FTypeInfo, adresse) : QString();
  } catch (...) {
    return LoadResString(InfosChamps_RS_ContenuInvalide);
  }
}

QString TInfoChamp::ToString() const {
  return FNomChamp + QStringLiteral(" @") + QString::number(FOffset) + QStringLiteral(" : ") +
         NomTypeKind(FTypeKind);
}

std::unique_ptr<TInfosChamps> TInfosChamps::Creer(PTypeInfo typeRecord) {
  auto infos = std::make_unique<TInfosChamps>();
  // A null descriptor leaves the list empty, and so does a type that is not a record, because
  // Decrire returns at once for it.
  if (typeRecord != nullptr) infos->Decrire(typeRecord, QString(), 0, nullptr);
  return infos;
}

// The index and the returned pointer refer to the object itself, which stays in place when FChamps
// grows. If two names differ only by case, both fields stay in FChamps but the index finds the
// later one.
TInfoChamp* TInfosChamps::Ajouter(std::unique_ptr<TInfoChamp> champ) {
  TInfoChamp* c = champ.get();
  FChampsParNom.insert(c->NomChamp().toLower(), c);
  FChamps.push_back(std::move(champ));
  return c;
}

// Adds a field before its sub-fields, so FChamps lists parents ahead of their children. Names and
// offsets accumulate on the way down: a record field Pos at 8 containing X at 4 gives "Pos" at 8
// and "Pos.X" at 12.
void TInfosChamps::Decrire(PTypeInfo type, const QString& prefixe, int base, TInfoChamp* parent) {
  if (type->Kind != TTypeKind::tkRecord) return;
  for (const TChampInfo& d : type->ListeChamps()) {
    const QString nom = prefixe + QString::fromLatin1(d.Nom);
    const int offset = base + d.Offset;
    TInfoChamp* champ = Ajouter(std::make_unique<TInfoChamp>(nom, parent, offset, d.Taille, d.Type));
    // An undescribed field is still listed under its name, but nothing below it can be explored.
    if (d.Type == nullptr) continue;
    if (d.Type->Kind == TTypeKind::tkRecord) Decrire(d.Type, nom + QLatin1Char('.'), offset, champ);
    const PTypeInfo index = d.Type->TypeIndex;
    const PTypeInfo element = d.Type->TypeElement;
    // Only arrays indexed by an enumeration are expanded, since the value names form the element
    // names. Other arrays remain a single field.
    if (d.Type->Kind == TTypeKind::tkArray && index != nullptr && index->Kind == TTypeKind::tkEnumeration &&
        element != nullptr) {
      for (const char* v : index->ValeursEnumeration()) champ->FValeursEnum.append(QString::fromLatin1(v));
      // The smaller of the two counts bounds the loop, so neither the list of names nor the
      // array's storage is overrun.
      const int n = std::min<int>(static_cast<int>(champ->FValeursEnum.size()), d.Type->NombreElements);
      for (int j = 0; j < n; ++j) {
        const QString nomElement = nom + QLatin1Char('[') + champ->FValeursEnum.at(j) + QLatin1Char(']');
        // Elements follow one another at the element type's size: for an array at 16 with 4-byte
        // elements, j = 2 gives 24.
        const int offsetElement = offset + j * element->Taille;
        TInfoChamp* e =
            Ajouter(std::make_unique<TInfoChamp>(nomElement, champ, offsetElement, element->Taille, element));
        // Record elements are explored further, giving names such as "Tab[a].X". An element that
        // is itself an array is listed but not expanded.
        if (element->Kind == TTypeKind::tkRecord)
          Decrire(element, nomElement + QLatin1Char('.'), offsetElement, e);
      }
    }
  }
}

const TInfoChamp* TInfosChamps::GetInfoChamp(const QString& nomChamp) const {
  return FChampsParNom.value(nomChamp.toLower(), nullptr);
}

std::vector<const TInfoChamp*> TInfosChamps::GetChamps(const QString& nomChamp) const {
  const qsizetype etoile = nomChamp.indexOf(QStringLiteral("[*]"));
  // Without "[*]" the result has exactly one entry, which is null for an unknown name; callers
  // must test it.
  if (etoile < 0) return {GetInfoChamp(nomChamp)};
  const TInfoChamp* tableau = GetInfoChamp(nomChamp.left(etoile));
  // An unknown array, or a field that was not expanded by enumeration, gives an empty list rather
  // than a null entry.
  if (tableau == nullptr || tableau->ValeursEnum().isEmpty()) return {};
  std::vector<const TInfoChamp*> resultat;
  for (const QString& v : tableau->ValeursEnum()) {
    QString nom = nomChamp;
    // Replaces the three characters "[*]" and keeps what follows: "Tab[*].X" with values a and b
    // looks up "Tab[a].X" and "Tab[b].X". Only the first "[*]" is expanded, and a name that is not
    // found adds a null entry.
    nom.replace(etoile, 3, QLatin1Char('[') + v + QLatin1Char(']'));
    resultat.push_back(GetInfoChamp(nom));
  }
  return resultat;
}

std::vector<const TInfoChamp*> TInfosChamps::GetListeChamps() const {
  std::vector<const TInfoChamp*> r;
  r.reserve(FChamps.size());
  for (const auto& c : FChamps) r.push_back(c.get());
  return r;
}

std::vector<const TInfoChamp*> TInfosChamps::CompareContenus(const void* contenu1,
                                                             const void* contenu2) const {
  std::vector<const TInfoChamp*> r;
  for (const auto& c : FChamps) {
    if (c->Size() <= 0) continue;
    // This compares storage, not meaning, and needs no comparer. A nested field that differs is
    // reported along with the record or array enclosing it, since their bytes overlap.
    if (std::memcmp(static_cast<const char*>(contenu1) + c->Offset(),
                    static_cast<const char*>(contenu2) + c->Offset(), static_cast<size_t>(c->Size())) != 0)
      r.push_back(c.get());
  }
  return r;
}

QStringList TInfosChamps::StrContenu(const void* data, bool avecNomChamp) const {
  QStringList r;
  for (const auto& c : FChamps) {
    const QString contenu = c->StrContenuChamp(data);
    r.append(avecNomChamp ? c->NomChamp() + QLatin1Char(':') + contenu : contenu);
  }
  return r;
}

QString TInfosChamps::ToString() const {
  QString r;
  for (const auto& c : FChamps) r += c->ToString() + QStringLiteral("; ");
  return r;
}

// In mfStd, a record without a text form is dropped because its sub-fields speak for it, and
// fields under a parent with a text form are dropped because the parent's text covers them. The
// three Ajouter... methods below share this filter, so their outputs line up entry by entry for
// the same mode.
bool TInfosChamps::Garder(const TInfoChamp& champ, TypeModeFiltreChamps filtre) const {
  if (filtre == TypeModeFiltreChamps::mfRaw) return true;
  if (champ.Parent_Has_Repr()) return false;
  if (champ.TypeKind() == TTypeKind::tkRecord && champ.StringRepr() == nullptr) return false;
  return true;
}

void TInfosChamps::AjouterNomsChamps(TDebugStream& liste, TypeModeFiltreChamps filtre) const {
  for (const auto& c : FChamps)
    if (Garder(*c, filtre)) liste.AjouterChaine(c->ToString());
}

void TInfosChamps::AjouterStrContenu(const void* data, TDebugStream& liste,
                                     TypeModeFiltreChamps filtre) const {
  for (const auto& c : FChamps)
    if (Garder(*c, filtre)) liste.AjouterChaine(c->StrContenuChamp(data));
}

void TInfosChamps::AjouterContenuInexistant(TDebugStream& liste, TypeModeFiltreChamps filtre) const {
  for (const auto& c : FChamps)
    if (Garder(*c, filtre)) liste.AjouterChaine(QStringLiteral("<>"));
}

void TComparateurChamps::CreerDepuisChamps(const QStringList& noms, const TInfosChamps& infos) {
  // The old entries go first and the new ones are built in a local list, moved in only once every
  // name has been accepted. This is what leaves the comparer empty after an exception.
  FComparateurs.clear();
  FNbChamps = 0;
  std::vector<TypeComparateur> comparateurs;
  for (QString nom : noms) {
    TypeComparateur c;
    // The loop works on a copy of the name, so removing "!" leaves the caller's list untouched;
    // error messages show the name without it.
    if (nom.startsWith(QLatin1Char('!'))) {
      c.FInverse = true;
      nom.remove(0, 1);
    }
    c.FField = infos.GetInfoChamp(nom);
    if (c.FField == nullptr)
      throw EExceptionErreurCreationIndex(Format(LoadResString(InfosChamps_RS_ChampInexistant_S), {nom}));
    c.FComparateur = c.FField->Comparateur();
    c.FOffset = c.FField->Offset();
    if (c.FComparateur == nullptr)
      throw EExceptionErreurCreationIndex(Format(LoadResString(InfosChamps_RS_PasDeComparateur_S), {nom}));
    comparateurs.push_back(c);
  }
  FComparateurs = std::move(comparateurs);
  FNbChamps = static_cast<int>(FComparateurs.size());
}

void TComparateurChamps::CreerDepuisInfosChamps(const std::vector<const TInfoChamp*>& champs) {
  FComparateurs.clear();
  for (const TInfoChamp* champ : champs) {
    TypeComparateur c;
    c.FField = champ;
    // A null descriptor still takes a place, so entry i always corresponds to champs[i].
    if (champ != nullptr) {
      c.FOffset = champ->Offset();
      c.FComparateur = champ->Comparateur();
    }
    FComparateurs.push_back(c);
  }
  FNbChamps = static_cast<int>(FComparateurs.size());
}

std::vector<const TInfoChamp*> TComparateurChamps::Differences(const void* contenu1, const void* contenu2,
                                                               bool garanti) const {
  std::vector<const TInfoChamp*> r;
  for (int i = 0; i < FNbChamps; ++i) {
    const TypeComparateur& c = FComparateurs[static_cast<size_t>(i)];
    // With `garanti`, entries that lack a comparer are skipped and so go unreported; without it,
    // the first one raises EInvalidOperation. FInverse plays no part here, as only equality
    // matters.
    if (c.FComparateur == nullptr) {
      if (garanti) continue;
      throw EInvalidOperation(Format(LoadResString(InfosChamps_RS_PasDeComparateur_S),
                                     {c.FField ? c.FField->NomChamp() : QStringLiteral("(nil)")}));
    }
    if (c.FComparateur(static_cast<const char*>(contenu1) + c.FOffset,
                       static_cast<const char*>(contenu2) + c.FOffset) != 0)
      r.push_back(c.FField);
  }
  return r;
}

std::vector<const TInfoChamp*> TComparateurChamps::CompareContenus_(const void* contenu1,
                                                                    const void* contenu2) const {
  return Differences(contenu1, contenu2, false);
}

std::vector<const TInfoChamp*> TComparateurChamps::CompareContenusGaranti_(const void* contenu1,
                                                                           const void* contenu2) const {
  return Differences(contenu1, contenu2, true);
}

std::vector<const TInfoChamp*> TComparateurChamps::GetChamps() const {
  std::vector<const TInfoChamp*> r;
  for (const TypeComparateur& c : FComparateurs) r.push_back(c.FField);
  return r;
}

QString TComparateurChamps::ToString() const {
  QStringList parties;
  for (const TypeComparateur& c : FComparateurs) {
    const QString nom = c.FField == nullptr ? QStringLiteral("(nil)") : c.FField->NomChamp();
    parties.append(c.FInverse ? QLatin1Char('!') + nom : nom);
  }
  return QLatin1Char('[') + parties.join(QStringLiteral(", ")) + QLatin1Char(']');
}
