/*
 * Gives a communication endpoint its two transports, one UDP and one TCP, and the sending and
 * receiving of orders over them. Transport callbacks are routed either to virtual methods, which a
 * derived endpoint extends, or straight to optional handlers set by the program. An outgoing order
 * is written to bytes and sent; when an answer is expected and the endpoint keeps a queue, the
 * order also joins that queue, and answers are paired with it from the front, in sending order. A
 * synchronous send runs the event loop until its answer or the loss of the connection raises a
 * flag, so other code runs during it. Since that code may even free the endpoint, a shared
 * liveness flag is tested before members are used again.
 */
#include "communication/endpoints/KrClientServeur.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/time/Horloge.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/meta/MetaInfo.h"
#include "objectmodel/orders/ReceptionOrdres.h"

namespace {

// The function-local static is built at the first call, so the supplier can be set at any moment
// of the program's start. One supplier serves every endpoint of the process.
TKrClientServeur::TFournisseurIndicateurAttente& Fournisseur() {
  static TKrClientServeur::TFournisseurIndicateurAttente fournisseur;
  return fournisseur;
}

// Shared by the whole process, like the supplier above. The routine returns the function that
// undoes its effect, which AttendreReponse calls once the wait is over.
TKrClientServeur::TDesactivationFenetres& Desactivation() {
  static TKrClientServeur::TDesactivationFenetres routine;
  return routine;
}

// The meta-information name of an order's class, as it is sent with the order.
TypeChaineCourte128 NomClasseOrdre(TOrdreReseau* aOrdre) {
  // ClasseOrdreParNom finds a received order's class through the meta-information registry, hence
  // the registry's name comes first; the type's own name is used only for an order without
  // meta-information.
  const IPtr<IMetaInfoClasse> meta = aOrdre->GetMetaInfoClasse();
  return TypeChaineCourte128::De(meta ? meta->GetNom() : aOrdre->ClasseType().Nom());
}

}  // namespace

// Replaces the supplier for all endpoints at once. An empty function removes it: a TKrClient then
// waits without an indicator, because it tests the supplier for emptiness.
void TKrClientServeur::DefinirFournisseurIndicateurAttente(TFournisseurIndicateurAttente aFournisseur) {
  Fournisseur() = std::move(aFournisseur);
}

const TKrClientServeur::TFournisseurIndicateurAttente& TKrClientServeur::FournisseurIndicateurAttente() {
  return Fournisseur();
}

void TKrClientServeur::DefinirDesactivationFenetres(TDesactivationFenetres aRoutine) {
  Desactivation() = std::move(aRoutine);
}

TKrClientServeur::TKrClientServeur() : TObjetInterfacable(false) {
  // The timer only wakes the event loop while a synchronous send waits.
  FTimerAttente.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(this, [](TMinuterie*) {}));
  // The registration hands out this object's address, so the destructor must undo it.
  InscrireChangementsBaseUtilisateurs(true);
}

// The liveness flag falls first: a send or a wait still on the call stack holds its own reference
// to it and learns from it that no member may be touched. The registrations go next, so that no
// user-base change reaches an endpoint half taken down. Any transport callback that fires from
// here on runs this class's versions of the virtual methods, the derived part being destroyed
// already.
TKrClientServeur::~TKrClientServeur() {
  *FVivant = false;
  InscrireChangementsBaseUtilisateurs(false);
  if (FCommunicationUdp) FCommunicationUdp->Desactiver(MDA_Aucun, false);
  if (FCommunicationTcp) FCommunicationTcp->Desactiver(MDA_Aucun, false);
  FCommunicationUdp.reset();
  FCommunicationTcp.reset();
  FTimerAttente.Arreter();
  ViderOrdresEnAttente();
}

// Transports -------------------------------------------------------------------------------

void TKrClientServeur::DefinirCommunicationUdp(std::unique_ptr<TCommunicationUdp> aTransport) {
  // Takes ownership; the previous transport is destroyed by the assignment. A null pointer just
  // removes it. The new transport is wired at once, through a virtual method, so a derived class
  // can add its own callbacks.
  FCommunicationUdp = std::move(aTransport);
  if (FCommunicationUdp) ConfigurerCommunicationUdp();
}

void TKrClientServeur::DefinirCommunicationTcp(std::unique_ptr<TCommunicationTcp> aTransport) {
  FCommunicationTcp = std::move(aTransport);
  if (FCommunicationTcp) ConfigurerCommunicationTcp();
}

