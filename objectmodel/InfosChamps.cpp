/*
 * Describes a record type as a flat list of fields, nested records and array elements included,
 * each with its full name and its offset from the start of the outermost record. TInfosChamps
 * builds that list once from the type declarations, then uses it to find fields by name, print
 * contents and compare two records byte by byte. TComparateurChamps takes a chosen subset of those
 * fields and compares them with their own comparators. It keeps plain pointers to the
 * descriptions, so the TInfosChamps must outlive it.
 */
#include "objectmodel/InfosChamps.h"

#include <cstring>

#include "foundation/KrFormat.h"

// The names are indexed by the numeric value of the kind, so their order must follow the
// enumeration: 14 gives "tkRecord". A value past the table gives an empty string.
QString NomTypeKind(TTypeKind kind) {
  static const char* const noms[] = {"tkUnknown",   "tkInteger",  "tkChar",     "tkEnumeration", "tkFloat",
                                     "tkString",    "tkSet",      "tkClass",    "tkMethod",      "tkWChar",
                                     "tkLString",   "tkWString",  "tkVariant",  "tkArray",       "tkRecord",
                                     "tkInterface", "tkInt64",    "tkDynArray", "tkUString",     "tkClassRef",
                                     "tkPointer",   "tkProcedure"};
  const auto i = static_cast<size_t>(kind);
  return i < std::size(noms) ? QString::fromLatin1(noms[i]) : QString();
}

// A field without type information gets size -1 whatever size is declared, which makes the byte
// comparison of TInfosChamps skip it.
TInfoChamp::TInfoChamp(const QString& nomChamp, TInfoChamp* parent, int offset, int taille,
                       const TInfosTypeChamp* typeInfo)
    : FNomChamp(nomChamp),
      FParent(parent),
      FOffset(offset),
      FSize(typeInfo == nullptr ? -1 : taille),
      FTypeInfo(typeInfo),
      FTypeKind(typeInfo == nullptr ? TTypeKind::tkUnknown : typeInfo->Kind),
      FComparateur(TInfosGlobalesComparateurs::GetInfo(typeInfo, taille)),
      FStringRepr(TInfosGlobalesStringRepr::GetInfo(typeInfo, taille)) {}

// Looks at the ancestors only, not at the field itself; Garder uses it to drop fields already
// shown by an enclosing one.
bool TInfoChamp::Parent_Has_Repr() const {
  for (const TInfoChamp* p = FParent; p != nullptr; p = p->FParent)
    if (p->FStringRepr != nullptr) return true;
  return false;
}

QString TInfoChamp::StrContenuChamp(const void* data) const {
  try {
    // The data pointer is the start of the outermost record, even for a nested field, because
    // FOffset already includes the offsets of its parents.
    const void* adresse = static_cast<const char*>(data) + FOffset;
    // The registered representation takes precedence over the text function of the type; with
    // neither, the content is empty.
    if (FStringRepr != nullptr && FStringRepr->ToStringRepr != nullptr)
      return FStringRepr->ToStringRepr(adresse);
    if (FTypeInfo != nullptr && FTypeInfo->Texte != nullptr) return FTypeInfo->Texte(adresse);
    return QString();
  } catch (...) {
    // An exception from a conversion becomes a fixed text, so one unreadable field does not stop
    // the listing of the others.
    return LoadResString(InfosChamps_RS_ContenuInvalide);
  }
}

QString TInfoChamp::ToString() const {
  return FNomChamp + QStringLiteral(" @") + QString::number(FOffset) + QStringLiteral(" : ") +
         NomTypeKind(FTypeKind);
}

std::unique_ptr<TInfosChamps> TInfosChamps::Creer(const TInfosTypeChamp* typeRecord) {
  auto infos = std::make_unique<TInfosChamps>();
  // A null type gives an empty description, not a null pointer.
  if (typeRecord != nullptr) infos->Decrire(typeRecord, QString(), 0, nullptr);
  return infos;
}

TInfoChamp* TInfosChamps::Ajouter(std::unique_ptr<TInfoChamp> champ) {
  // Taken before the move: FChamps owns the field, while the name index and the children's parent
  // links only point to it. The objects stay in place when the vector grows.
  TInfoChamp* c = champ.get();
  FChampsParNom.insert(c->NomChamp().toLower(), c);
  FChamps.push_back(std::move(champ));
  return c;
}

