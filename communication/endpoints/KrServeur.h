#pragma once
// The server endpoint: a UDP server transport (presence) and a TCP server transport
// (connections) sharing one black list, behind IServeur. It runs the orders addressed to its
// local interlocutors under the identity of the sending connection's user, forwards the
// others to its linked endpoint (or answers them with an exception order), routes text
// messages between the sessions of one user, counts its connections by kind, and resets a
// connection whose client cancels its login.
//
// The server decides no login itself: the relay's server passes every identification,
// authentication and login request to the data server through its link (KrRelais.h); here
// they are left unanswered. (The test peers' server, tools/OutilsReseauTest/ServeurComptes.h,
// decides them against a list of accounts.)
//
// Safety: an order runs only for a logged-in connection (status below 3), under that
// connection's own user; the special authorisations an order carries grant nothing. Orders
// reserved to the data server (OrdresReservesServeurDonnees.h) never run from a connection.
// Messages are routed only for a logged-in sender. Only a local exception that carries
// IArretServeurNecessaire stops the server.
//
// Changes of the user base are replicated to the logged-in clients when the user base gives
// change orders for them (IReplicationBaseUtilisateurs: a data server's base, kind 1), sent
// asynchronously for the interlocutor of the user base (8); a relay's copy gives none, so its
// server only fires the change events.
//
// Ownership: owns its transports and its black list; not reference counted (its owner frees
// it). Main thread only.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "communication/security/BlackListageClientServeur.h"
#include "communication/security/ChargesConnexion.h"
#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/transport/CommunicationUdp.h"
#include "communication/endpoints/I_Serveur.h"
#include "communication/endpoints/KrClientServeur.h"
#include "communication/endpoints/PublisherServeur.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(KrServeur_RS_RetransmissionImpossible,
                  "Impossible de retransmettre l'ordre réseau au destinataire approprié (non actif) !");
KR_RESOURCESTRING(KrServeur_RS_CategorieJournal, "Base");
KR_RESOURCESTRING(KrServeur_RS_TitreAnomalie, "Anomalie");

class TKrServeur : public TKrClientServeur, public virtual IServeur {
 public:
  TKrServeur();
  ~TKrServeur() override;
  KR_INTERFACES(TKrClientServeur, IServeur)

  [[nodiscard]] TCommunicationTcpServeur* CommunicationTcpServeur() const;
  [[nodiscard]] TCommunicationUdpServeur* CommunicationUdpServeur() const;
  [[nodiscard]] TClassBlackListageClientServeur& BlackListe() { return FBlackListe; }
  // The publisher of the server's events (owned).
  [[nodiscard]] TPublisherServeur& PublisherServeur() { return *FPublisher; }
  void NotifierEvenementServeur(TypeEvenementServeur aEvenement, void* aArgument = nullptr) {
    FPublisher->NotifierEvenementServeur(aEvenement, aArgument);
  }

  // Events.
  std::function<void()> SurChangementClientsPresents;
  std::function<void(uint32_t aIdentProfilServeur, TypeGenreChangementClientsConnectes aChangement,
                     int32_t aIdentConnexion)>
      SurChangementClientsConnectes;
  std::function<void(TCommunicationIp* aSender, int32_t aIdentConnexion, TypeEnvoiHostServeur& aHost)> RemplirHost;
  std::function<void(TCommunicationIp* aSender, int32_t aIdentConnexion, const TypeEnvoiHostClient& aHost)>
      SurReceptionHostClient;
  std::function<void()> SurDebutRequete;
  std::function<void()> SurFinRequete;