void TKrClientServeur::ConfigurerCommunicationUdp() {
  TCommunicationUdp& udp = *FCommunicationUdp;
  // A missing handler counts as consent: the left operand is then true and nothing is called. The
  // other activation and deactivation requests follow the same rule.
  udp.SurRequeteActivation = [this](TCommunicationIp*) {
    return !SurRequeteActivationUdp || SurRequeteActivationUdp(this);
  };
  udp.SurRequeteDesactivation = [this](TCommunicationIp*) {
    return !SurRequeteDesactivationUdp || SurRequeteDesactivationUdp(this);
  };
  udp.SurActivation = [this](TCommunicationIp*) {
    if (SurActivationUdp) SurActivationUdp(this);
  };
  udp.SurDesactivation = [this](TCommunicationIp*) {
    if (SurDesactivationUdp) SurDesactivationUdp(this);
  };
  // Nobody logs in over UDP: an order is answered with an exception order, never run.
  udp.SurReceptionOrdreReseauRefuse = [this](const sockaddr_in&, const TypeInfosEchange& aExpediteur,
                                             const TypeChaineCourte128&, int32_t, int32_t, const uint8_t* aDonnees,
                                             uint32_t aTaille) { RepondreOrdreUdpRefuse(aExpediteur, aDonnees, aTaille); };
  udp.SurReceptionReponseOrdreReseau = [this](const TypeInfosEchange& aInfos, const TypeChaineCourte128& aNom,
                                              const uint8_t* aDonnees, uint32_t aTaille) {
    ReceptionReponseOrdreReseauUdp(aInfos, aNom, aDonnees, aTaille);
  };
}

void TKrClientServeur::ConfigurerCommunicationTcp() {
  TCommunicationTcp& tcp = *FCommunicationTcp;
  tcp.SurRequeteActivation = [this](TCommunicationIp*) {
    return !SurRequeteActivationTcp || SurRequeteActivationTcp(this);
  };
  tcp.SurRequeteDesactivation = [this](TCommunicationIp*) {
    return !SurRequeteDesactivationTcp || SurRequeteDesactivationTcp(this);
  };
  tcp.SurActivation = [this](TCommunicationIp*) {
    if (SurActivationTcp) SurActivationTcp(this);
  };
  // Goes through the virtual method even when the program set no handler, because DesactivationTcp
  // also has to end a synchronous wait.
  tcp.SurDesactivation = [this](TCommunicationIp* aSender) { DesactivationTcp(aSender); };
  tcp.SurConnexion = [this](TCommunicationTcp* s, int32_t i, int32_t is) { ConnexionServeur(s, i, is); };
  tcp.SurDeconnexion = [this](TCommunicationTcp* s, int32_t i, int32_t is) { DeconnexionServeur(s, i, is); };
  tcp.SurCommunicationPrete = [this](TCommunicationTcp* s, int32_t p, int32_t i) { CommunicationPrete(s, p, i); };
  tcp.OnDeconnexionApplicatif = [this](TCommunicationTcp* s, int32_t i, uint8_t r, double p) {
    DeconnexionApplicatifRecue(s, i, r, p);
  };
  tcp.SurChangementModeExclusif = [this](TCommunicationTcp* s, bool v, uint8_t g, int32_t i, bool val,
                                         TypeActionExclusive a, int32_t d) {
    ChangementModeExclusif(s, v, g, i, val, a, d);
  };
  tcp.SurChangementVerrouModeExclusif = [this](TCommunicationTcp*, bool v, uint8_t g, int32_t i) {
    if (SurChangementVerrouModeExclusif) SurChangementVerrouModeExclusif(this, v, g, i);
  };
  tcp.SurSuppressionInfosDistant = [this](int32_t i, int32_t is) { SuppressionInfosDistant(i, is); };
  // The handler is stored in the very transport it refers to, which is why holding it by reference
  // works after this method has returned.
  tcp.SurReceptionOrdreReseau = [this, &tcp](const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos,
                                             const TypeChaineCourte128& aNom, int32_t aAutorisations,
                                             int32_t aInterlocuteur, const uint8_t* aDonnees, uint32_t aTaille) {
    // The reception record only points at the bytes of the frame. Code that needs them after the
    // call has to copy them.
    ReceptionOrdreReseauTcp({&tcp, aAdresse, aInfos, aNom, aAutorisations, aInterlocuteur, aDonnees, aTaille});
  };
  tcp.SurReceptionReponseOrdreReseau = [this](const TypeInfosEchange& aInfos, const TypeChaineCourte128& aNom,
                                              const uint8_t* aDonnees, uint32_t aTaille) {
    ReceptionReponseOrdreReseauTcp(aInfos, aNom, aDonnees, aTaille);
  };
  // A message that cannot be read as a TypeMessageStr is ignored and still answered with true,
  // like one that was shown.
  tcp.TableOrdres().EnregistrerOrdre(
      CM_ENVOYER_MESSAGE,
      [this](const sockaddr_in&, const TypeInfosEchange& aInfos, uint32_t, const uint8_t* aParametre,
             uint32_t aTaille) {
        TypeMessageStr message;
        if (LireEnregistrement(aParametre, aTaille, message)) return ReceptionMessageDe(aInfos.IdentConnexion, message);
        return true;
      });
}

// The pointer is not owned. It is null for an unknown mode as well as for a transport that was not
// given, so callers test it before use.
TCommunicationIp* TKrClientServeur::Transport(uint8_t aMode) const {
  if (aMode == ModeEnvoiUdp) return FCommunicationUdp.get();
  if (aMode == ModeEnvoiTcp) return FCommunicationTcp.get();
  return nullptr;
}

// Properties -------------------------------------------------------------------------------

void TKrClientServeur::DefinirIdentProfilServeur(uint32_t aIdent) {
  // The change is announced on every call, even when the ident is the one already held; an
  // override of ProfilServeurChange must accept such repeats.
  FIdentProfilServeur = aIdent;
  ProfilServeurChange();
}

