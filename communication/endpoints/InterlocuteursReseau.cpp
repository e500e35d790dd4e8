/*
 * Sends orders through an endpoint, synchronously or not. Both ways meet in Envoyer, which asks
 * the derived class for the endpoint (Communiquant) and the addressee (Destinataire), then passes
 * the order on with the interlocutor's mode. The server interlocutor also listens to the
 * endpoints' events, so its connection ident and its default proxy list follow the state of the
 * connection. It subscribes in its constructor and must unsubscribe before its fields go.
 */
#include "communication/endpoints/InterlocuteursReseau.h"

#include <memory>
#include <utility>

#include "objectmodel/values/Erreur.h"
#include "objectmodel/orders/OrdreInvocationService.h"
#include "objectmodel/orders/ServiceGestionProxies.h"

// --- TEnvoiAsynchroneReseau ---

int32_t TEnvoiAsynchroneReseau::QueryInterface(const TGUID& iid, void** obj) {
  // The owner answers for its part, so a caller holding the asynchronous interface can query its
  // way back to the synchronous one.
  return static_cast<IInterlocuteur&>(FProprietaire).QueryInterface(iid, obj);
}
int32_t TEnvoiAsynchroneReseau::_AddRef() { return static_cast<IInterlocuteur&>(FProprietaire)._AddRef(); }
// The last release frees the owner and, with it, this object, which is one of its fields: nothing
// may touch a member after the call.
int32_t TEnvoiAsynchroneReseau::_Release() { return static_cast<IInterlocuteur&>(FProprietaire)._Release(); }
IPtr<IResultat> TEnvoiAsynchroneReseau::Traiter(TOrdreReseau* aOrdre, int32_t aAutorisationsSpeciales) {
  return FProprietaire.TraiterAsynchrone(aOrdre, aAutorisationsSpeciales);
}

// --- TInterlocuteurReseau ---

TInterlocuteurReseau::TInterlocuteurReseau(int32_t aIdentifiant, const TComportementCS* aComportementParDefaut,
                                           uint8_t aMode)
    : TInterlocuteur(aIdentifiant, aComportementParDefaut), FMode(aMode) {}

bool TInterlocuteurReseau::ObtenirInterface(const TGUID& iid, void** obj) {
  // A cast of this cannot give the interface: a class inheriting both behaviours would have one
  // Traiter for the two. The field that forwards to TraiterAsynchrone is handed out instead.
  if (iid == IComportementAsynchrone::IID) {
    *obj = static_cast<IComportementAsynchrone*>(&FEnvoiAsynchrone);
    // Counted on the owner, where the part's _Release will also take it back.
    _AddRef();
    return true;
  }
  return TInterlocuteur::ObtenirInterface(iid, obj) ||
         ChercherInterfaces<IInterlocuteurReseau, IComportementCS, IComportementSynchrone>(this, iid, obj);
}

// Looks at the transport of the mode only: in UDP mode this can be true while Envoyer still
// refuses because TCP is down. A mode other than the two known ones is never active.
bool TInterlocuteurReseau::EstActif() {
  const IPtr<ICommuniquantReseau> communiquant = Communiquant();
  if (!communiquant) return false;
  if (FMode == ModeEnvoiUdp) return communiquant->EstUdpActif();
  if (FMode == ModeEnvoiTcp) return communiquant->EstTcpActif();
  return false;
}

bool TInterlocuteurReseau::ModeExclusif() {
  const IPtr<ICommuniquantReseau> communiquant = Communiquant();
  return communiquant && communiquant->ModeExclusif();
}

IPtr<IResultat> TInterlocuteurReseau::Traiter(TOrdreReseau* aOrdre, int32_t aAutorisationsSpeciales) {
  return Envoyer(true, aOrdre, aAutorisationsSpeciales);
}

IPtr<IResultat> TInterlocuteurReseau::TraiterAsynchrone(TOrdreReseau* aOrdre, int32_t aAutorisationsSpeciales) {
  return Envoyer(false, aOrdre, aAutorisationsSpeciales);
}

