#pragma once
// The common base of the protocol's two endpoints (the client endpoint and the server
// endpoint). It owns one UDP and one TCP transport, which the descendant creates and hands
// over, wires their notifications to its own operations and events, sends network orders for
// the network interlocutors (ICommuniquantReseau), and executes the orders that arrive:
//
//   - a synchronous send serialises the order, sends it as CM_ENVOYER_OrdreReseau and turns
//     the event loop until the answer arrives, the TCP connection goes down or the program
//     terminates (no time-out). Only one synchronous send at a time: a second one, started
//     from an event handled during the wait, returns an error result at once and sends
//     nothing. An order that expects no answer is not sent by a synchronous send at all;
//   - an asynchronous send does not wait; when the endpoint keeps pending orders
//     (ConserverOrdresEnAttente, the client side), the answer is matched to the oldest pending
//     order (first in, first out, never by content) and goes to its TraiterReponse;
//   - a received order is looked up under the interlocutor id its sender named (ignored when
//     none is registered), executed, and answered when its sender waits for an answer; a
//     failure goes back as a TOrdreDeclencherException. Only a local exception that carries
//     IArretServeurNecessaire leaves the endpoint;
//   - a network order arriving over UDP is never executed (nobody logs in over UDP): it is
//     answered with an exception order when an answer is expected.
//
// After 1,500 ms of a synchronous wait a wait indicator is shown when the endpoint wants one
// (AvecIndicateurAttente, CreerIndicateurAttente: the client side asks the program-wide
// provider DefinirFournisseurIndicateurAttente, none by default). While it waits the program's
// windows are disabled through the routine DefinirDesactivationFenetres (none by default).
//
// The endpoint registers itself in the four user-base change handler lists when it is created
// and removes itself when it is destroyed; each change fires the matching Sur… event (the
// server side first replicates it to its clients).
//
// Ownership: owns its two transports and its pending-order records (not the orders). The
// linked endpoint is not owned. Not reference counted (free-on-zero false): its owner frees it.
// Main thread only.

#include <netinet/in.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "communication/transport/CommunicationTcp.h"
#include "communication/transport/CommunicationUdp.h"
#include "communication/endpoints/GlobalesNotificationBaseUtilisateurs.h"
#include "communication/endpoints/I_CommuniquantReseau.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/Progression.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/time/Minuterie.h"
#include "objectmodel/orders/OrdreReseau.h"

class IGestionnaireInterlocuteurs;

KR_RESOURCESTRING(ClientServeur_RS_Reentrance, "EnvoyerOrdreReseauSynchrone : réentrance");
KR_RESOURCESTRING(ClientServeur_RS_PerteConnexion, "Erreur réseau : probablement dûe à une perte de connexion");
KR_RESOURCESTRING(ClientServeur_RS_MessageServeur, "Message du serveur");

enum TypeModeEnvoiOrdre : uint8_t { MEO_Synchrone = 0, MEO_Asynchrone = 1 };

// A sent order whose answer is awaited (the order is not owned).
struct TInfosOrdreEnAttente {
  TypeModeEnvoiOrdre FMode;
  TOrdreReseau* FOrdre;
};

// The transports Activer and Desactiver act on.
inline constexpr uint8_t TransportUdp = 1;
inline constexpr uint8_t TransportTcp = 2;
// How long a synchronous wait runs before the wait indicator shows (milliseconds).
inline constexpr int64_t DelaiIndicateurAttente = 1500;

// A serialised network order as a transport hands it over.
struct TReceptionOrdreReseau {
  TCommunicationIp* Emetteur = nullptr;  // the transport it arrived on
  sockaddr_in Adresse{};
  TypeInfosEchange Destinataire{};  // the connection to answer
  TypeChaineCourte128 NomClasse{};
  int32_t AutorisationsSpeciales = 0;
  int32_t IdentifiantInterlocuteur = 0;
  const uint8_t* Donnees = nullptr;
  uint32_t Taille = 0;
  // The order's class once the receiver looked it up by NomClasse (one look-up per order);
  // null when not looked up yet, or when the name designates no class.
  const TClasse* Classe = nullptr;
};

class TKrClientServeur : public TObjetInterfacable, public virtual ICommuniquantReseau {
 public:
  // The program-wide provider of wait indicators, and the routine that disables the
  // program's windows (it returns the routine that enables them again).
  using TFournisseurIndicateurAttente = std::function<IPtr<IProgression>()>;
  using TDesactivationFenetres = std::function<std::function<void()>()>;
  static void DefinirFournisseurIndicateurAttente(TFournisseurIndicateurAttente aFournisseur);
  [[nodiscard]] static const TFournisseurIndicateurAttente& FournisseurIndicateurAttente();
  static void DefinirDesactivationFenetres(TDesactivationFenetres aRoutine);

