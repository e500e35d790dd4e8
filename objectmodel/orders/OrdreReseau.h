#pragma once
// Network orders: serialisable objects that one process builds, addresses to an interlocutor
// and sends; the receiving process re-creates the order from its class's meta-information
// name, executes it and, when the sender expects an answer, sends the same order back holding
// its result, or a TOrdreDeclencherException when something failed (ReceptionOrdres.h).
//
// Request form (TFSModeRequete): the class's meta-information name, the answer-expected flag
// (Bool), the parameters ParametreDansRequete keeps (every position but 0) in complete form,
// then the fields the class adds (each override writes the inherited part first).
// Response form (TFSModeReponse): the class name, the parameters ParametreDansReponse keeps
// (position 0 only: ResultatTraiter, whose result object is written in response form, "NIL"
// for none), then the fields the class adds. A composite's answer is its class name alone.
//
// Ownership: orders are not reference counted (free-on-zero false, whether built by
// Create(interlocuteur) or by TInstanciateurOrdreReseau): whoever creates or receives one ends
// it with Free(). A composite owns its sub-orders; a TOrdreDeclencherException owns its
// exception.
//
// Special authorisations: `aAutorisationsSpeciales` is only carried, from Executer to the
// behaviour and the endpoint that sends it with the order. They grant nothing by themselves on
// the receiving side: the server endpoint decides what a received order may do from the
// connection's authenticated state, never from what the peer claims.
//
// Every order class must be declared (DeclarerMetaInfoClasse) before an order of that class can
// arrive; the object model's classes are declared by EnregistrerOrdresReseau.
//
// Main thread only.

#include <QList>
#include <cstdint>

#include "foundation/kernel/IResultat.h"
#include "foundation/kernel/KrExceptions.h"
#include "objectmodel/orders/ComportementsCS.h"
#include "objectmodel/tables/IBaseDeDonnees.h"
#include "objectmodel/orders/IInterlocuteur.h"
#include "objectmodel/serialisation/ModesSerialisation.h"
#include "objectmodel/serialisation/Serializable.h"

KR_RESOURCESTRING(OrdreReseau_RS_ErreurAbstraite, "Erreur abstraite");
KR_RESOURCESTRING(OrdreReseau_RS_NombreSousOrdres_D,
                  "Erreur de lecture du flux : nombre de sous-ordres invalide (%d).");
KR_RESOURCESTRING(OrdreReseau_RS_ImbricationComposee_D,
                  "Erreur de lecture du flux : plus de %d commandes composées imbriquées.");
KR_RESOURCESTRING(OrdreReseau_RS_OrdreRefuse_S, "Ordre réseau refusé : \"%s\" n'est valide qu'en réponse.");
KR_RESOURCESTRING(OrdreReseau_RS_ExceptionManquante, "Erreur de lecture du flux : exception manquante.");

// Traiter of an order class that does not override it throws EAbstractError (KrExceptions.h).

