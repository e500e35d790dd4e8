#pragma once
// The named parameter sets of a base: each set is persisted through a TNetParametresBase that
// knows its name and its base; a base's sets live in a TDictionnaireNetParametresBase held by
// its "PARAMBASE" network data object (TNetDonneeParametresBase). At the first change of a set
// in a transaction its serialised state is backed up (TInfosRollbackParametresBase, a
// participant of the transaction); a rollback restores it.
//
// Ownership: the dictionary owns its sets; a set does not own its base nor its owner. Main
// thread only.

#include <QBuffer>
#include <QMap>
#include <QString>
#include <memory>
#include <vector>

#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"
#include "objectmodel/values/DictionnaireParametres.h"
#include "objectmodel/tables/ITransactionBase.h"
#include "objectmodel/tables/NetDonnee.h"

KR_RESOURCESTRING(ParametresBase_RS_NomIncorrect, "Nom de paramètres de base incorrect (décalage ?)");
KR_RESOURCESTRING(ParametresBase_RS_CommandeInattendue, "Commande de modification de paramètres attendue");

class IFormatter;
class TBinaryFormatter;

// The name of the parameters' network data object in a base, and of their transaction
// participant.
inline const QString NomNetDonneeParametresBase = QStringLiteral("PARAMBASE");
inline const QString NomInfosTransParametresBase = QStringLiteral("INFOSTRANSPARAMBASE");

// What a parameter set asks of its base.
class INetBaseParametres : public virtual IInterface {
 public:
  KR_INTERFACE("{5B0E7C62-3A41-4F8E-9C2D-7A1B3E6F0D45}");
  // The current transaction, null outside one.
  [[nodiscard]] virtual IPtr<ITransactionBase> TransactionParametres() = 0;
  [[nodiscard]] virtual bool FlagControle() = 0;
  [[nodiscard]] virtual bool EstChargee() = 0;
  // The work session is told of a modification.
  virtual void SignalerModificationSession() = 0;
  [[nodiscard]] virtual int Genre() = 0;
  [[nodiscard]] virtual QString NomBase() = 0;
  [[nodiscard]] virtual bool EstCopieDetachee() = 0;
};

// The object that holds a set's values and uses its persistence.
class IProprietaireParametresBase {
 public:
  virtual ~IProprietaireParametresBase() = default;
  // A "MP" command was applied: its kind and parameters.
  virtual void AppliquerParametres(int genre, const TDictionnaireParametres& parametres) = 0;
  // The persistence is going away.
  virtual void OublierPersistance() = 0;
};

class IPersistanceParametresBase : public virtual IInterface {
 public:
  KR_INTERFACE("{3687E391-72A0-466A-B749-50A70439AAAD}");
  virtual void AvantModification() = 0;
  virtual void EnregistrerModification(int genre, const TDictionnaireParametres& parametres) = 0;
  [[nodiscard]] virtual bool ModificationPossible() = 0;
  [[nodiscard]] virtual int GenreBase() = 0;
  [[nodiscard]] virtual QString NomBase() = 0;
  [[nodiscard]] virtual bool BaseChargee() = 0;
};

class TNetParametresBase : public TObjetInterfacable, public virtual IPersistanceParametresBase {
 public:
  // `base` and `proprietaire` may be null; when given they must outlive the set.
  TNetParametresBase(QString nom, INetBaseParametres* base, IProprietaireParametresBase* proprietaire);
  ~TNetParametresBase() override;
  KR_INTERFACES(TObjetInterfacable, IPersistanceParametresBase)

  [[nodiscard]] const QString& Nom() const { return FNom; }
  [[nodiscard]] IProprietaireParametresBase* Proprietaire() const { return FProprietaire; }
  void SetProprietaire(IProprietaireParametresBase* proprietaire) { FProprietaire = proprietaire; }

  // The name (String), then what a descendant adds; reading checks the name (case ignored).
  virtual void Lire(IFormatter* formatter);
  virtual void Ecrire(IFormatter* formatter);