  TKrClientServeur();
  ~TKrClientServeur() override;
  KR_INTERFACES(TObjetInterfacable, ICommuniquantReseau)

  // Transports: setting one wires it.
  [[nodiscard]] TCommunicationUdp* CommunicationUdp() const { return FCommunicationUdp.get(); }
  [[nodiscard]] TCommunicationTcp* CommunicationTcp() const { return FCommunicationTcp.get(); }
  void DefinirCommunicationUdp(std::unique_ptr<TCommunicationUdp> aTransport);
  void DefinirCommunicationTcp(std::unique_ptr<TCommunicationTcp> aTransport);

  // 0 for an ordinary endpoint, 2 for the relay's two endpoints.
  uint8_t GenreRelais = 0;
  // The endpoint on the other side of a relay (not owned).
  TKrClientServeur* ClientServeurLie = nullptr;
  [[nodiscard]] uint32_t IdentProfilServeur() const { return FIdentProfilServeur; }
  void DefinirIdentProfilServeur(uint32_t aIdent);
  [[nodiscard]] TypeGenreProcess GenreApplication() const { return FGenreApplication; }
  void DefinirGenreApplication(TypeGenreProcess aGenre);
  [[nodiscard]] const TypeNomApplication& NomApplication() const { return FNomApplication; }
  void DefinirNomApplication(const QString& aNom);
  [[nodiscard]] bool KeepSocketTcpAlive() const;
  void DefinirKeepSocketTcpAlive(bool aValeur);
  // The client gives the server's ports, the server its listening ports; the first non-empty
  // values given are kept.
  [[nodiscard]] QString PortUdpServeur() const { return GetPortUdpServeur(); }
  void DefinirPortUdpServeur(const QString& aPort);
  [[nodiscard]] QString PortTcpServeur() const { return GetPortTcpServeur(); }
  void DefinirPortTcpServeur(const QString& aPort);
  [[nodiscard]] const QString& PortUdpServeurInitial() const { return FPortUdpServeurInitial; }
  [[nodiscard]] const QString& PortTcpServeurInitial() const { return FPortTcpServeurInitial; }
  // Replaces the ports RestaurerPortsServeur and InitialiserPorts go back to.
  void DefinirPortsServeurInitiaux(const QString& aPortUdp, const QString& aPortTcp) {
    FPortUdpServeurInitial = aPortUdp;
    FPortTcpServeurInitial = aPortTcp;
  }

  // Events: empty means yes / not handled.
  std::function<bool(TKrClientServeur* aSender)> SurRequeteActivationUdp;
  std::function<bool(TKrClientServeur* aSender)> SurRequeteDesactivationUdp;
  std::function<bool(TKrClientServeur* aSender)> SurRequeteActivationTcp;
  std::function<bool(TKrClientServeur* aSender)> SurRequeteDesactivationTcp;
  std::function<void(TKrClientServeur* aSender)> SurActivationUdp;
  std::function<void(TKrClientServeur* aSender)> SurDesactivationUdp;
  std::function<void(TKrClientServeur* aSender)> SurActivationTcp;
  std::function<void(TKrClientServeur* aSender)> SurDesactivationTcp;
  std::function<void(TKrClientServeur* aSender, int32_t aIdentConnexion, int32_t aIdentConnexionServeur)>
      SurConnexionServeur;
  std::function<void(TKrClientServeur* aSender, int32_t aIdentConnexion, int32_t aIdentConnexionServeur)>
      SurDeconnexionServeur;
  std::function<void(TKrClientServeur* aSender, int32_t aIdent)> SurCommunicationPrete;
  std::function<void(TKrClientServeur* aSender, bool aModeExclusif, uint8_t aGenreProc, int32_t aIdentConnexion,
                     bool aValider, TypeActionExclusive aAction, int32_t aIdentDemandeur)>
      SurChangementModeExclusif;
  std::function<void(TKrClientServeur* aSender, bool aVerrou, uint8_t aGenreProc, int32_t aIdentConnexion)>
      SurChangementVerrouModeExclusif;
  std::function<void(TKrClientServeur* aSender, int32_t aIdentConnexion, uint8_t aCause, double aParam)>
      DeconnexionApplicatif;
  // True: the message was handled (no box).
  std::function<bool(const TypeMessageStr& aMessage)> SurReceptionMessage;
  std::function<bool(int32_t aIdentConnexion, const QString& aNomOrdre, int32_t aAutorisationsSpeciales,
                     int32_t aIdentifiantInterlocuteur)>
      SurTraitementOrdreReseauAutorise;
  // A change of the user base (operation, ident of the changed article).
  using TOnModificationBaseUtilisateurs = std::function<void(TypeGenreModif aGenreModif, uint32_t aIdent)>;
  TOnModificationBaseUtilisateurs SurChangementUtilisateurs;
  TOnModificationBaseUtilisateurs SurChangementGroupesUtilisateurs;
  TOnModificationBaseUtilisateurs SurChangementProfilsServeurs;
  TOnModificationBaseUtilisateurs SurChangementAffectationsUtilisateurs;

