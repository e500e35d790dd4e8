/*
 * Keeps one meta-information object per class and per known GUID in a lazily created registry, and
 * finds it again by class, GUID or name. GetMetaInfo and GetMetaInfoClasse add entries, while
 * GetMetaInfoParNom only reads and keeps its finds per thread. Additions, swaps and finalisation
 * go through Changer, whose new version number makes those per-thread finds stale.
 * TRegistreMetaInfoTemporaire swaps the whole storage through Echanger.
 */
#include "objectmodel/meta/MetaInfo.h"

#include "foundation/kernel/KrFactoryGUID.h"

// --- TMetaInfo ---

TMetaInfo::TMetaInfo(const TGUID& guid, bool guidAttribue, QString nom)
    : TObjetInterfacableExtensible(true), FGuid(guid), FGuidAttribue(guidAttribue), FNom(std::move(nom)) {}

// ClasseType is virtual, so a TMetaInfoClasse answers with its own class here, not with the class
// it describes, which GetClasse gives.
IPtr<IMetaInfoClasse> TMetaInfo::GetMetaInfoClasse() {
  return TSingletonMetaInfo::GetMetaInfoClasse(&ClasseType());
}

// Starts without a GUID; GetGuidMetaInfo attributes one on first request.
TMetaInfoClasse::TMetaInfoClasse(const TClasse* classe, IPtr<IMetaInfoClasse> parent)
    : TMetaInfo(TGUID{}, false, TSingletonMetaInfo::CleNom(classe->Nom())),
      FClasse(classe),
      FParent(std::move(parent)) {}

// --- TSingletonMetaInfo ---

namespace {
TListeMetaInfo* GListe = nullptr;
TypeSectionCritiqueGlobale GSection{};  // zero-initialised: needs no set-up call

}  // namespace

TListeMetaInfo& TSingletonMetaInfo::Liste() {
  if (!GListe) {
    GListe = new TListeMetaInfo();
    InscrireFinalisation(&TSingletonMetaInfo::Finaliser);
  }
  return *GListe;
}

// ASCII letters are shifted directly ('b' becomes 'B') and other ASCII characters stay as they
// are; QChar::toUpper is called only from 0x80 upwards, so "é1" gives "É1".
QString TSingletonMetaInfo::CleNom(const QString& nom) {
  QString cle = nom;
  for (QChar& c : cle) {
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
      c = QChar(static_cast<char16_t>(u - (u'a' - u'A')));
    else if (u >= 0x80)
      c = c.toUpper();
  }
  return cle;
}

void TSingletonMetaInfo::EntrerSectionCritique() {
  Liste();
  EntrerSectionCritiqueGlobale(GSection);
}

void TSingletonMetaInfo::SortirSectionCritique() { SortirSectionCritiqueGlobale(GSection); }

void TSingletonMetaInfo::FinaliserSectionCritique() { LibererSectionCritiqueGlobale(GSection); }

IPtr<IMetaInfo> TSingletonMetaInfo::GetMetaInfo(const TGUID& guid, const QString& nom,
                                                const QStringList& alias) {
  TListeMetaInfo& liste = Liste();
  if (const auto it = liste.FAssocGuidInterface.constFind(guid); it != liste.FAssocGuidInterface.constEnd())
    return *it;
  IPtr<IMetaInfo> meta(Creer<TMetaInfo>(guid, true, nom));
  Changer();
  liste.FAssocGuidInterface.insert(guid, meta);
  // The same object is listed under its name and each alias. These must differ once turned into
  // keys, because a key holding two entries counts as ambiguous in GetMetaInfoParNom.
  liste.FAssocStringInterface[CleNom(nom)].append(meta);
  for (const QString& a : alias) liste.FAssocStringInterface[CleNom(a)].append(meta);
  return meta;
}

