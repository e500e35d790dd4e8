#pragma once
// What the network interlocutors ask of an endpoint: send an order to an addressee over UDP
// (mode 0) or TCP (mode 1), waiting for its answer or not, and the state of its transports.
// Implemented by TKrClientServeur (KrClientServeur.h).

#include <netinet/in.h>

#include <cstdint>

#include "communication/frames/ProtocoleTrames.h"
#include "foundation/kernel/IResultat.h"
#include "foundation/kernel/Interfaces.h"
#include "foundation/kernel/MulticastEvent.h"

class TOrdreReseau;

inline constexpr uint8_t ModeEnvoiUdp = 0;
inline constexpr uint8_t ModeEnvoiTcp = 1;

class ICommuniquantReseau : public virtual IInterface {
 public:
  KR_INTERFACE("{9ED433DF-DEEB-47A2-A762-50FB163D5590}");
  // Sends and waits for the answer: the order's result, an error result, or the peer's
  // exception raised again.
  virtual void EnvoyerOrdreReseauSynchrone(uint8_t aMode, const TypeInfosEchange& aDestinataire,
                                           TOrdreReseau* aOrdre, int32_t aAutorisationsSpeciales,
                                           IPtr<IResultat>& aResultat) = 0;
  // Sends without waiting; the answer, when one is expected, goes to the order's TraiterReponse.
  virtual void EnvoyerOrdreReseauAsynchrone(uint8_t aMode, const TypeInfosEchange& aDestinataire,
                                            TOrdreReseau* aOrdre, int32_t aAutorisationsSpeciales,
                                            IPtr<IResultat>& aResultat) = 0;
  virtual bool EstUdpActif() = 0;
  virtual bool EstTcpActif() = 0;
  virtual bool ModeExclusif() = 0;
};

// Offered by an order that needs to know the endpoint it arrived on and the sender's address;
// the endpoint gives both before the order runs.
class IOrdreReseauConnecte : public virtual IInterface {
 public:
  KR_INTERFACE("{456E8CAD-84E5-468C-91D0-CB7BE6FAA85B}");
  virtual void DefinirCommuniquant(ICommuniquantReseau* aCommuniquant) = 0;
  virtual void DefinirAdresseDistante(const sockaddr_in& aAdresse) = 0;
};

// What a client endpoint tells the interlocutors of its server through its events manager.
enum TypeEvenementCommunicationClient : uint8_t {
  ECC_ChangementServeursPresents = 0,
  ECC_CommunicationPrete = 1,  // AIdentLocal 0: the endpoint's own connection
  ECC_DeconnexionTCP = 2,
};

// (AClient, AEvenement, AIdentLocal, AIdentConnexion)
struct TEvenementCommunicationClient
    : TTypeEvenement<ICommuniquantReseau*, TypeEvenementCommunicationClient, int32_t, int32_t> {};
