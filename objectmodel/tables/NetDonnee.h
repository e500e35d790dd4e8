#pragma once
// Network data: the named objects of a persistent base (its tables and parameters), each of
// which writes itself into the base file or to a peer, reads itself back and applies
// modification commands. Writing and reading run every step (checks, header, content) and
// gather every step's result under one error named after the data; any result makes the whole
// operation raise EExceptionSerializationNetDonnee / EExceptionDeserializationNetDonnee.
//
// Ownership: a network data object belongs to its base (created owned, ended by the base); its
// deletion event is fired just before it goes. Main thread only.

#include <QString>
#include <initializer_list>

#include "foundation/kernel/IResultat.h"
#include "foundation/kernel/MulticastEvent.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/kernel/Version.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"
#include "objectmodel/tables/IInfosNetBase.h"

KR_RESOURCESTRING(NetDonnee_RS_ErreurSerialisation_S, "Erreur de sérialisation NetDonnee %s");
KR_RESOURCESTRING(NetDonnee_RS_ErreurDeserialisation_S, "Erreur de désérialisation NetDonnee %s");

class TCommandeModification;
class TCustomNetDonnee;

class INetEnvoiPartiel : public virtual IInterface {
 public:
  KR_INTERFACE("{79809FF8-A5A9-47E5-A885-26BF29C359D1}");
  virtual void DebutEnvoiPartiel() = 0;
  virtual void FinEnvoiPartiel() = 0;
  [[nodiscard]] virtual bool GetEnvoiPartiel() = 0;
  virtual void SetEnvoiPartiel(bool valeur) = 0;
};

// Result helpers: a null result adds nothing; otherwise the aggregate, created on the first
// result as an error with the message, receives the result as a child.
void AjouterResultat(const IPtr<IResultat>& resultat, IPtr<IResultat>& agregat, const QString& message);
// The same for any interface, which must be a result (EInvalidCast otherwise).
void AjouterResultatInterface(const IPtr<IInterface>& resultat, IPtr<IResultat>& agregat, const QString& message);
// The aggregate's message is the format filled with the arguments (only when it is created).
void AjouterResultatFmt(const IPtr<IResultat>& resultat, IPtr<IResultat>& agregat, const QString& format,
                        std::initializer_list<QVariant> arguments);
void AjouterResultatInterfaceFmt(const IPtr<IInterface>& resultat, IPtr<IResultat>& agregat, const QString& format,
                                 std::initializer_list<QVariant> arguments);

using TOnDeleteCustomNetDonnee = TMulticastEvent<TCustomNetDonnee*>;

class TCustomNetDonnee : public TObjetSerialisable, public virtual INetEnvoiPartiel {
  KR_OBJET_SERIALISABLE(TCustomNetDonnee, TObjetSerialisable)

 public:
  // `owner`: the base (not owned, must outlive the data).
  TCustomNetDonnee(IInterface* owner, const QString& nom);
  ~TCustomNetDonnee() override;
  KR_INTERFACES(TObjetSerialisable, INetEnvoiPartiel)

  // ControleAvantEcriture, EcrireEntete, EcrireContenu, ControleApresEcriture.
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  // ControleAvantLecture, LireEntete, LireContenu, ControleApresLecture.
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

  void DebutEnvoiPartiel() override {}
  void FinEnvoiPartiel() override {}
  bool GetEnvoiPartiel() override { return FEnvoiPartiel; }
  // Start or end of a partial sending when the flag changes.
  void SetEnvoiPartiel(bool valeur) override;

  // The class name of the records of the table it stores: empty here.
  [[nodiscard]] virtual QString NomClasseDonnees() const { return {}; }
  // Applies the command's change: nothing here.
  virtual void AppliquerCommande(TCommandeModification* commande, IPtr<IResultat>& resultat);

  [[nodiscard]] const QString& Nom() const { return FNom; }
  [[nodiscard]] IInterface* Owner() const { return FOwner; }
  // What the base the data belongs to tells of itself: the owner's IInfosNetBase, or the one
  // the base gave when the data joined it; null for data outside any base. Not counted: the
  // base owns its data and outlives them.
  [[nodiscard]] IInfosNetBase* InfosBase() const { return FInfosBase; }
  void DefinirInfosBase(IInfosNetBase* infos) { FInfosBase = infos; }
  [[nodiscard]] const TypeVersion& Version() const { return FVersion; }
  void DefinirVersion(const QList<uint8_t>& numeros) { FVersion = TypeVersion::Creer(numeros); }
  [[nodiscard]] TOnDeleteCustomNetDonnee& OnDelete() { return FOnDelete; }

 protected:
  virtual void LireEntete(IFormatter* formatter, IPtr<IResultat>& resultat) = 0;
  virtual void LireContenu(IFormatter* formatter, IPtr<IResultat>& resultat) = 0;
  virtual void ControleAvantLecture(IPtr<IResultat>& resultat) { resultat = nullptr; }
  virtual void ControleApresLecture(IPtr<IResultat>& resultat) { resultat = nullptr; }
  virtual void EcrireEntete(IFormatter* formatter, IPtr<IResultat>& resultat) = 0;
  virtual void EcrireContenu(IFormatter* formatter, IPtr<IResultat>& resultat) = 0;
  virtual void ControleAvantEcriture(IPtr<IResultat>& resultat) { resultat = nullptr; }
  virtual void ControleApresEcriture(IPtr<IResultat>& resultat) { resultat = nullptr; }

 private:
  TOnDeleteCustomNetDonnee FOnDelete;
  bool FEnvoiPartiel = false;
  QString FNom;
  IInterface* FOwner;
  IInfosNetBase* FInfosBase = nullptr;
  TypeVersion FVersion;
};
