#pragma once
// Class meta-information: the objects that name every type whose values travel through a
// formatter, and the program-wide registry TSingletonMetaInfo that finds them by GUID, by
// name (without regard to case) and by class.
//
// A meta-information has a name (the text a formatter writes for an object or a class), an
// optional GUID and extensions added at run time through IInterfaceExtensible, above all the
// instantiator (IInstanciateur) through which a reader re-creates an object from its name.
// A class's meta-information is named after the class in capitals; asking for one class
// creates the entries of its missing ancestors up to "TOBJECT".
//
// Name keys: names are compared by their upper-cased form, upper-cased UTF-16 unit by unit
// (QChar::toUpper), so a key always has the length of its name.
//
// Locking: the registry's own operations take no lock. Callers that look a name up and then
// create an instance, or that obtain a class's meta-information and write its name, hold the
// registry's section around that step (TVerrouMetaInfo). In practice all of this runs on the
// main thread.

#include <QHash>
#include <array>
#include <atomic>
#include <cstdint>
#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/meta/Classe.h"

class IMetaInfoClasse;

class IMetaInfo : public virtual IInterfaceExtensible {
 public:
  KR_INTERFACE("{BD0B6898-ECD0-4D46-A6B3-E849B318AFCF}");
  [[nodiscard]] virtual QString GetNom() = 0;
};

class IMetaInfoClasse : public virtual IMetaInfo {
 public:
  KR_INTERFACE("{1032C9E9-1AF3-4EB9-BB34-476839E930CA}");
  [[nodiscard]] virtual const TClasse* GetClasse() = 0;
  // Null for the root class.
  [[nodiscard]] virtual IPtr<IMetaInfoClasse> GetMetaInfoParent() = 0;
};

// An object is written with a name only when it answers this interface.
class IAvecMetaInfoClasse : public virtual IInterface {
 public:
  KR_INTERFACE("{754F21B9-99BF-4CA4-99E3-26A933E11CAA}");
  [[nodiscard]] virtual IPtr<IMetaInfoClasse> GetMetaInfoClasse() = 0;
};

class IGuidMetaInfo : public virtual IInterface {
 public:
  KR_INTERFACE("{47298CCE-EEB3-4DE8-9E02-82E05759F2D2}");
  [[nodiscard]] virtual TGUID GetGuid() = 0;
  virtual void SetGuid(const TGUID& guid) = 0;
  [[nodiscard]] virtual bool GetGuidAttribue() = 0;
  virtual void SetGuidAttribue(bool attribue) = 0;
};

// Meta-information of a type known by a fixed GUID. Created free-on-zero; the registry holds
// it until program end.
class TMetaInfo : public TObjetInterfacableExtensible,
                  public virtual IGuidMetaInfo,
                  public virtual IAvecMetaInfoClasse,
                  public virtual IMetaInfo {
  KR_CLASSE(TMetaInfo, ClasseTObjetInterfacable())
 public:
  TMetaInfo(const TGUID& guid, bool guidAttribue, QString nom);
  KR_INTERFACES(TObjetInterfacableExtensible, IGuidMetaInfo, IAvecMetaInfoClasse, IMetaInfo)

  QString GetNom() override { return FNom; }
  TGUID GetGuid() override { return FGuid; }
  void SetGuid(const TGUID& guid) override { FGuid = guid; }
  bool GetGuidAttribue() override { return FGuidAttribue; }
  void SetGuidAttribue(bool attribue) override { FGuidAttribue = attribue; }
  // The meta-information of this object's own class.
  IPtr<IMetaInfoClasse> GetMetaInfoClasse() override;

 protected:
  [[nodiscard]] virtual const TClasse& ClasseType() const { return Classe(); }

 private:
  TGUID FGuid;
  bool FGuidAttribue;
  QString FNom;
};

// Meta-information of a class: its descriptor and its parent's meta-information.
class TMetaInfoClasse : public TMetaInfo, public virtual IMetaInfoClasse {
  KR_CLASSE(TMetaInfoClasse, TMetaInfo::Classe())
 public:
  TMetaInfoClasse(const TClasse* classe, IPtr<IMetaInfoClasse> parent);
  KR_INTERFACES(TMetaInfo, IMetaInfoClasse)

  const TClasse* GetClasse() override { return FClasse; }
  IPtr<IMetaInfoClasse> GetMetaInfoParent() override { return FParent; }

 protected:
  const TClasse& ClasseType() const override { return Classe(); }

 private:
  const TClasse* FClasse;
  IPtr<IMetaInfoClasse> FParent;
};

// The registry's storage. Not reference counted; owned by TSingletonMetaInfo.
class TListeMetaInfo {
 public:
  TListeMetaInfo() = default;
  TListeMetaInfo(const TListeMetaInfo&) = delete;
  TListeMetaInfo& operator=(const TListeMetaInfo&) = delete;

  // name key -> the meta-informations registered under it, in registration order
  QHash<QString, QList<IPtr<IMetaInfo>>> FAssocStringInterface;
  QHash<TGUID, IPtr<IMetaInfo>> FAssocGuidInterface;
  // class -> its meta-information, once found or made (serialising an object asks for it by
  // class each time; the name key and its list are not looked at again)
  QHash<const TClasse*, IPtr<IMetaInfoClasse>> FParClasse;
};