  // IServeur.
  bool EstActif() override { return TKrClientServeur::EstActif(); }
  TypeRecensementConnexions CompterConnexionsProfil() override;
  uint32_t GetIdentProfilServeur() override { return IdentProfilServeur(); }
  void SetIdentProfilServeur(uint32_t aIdent) override { DefinirIdentProfilServeur(aIdent); }
  bool GetActivationTCP() override { return FActivationTCP; }
  void SetActivationTCP(bool aValeur) override { FActivationTCP = aValeur; }
  using TKrClientServeur::Activer;
  bool Activer() override;
  void Desactiver(uint8_t aRaison, uint8_t aTransports, bool aForce) override {
    TKrClientServeur::Desactiver(aRaison, aTransports, aForce);
  }
  void DeconnecterClient(int32_t aIdent, uint8_t aRaison) override;
  bool UtilisateurConnecte(uint32_t aIdentUtilisateur) override;
  void RestaurerPortsServeur() override;
  TPublisherServeur& GetPublisherServeur() override { return *FPublisher; }
  TXiClientConnecte* GetClientsConnectes() override;
  TXiClientPresent* GetClientsPresents() override;
  bool GetModeExclusif() override { return ModeExclusif(); }
  void EffacerBlacklist() override { FBlackListe.EffacerBlacklist(); }
  void ModifierChargementBase(uint32_t aIdentConnexion, uint8_t aEtat, const QString& aNomBase) override;
  void SetNomApplication(const QString& aNom) override { DefinirNomApplication(aNom); }
  bool GetModeExclusifVerrouille() override;
  void QuitterModeExclusifClient(int32_t aIdent) override;
  QString GetPortUdpServeur() const override;
  void SetPortUdpServeur(const QString& aPort) override;
  QString GetPortTcpServeur() const override;
  void SetPortTcpServeur(const QString& aPort) override;
  void AffecterProfilServeurClient(int32_t aIdent, uint32_t aIdentProfilServeur) override;
  // IParametresConnexionServeur.
  bool GetDeconnexionClientsTcpMorts() override;
  void SetDeconnexionClientsTcpMorts(bool aValeur) override;
  bool GetActivationUDP() override { return FActivationUDP; }
  void SetActivationUDP(bool aValeur) override { FActivationUDP = aValeur; }
  QString GetPortUdpLocal() override;
  void SetPortUdpLocal(const QString& aPort) override;
  QString GetPortTcpLocal() override;
  void SetPortTcpLocal(const QString& aPort) override;
  TXiClientAContacter* GetClientsAContacter() override;
  void AjouterClientAContacter(const TypeClientAContacter& aClient) override;

  bool LireClient(int32_t aIdent, TypeClientIP& aClient) override;
  // The stored record of a connection read in place (see TCommunicationTcpServeur::ClientEnPlace):
  // null when none; valid only until the table changes.
  [[nodiscard]] const TypeClientIP* ClientEnPlace(int32_t aIdent);
  // Messages to one connection, and to every session of a login.
  void EnvoyerMessage(int32_t aIdent, uint8_t aGenre, const QString& aTexte, uint32_t aParametre);
  void EnvoyerMessageTexte(int32_t aIdent, const QString& aTexte) { EnvoyerMessage(aIdent, 0, aTexte, 0); }
  void DiffuserMessage(const QString& aLogin, const QString& aTexte);
  // Stores the base a connection asked for; for a connection behind an intermediary and a kind
  // below 2, tells the intermediary (TCommandeModificationChargementBase, asynchronous).
  void AffecterBaseDemandee(int32_t aIdent, TypeGenreBaseDemandee aGenre, const QString& aBase) override;
  void ValiderModeExclusif(bool aValider) override;
  // Stops the server for a local exception that asks for it (journalled); true when it did.
  bool GestionExceptionArretServeur(const std::exception& aException, const QString& aSource);