void TKrClientServeur::DefinirGenreApplication(TypeGenreProcess aGenre) {
  // The value is kept here and copied into the transports that exist at the time of the call.
  FGenreApplication = aGenre;
  if (FCommunicationUdp) FCommunicationUdp->GenreApplication = aGenre;
  if (FCommunicationTcp) FCommunicationTcp->GenreApplication = aGenre;
}

void TKrClientServeur::DefinirNomApplication(const QString& aNom) {
  // Only the first 10 characters are kept: "ServeurDonnees" becomes "ServeurDon".
  FNomApplication = TypeNomApplication::De(aNom.left(10));
  if (FCommunicationUdp) FCommunicationUdp->NomApplication = FNomApplication;
  if (FCommunicationTcp) FCommunicationTcp->NomApplication = FNomApplication;
}

bool TKrClientServeur::KeepSocketTcpAlive() const {
  return FCommunicationTcp && FCommunicationTcp->KeepSocketTcpAlive();
}

void TKrClientServeur::DefinirKeepSocketTcpAlive(bool aValeur) {
  if (FCommunicationTcp) FCommunicationTcp->DefinirKeepSocketTcpAlive(aValeur);
}

void TKrClientServeur::DefinirPortUdpServeur(const QString& aPort) {
  // The first non-empty port is remembered as the initial one and later calls leave it alone:
  // "5000" then "6000" gives an initial port of "5000" and a current one of "6000". An empty port
  // set first does not count.
  if (FPortUdpServeurInitial.isEmpty()) FPortUdpServeurInitial = aPort;
  SetPortUdpServeur(aPort);
}

void TKrClientServeur::DefinirPortTcpServeur(const QString& aPort) {
  if (FPortTcpServeurInitial.isEmpty()) FPortTcpServeurInitial = aPort;
  SetPortTcpServeur(aPort);
}

void TKrClientServeur::InitialiserPorts() {
  for (TCommunicationIp* transport : {Transport(ModeEnvoiUdp), Transport(ModeEnvoiTcp)}) {
    // An absent transport is skipped, so the ports can be reset before both transports are in
    // place.
    if (!transport) continue;
    transport->PortLocal = QStringLiteral("0");
    transport->PortServeur = QStringLiteral("0");
  }
}

// Activation -------------------------------------------------------------------------------

bool TKrClientServeur::Activer(uint8_t aTransports) {
  // A transport that is asked for but was not given is treated as if it had not been asked for.
  const bool udp = (aTransports & TransportUdp) != 0 && FCommunicationUdp;
  const bool tcp = (aTransports & TransportTcp) != 0 && FCommunicationTcp;
  // Both consents are obtained before anything starts, so that a refusal for TCP does not leave
  // UDP running alone.
  if (udp && SurRequeteActivationUdp && !SurRequeteActivationUdp(this)) return false;
  if (tcp && SurRequeteActivationTcp && !SurRequeteActivationTcp(this)) return false;
  try {
    bool udpActive = true;
    if (udp) udpActive = FCommunicationUdp->Activer(true);
    // When both are asked for, TCP starts only once UDP is up, and UDP is stopped again if TCP
    // then fails: the pair starts together or not at all.
    if (tcp && (!udp || udpActive)) {
      if (!FCommunicationTcp->Activer(true) && udp) FCommunicationUdp->Desactiver(MDA_Aucun, true);
    }
  } catch (...) {
    // An exception takes both transports down by force, including one that was already active
    // before this call, and then goes on to the caller.
    Desactiver(MDA_Aucun, TransportUdp | TransportTcp, true);
    throw;
  }
  // The answer is about the endpoint as a whole, not about the transports asked for: with UDP
  // already running, a TCP start that fails still gives true.
  return EstActif();
}

void TKrClientServeur::Desactiver(uint8_t aRaison, uint8_t aTransports, bool aForce) {
  // Zero stands for both transports.
  if (aTransports == 0) aTransports = TransportUdp | TransportTcp;
  const bool udp = (aTransports & TransportUdp) != 0 && FCommunicationUdp;
  const bool tcp = (aTransports & TransportTcp) != 0 && FCommunicationTcp;
  // Both handlers are heard before either transport is touched, so one refusal leaves everything
  // as it was. Force skips these questions.
  if (!aForce) {
    if (udp && SurRequeteDesactivationUdp && !SurRequeteDesactivationUdp(this)) return;
    if (tcp && SurRequeteDesactivationTcp && !SurRequeteDesactivationTcp(this)) return;
  }
  // A deactivation handler may free this endpoint. The local reference keeps the flag readable
  // afterwards, and the test after the UDP step prevents the use of members that are gone.
  const std::shared_ptr<bool> vivant = FVivant;
  if (udp) FCommunicationUdp->Desactiver(aRaison, aForce);
  if (!*vivant) return;
  // If UDP was to stop but is still active, TCP is left running too, so that a refused
  // deactivation does not cut the endpoint in half.
  if (tcp && (!udp || !FCommunicationUdp->Actif())) FCommunicationTcp->Desactiver(aRaison, aForce);
}