IPtr<IResultat> TInterlocuteurReseau::Envoyer(bool aSynchrone, TOrdreReseau* aOrdre, int32_t aAutorisationsSpeciales) {
  // Keeps this object alive until the result is returned, even if the other references are
  // released during the sending.
  const IPtr<IInterlocuteur> garde(static_cast<IInterlocuteur*>(this));
  // Asked once, so that the check and the sending concern the same endpoint; a server interlocutor
  // could get another one from a second call.
  const IPtr<ICommuniquantReseau> communiquant = Communiquant();
  // Whatever the mode, nothing leaves without a TCP connection.
  if (!communiquant || !communiquant->EstTcpActif())
    return IPtr<IResultat>(Creer<TErreur>(LoadResString(InterlocuteursReseau_RS_ConnexionClose)));
  IPtr<IResultat> resultat;
  const TypeInfosEchange destinataire = Destinataire(aAutorisationsSpeciales);
  if (aSynchrone)
    communiquant->EnvoyerOrdreReseauSynchrone(FMode, destinataire, aOrdre, aAutorisationsSpeciales, resultat);
  else
    communiquant->EnvoyerOrdreReseauAsynchrone(FMode, destinataire, aOrdre, aAutorisationsSpeciales, resultat);
  return resultat;
}

// --- TInterlocuteurClient, TInterlocuteurClientUnique ---

TInterlocuteurClient::TInterlocuteurClient(int32_t aIdentifiant, uint8_t aMode,
                                           const IPtr<ICommuniquantReseau>& aCommuniquant)
    : TInterlocuteurReseau(aIdentifiant, &TComportementAsynchrone::Classe(), aMode), FCommuniquant(aCommuniquant) {}

TInterlocuteurClient::~TInterlocuteurClient() { FCommuniquant = nullptr; }

TInterlocuteurClientUnique::TInterlocuteurClientUnique(int32_t aIdentifiant,
                                                       const IPtr<ICommuniquantReseau>& aCommuniquant, uint8_t aMode,
                                                       int32_t aIdentConnexion)
    : TInterlocuteurClient(aIdentifiant, aMode, aCommuniquant), FIdentConnexion(aIdentConnexion) {}

IPtr<IInterlocuteur> CreerInterlocuteurClientUnique(int32_t aIdentifiant, const IPtr<ICommuniquantReseau>& aCommuniquant,
                                                    uint8_t aMode, int32_t aIdentConnexion) {
  return IPtr<IInterlocuteur>(Creer<TInterlocuteurClientUnique>(aIdentifiant, aCommuniquant, aMode, aIdentConnexion));
}

// --- TInterlocuteurServeur ---

TInterlocuteurServeur::TInterlocuteurServeur(int32_t aIdentifiant,
                                             std::vector<IPtr<ICommuniquantReseau>> aCommuniquants,
                                             uint32_t aTypeDeClient, TMulticastEventsManager* aEvenements)
    : TInterlocuteurReseau(aIdentifiant, &TComportementSynchrone::Classe(), ModeEnvoiTcp),
      FCommuniquants(std::move(aCommuniquants)),
      FTypeDeClient(aTypeDeClient),
      FEvenements(aEvenements) {
  // Subscribed under the identity of this, which the destructor uses to unsubscribe. Without an
  // events manager the ident stays 0 until SetIdentConnexion is called.
  if (FEvenements)
    FEvenements->Event<TEvenementCommunicationClient>().Add(TEvenementCommunicationClient::TEvent::Fonction(
        this, [this](ICommuniquantReseau* c, TypeEvenementCommunicationClient e, int32_t l, int32_t i) {
          ChangementCommunication(c, e, l, i);
        }));
}