 protected:
  void ConfigurerCommunicationUdp() override;
  void ConfigurerCommunicationTcp() override;
  void CommunicationPrete(TCommunicationTcp* aSender, int32_t aIdentIntermediaire, int32_t aIdent) override;
  void AvantTraiterOrdre(TOrdreReseau* aOrdre) override;
  void ApresTraiterOrdre(TOrdreReseau* aOrdre) override;
  bool DeserialiserEtGererOrdreReseauTcp(const TReceptionOrdreReseau& aReception, bool aTest) override;
  void ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) override;
  void ReceptionReponseOrdreReseauTcp(const TypeInfosEchange&, const TypeChaineCourte128&, const uint8_t*,
                                      uint32_t) override {}
  void ReceptionReponseOrdreReseauUdp(const TypeInfosEchange&, const TypeChaineCourte128&, const uint8_t*,
                                      uint32_t) override {}
  int32_t IdentConnexionAssociee(int32_t aIdent) override;
  void InitialiserPorts() override { RestaurerPortsServeur(); }
  // Replication of the user-base changes, then the inherited events.
  void ChangementProfilsServeurs(TypeGenreModif aOperation, uint32_t aIdent, TXiProfilServeur* aTable) override;
  void ChangementUtilisateurs(TypeGenreModif aOperation, uint32_t aIdent, TXiUtilisateur* aTable) override;
  void ChangementGroupesUtilisateurs(TypeGenreModif aOperation, uint32_t aIdent,
                                     TXiGroupeUtilisateurs* aTable) override;
  void ChangementAffectationsUtilisateurs(TypeGenreModif aOperation, uint32_t aIdent,
                                          TXiAffectationUtilisateur* aTable) override;

  // A CM_ENVOYER_MESSAGE from the connection aExpediteur.
  bool ReceptionMessageDe(int32_t aExpediteur, const TypeMessageStr& aMessage) override {
    return RouterMessage(aExpediteur, aMessage);
  }
  virtual bool RouterMessage(int32_t aExpediteur, const TypeMessageStr& aMessage);
  // The handshake requests of a connection: unanswered here (the relay passes them on).
  virtual bool DemandeIdentification(int32_t /*aIdent*/, const uint8_t* /*aDonnees*/, uint32_t /*aTaille*/) {
    return true;
  }
  virtual bool DemandeAuthentification(int32_t /*aIdent*/, const uint8_t* /*aDonnees*/, uint32_t /*aTaille*/) {
    return true;
  }
  virtual bool DemandeLogin(int32_t /*aIdent*/, const uint8_t* /*aDonnees*/, uint32_t /*aTaille*/) { return true; }
  // Resets the connection's login (plain frames again) and tells the data server through the link.
  virtual bool AnnulerLogin(int32_t aIdent);
  // CM_DEMANDER_MODE_EXCLUSIF and CM_QUITTER_MODE_EXCLUSIF: nothing here (a relay passes them on).
  virtual bool DemandeModeExclusif(int32_t /*aIdent*/, const uint8_t* /*aDonnees*/, uint32_t /*aTaille*/) {
    return true;
  }
  virtual bool QuitterModeExclusif(int32_t /*aIdent*/, const uint8_t* /*aDonnees*/, uint32_t /*aTaille*/) {
    return true;
  }
  virtual void DebutRequete();
  virtual void FinRequete();
  // A connection's host record was checked and stored by the transport.
  virtual void ReceptionHostClient(TCommunicationIp* aSender, int32_t aIdent, const TypeEnvoiHostClient& aHost) {
    if (SurReceptionHostClient) SurReceptionHostClient(aSender, aIdent, aHost);
  }
  // Answers a carrier with an exception order: it could not be forwarded.
  void RepondreRetransmissionImpossible(const TReceptionOrdreReseau& aReception);

 private:
  bool OrdreAutorise(int32_t aIdent);
  // The connections logged in under a login (decoded, case ignored).
  std::vector<int32_t> SessionsDe(const QString& aLogin, int32_t aParentExclu);
  // Sends the change order the user base gives (none: nothing) to every logged-in client.
  template <class TTable>
  void Repliquer(TTable* aTable, TypeGenreModif aOperation, uint32_t aIdent, int32_t aOptions);
  // The host record a transport answers: the listening port, RemplirHost, then the
  // application name emptied and the server's profile.
  void RemplirHostServeur(TCommunicationIp* aSender, int32_t aIdent, TypeEnvoiHostServeur& aHost);

  TClassBlackListageClientServeur FBlackListe;
  std::unique_ptr<TPublisherServeur> FPublisher = std::make_unique<TPublisherServeur>();
  bool FActivationUDP = true;
  bool FActivationTCP = true;
};