bool TKrClientServeur::EstActif() const {
  return (FCommunicationUdp && FCommunicationUdp->Actif()) || (FCommunicationTcp && FCommunicationTcp->Actif());
}

bool TKrClientServeur::EstUdpActif() { return FCommunicationUdp && FCommunicationUdp->Actif(); }

bool TKrClientServeur::EstTcpActif() { return FCommunicationTcp && FCommunicationTcp->Actif(); }

bool TKrClientServeur::ModeExclusif() { return FCommunicationTcp && FCommunicationTcp->ModeExclusif; }

bool TKrClientServeur::ModeExclusifVerrouille() const {
  return FCommunicationTcp && FCommunicationTcp->ModeExclusifVerrouille;
}

// Without a TCP transport the mode reads as 0, and setting it has no effect.
uint8_t TKrClientServeur::GetModeConnexionTcp() const { return FCommunicationTcp ? FCommunicationTcp->ModeConnexion : 0; }

void TKrClientServeur::SetModeConnexionTcp(uint8_t aMode) {
  if (FCommunicationTcp) FCommunicationTcp->ModeConnexion = aMode;
}

// Transport notifications ------------------------------------------------------------------

void TKrClientServeur::DesactivationTcp(TCommunicationIp*) {
  // Releases AttendreReponse. No answer was stored, so the synchronous send finds FReponse empty
  // and raises the lost-connection exception. The flag is set before the handler runs because the
  // handler may free the endpoint, and nothing is touched after it.
  FAttenteTerminee = true;
  if (SurDesactivationTcp) SurDesactivationTcp(this);
}

void TKrClientServeur::ChangementModeExclusif(TCommunicationTcp*, bool aModeExclusif, uint8_t aGenreProc,
                                              int32_t aIdentConnexion, bool aValider, TypeActionExclusive aAction,
                                              int32_t aIdentDemandeur) {
  if (SurChangementModeExclusif)
    SurChangementModeExclusif(this, aModeExclusif, aGenreProc, aIdentConnexion, aValider, aAction, aIdentDemandeur);
}

void TKrClientServeur::ConnexionServeur(TCommunicationTcp*, int32_t aIdent, int32_t aIdentServeur) {
  if (SurConnexionServeur) SurConnexionServeur(this, aIdent, aIdentServeur);
}

void TKrClientServeur::DeconnexionServeur(TCommunicationTcp*, int32_t aIdent, int32_t aIdentServeur) {
  // Answers carry no reference to their order and are paired by position alone. An order left over
  // from this connection would take the first answer of the next one and shift all the pairs that
  // follow.
  ViderOrdresEnAttente();
  if (SurDeconnexionServeur) SurDeconnexionServeur(this, aIdent, aIdentServeur);
}

void TKrClientServeur::DeconnexionApplicatifRecue(TCommunicationTcp*, int32_t aIdent, uint8_t aCause,
                                                  double aParam) {
  if (DeconnexionApplicatif) DeconnexionApplicatif(this, aIdent, aCause, aParam);
}

void TKrClientServeur::CommunicationPrete(TCommunicationTcp*, int32_t, int32_t aIdent) {
  if (SurCommunicationPrete) SurCommunicationPrete(this, aIdent);
}

void TKrClientServeur::SuppressionInfosDistant(int32_t, int32_t aIdentServeur) {
  // Only the values 0 and 2 of GenreRelais let the notice through.
  if (GenreRelais != 0 && GenreRelais != 2) return;
  if (!ClientServeurLie || !ClientServeurLie->EstTcpActif() || aIdentServeur == 0 || !FCommunicationTcp) return;
  // Only a notice on the link, which stays open: no pause before a close.
  TypeMessageDeconnexion avis;
  // The record is sent as raw bytes, so the fields not set below, and any padding, must hold zeros
  // rather than what was on the stack.
  std::memset(&avis, 0, sizeof avis);
  avis.Raison = MDA_Silencieux;
  // The notice travels on the linked endpoint's transport, not on this one, and is addressed to
  // the connection known there as aIdentServeur.
  ClientServeurLie->CommunicationTcp()->EnvoyerOrdre({aIdentServeur, GE_Unique}, CM_DECONNEXION, 0, &avis, sizeof avis);
}

// User-base changes ---------------------------------------------------------------------

void TKrClientServeur::InscrireChangementsBaseUtilisateurs(bool aInscrire) {
  // The four delegates are built anew on each call, so removal depends on their being matched by
  // object and method. Both branches must keep naming the same four methods, or a registration
  // would outlive the endpoint.
  const auto utilisateurs = TypeNotifierChangementUtilisateurs::De<&TKrClientServeur::ChangementUtilisateurs>(this);
  const auto groupes =
      TypeNotifierChangementGroupesUtilisateurs::De<&TKrClientServeur::ChangementGroupesUtilisateurs>(this);
  const auto profils = TypeNotifierChangementProfilsServeurs::De<&TKrClientServeur::ChangementProfilsServeurs>(this);
  const auto affectations =
      TypeNotifierChangementAffectationsUtilisateurs::De<&TKrClientServeur::ChangementAffectationsUtilisateurs>(this);
  if (aInscrire) {
    AjouterNotifierChangementUtilisateurs(utilisateurs);
    AjouterNotifierChangementGroupesUtilisateurs(groupes);
    AjouterNotifierChangementProfilsServeurs(profils);
    AjouterNotifierChangementAffectationsUtilisateurs(affectations);
  } else {
    EnleverNotifierChangementUtilisateurs(utilisateurs);
    EnleverNotifierChangementGroupesUtilisateurs(groupes);
    EnleverNotifierChangementProfilsServeurs(profils);
    EnleverNotifierChangementAffectationsUtilisateurs(affectations);
  }
}

