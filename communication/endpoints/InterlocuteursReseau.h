#pragma once
// The network interlocutors: the parties orders are sent to through an endpoint
// (ICommuniquantReseau). Each offers the synchronous and the asynchronous behaviour
// (ComportementsCS.h): the order goes to its endpoint over UDP (mode 0) or TCP (mode 1), to the
// addressee the interlocutor names. An endpoint without an active TCP transport (whatever the
// mode) sends nothing: the result is the error "Tentative d'envoi sur connexion close".
//
//   - TInterlocuteurClient: one endpoint, asynchronous by default;
//   - TInterlocuteurClientUnique: one connection of a server endpoint (GE_Unique, its ident),
//     made on the fly to answer that connection;
//   - TInterlocuteurServeur: the server behind one or more client endpoints (the first whose
//     TCP transport is active carries the orders), synchronous by default; it follows the
//     client endpoints' TEvenementCommunicationClient for its connection ident, and loads the
//     server's default proxy list on first demand (dropped when the connection goes down). The
//     invoker of that list holds the interlocutor uncounted (the interlocutor owns the list):
//     it is forgotten when the list is dropped and when the interlocutor goes, after which a
//     call through a proxy kept from the list raises instead of reaching a freed interlocutor.
//
// Interlocutors free themselves with their last reference. Main thread only.

#include <cstdint>
#include <vector>

#include "communication/endpoints/I_CommuniquantReseau.h"
#include "foundation/kernel/MulticastEvent.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/orders/ComportementsCS.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "objectmodel/orders/OrdreInvocationService.h"
#include "objectmodel/orders/ParametresServiceInvocable.h"

KR_RESOURCESTRING(InterlocuteursReseau_RS_ConnexionClose, "Tentative d'envoi sur connexion close");

// The client type under which a server interlocutor fetches the server's proxies.
inline constexpr uint32_t TypeDeClientChargementProxies = 2147483647;

class IInterlocuteurReseau : public virtual IInterlocuteur {
 public:
  KR_INTERFACE("{15410B8F-CC05-4502-9145-121E290C774E}");
  // The endpoint's transport of the interlocutor's mode is active.
  virtual bool EstActif() = 0;
  virtual bool ModeExclusif() = 0;
  [[nodiscard]] virtual IPtr<ICommuniquantReseau> Communiquant() = 0;
};

class IInterlocuteurServeur : public virtual IInterlocuteurReseau {
 public:
  KR_INTERFACE("{6C2C21FA-D26E-498E-9326-4F05CA428523}");
  [[nodiscard]] virtual int32_t GetIdentConnexion() = 0;
  virtual void SetIdentConnexion(int32_t aIdent) = 0;
};

class TInterlocuteurReseau;

// The asynchronous behaviour of a network interlocutor, a part of it (counted and queried
// through it): the two behaviour interfaces share their operation's signature.
class TEnvoiAsynchroneReseau final : public virtual IComportementAsynchrone {
 public:
  explicit TEnvoiAsynchroneReseau(TInterlocuteurReseau& aProprietaire) : FProprietaire(aProprietaire) {}
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override;
  int32_t _Release() override;
  IPtr<IResultat> Traiter(TOrdreReseau* aOrdre, int32_t aAutorisationsSpeciales) override;

 private:
  TInterlocuteurReseau& FProprietaire;
};

class TInterlocuteurReseau : public TInterlocuteur,
                             public virtual IInterlocuteurReseau,
                             public virtual IComportementSynchrone {
 public:
  TInterlocuteurReseau(int32_t aIdentifiant, const TComportementCS* aComportementParDefaut, uint8_t aMode);

  [[nodiscard]] uint8_t Mode() const { return FMode; }
  bool EstActif() override;
  bool ModeExclusif() override;
  // Synchronous sending (IComportementSynchrone).
  IPtr<IResultat> Traiter(TOrdreReseau* aOrdre, int32_t aAutorisationsSpeciales) override;
  // Asynchronous sending (IComportementAsynchrone).
  IPtr<IResultat> TraiterAsynchrone(TOrdreReseau* aOrdre, int32_t aAutorisationsSpeciales);

  bool ObtenirInterface(const TGUID& iid, void** obj) override;

 protected:
  // The addressee of the orders sent to this interlocutor.
  virtual TypeInfosEchange Destinataire(int32_t aOptions) = 0;

 private:
  IPtr<IResultat> Envoyer(bool aSynchrone, TOrdreReseau* aOrdre, int32_t aAutorisationsSpeciales);

  uint8_t FMode;
  TEnvoiAsynchroneReseau FEnvoiAsynchrone{*this};
};