  void AvantModification() override;
  // The base's change handler does nothing with it.
  void EnregistrerModification(int, const TDictionnaireParametres&) override {}
  bool ModificationPossible() override;
  int GenreBase() override { return FBase ? FBase->Genre() : 0; }
  QString NomBase() override { return FBase ? FBase->NomBase() : QString(); }
  bool BaseChargee() override { return FBase && FBase->EstChargee(); }

 private:
  QString FNom;
  INetBaseParametres* FBase;
  IProprietaireParametresBase* FProprietaire;
};

// The sets of a base by name; it owns them.
class TDictionnaireNetParametresBase {
 public:
  void AjouterNetParametresBase(IPtr<TNetParametresBase> parametres);
  void Retirer(const QString& nom) { FParametres.remove(nom); }
  // Null when none.
  [[nodiscard]] TNetParametresBase* GetParametre(const QString& nom) const;
  [[nodiscard]] qsizetype Count() const { return FParametres.size(); }

 private:
  QMap<QString, IPtr<TNetParametresBase>> FParametres;
};

// The participant of a transaction that backs up the sets changed in it.
class TInfosRollbackParametresBase : public TInfosTransactionSupplementaire {
 public:
  // `dictionnaire` must outlive the participant.
  explicit TInfosRollbackParametresBase(TDictionnaireNetParametresBase* dictionnaire);
  ~TInfosRollbackParametresBase() override;
  // The set's state at its first change in the transaction.
  void AddBackupSiNecessaire(TNetParametresBase* parametres);
  // Every set backed up and still in the dictionary reads its backup again (in name order).
  void Rollback(IInterface* transaction, void* donnees) override;
  [[nodiscard]] int NombreBackups() const { return static_cast<int>(FBackups.size()); }

 private:
  struct TBackup {
    std::unique_ptr<QBuffer> Flux;
    std::unique_ptr<TBinaryFormatter> Formatter;  // a formatter is owned, not counted
  };
  TDictionnaireNetParametresBase* FDictParametres;
  std::map<QString, TBackup> FBackups;
};

// The base's "PARAMBASE" network data object: it holds the base's sets; its header and body
// are empty in files and streams.
class TNetDonneeParametresBase : public TCustomNetDonnee {
  KR_OBJET_SERIALISABLE(TNetDonneeParametresBase, TCustomNetDonnee)

 public:
  explicit TNetDonneeParametresBase(IInterface* owner) : TCustomNetDonnee(owner, NomNetDonneeParametresBase) {}
  // As the class registry instantiates it: no owner.
  explicit TNetDonneeParametresBase(bool = false) : TCustomNetDonnee(nullptr, NomNetDonneeParametresBase) {}
  [[nodiscard]] TDictionnaireNetParametresBase& Dictionnaire() { return FDictionnaire; }
  // A change of the set of that name, when found with an owner: the owner is handed the kind
  // and the parameters.
  void AppliquerParametres(const QString& nom, int genre, const TDictionnaireParametres& parametres);
  // A "MP" command: its set's change (AppliquerParametres); another command is an error result.
  void AppliquerCommande(TCommandeModification* commande, IPtr<IResultat>& resultat) override;

 protected:
  void LireEntete(IFormatter*, IPtr<IResultat>& resultat) override { resultat = nullptr; }
  void LireContenu(IFormatter*, IPtr<IResultat>& resultat) override { resultat = nullptr; }
  void EcrireEntete(IFormatter*, IPtr<IResultat>& resultat) override { resultat = nullptr; }
  void EcrireContenu(IFormatter*, IPtr<IResultat>& resultat) override { resultat = nullptr; }

 private:
  TDictionnaireNetParametresBase FDictionnaire;
};

// The eight parameter classes a set of base parameters can hold, in the order the class step
// declares them: TParametreBooleen, TParametreInteger, TParametreCardinal, TParametreString,
// TParametreReal, TParametreDateTime, TParametreInt64, TParametreDomaine.
[[nodiscard]] const std::vector<const TClasseInstanciable*>& ClassesParametresBase();
// The class step of the base parameters: declares the meta-information of those classes, in
// that order.
void DeclarerClassesParametresBase();

// Declares the module's classes (the class step of the base parameters included).
void EnregistrerParametresBase();