// Handlers receive the operation and the ident only; the object passed by the user base is not
// handed on. The three methods below do the same.
void TKrClientServeur::ChangementProfilsServeurs(TypeGenreModif aOperation, uint32_t aIdent, TXiProfilServeur*) {
  if (SurChangementProfilsServeurs) SurChangementProfilsServeurs(aOperation, aIdent);
}

void TKrClientServeur::ChangementUtilisateurs(TypeGenreModif aOperation, uint32_t aIdent, TXiUtilisateur*) {
  if (SurChangementUtilisateurs) SurChangementUtilisateurs(aOperation, aIdent);
}

void TKrClientServeur::ChangementGroupesUtilisateurs(TypeGenreModif aOperation, uint32_t aIdent,
                                                     TXiGroupeUtilisateurs*) {
  if (SurChangementGroupesUtilisateurs) SurChangementGroupesUtilisateurs(aOperation, aIdent);
}

void TKrClientServeur::ChangementAffectationsUtilisateurs(TypeGenreModif aOperation, uint32_t aIdent,
                                                          TXiAffectationUtilisateur*) {
  if (SurChangementAffectationsUtilisateurs) SurChangementAffectationsUtilisateurs(aOperation, aIdent);
}

bool TKrClientServeur::ReceptionMessage(const TypeMessageStr& aMessage) {
  // A handler that answers true has dealt with the message, and no box is shown. If it answers
  // false or is not set, the text is displayed here.
  if (SurReceptionMessage && SurReceptionMessage(aMessage)) return true;
  // The field's capacity is passed as a limit, so that the length carried by a received message
  // cannot take the reading past the field.
  const QString texte = ChaineCourteAnsiVersStringBornee(&aMessage.Msg, TypeChaineCourte255Ansi::Capacite);
  (void)AfficherMessage(true, texte, LoadResString(ClientServeur_RS_MessageServeur), GB_Information, BM_Ok);
  return true;
}

// Sending ----------------------------------------------------------------------------------

void TKrClientServeur::EnvoyerOrdre(uint8_t aMode, const TypeInfosEchange& aDestinataire, TOrdreReseau* aOrdre,
                                    int32_t aAutorisationsSpeciales) {
  TCommunicationIp* transport = Transport(aMode);
  const QByteArray octets = ReceptionOrdres::EcrireRequete(aOrdre);
  const IPtr<IInterlocuteur>& interlocuteur = aOrdre->Interlocuteur();
  // An order without an interlocutor is sent with identifier 0.
  const int32_t identifiant = interlocuteur ? static_cast<int32_t>(interlocuteur->GetIdentifiant()) : 0;
  if (!transport) return;
  transport->EnvoyerOrdreReseau(aDestinataire, NomClasseOrdre(aOrdre), aAutorisationsSpeciales, identifiant,
                                octets.constData(), static_cast<uint32_t>(octets.size()));
}

void TKrClientServeur::EnvoyerOrdreReseauSynchrone(uint8_t aMode, const TypeInfosEchange& aDestinataire,
                                                   TOrdreReseau* aOrdre, int32_t aAutorisationsSpeciales,
                                                   IPtr<IResultat>& aResultat) {
  aResultat = {};
  // An order that expects no answer is not sent at all by this path, since the wait for it could
  // not end; the result stays empty.
  if (!aOrdre || !aOrdre->ReponseAttendue()) return;
  // The event loop runs during the wait, so a handler can come back here before the first send is
  // finished. The queue alone does not reveal this: it may not be kept, and the synchronous entry
  // leaves it as soon as the answer arrives. FEnvoiSynchroneEnCours covers both cases, up to the
  // end of the clean-up. The second caller gets an error as its result, not an exception.
  const bool synchroneEnAttente =
      std::any_of(FOrdresEnAttente.begin(), FOrdresEnAttente.end(),
                  [](const TInfosOrdreEnAttente& i) { return i.FMode == MEO_Synchrone; });
  if (synchroneEnAttente || FEnvoiSynchroneEnCours) {
    aResultat = IPtr<IResultat>(Creer<TErreur>(LoadResString(ClientServeur_RS_Reentrance)));
    return;
  }
  FEnvoiSynchroneEnCours = true;
  // The order is queued before it is sent, so that its place reflects the sending order and its
  // answer finds an entry.
  if (ConserverOrdresEnAttente()) FOrdresEnAttente.push_back({MEO_Synchrone, aOrdre});
  // An empty FReponse is the sign that no answer came, so nothing may remain from an earlier send.
  FReponse.clear();
  AvantEnvoiSynchrone();
  const std::shared_ptr<bool> vivant = FVivant;
  // Runs on the normal path and on the exception path alike, so that the next synchronous send is
  // not refused as a re-entry. It works on members, and therefore does nothing once the endpoint
  // has been freed.
  const auto terminer = [&] {
    if (!*vivant) return;
    // A record left by a wait that did not end with its answer is not matched again.
    std::erase_if(FOrdresEnAttente, [&](const TInfosOrdreEnAttente& i) {
      return i.FMode == MEO_Synchrone && i.FOrdre == aOrdre;
    });
    FReponse.clear();
    ApresEnvoiSynchrone();
    FEnvoiSynchroneEnCours = false;
  };
  try {
    EnvoyerOrdre(aMode, aDestinataire, aOrdre, aAutorisationsSpeciales);
    // An inactive transport sends nothing: no answer can come, waiting would never end.
    const TCommunicationIp* transport = Transport(aMode);
    if (transport && transport->Actif()) AttendreReponse();
    // The wait can also end because the connection was lost, the program is closing or the
    // endpoint was freed. The liveness flag is tested first, since FReponse no longer exists in
    // the last case.
    if (!*vivant || FReponse.isEmpty()) throw Exception(LoadResString(ClientServeur_RS_PerteConnexion));
    // The bytes are moved out to a local before they are read, so the reading does not depend on
    // the member.
    const QByteArray reponse = std::exchange(FReponse, {});
    aResultat = ReceptionOrdres::LireReponseSynchrone(reponse, aOrdre);
  } catch (...) {
    terminer();
    throw;
  }
  terminer();
}