class TInterlocuteurClient : public TInterlocuteurReseau {
 public:
  TInterlocuteurClient(int32_t aIdentifiant, uint8_t aMode, const IPtr<ICommuniquantReseau>& aCommuniquant);
  ~TInterlocuteurClient() override;
  IPtr<ICommuniquantReseau> Communiquant() override { return FCommuniquant; }

 private:
  IPtr<ICommuniquantReseau> FCommuniquant;
};

class TInterlocuteurClientUnique : public TInterlocuteurClient {
 public:
  TInterlocuteurClientUnique(int32_t aIdentifiant, const IPtr<ICommuniquantReseau>& aCommuniquant, uint8_t aMode,
                             int32_t aIdentConnexion);
  [[nodiscard]] int32_t IdentConnexion() const { return FIdentConnexion; }

 protected:
  TypeInfosEchange Destinataire(int32_t) override { return {FIdentConnexion, GE_Unique}; }

 private:
  int32_t FIdentConnexion;
};

class TInterlocuteurServeur : public TInterlocuteurReseau, public virtual IInterlocuteurServeur {
 public:
  TInterlocuteurServeur(int32_t aIdentifiant, std::vector<IPtr<ICommuniquantReseau>> aCommuniquants,
                        uint32_t aTypeDeClient, TMulticastEventsManager* aEvenements);
  ~TInterlocuteurServeur() override;
  KR_INTERFACES(TInterlocuteurReseau, IInterlocuteurServeur)

  [[nodiscard]] uint32_t TypeDeClient() const { return FTypeDeClient; }
  int32_t GetIdentConnexion() override { return FIdentConnexion; }
  void SetIdentConnexion(int32_t aIdent) override { FIdentConnexion = aIdent; }
  // The first endpoint whose TCP transport is active; null when none is.
  IPtr<ICommuniquantReseau> Communiquant() override;
  // The stored default list; without one and with an active endpoint, the server's default
  // list fetched now (none when the fetch fails).
  TListeProxiesServicesInvocables* ListeProxiesParDefaut() override;
  // The handler of the client endpoints' TEvenementCommunicationClient.
  void ChangementCommunication(ICommuniquantReseau* aClient, TypeEvenementCommunicationClient aEvenement,
                               int32_t aIdentLocal, int32_t aIdentConnexion);

 protected:
  TypeInfosEchange Destinataire(int32_t) override { return {FIdentConnexion, GE_Unique}; }

 private:
  void OublierInvocateurListeParDefaut();

  std::vector<IPtr<ICommuniquantReseau>> FCommuniquants;
  IPtr<TNetInvocateurService> FInvocateurListeParDefaut;  // the invoker of the list loaded here
  int32_t FIdentConnexion = 0;
  uint32_t FTypeDeClient;
  TMulticastEventsManager* FEvenements;
};

[[nodiscard]] IPtr<IInterlocuteur> CreerInterlocuteurClientUnique(int32_t aIdentifiant,
                                                                  const IPtr<ICommuniquantReseau>& aCommuniquant,
                                                                  uint8_t aMode, int32_t aIdentConnexion);
[[nodiscard]] IPtr<IInterlocuteur> CreerInterlocuteurServeur(int32_t aIdentifiant,
                                                             std::vector<IPtr<ICommuniquantReseau>> aCommuniquants,
                                                             uint32_t aTypeDeClient,
                                                             TMulticastEventsManager* aEvenements);