  // Activation of the transports (TransportUdp | TransportTcp); a refusal of a request event
  // ends it. Deactivation: an empty set means both.
  bool Activer(uint8_t aTransports);
  void Desactiver(uint8_t aRaison, uint8_t aTransports, bool aForce);
  [[nodiscard]] bool EstActif() const;
  bool EstUdpActif() override;
  bool EstTcpActif() override;
  bool ModeExclusif() override;
  [[nodiscard]] bool ModeExclusifVerrouille() const;
  [[nodiscard]] uint8_t GetModeConnexionTcp() const;
  void SetModeConnexionTcp(uint8_t aMode);

  void EnvoyerOrdreReseauSynchrone(uint8_t aMode, const TypeInfosEchange& aDestinataire, TOrdreReseau* aOrdre,
                                   int32_t aAutorisationsSpeciales, IPtr<IResultat>& aResultat) override;
  void EnvoyerOrdreReseauAsynchrone(uint8_t aMode, const TypeInfosEchange& aDestinataire, TOrdreReseau* aOrdre,
                                    int32_t aAutorisationsSpeciales, IPtr<IResultat>& aResultat) override;
  // Sends the order's answer (or, when writing it fails, an exception order) to a connection.
  void RepondreOrdreReseau(uint8_t aMode, TOrdreReseau* aOrdre, int32_t aIdent);
  // The class declared under a meta-information name; null when unknown.
  [[nodiscard]] static const TClasse* ClasseOrdreParNom(const TypeChaineCourte128& aNom);
  void EnvoyerMessageBrut(const TypeInfosEchange& aDestinataire, const TypeMessageStr& aMessage);
  void EnvoyerDeconnexionTcp(const TypeInfosEchange& aDestinataire, uint8_t aRaison);

  [[nodiscard]] bool EnvoiSynchroneEnCours() const { return FEnvoiSynchroneEnCours; }
  [[nodiscard]] size_t NombreOrdresEnAttente() const { return FOrdresEnAttente.size(); }

 protected:
  // False once the endpoint is destroyed: for work queued on the event loop.
  [[nodiscard]] std::shared_ptr<bool> Vivant() const { return FVivant; }