void TKrClientServeur::EnvoyerOrdreReseauAsynchrone(uint8_t aMode, const TypeInfosEchange& aDestinataire,
                                                    TOrdreReseau* aOrdre, int32_t aAutorisationsSpeciales,
                                                    IPtr<IResultat>& aResultat) {
  aResultat = {};
  if (!aOrdre) return;
  // Only orders that expect an answer are queued. If A expects none and B expects one, the queue
  // holds B alone and the first answer goes to B; with A queued, that answer would be given to A.
  // The result returned here stays empty, as the answer is handled later by RecevoirReponse.
  if (ConserverOrdresEnAttente() && aOrdre->ReponseAttendue()) FOrdresEnAttente.push_back({MEO_Asynchrone, aOrdre});
  EnvoyerOrdre(aMode, aDestinataire, aOrdre, aAutorisationsSpeciales);
}

// Waits without a time limit, running the event loop until RecevoirReponse or DesactivationTcp
// raises FAttenteTerminee, the program terminates or the endpoint is freed. It returns nothing:
// the caller judges the outcome by FReponse.
void TKrClientServeur::AttendreReponse() {
  FAttenteTerminee = false;
  std::function<void()> reactiver;
  if (Desactivation()) reactiver = Desactivation()();
  const bool avecIndicateur = AvecIndicateurAttente();
  const int64_t debut = MillisecondesEcoulees();
  // The loop may sleep while nothing happens on the line. The timer gives it a turn once the delay
  // has run, without which the indicator could not appear during a silent wait.
  if (avecIndicateur) FTimerAttente.Demarrer(DelaiIndicateurAttente, false);
  IPtr<IProgression> indicateur;
  bool indicateurDemande = false;
  const std::shared_ptr<bool> vivant = FVivant;
  TApplicationBibliotheque& application = TApplicationBibliotheque::Instance();
  while (true) {
    application.HandleMessage();
    // Any message may have led to the destruction of this object. This test has to come right
    // after HandleMessage, before the conditions below read members.
    if (!*vivant) break;
    if (!indicateurDemande && avecIndicateur && std::abs(MillisecondesEcoulees() - debut) > DelaiIndicateurAttente) {
      // Set before the indicator is created, so that the supplier is asked once per wait even when
      // it returns null.
      indicateurDemande = true;
      FTimerAttente.Arreter();
      indicateur = CreerIndicateurAttente();
      if (indicateur) indicateur->Afficher();
    }
    if (FAttenteTerminee || application.Terminated()) break;
  }
  // The timer is a member and is touched only if the endpoint still exists. The two calls below
  // use locals, so they run in both cases and the program gets its windows back even after the
  // endpoint was freed.
  if (*vivant) FTimerAttente.Arreter();
  if (reactiver) reactiver();
  if (indicateur) indicateur->Masquer();
}

void TKrClientServeur::RecevoirReponse(const uint8_t* aDonnees, uint32_t aTaille) {
  // This constructor copies the bytes, so the answer can outlive the received frame until the
  // waiting send reads it.
  const QByteArray octets(reinterpret_cast<const char*>(aDonnees), static_cast<qsizetype>(aTaille));
  if (FOrdresEnAttente.empty()) {
    // Without a queue, an answer can only be the one a synchronous send waits for.
    if (FEnvoiSynchroneEnCours && !ConserverOrdresEnAttente() && !FAttenteTerminee) {
      FReponse = octets;
      FAttenteTerminee = true;
    }
    return;
  }
  // Pairing is by position. With an asynchronous order A sent before a synchronous order B, the
  // first answer is handled for A and only the second ends the wait for B. The entry is copied and
  // removed before it is handled, because handling an answer may send further orders and change
  // the queue.
  const TInfosOrdreEnAttente infos = FOrdresEnAttente.front();
  FOrdresEnAttente.pop_front();
  if (infos.FMode == MEO_Synchrone) {
    // Only the bytes are stored here; they are interpreted in EnvoyerOrdreReseauSynchrone once the
    // event loop returns to it.
    FReponse = octets;
    FAttenteTerminee = true;
    return;
  }
  try {
    (void)ReceptionOrdres::TraiterReponseAsynchrone(octets, infos.FOrdre);
  } catch (...) {
    // Nobody waits for an asynchronous answer: its failure goes to the program's handler.
    TApplicationBibliotheque::Instance().TraiterException(std::current_exception());
  }
}

