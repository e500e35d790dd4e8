#pragma once
// Modification commands: the network command that carries one change to one network data
// object of a base, named by its target's name, written into command files and linked to a
// short alias of its class ("MA", "MP"...) for those files.
//
// Request form: the order's request form, the target's name (String), then what the command
// class adds. Command-file form (TFSFichierCommandes): the target's name, then the class's
// additions; the two older layouts are read (a String and a Bool, or a Bool, discarded before
// the name) and never written. On reading, the target is the object the formatter's
// serialisation context holds under the name.
//
// Alias links: a command class's meta-information answers IAvecAliasCommande (its alias) and
// the alias's meta-information answers IAliasCommande (the class), without either keeping the
// other alive. A concrete command class declares
//   static IPtr<IMetaInfo> MetaInfoAlias();
// and is declared with TCommandeModification::DeclarerCommande<C>().
//
// Ownership: a command does not own its target (which must outlive it).

#include <QHash>
#include <QString>

#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/tables/FSFichierCommandes.h"
#include "objectmodel/meta/MetaInfo.h"
#include "objectmodel/orders/OrdreReseau.h"

KR_RESOURCESTRING(CommandeModification_RS_ElementIntrouvable, "Elément introuvable");

class TCustomNetDonnee;
class TReferencementMutuelDInterfaces;

// Marks the commands that change a base.
class ICommandeModification : public virtual IInterface {
 public:
  KR_INTERFACE("{95EC139C-9C47-4EE7-B5EA-D108B419A72D}");
};

class IAliasCommande;

// On a command class's meta-information: its alias.
class IAvecAliasCommande : public virtual IInterface {
 public:
  KR_INTERFACE("{F820CAB7-61CB-4359-88EE-9530DA93E395}");
  [[nodiscard]] virtual IPtr<IAliasCommande> AliasCommande() = 0;
};

// On an alias meta-information: the command class's meta-information.
class IAliasCommande : public virtual IInterface {
 public:
  KR_INTERFACE("{DD33E7A4-1156-4ADD-8829-CD02BA0ED3C7}");
  [[nodiscard]] virtual IPtr<IAvecAliasCommande> CommandeAvecAlias() = 0;
};

// One member of a group of mutually linked interfaces, by GUID.
class ILienInterfaces : public virtual IInterface {
 public:
  KR_INTERFACE("{AD4279C9-5EB6-4632-A027-22506A81D04F}");
  // The interface the link stands for (not counted).
  [[nodiscard]] virtual IInterface* GetInterface() = 0;
  virtual void SetInterface(IInterface* interface) = 0;
  // The interface of the group's link for that GUID.
  [[nodiscard]] virtual IInterface* GetInterfaceLiee(const TGUID& guid) = 0;
  virtual void SetInterfaceLiee(const TGUID& guid, IInterface* interface) = 0;
};

class TLienInterfaces : public TObjetInterfacable, public virtual ILienInterfaces {
 public:
  // Enters the link in the group under the GUID.
  TLienInterfaces(TReferencementMutuelDInterfaces* groupe, const TGUID& guid);
  // Leaves the group, which is freed with its last link.
  ~TLienInterfaces() override;
  KR_INTERFACES(TObjetInterfacable, ILienInterfaces)

  IInterface* GetInterface() override { return FInterface; }
  void SetInterface(IInterface* interface) override { FInterface = interface; }
  IInterface* GetInterfaceLiee(const TGUID& guid) override;
  void SetInterfaceLiee(const TGUID& guid, IInterface* interface) override;

 private:
  TReferencementMutuelDInterfaces* FGroupe;
  TGUID FGuid;
  IInterface* FInterface = nullptr;
};

// A group of links by GUID (held without counting); freed with its last link.
class TReferencementMutuelDInterfaces {
 public:
  // The link for the GUID, created on first request.
  [[nodiscard]] IPtr<ILienInterfaces> Lien(const TGUID& guid);
  [[nodiscard]] int NombreLiens() const { return static_cast<int>(FAssociations.size()); }

 private:
  friend class TLienInterfaces;
  QHash<TGUID, TLienInterfaces*> FAssociations;
};

class TDelegueAvecAliasCommande : public TObjetInterfacable, public virtual IAvecAliasCommande {
 public:
  // `lienAlias`: the group's link for IAliasCommande.
  explicit TDelegueAvecAliasCommande(IPtr<ILienInterfaces> lienAlias) : FLien(std::move(lienAlias)) {}
  KR_INTERFACES(TObjetInterfacable, IAvecAliasCommande)
  IPtr<IAliasCommande> AliasCommande() override;

 private:
  IPtr<ILienInterfaces> FLien;
};

class TDelegueAliasCommande : public TObjetInterfacable, public virtual IAliasCommande {
 public:
  // `lienCommande`: the group's link for IAvecAliasCommande.
  explicit TDelegueAliasCommande(IPtr<ILienInterfaces> lienCommande) : FLien(std::move(lienCommande)) {}
  KR_INTERFACES(TObjetInterfacable, IAliasCommande)
  IPtr<IAvecAliasCommande> CommandeAvecAlias() override;

 private:
  IPtr<ILienInterfaces> FLien;
};

class TCommandeModification : public TNotificationReseau,
                              public virtual IFSFichierCommandes,
                              public virtual IFSFichierCommandesPlusFormat,
                              public virtual IFSFichierCommandesAvantArticleNetXiSerialise,
                              public virtual ICommandeModification {
  KR_SERIALIZABLE(TCommandeModification, TNotificationReseau)

 public:
  // Answer expected by default False.
  explicit TCommandeModification(bool libererSurZero = false);
  explicit TCommandeModification(IInterlocuteur* interlocuteur);
  KR_INTERFACES(TNotificationReseau, IFSFichierCommandes, IFSFichierCommandesPlusFormat,
                IFSFichierCommandesAvantArticleNetXiSerialise, ICommandeModification)

  // The class's meta-information, linked to its alias on the first declaration.
  template <class C>
  static IPtr<IMetaInfoClasse> DeclarerCommande() {
    IPtr<IMetaInfoClasse> meta = C::DeclarerMetaInfoClasse();
    if (meta && !Interroger<IAvecAliasCommande>(meta)) LierAlias(meta, C::MetaInfoAlias());
    return meta;
  }
  // Links a command class's meta-information and its alias (both kept by the registry).
  static void LierAlias(const IPtr<IMetaInfoClasse>& meta, const IPtr<IMetaInfo>& alias);

  [[nodiscard]] TCustomNetDonnee* Cible() const { return FCible; }
  void SetCible(TCustomNetDonnee* cible) { FCible = cible; }

  void SerialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  // In the command-file formats, the target (as each layout has it); otherwise the complete
  // form of the order.
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

 protected:
  // The target's AppliquerCommande.
  IPtr<IResultat> Traiter() override;
  virtual void EcrireCible(IFormatter* formatter);
  virtual void LireCible(IFormatter* formatter);
  virtual void LireCiblePlusFormat(IFormatter* formatter);
  virtual void LireCibleAvantArticleNetXiSerialise(IFormatter* formatter);

 private:
  TCustomNetDonnee* FCible = nullptr;
};

// Declares the module's classes.
void EnregistrerCommandeModification();