void TInfosChamps::Decrire(const TInfosTypeChamp* type, const QString& prefixe, int base,
                           TInfoChamp* parent) {
  for (const TDeclChamp& d : type->Champs) {
    const QString nom = prefixe + d.Nom;
    // Added before its children, so the list is in depth-first order and the parent pointer exists
    // when they are created. A field "Y" at 4 in a record "Pos" at 8 becomes "Pos.Y" at 12.
    TInfoChamp* champ = Ajouter(std::make_unique<TInfoChamp>(nom, parent, base + d.Offset, d.Taille, d.Type));
    if (d.Type == nullptr) continue;
    if (d.Type->Kind == TTypeKind::tkRecord) Decrire(d.Type, nom + QLatin1Char('.'), base + d.Offset, champ);
    // An array is expanded only when its index values have names; otherwise it stays a single
    // field. With elements of 4 bytes at offset 16 and the values A and B, "T" is followed by
    // "T[A]" at 16 and "T[B]" at 20.
    if (d.Type->Kind == TTypeKind::tkArray && !d.ValeursEnum.isEmpty()) {
      champ->FValeursEnum = d.ValeursEnum;
      for (qsizetype j = 0; j < d.ValeursEnum.size(); ++j) {
        const QString nomElement = nom + QLatin1Char('[') + d.ValeursEnum.at(j) + QLatin1Char(']');
        const int offset = base + d.Offset + static_cast<int>(j) * d.TailleElement;
        TInfoChamp* element =
            Ajouter(std::make_unique<TInfoChamp>(nomElement, champ, offset, d.TailleElement, d.TypeElement));
        if (d.TypeElement != nullptr && d.TypeElement->Kind == TTypeKind::tkRecord)
          Decrire(d.TypeElement, nomElement + QLatin1Char('.'), offset, element);
      }
    }
  }
}

const TInfoChamp* TInfosChamps::GetInfoChamp(const QString& nomChamp) const {
  return FChampsParNom.value(nomChamp.toLower(), nullptr);
}

std::vector<const TInfoChamp*> TInfosChamps::GetChamps(const QString& nomChamp) const {
  const qsizetype etoile = nomChamp.indexOf(QStringLiteral("[*]"));
  // Without "[*]" the result holds exactly one entry, null when the name is unknown, so callers
  // must test the entries and not just the size.
  if (etoile < 0) return {GetInfoChamp(nomChamp)};
  const TInfoChamp* tableau = GetInfoChamp(nomChamp.left(etoile));
  if (tableau == nullptr || tableau->ValeursEnum().isEmpty()) return {};
  std::vector<const TInfoChamp*> resultat;
  for (const QString& v : tableau->ValeursEnum()) {
    QString nom = nomChamp;
    // Replaces the first "[*]" alone: "T[*].X" gives "T[A].X" and "T[B].X". A name that matches no
    // field adds a null entry, which keeps one entry for each index value.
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
    // Fields of unknown or zero size are left out of the comparison.
    if (c->Size() <= 0) continue;
    // Compares raw bytes: padding counts, and a pointer counts by its address, not by what it
    // points to. A change in "Pos.Y" reports both "Pos" and "Pos.Y", since the enclosing record
    // covers the same bytes.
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

// Outside mfRaw, each content is shown at one level: a record with its own representation is kept
// and its fields dropped, while a record without one is dropped in favour of its fields.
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

// Writes one mark for each field kept, so that with the same filter the line has as many entries
// as those of AjouterNomsChamps and AjouterStrContenu.
void TInfosChamps::AjouterContenuInexistant(TDebugStream& liste, TypeModeFiltreChamps filtre) const {
  for (const auto& c : FChamps)
    if (Garder(*c, filtre)) liste.AjouterChaine(QStringLiteral("<>"));
}

void TComparateurChamps::CreerDepuisChamps(const QStringList& noms, const TInfosChamps& infos) {
  // Emptied first and refilled only at the end: an exception on any name leaves a comparator
  // without fields, not the previous or a partial one.
  FComparateurs.clear();
  FNbChamps = 0;
  std::vector<TypeComparateur> comparateurs;
  for (QString nom : noms) {
    TypeComparateur c;
    // A leading "!" marks the field as reversed and is removed before the search: "!Date" looks up
    // "Date".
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
    // Null fields and fields without a comparator are accepted and keep their place in the list;
    // Differences decides later what to do with them.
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
    if (c.FComparateur == nullptr) {
      // The guaranteed form passes over what it cannot compare, so such a field is never reported
      // as different; the other form raises at the first one, even when earlier fields already
      // differed.
      if (garanti) continue;
      throw EInvalidOperation(Format(LoadResString(InfosChamps_RS_PasDeComparateur_S),
                                     {c.FField ? c.FField->NomChamp() : QStringLiteral("(nil)")}));
    }
    // Only equality matters here, so FInverse plays no part.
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

// May contain null entries when the comparator was built by CreerDepuisInfosChamps.
std::vector<const TInfoChamp*> TComparateurChamps::GetChamps() const {
  std::vector<const TInfoChamp*> r;
  for (const TypeComparateur& c : FComparateurs) r.push_back(c.FField);
  return r;
}

// Gives the names in comparison order with the "!" restored, as in [Nom, !Date].
QString TComparateurChamps::ToString() const {
  QStringList parties;
  for (const TypeComparateur& c : FComparateurs) {
    const QString nom = c.FField == nullptr ? QStringLiteral("(nil)") : c.FField->NomChamp();
    parties.append(c.FInverse ? QLatin1Char('!') + nom : nom);
  }
  return QLatin1Char('[') + parties.join(QStringLiteral(", ")) + QLatin1Char(']');
}