void TKrClientServeur::ViderOrdresEnAttente() { FOrdresEnAttente.clear(); }

// Received orders --------------------------------------------------------------------------

void TKrClientServeur::RepondreOrdreReseau(uint8_t aMode, TOrdreReseau* aOrdre, int32_t aIdent) {
  QString nom;
  // Fills nom with the class name that accompanies the answer, so it must run before the name is
  // passed to the transport.
  const QByteArray reponse = ReceptionOrdres::EcrireReponse(aOrdre, nom);
  TCommunicationIp* transport = Transport(aMode);
  if (!transport) return;
  // A TCP answer is addressed by connection ident, while a UDP one needs the destination the UDP
  // transport builds from that ident.
  const TypeInfosEchange destinataire =
      aMode == ModeEnvoiTcp ? TypeInfosEchange{aIdent, GE_Unique} : TCommunicationUdp::DestinataireUnique(aIdent);
  transport->RepondreOrdreReseau(destinataire, TypeChaineCourte128::De(nom), reponse.constData(),
                                 static_cast<uint32_t>(reponse.size()));
}

// ApresTraiterOrdre is called after AvantTraiterOrdre whether the order succeeds or throws. On an
// exception no answer is sent from here and aFait keeps its value; otherwise the answer goes to
// the connection that issued the order.
void TKrClientServeur::ExecuterOrdreReseau(TOrdreReseau* aOrdre, uint8_t aMode, bool& aFait) {
  AvantTraiterOrdre(aOrdre);
  try {
    (void)aOrdre->TraiterLocalement();
  } catch (...) {
    ApresTraiterOrdre(aOrdre);
    throw;
  }
  ApresTraiterOrdre(aOrdre);
  if (aOrdre->ReponseAttendue())
    RepondreOrdreReseau(aMode, aOrdre, static_cast<int32_t>(aOrdre->IdentConnexionEmetteur()));
  aFait = true;
}

bool TKrClientServeur::DeserialiserEtGererOrdreReseauTcp(const TReceptionOrdreReseau& aReception, bool aTest) {
  // The preliminary treatment is done here, before the manager is obtained, and false is passed on
  // below so that it does not run a second time.
  if (aTest && PreTraiterOrdreReseau(aReception)) return true;
  // The local reference keeps the manager alive for the whole call, since the other overload
  // receives a bare pointer.
  const IPtr<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs();
  return DeserialiserEtGererOrdreReseauTcp(aReception, false, gestionnaire.get());
}

bool TKrClientServeur::DeserialiserEtGererOrdreReseauTcp(const TReceptionOrdreReseau& aReception, bool aTest,
                                                         IGestionnaireInterlocuteurs* aGestionnaire) {
  if (aTest && PreTraiterOrdreReseau(aReception)) return true;
  // This ident serves twice: it is given to RecevoirRequete with the request, and it is the
  // address to which the answer is sent.
  const int32_t ident = aReception.Destinataire.IdentConnexion;
  // The request read where the frame's decoding left it (it outlives this call; nothing keeps
  // the array): no copy of the clear bytes on the heap.
  const QByteArray requete = QByteArray::fromRawData(reinterpret_cast<const char*>(aReception.Donnees),
                                                     static_cast<qsizetype>(aReception.Taille));
  ReceptionOrdres::TCrochetsReception crochets;
  crochets.Preparer = [this, &aReception](TOrdreReseau* aOrdre) {
    // Only orders that implement IOrdreReseauConnecte learn which endpoint received them and from
    // which address; the others go on unchanged.
    const IPtr<IOrdreReseauConnecte> connecte = Interroger<IOrdreReseauConnecte>(static_cast<IComportementLocal*>(aOrdre));
    if (!connecte) return;
    connecte->DefinirCommuniquant(this);
    connecte->DefinirAdresseDistante(aReception.Adresse);
  };
  crochets.Avant = [this](TOrdreReseau* aOrdre) { AvantTraiterOrdre(aOrdre); };
  crochets.Apres = [this](TOrdreReseau* aOrdre) { ApresTraiterOrdre(aOrdre); };
  TCommunicationTcp* tcp = FCommunicationTcp.get();
  (void)ReceptionOrdres::RecevoirRequete(
      requete, aReception.IdentifiantInterlocuteur, static_cast<uint32_t>(ident), aGestionnaire,
      !ConserverOrdresEnAttente(),
      [tcp, ident](const QByteArray& aReponse) {
        // Without a TCP transport the answer is dropped; the order itself has been received all
        // the same.
        if (!tcp) return;
        tcp->RepondreOrdreReseau({ident, GE_Unique},
                                 ReceptionOrdres::NomClasseReponseCourte(aReponse),
                                 aReponse.constData(), static_cast<uint32_t>(aReponse.size()));
      },
      crochets);
  // True whatever became of the order: failures do not show in this value.
  return true;
}