  // The TCP transport went inactive: the wait ends.
  virtual void DesactivationTcp(TCommunicationIp* aSender);
  // Whether answers are matched to a queue of pending orders (the client side).
  virtual bool ConserverOrdresEnAttente() { return false; }
  virtual bool AvecIndicateurAttente() { return false; }
  virtual IPtr<IProgression> CreerIndicateurAttente() { return {}; }
  // The user-base change handlers: each fires its Sur… event. The Valider… operations say
  // whether a change may be applied here (true).
  virtual void ChangementProfilsServeurs(TypeGenreModif aOperation, uint32_t aIdent, TXiProfilServeur* aTable);
  virtual bool ValiderChangementProfilsServeurs(TypeGenreModif /*aOperation*/, uint32_t /*aIdent*/,
                                                TXiProfilServeur* /*aTable*/) {
    return true;
  }
  virtual void ChangementUtilisateurs(TypeGenreModif aOperation, uint32_t aIdent, TXiUtilisateur* aTable);
  virtual bool ValiderChangementUtilisateurs(TypeGenreModif /*aOperation*/, uint32_t /*aIdent*/,
                                             TXiUtilisateur* /*aTable*/) {
    return true;
  }
  virtual void ChangementGroupesUtilisateurs(TypeGenreModif aOperation, uint32_t aIdent,
                                             TXiGroupeUtilisateurs* aTable);
  virtual void ChangementAffectationsUtilisateurs(TypeGenreModif aOperation, uint32_t aIdent,
                                                  TXiAffectationUtilisateur* aTable);
  [[nodiscard]] virtual QString GetPortUdpServeur() const = 0;
  virtual void SetPortUdpServeur(const QString& aPort) = 0;
  [[nodiscard]] virtual QString GetPortTcpServeur() const = 0;
  virtual void SetPortTcpServeur(const QString& aPort) = 0;
  // CM_ENVOYER_MESSAGE: a box titled "Message du serveur" unless SurReceptionMessage handled it.
  virtual bool ReceptionMessage(const TypeMessageStr& aMessage);
  // The same with the connection the message came from (the server side routes it).
  virtual bool ReceptionMessageDe(int32_t /*aIdent*/, const TypeMessageStr& aMessage) {
    return ReceptionMessage(aMessage);
  }
  virtual void ChangementModeExclusif(TCommunicationTcp* aSender, bool aModeExclusif, uint8_t aGenreProc,
                                      int32_t aIdentConnexion, bool aValider, TypeActionExclusive aAction,
                                      int32_t aIdentDemandeur);
  virtual void ConfigurerCommunicationUdp();
  virtual void ConfigurerCommunicationTcp();
  virtual void ConnexionServeur(TCommunicationTcp* aSender, int32_t aIdent, int32_t aIdentServeur);
  // The TCP connection to the peer is gone: the pending orders are forgotten.
  virtual void DeconnexionServeur(TCommunicationTcp* aSender, int32_t aIdent, int32_t aIdentServeur);
  virtual void DeconnexionApplicatifRecue(TCommunicationTcp* aSender, int32_t aIdent, uint8_t aCause,
                                          double aParam);
  virtual void CommunicationPrete(TCommunicationTcp* aSender, int32_t aIdentIntermediaire, int32_t aIdent);
  virtual void SuppressionInfosDistant(int32_t aIdent, int32_t aIdentServeur);
  virtual void ProfilServeurChange() {}
  virtual void AvantTraiterOrdre(TOrdreReseau* /*aOrdre*/) {}
  virtual void ApresTraiterOrdre(TOrdreReseau* /*aOrdre*/) {}
  // True: the descendant takes the order over.
  virtual bool PreTraiterOrdreReseau(const TReceptionOrdreReseau& /*aReception*/) { return false; }
  // Reads, executes and answers a received order; true when it was dealt with here.
  virtual bool DeserialiserEtGererOrdreReseauTcp(const TReceptionOrdreReseau& aReception, bool aTest);
  // The same, with the interlocutor manager the caller already holds (may be null).
  bool DeserialiserEtGererOrdreReseauTcp(const TReceptionOrdreReseau& aReception, bool aTest,
                                         IGestionnaireInterlocuteurs* aGestionnaire);
  // The carriers of each protocol, handled by the descendant.
  virtual void ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) = 0;
  virtual void ReceptionReponseOrdreReseauTcp(const TypeInfosEchange& aInfos, const TypeChaineCourte128& aNomClasse,
                                              const uint8_t* aDonnees, uint32_t aTaille) = 0;
  virtual void ReceptionReponseOrdreReseauUdp(const TypeInfosEchange& aInfos, const TypeChaineCourte128& aNomClasse,
                                              const uint8_t* aDonnees, uint32_t aTaille) = 0;
  virtual int32_t IdentConnexionAssociee(int32_t /*aIdent*/) { return 0; }
  virtual void InitialiserPorts();
  virtual void AvantEnvoiSynchrone() {}
  virtual void ApresEnvoiSynchrone() {}

  // An answer arrived (client side): it goes to the oldest pending order.
  void RecevoirReponse(const uint8_t* aDonnees, uint32_t aTaille);
  // Executes a received order: AvantTraiterOrdre, the order, ApresTraiterOrdre (also when it
  // raises), then its answer when one is expected.
  void ExecuterOrdreReseau(TOrdreReseau* aOrdre, uint8_t aMode, bool& aFait);

 private:
  TCommunicationIp* Transport(uint8_t aMode) const;
  void EnvoyerOrdre(uint8_t aMode, const TypeInfosEchange& aDestinataire, TOrdreReseau* aOrdre,
                    int32_t aAutorisationsSpeciales);
  void AttendreReponse();
  void ViderOrdresEnAttente();
  // Adds the four user-base change handlers to their lists, or removes them.
  void InscrireChangementsBaseUtilisateurs(bool aInscrire);
  void RepondreOrdreUdpRefuse(const TypeInfosEchange& aExpediteur, const uint8_t* aDonnees, uint32_t aTaille);

  std::unique_ptr<TCommunicationUdp> FCommunicationUdp;
  std::unique_ptr<TCommunicationTcp> FCommunicationTcp;
  TMinuterie FTimerAttente;
  uint32_t FIdentProfilServeur = 0;
  bool FEnvoiSynchroneEnCours = false;
  bool FAttenteTerminee = false;
  QByteArray FReponse;
  std::deque<TInfosOrdreEnAttente> FOrdresEnAttente;
  QString FPortUdpServeurInitial;
  QString FPortTcpServeurInitial;
  TypeGenreProcess FGenreApplication = GP_Client;
  TypeNomApplication FNomApplication{};
  std::shared_ptr<bool> FVivant = std::make_shared<bool>(true);
};
