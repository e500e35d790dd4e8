#pragma once
// A loop-back interlocutor for network orders: what it is asked to send goes through the
// whole life of an order in this process. The order is written in request form, read back on
// a "receiving side" (ReceptionOrdres::RecevoirRequete, which finds the receiving interlocutor
// of the connection in a manager of its own), executed there, and its answer, when one is
// expected, is read back as the sender would (LireReponseSynchrone / TraiterReponseAsynchrone).
// Every request and answer is kept, in order, for the tests to look at.

#include <QByteArray>
#include <QHash>
#include <QList>

#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/orders/ComportementsCS.h"
#include "objectmodel/orders/IGestionnaireInterlocuteurs.h"
#include "objectmodel/orders/Interlocuteur.h"

// The common interlocutor, as the receiving side's stand-in for a connection.
class TInterlocuteurSimple : public TInterlocuteur {
 public:
  explicit TInterlocuteurSimple(int32_t id, const TComportementCS* defaut = nullptr) : TInterlocuteur(id, defaut) {}
};

// A manager of interlocutors by id, as the communication layer's.
class TGestionnaireInterlocuteursTest : public TObjetInterfacable,
                                        public virtual IGestionnaireInterlocuteurs {
 public:
  TGestionnaireInterlocuteursTest() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IGestionnaireInterlocuteurs)
  void EnregistrerInterlocuteur(const QList<int32_t>& ids,
                                const IPtr<IInterlocuteur>& interlocuteur) override;
  bool ChercherInterlocuteur(int32_t id, IPtr<IInterlocuteur>& interlocuteur) override;
  void ViderInterlocuteurs() override { FInterlocuteurs.clear(); }

 private:
  QHash<int32_t, IPtr<IInterlocuteur>> FInterlocuteurs;
};

class TInterlocuteurBouclage;

// The asynchronous side of the loop-back (the two interfaces have the same operation): a part
// of the interlocutor, counted and queried through it.
class TEnvoiAsynchroneBouclage final : public virtual IComportementAsynchrone {
 public:
  explicit TEnvoiAsynchroneBouclage(TInterlocuteurBouclage& proprietaire) : FProprietaire(proprietaire) {}
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override;
  int32_t _Release() override;
  IPtr<IResultat> Traiter(TOrdreReseau* ordre, int32_t aAutorisationsSpeciales) override;

 private:
  TInterlocuteurBouclage& FProprietaire;
};

class TInterlocuteurBouclage : public TObjetInterfacable,
                               public virtual IInterlocuteur,
                               public virtual IComportementSynchrone {
 public:
  // `synchrone` / `asynchrone`: whether the interlocutor offers that way of sending.
  explicit TInterlocuteurBouclage(uint32_t id = 7, const TComportementCS* defaut = nullptr,
                                  bool synchrone = true, bool asynchrone = true);
  ~TInterlocuteurBouclage() override;

  int32_t GetIdentifiant() override { return static_cast<int32_t>(FId); }
  const TComportementCS* GetComportementParDefaut() override { return FDefaut; }
  IPtr<IResultat> Traiter(TOrdreReseau* ordre, int32_t aAutorisationsSpeciales) override;

  // Asynchronous sending (IComportementAsynchrone, through TEnvoiAsynchroneBouclage).
  IPtr<IResultat> TraiterAsynchrone(TOrdreReseau* ordre, int32_t aAutorisationsSpeciales);

  // The bytes sent, in order, and the answers the receiving side sent back.
  QList<QByteArray> Requetes;
  QList<QByteArray> Reponses;
  QList<int32_t> Autorisations;
  // The interlocutor that stands for this connection on the receiving side.
  [[nodiscard]] const IPtr<IInterlocuteur>& Recepteur() const { return FRecepteur; }
  // Exceptions the receiving side raised again after answering (the server must stop).
  int ArretsServeur = 0;
  // What the receiving side does when it cannot read: answer by default.
  bool ReponseParDefaut = true;

  bool ObtenirInterface(const TGUID& iid, void** obj) override;

 private:
  // Sends the bytes to the receiving side; the answer when there is one.
  bool Envoyer(const QByteArray& requete, QByteArray& reponse);

  uint32_t FId;
  const TComportementCS* FDefaut;
  bool FSynchrone;
  bool FAsynchrone;
  IPtr<IInterlocuteur> FRecepteur;
  IPtr<TGestionnaireInterlocuteursTest> FGestionnaire;
  TEnvoiAsynchroneBouclage FAsynchrone_{*this};
};