void TKrClientServeur::RepondreOrdreUdpRefuse(const TypeInfosEchange& aExpediteur, const uint8_t* aDonnees,
                                              uint32_t aTaille) {
  // An empty array means that there is nothing to answer, and no frame is sent.
  const QByteArray reponse = ReponseOrdreReseauRefuse(aDonnees, aTaille);
  if (reponse.isEmpty() || !FCommunicationUdp) return;
  FCommunicationUdp->RepondreOrdreReseau(aExpediteur, NomClasseReponseOrdreReseauRefuse(), reponse.constData(),
                                         static_cast<uint32_t>(reponse.size()));
}

namespace {

// An order's class name as it arrived (its units up to its length): the key under which a
// thread keeps the class it found for it, so that a name found again is neither turned into a
// text nor looked up.
struct TNomOrdreRecu {
  int Longueur = 0;
  std::array<TUInt16LE, TypeChaineCourte128::Capacite> Unites{};

  TNomOrdreRecu() = default;
  // aLongueur must not exceed the capacity, as it alone decides how much is copied. It counts
  // 16-bit units, not bytes: a name of 5 units copies 10 bytes.
  TNomOrdreRecu(const TypeChaineCourte128& aNom, int aLongueur) : Longueur(aLongueur) {
    std::memcpy(Unites.data(), aNom.FCaracteres, sizeof(Unites[0]) * aLongueur);
  }
  [[nodiscard]] bool operator==(const TNomOrdreRecu& aAutre) const {
    // The lengths are compared first, so the comparison of bytes covers only units that both names
    // use. It is exact: names that differ in case are different keys.
    return Longueur == aAutre.Longueur && std::memcmp(Unites.data(), aAutre.Unites.data(), sizeof(Unites[0]) * Longueur) == 0;
  }
  // Covers the same units as the equality above, so equal names have equal hashes; both must
  // change together.
  [[nodiscard]] size_t Empreinte() const { return EmpreinteOctets(Unites.data(), sizeof(Unites[0]) * Longueur); }
};

}  // namespace

// Returns null for a name without a class. The caches belong to the thread, so a name already met
// is answered without taking the registry's lock.
const TClasse* TKrClientServeur::ClasseOrdreParNom(const TypeChaineCourte128& aNom) {
  thread_local TCacheMetaInfo<const TClasse, TNomOrdreRecu> connues;
  // The names found unknown (a relay forwards the orders it does not know), with a mark of
  // their own: asked again only once the registry changed.
  static const char inconnue = 0;
  // A null from the cache means that the name is not in it, so a name known to have no class needs
  // some non-null value. The address of inconnue serves as that value; its content is not read.
  thread_local TCacheMetaInfo<const char, TNomOrdreRecu> inconnues;
  const int longueur = aNom.FLongueur;
  const bool gardable = longueur <= TypeChaineCourte128::Capacite;  // else VersString refuses it below
  // A name that is too long gets the empty key, which is neither searched for nor kept, since each
  // use of the caches is guarded by gardable.
  const TNomOrdreRecu nom = gardable ? TNomOrdreRecu(aNom, longueur) : TNomOrdreRecu();
  const size_t empreinte = nom.Empreinte();
  if (gardable) {
    if (const TClasse* classe = connues.Chercher(nom, empreinte)) return classe;
    if (inconnues.Chercher(nom, empreinte)) return nullptr;
  }
  // Read before the lookup on purpose. If the registry changes in between, the entry is stored
  // under the older version and will be looked up again; read afterwards, the version could make
  // an outdated answer pass for a current one.
  const uint64_t version = TSingletonMetaInfo::Version();
  const TVerrouMetaInfo verrou;
  const IPtr<IMetaInfoClasse> meta =
      Interroger<IMetaInfoClasse>(TSingletonMetaInfo::GetMetaInfoParNom(aNom.VersString()));
  // Meta-information that gives no class is treated like an unknown name, and is kept among the
  // unknown ones.
  const TClasse* classe = meta ? meta->GetClasse() : nullptr;
  if (gardable && classe) connues.Garder(nom, empreinte, classe, version);
  if (gardable && !classe) inconnues.Garder(nom, empreinte, &inconnue, version);
  return classe;
}

void TKrClientServeur::EnvoyerMessageBrut(const TypeInfosEchange& aDestinataire, const TypeMessageStr& aMessage) {
  // Without a TCP transport the message is dropped silently; the caller gets no sign of it. The
  // same holds for the disconnection below.
  if (FCommunicationTcp) FCommunicationTcp->EnvoyerMessage(aDestinataire, aMessage);
}

void TKrClientServeur::EnvoyerDeconnexionTcp(const TypeInfosEchange& aDestinataire, uint8_t aRaison) {
  if (FCommunicationTcp) FCommunicationTcp->EnvoyerDeconnexion(aDestinataire, aRaison, 0);
}