class TOrdreReseau : public TSerializable,
                     public virtual IComportementLocal,
                     public virtual IFSModeRequete,
                     public virtual IFSModeReponse {
  KR_SERIALIZABLE(TOrdreReseau, TSerializable,
                  ProprieteDe<IPtr<IResultat>>("ResultatTraiter", 0, true, "IResultat"))

 public:
  // The virtual constructor: answer expected by default True, no interlocutor.
  explicit TOrdreReseau(bool libererSurZero = false);
  // Not counted (free-on-zero false), addressed to the interlocutor.
  explicit TOrdreReseau(IInterlocuteur* interlocuteur);
  ~TOrdreReseau() override;
  KR_INTERFACES(TSerializable, IComportementLocal, IFSModeRequete, IFSModeReponse)

  // Attaches one instantiator only, a TInstanciateurOrdreReseau under IInstanciateur.
  static void DeclarerInstanciateurs(const TClasseObjetSerialisable& classe, IInterfaceExtensible* meta);

  // The sending side's entry point. With no behaviour the interlocutor's default is used; with
  // neither, nil. The answer-expected flag is True for the time of the call when the default
  // flag is or the behaviour is synchronous, and restored afterwards.
  virtual IPtr<IResultat> Executer(const TComportementCS* comportement, int32_t aAutorisationsSpeciales = 0);
  // AvantTraiter, Traiter, the result kept as ResultatTraiter, ApresTraiter.
  IPtr<IResultat> TraiterLocalement() override;
  // Called on the order read from an asynchronous answer: nil here.
  virtual IPtr<IResultat> TraiterReponse();

  void SerialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void SerialiserReponse(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserReponse(IFormatter* formatter, TClasseFormat format) override;

  [[nodiscard]] IPtr<IResultat> ResultatTraiter();
  void SetResultatTraiter(const IPtr<IResultat>& resultat);

  [[nodiscard]] const IPtr<IInterlocuteur>& Interlocuteur() const { return FInterlocuteur; }
  void SetInterlocuteur(const IPtr<IInterlocuteur>& interlocuteur) { FInterlocuteur = interlocuteur; }
  [[nodiscard]] uint32_t IdentConnexionEmetteur() const { return FIdentConnexionEmetteur; }
  void SetIdentConnexionEmetteur(uint32_t ident) { FIdentConnexionEmetteur = ident; }
  [[nodiscard]] bool ReponseAttendueParDefaut() const { return FReponseAttendueParDefaut; }
  void SetReponseAttendueParDefaut(bool attendue) { FReponseAttendueParDefaut = attendue; }
  // The flag written with the request, and the one a receiver reads.
  [[nodiscard]] bool ReponseAttendue() const { return FReponseAttendue; }
  void SetReponseAttendue(bool attendue) { FReponseAttendue = attendue; }

 protected:
  // The order's work on the receiving side: EAbstractError here.
  virtual IPtr<IResultat> Traiter();
  // Whether parameter `position` is written in the request (every one but 0) / the response
  // (0 only); a descendant may change the format class used for it.
  virtual bool ParametreDansRequete(qsizetype position, const TCustomFormatSerialisation*& format);
  virtual bool ParametreDansReponse(qsizetype position, const TCustomFormatSerialisation*& format);
  virtual void AvantTraiter() {}
  virtual void ApresTraiter() {}

 private:
  // Reads ResultatTraiter in complete form, its object checked to be a result.
  void LireResultatTraiter(IFormatter* formatter, TClasseFormat format);

  IPtr<IInterlocuteur> FInterlocuteur;
  uint32_t FIdentConnexionEmetteur = 0;
  bool FReponseAttendueParDefaut = true;
  bool FReponseAttendue = false;
};

// Creates a received order: free-on-zero false, no interlocutor.
class TInstanciateurOrdreReseau : public TCustomInstanciateur {
 public:
  explicit TInstanciateurOrdreReseau(const TClasseObjetSerialisable& classe) : FClasse(classe) {}
  TObjetInterfacable* Instancier() override;

 private:
  const TClasseObjetSerialisable& FClasse;
};

// A command: expects an answer only when sent synchronously.
class TCommandeReseau : public TOrdreReseau {
  KR_SERIALIZABLE(TCommandeReseau, TOrdreReseau)

 public:
  using TOrdreReseau::TOrdreReseau;
  // Answer expected by default False.
  explicit TCommandeReseau(IInterlocuteur* interlocuteur);
};

// The common base of notification commands.
class TNotificationReseau : public TCommandeReseau {
  KR_SERIALIZABLE(TNotificationReseau, TCommandeReseau)

 public:
  using TCommandeReseau::TCommandeReseau;
};

// A request, which runs in this process when it addresses a base held here.
class TRequeteReseau : public TOrdreReseau {
  KR_SERIALIZABLE(TRequeteReseau, TOrdreReseau)

 public:
  using TOrdreReseau::TOrdreReseau;
  // With no behaviour, a base that answers EstSecondaire makes the request local.
  IPtr<IResultat> Executer(const TComportementCS* comportement, int32_t aAutorisationsSpeciales = 0) override;
  // The base the request addresses: nil here.
  virtual IPtr<IBaseDeDonnees> GetBaseDeDonnees() { return {}; }
};

// A list of sub-orders executed in order in the receiving process. Its request form adds the
// count (Integer) and each sub-order in request form; its response is its class name alone.
class TCommandeReseauComposee : public TCommandeReseau {
  KR_SERIALIZABLE(TCommandeReseauComposee, TCommandeReseau)

 public:
  // Composites nested deeper than this in a stream are refused.
  static constexpr int ProfondeurMaxComposees = 32;

  explicit TCommandeReseauComposee(bool libererSurZero = false);
  TCommandeReseauComposee(bool reponseAttendueParDefaut, IInterlocuteur* interlocuteur);
  ~TCommandeReseauComposee() override;

  // Appends the sub-order, which the list then owns.
  void Ajouter(TOrdreReseau* sousOrdre);
  [[nodiscard]] const QList<TOrdreReseau*>& SousOrdres() const { return FSousOrdres; }

  void SerialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  // A new list replaces the current one; the count is checked against the bytes left and an
  // exception order (valid only as an answer) is refused as a sub-order.
  void DeserialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void SerialiserReponse(IFormatter*, TClasseFormat) override {}
  void DeserialiserReponse(IFormatter*, TClasseFormat) override {}

 protected:
  // Each sub-order locally; nil when none gives a result, else an error with an empty message
  // whose children are the sub-orders' results.
  IPtr<IResultat> Traiter() override;

 private:
  void Vider();
  QList<TOrdreReseau*> FSousOrdres;
};

// Carries an exception back to the sender; valid only as an answer.
class TOrdreDeclencherException : public TCommandeReseau {
  KR_SERIALIZABLE(TOrdreDeclencherException, TCommandeReseau)

 public:
  explicit TOrdreDeclencherException(bool libererSurZero = false);
  // Carries a copy of the exception (a serialisable one keeps its class; any other becomes an
  // EExceptionSerialisable with its message).
  TOrdreDeclencherException(const std::exception& exception, IInterlocuteur* interlocuteur);
  ~TOrdreDeclencherException() override;

  // Sets the result to nil and raises the exception (a copy, of its own class).
  IPtr<IResultat> TraiterReponse() override;
  [[nodiscard]] EExceptionSerialisable* ExceptionPortee() const { return FException; }

  void SerialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void SerialiserReponse(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserReponse(IFormatter* formatter, TClasseFormat format) override;

 protected:
  IPtr<IResultat> Traiter() override;

 private:
  [[noreturn]] void Declencher();
  void EcrireException(IFormatter* formatter, TClasseFormat format);
  // Reads the exception, checked to be an EExceptionSerialisable, marked as come from a peer.
  void LireException(IFormatter* formatter, TClasseFormat format);
  EExceptionSerialisable* FException = nullptr;
};

// Declares the order classes of the object model.
void EnregistrerOrdresReseau();