TInterlocuteurServeur::~TInterlocuteurServeur() {
  if (FEvenements) {
    // The handler is a lambda, so the object pointer alone identifies it; it must be the one given
    // at the subscription. Removed first, so that no event reaches a half-destroyed object.
    TIdentiteMethode identite;
    identite.Objet = this;
    FEvenements->Event<TEvenementCommunicationClient>().Remove(identite);
  }
  OublierInvocateurListeParDefaut();
  FCommuniquants.clear();
}

void TInterlocuteurServeur::OublierInvocateurListeParDefaut() {
  // The field is emptied before the call, so a repeated call finds null and does nothing; the
  // disconnection, a reload and the destructor can each call this.
  if (const IPtr<TNetInvocateurService> invocateur = std::exchange(FInvocateurListeParDefaut, nullptr))
    invocateur->OublierInterlocuteur();
}

IPtr<ICommuniquantReseau> TInterlocuteurServeur::Communiquant() {
  // The order of the vector is the priority, judged afresh at each call; null entries are skipped.
  for (const IPtr<ICommuniquantReseau>& c : FCommuniquants)
    if (c && c->EstTcpActif()) return c;
  return {};
}

void TInterlocuteurServeur::ChangementCommunication(ICommuniquantReseau* aClient,
                                                    TypeEvenementCommunicationClient aEvenement, int32_t aIdentLocal,
                                                    int32_t aIdentConnexion) {
  bool sien = false;
  // The events manager may serve other endpoints too: their events are recognised by pointer and
  // ignored.
  for (const IPtr<ICommuniquantReseau>& c : FCommuniquants) sien = sien || c.get() == aClient;
  if (!sien) return;
  // Only local ident 0 counts: an event (0, 57) makes 57 the addressee of the next orders, (4, 58)
  // changes nothing.
  if (aEvenement == ECC_CommunicationPrete && aIdentLocal == 0) {
    FIdentConnexion = aIdentConnexion;
  } else if (aEvenement == ECC_DeconnexionTCP) {
    SetListeProxiesParDefaut(nullptr);
    OublierInvocateurListeParDefaut();
    FIdentConnexion = 0;
  }
}

TListeProxiesServicesInvocables* TInterlocuteurServeur::ListeProxiesParDefaut() {
  // A stored list is returned even without an active endpoint. The pointer is borrowed: a
  // disconnection destroys the list behind it.
  if (TListeProxiesServicesInvocables* liste = TInterlocuteurReseau::ListeProxiesParDefaut()) return liste;
  if (!Communiquant()) return nullptr;
  const IPtr<TNetInvocateurService> invocateur =
      CreerInvocateurServiceProprietaire(static_cast<IInterlocuteur*>(this), TGUID{}, TypeDeClientChargementProxies);
  invocateur->SetOptions(static_cast<int32_t>(FTypeDeClient));
  try {
    // Filled apart and stored only once complete: an exception frees the partial list and leaves
    // none stored, so the next call tries again.
    auto liste = std::make_unique<TListeProxiesServicesInvocables>();
    ChargerProxiesDistants(*liste, IPtr<IInvocateurService>(invocateur));
    SetListeProxiesParDefaut(std::move(liste));
  } catch (const std::exception&) {
    invocateur->OublierInterlocuteur();
    return nullptr;  // not reported: the caller finds no list
  }
  // An invoker still held from an earlier list must be told before the field is overwritten, since
  // nothing here could reach it afterwards.
  OublierInvocateurListeParDefaut();
  FInvocateurListeParDefaut = invocateur;
  return TInterlocuteurReseau::ListeProxiesParDefaut();
}

IPtr<IInterlocuteur> CreerInterlocuteurServeur(int32_t aIdentifiant, std::vector<IPtr<ICommuniquantReseau>> aCommuniquants,
                                               uint32_t aTypeDeClient, TMulticastEventsManager* aEvenements) {
  return IPtr<IInterlocuteur>(
      Creer<TInterlocuteurServeur>(aIdentifiant, std::move(aCommuniquants), aTypeDeClient, aEvenements));
}