class TSingletonMetaInfo : public TClasseFinalisable {
 public:
  static void EntrerSectionCritique();
  static void SortirSectionCritique();
  static void FinaliserSectionCritique();

  // The meta-information of a non-class type known by a fixed GUID; created on the first
  // call (named `nom` exactly, and also listed under each alias); a later call with the same
  // GUID answers the first one whatever name it gives.
  static IPtr<IMetaInfo> GetMetaInfo(const TGUID& guid, const QString& nom, const QStringList& alias = {});
  // The meta-information of a class, created on first use with those of its missing
  // ancestors; null for a null class.
  static IPtr<IMetaInfoClasse> GetMetaInfoClasse(const TClasse* classe);
  // The one meta-information registered under the name (any case); null when there is none
  // or when the name is ambiguous. Never adds anything to the registry.
  static IPtr<IMetaInfo> GetMetaInfoParNom(const QString& nom);
  // The GUID of a meta-information, attributing a new one when it has none.
  static TGUID GetGuidMetaInfo(const IPtr<IMetaInfo>& metaInfo);

  static void Finaliser();

  // Number of name keys and of GUIDs registered (diagnostics).
  [[nodiscard]] static int NombreCles();
  [[nodiscard]] static int NombreGuids();

  // The name key of a name: upper-cased UTF-16 unit by unit, same length.
  [[nodiscard]] static QString CleNom(const QString& nom);

  // Changes with every change of the registry (an entry added, the registry finalised): what
  // a caller keeps of it (TCacheMetaInfo) is good while the version is the one it was found at.
  [[nodiscard]] static uint64_t Version() { return FVersion.load(std::memory_order_acquire); }

 private:
  friend class TRegistreMetaInfoTemporaire;
  static TListeMetaInfo& Liste();
  // Puts `liste` in place of the registry's storage (null: none yet) and answers the one it
  // replaces; the version changes, so that no thread answers from what it kept of the other.
  static TListeMetaInfo* Echanger(TListeMetaInfo* liste);
  static void Changer() { FVersion.fetch_add(1, std::memory_order_acq_rel); }

  static inline std::atomic<uint64_t> FVersion{1};
};

// An empty registry of its own for the life of the object (a test that needs one nobody
// touched before): the registry in place is set aside and comes back, unchanged, when the
// object goes; what was registered meanwhile is dropped with the temporary one. Objects made
// meanwhile may outlive it (they hold their meta-informations). Not while other threads use
// the registry.
class TRegistreMetaInfoTemporaire {
 public:
  TRegistreMetaInfoTemporaire();
  ~TRegistreMetaInfoTemporaire();
  TRegistreMetaInfoTemporaire(const TRegistreMetaInfoTemporaire&) = delete;
  TRegistreMetaInfoTemporaire& operator=(const TRegistreMetaInfoTemporaire&) = delete;

 private:
  TListeMetaInfo* FMiseDeCote;
};

// What one thread keeps of the registry, keyed by an address (a class descriptor) or a name:
// a meta-information or one of its interfaces found once, then answered without a look-up
// while the registry's version is unchanged. The registry keeps every entry (and what entries
// hold) until it is finalised, which changes the version. Direct-mapped: a key that collides
// with another only costs a look-up. Declared `thread_local`, never shared.
template <class T, class TCle = const void*>
class TCacheMetaInfo {
 public:
  [[nodiscard]] T* Chercher(const TCle& cle, size_t empreinte) const {
    const TEntree& e = FEntrees[empreinte % Taille];
    return e.Valeur && e.Version == TSingletonMetaInfo::Version() && e.Cle == cle ? e.Valeur : nullptr;
  }
  void Garder(const TCle& cle, size_t empreinte, T* valeur, uint64_t version) {
    FEntrees[empreinte % Taille] = {cle, valeur, version};
  }

 private:
  static constexpr size_t Taille = 64;
  struct TEntree {
    TCle Cle{};
    T* Valeur = nullptr;
    uint64_t Version = 0;
  };
  std::array<TEntree, Taille> FEntrees{};
};

// The index of an address in a TCacheMetaInfo.
inline size_t EmpreinteAdresse(const void* p) { return static_cast<size_t>(reinterpret_cast<uintptr_t>(p) >> 4); }
// The index of a key made of bytes (a name as it arrived) in a TCacheMetaInfo: FNV-1a.
inline size_t EmpreinteOctets(const void* p, size_t n) {
  const auto* o = static_cast<const uint8_t*>(p);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ o[i]) * 1099511628211ull;
  return static_cast<size_t>(h);
}

// Holds the registry's critical section for the life of the guard.
class TVerrouMetaInfo {
 public:
  TVerrouMetaInfo() { TSingletonMetaInfo::EntrerSectionCritique(); }
  ~TVerrouMetaInfo() { TSingletonMetaInfo::SortirSectionCritique(); }
  TVerrouMetaInfo(const TVerrouMetaInfo&) = delete;
  TVerrouMetaInfo& operator=(const TVerrouMetaInfo&) = delete;
};
