#pragma once
// Behaviours: how a network order (OrdreReseau.h) reaches its interlocutor. A behaviour is a
// class used through its class operation, never instantiated: its descriptor
// (`TComportementSynchrone::Classe()`) is what TOrdreReseau::Executer receives.
//   - TComportementSynchrone: the interlocutor's IComportementSynchrone sends the order and
//     waits for its answer;
//   - TComportementAsynchrone: the interlocutor's IComportementAsynchrone sends it without
//     waiting;
//   - TComportementLocal: the order runs in this process (TraiterLocalement).
// A behaviour never raises its own failures: they are returned as error results (TErreur).
// Exceptions raised by the interlocutor's sending pass through unchanged.

#include <cstdint>

#include "foundation/kernel/IResultat.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/meta/Classe.h"
#include "objectmodel/orders/IInterlocuteur.h"

KR_RESOURCESTRING(ComportementsCS_RS_ComportementNonImplemente_S,
                  "Le comportement client serveur %s n'est pas implémenté par la classe");
KR_RESOURCESTRING(ComportementsCS_RS_PasUnOrdreReseau_S, "L'objet de classe %s n'est pas un TOrdreReseau");
KR_RESOURCESTRING(ComportementsCS_RS_TraitementObsolete_S,
                  "Le traitement des ordres réseau par l'ordre lui-même (comportement %s) est obsolète");

class TOrdreReseau;

// Marker interface of the behaviour interfaces.
class IComportementCS : public virtual IInterface {
 public:
  KR_INTERFACE("{031A1462-D7F3-4FF9-9566-1D3F30E4EDA5}");
};

// Offered by an interlocutor that sends an order and waits for its answer: the order's result
// (ResultatTraiter of the answered order), or an error result when it cannot send. Exceptions
// sent back by the peer are raised from it.
class IComportementSynchrone : public virtual IComportementCS {
 public:
  KR_INTERFACE("{0AE82C36-8AF5-41E1-84AA-1FBB65383F4D}");
  virtual IPtr<IResultat> Traiter(TOrdreReseau* ordre, int32_t aAutorisationsSpeciales) = 0;
};

// Offered by an interlocutor that sends an order without waiting: nil, or an error result
// when it cannot send. An order that expects an answer stays pending; its answer goes to
// TraiterReponse.
class IComportementAsynchrone : public virtual IComportementCS {
 public:
  KR_INTERFACE("{1D9F4BD9-D2A7-47D6-AA38-51750D1E6469}");
  virtual IPtr<IResultat> Traiter(TOrdreReseau* ordre, int32_t aAutorisationsSpeciales) = 0;
};

// Execution in this process; implemented by TOrdreReseau.
class IComportementLocal : public virtual IComportementCS {
 public:
  KR_INTERFACE("{388BA9D1-8568-4F44-BC4B-4B18DEDAA09C}");
  virtual IPtr<IResultat> TraiterLocalement() = 0;
};

// The abstract behaviour. Descriptors are static constants.
class TComportementCS : public TClasse {
 public:
  static const TClasse& Classe();
  // Hands the order (any object; a TOrdreReseau is expected) to the interlocutor, or runs it.
  [[nodiscard]] virtual IPtr<IResultat> Traiter(IInterface* ordre, IInterlocuteur* interlocuteur,
                                                int32_t aAutorisationsSpeciales) const = 0;

 protected:
  using TClasse::TClasse;
  ~TComportementCS() = default;
};

class TComportementSynchrone final : public TComportementCS {
 public:
  static const TComportementSynchrone& Classe();
  IPtr<IResultat> Traiter(IInterface* ordre, IInterlocuteur* interlocuteur,
                          int32_t aAutorisationsSpeciales) const override;

 private:
  using TComportementCS::TComportementCS;
};

class TComportementAsynchrone final : public TComportementCS {
 public:
  static const TComportementAsynchrone& Classe();
  IPtr<IResultat> Traiter(IInterface* ordre, IInterlocuteur* interlocuteur,
                          int32_t aAutorisationsSpeciales) const override;

 private:
  using TComportementCS::TComportementCS;
};

class TComportementLocal final : public TComportementCS {
 public:
  static const TComportementLocal& Classe();
  // The interlocutor and the special authorisations are not used.
  IPtr<IResultat> Traiter(IInterface* ordre, IInterlocuteur* interlocuteur,
                          int32_t aAutorisationsSpeciales) const override;

 private:
  using TComportementCS::TComportementCS;
};