IPtr<IMetaInfoClasse> TSingletonMetaInfo::GetMetaInfoClasse(const TClasse* classe) {
  if (!classe) return {};
  TListeMetaInfo& liste = Liste();
  if (const auto it = liste.FParClasse.constFind(classe); it != liste.FParClasse.constEnd()) return *it;
  const QString cle = CleNom(classe->Nom());
  if (const auto it = liste.FAssocStringInterface.constFind(cle);
      it != liste.FAssocStringInterface.constEnd()) {
    for (const IPtr<IMetaInfo>& m : *it) {
      // Different classes may share a name, so the descriptor's address decides, not the key.
      if (auto mc = Interroger<IMetaInfoClasse>(m); mc && mc->GetClasse() == classe) {
        Changer();
        liste.FParClasse.insert(classe, mc);
        return mc;
      }
    }
  }
  // The ancestors first: their entries exist before this one is appended.
  IPtr<IMetaInfoClasse> parent = GetMetaInfoClasse(classe->Parent());
  // The recursion ended at the null parent of the root. It may have added entries to the tables,
  // so the list for `cle` is looked up afresh below.
  IPtr<IMetaInfoClasse> meta(Creer<TMetaInfoClasse>(classe, std::move(parent)));
  Changer();
  liste.FAssocStringInterface[cle].append(IPtr<IMetaInfo>(meta));
  liste.FParClasse.insert(classe, meta);
  return meta;
}

IPtr<IMetaInfo> TSingletonMetaInfo::GetMetaInfoParNom(const QString& nom) {
  // Names read from streams come back again and again (every order names its class): each
  // thread keeps those it found, exactly as written.
  thread_local TCacheMetaInfo<IMetaInfo, QString> cache;
  const size_t empreinte = qHash(nom);
  if (IMetaInfo* connue = cache.Chercher(nom, empreinte)) return connue;
  // The version is read before the look-up: if the registry changes in between, the kept entry
  // carries the old number and is not answered later.
  const uint64_t version = Version();
  const TListeMetaInfo& liste = Liste();
  const auto it = liste.FAssocStringInterface.constFind(CleNom(nom));
  // Unknown and ambiguous names are not cached, so they repeat the full look-up on every call.
  if (it == liste.FAssocStringInterface.constEnd() || it->size() != 1) return {};
  cache.Garder(nom, empreinte, it->first().get(), version);
  return it->first();
}

TGUID TSingletonMetaInfo::GetGuidMetaInfo(const IPtr<IMetaInfo>& metaInfo) {
  const auto guidMeta = Interroger<IGuidMetaInfo>(metaInfo);
  if (!guidMeta) return {};
  if (guidMeta->GetGuidAttribue()) return guidMeta->GetGuid();
  const TGUID guid = TKrFactoryGUID::CreateTGUID();
  Changer();
  // Listing the object under its new GUID lets a later GetMetaInfo with that GUID find it instead
  // of creating another.
  Liste().FAssocGuidInterface.insert(guid, metaInfo);
  guidMeta->SetGuid(guid);
  guidMeta->SetGuidAttribue(true);
  return guid;
}

int TSingletonMetaInfo::NombreCles() { return static_cast<int>(Liste().FAssocStringInterface.size()); }

int TSingletonMetaInfo::NombreGuids() { return static_cast<int>(Liste().FAssocGuidInterface.size()); }

TListeMetaInfo* TSingletonMetaInfo::Echanger(TListeMetaInfo* liste) {
  // Enters the section directly, because EntrerSectionCritique would call Liste and create a
  // storage when there is none.
  EntrerSectionCritiqueGlobale(GSection);
  Changer();
  TListeMetaInfo* ancienne = std::exchange(GListe, liste);
  SortirSectionCritiqueGlobale(GSection);
  return ancienne;
}

TRegistreMetaInfoTemporaire::TRegistreMetaInfoTemporaire()
    : FMiseDeCote(TSingletonMetaInfo::Echanger(new TListeMetaInfo())) {}

// Echanger restores the earlier registry and returns the temporary one, which is then deleted.
TRegistreMetaInfoTemporaire::~TRegistreMetaInfoTemporaire() { delete TSingletonMetaInfo::Echanger(FMiseDeCote); }

void TSingletonMetaInfo::Finaliser() {
  EntrerSectionCritiqueGlobale(GSection);
  // The version changes before the entries are deleted, because the per-thread caches hold plain
  // pointers to them. The section itself is freed last, once it has been left.
  Changer();
  TListeMetaInfo* liste = std::exchange(GListe, nullptr);
  delete liste;
  SortirSectionCritiqueGlobale(GSection);
  FinaliserSectionCritique();
}
