#pragma once
// The relay's two endpoints, linked to each other: TKrServeurRelais accepts the remote
// connections, TKrClientRelais is connected and logged in to the data server. Every remote
// connection is announced to the data server as a child of the relay's own connection and is
// known there under an ident of its own; the relay passes each connection's handshake and
// orders to the data server under that ident and brings every answer and push back to the
// right connection, translating idents both ways (the server's records keep both:
// IdentConnexion here, IdentConnexionServeur there).
//
//   - a remote connection learns its ident only once the data server accepted it; until then
//     nothing it sends is forwarded (handshake requests are dropped, orders are answered with
//     an exception order). The data server has DelaiIdentServeur to answer its announcement:
//     past it, the connection is closed and traced, and an ident that comes later is
//     announced back as gone. Waiting for one connection never holds another;
//   - a connection the data server sends away (its address refused there, ...) is told why
//     and closed here;
//   - the relay asks the data server for its own server profile at every login, whatever the
//     remote connection asked for;
//   - the session key the data server sends in clear (for the relay) never reaches a direct
//     connection in clear: those bytes are overwritten before the answer leaves;
//   - the outcome of each identification and authentication is scored in the server's black
//     list against the connection's address and machine;
//   - the data server's orders, messages, answers to user orders and notices for a connection
//     go to that connection only; its orders to every connection also run here and go to
//     every connection of the relay; its long requests are announced on both sides;
//   - a connection's exclusive-mode requests go to the data server; the data server's mode
//     and lock changes are applied and announced here with the idents translated;
//   - a connection leaving is announced to the data server (reason MDA_Silencieux); the link
//     to the data server lost or closed deactivates the server endpoint (reason
//     MDA_ArretFonctionServeur for every connection).
//
// Ownership: each endpoint is owned by whoever created it (the relay's modules); the link
// between them is not owned and must be cut (ClientServeurLie := null) before either is freed.
// Main thread only; each forwarding step runs inside one socket event.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "communication/endpoints/KrClient.h"
#include "communication/endpoints/KrServeur.h"

class TKrClientRelais;

class TKrServeurRelais : public TKrServeur {
 public:
  // How long the data server has to give an announced connection its ident (milliseconds).
  static constexpr int64_t DelaiIdentServeurParDefaut = 5000;

  TKrServeurRelais();
  ~TKrServeurRelais() override;

  int64_t DelaiIdentServeur = DelaiIdentServeurParDefaut;

  // The linked relay client, when it is one (null otherwise).
  [[nodiscard]] TKrClientRelais* ClientRelais() const;
  // The ident the data server gave a connection (0 when unknown or missing).
  [[nodiscard]] int32_t IdentServeurDe(int32_t aIdent);
  // The local connection the data server knows under aIdentServeur (0 when none).
  [[nodiscard]] int32_t IdentLocalDe(int32_t aIdentServeur);

 protected:
  void ConnexionServeur(TCommunicationTcp* aSender, int32_t aIdent, int32_t aIdentServeur) override;
  // A connection a downstream relay announced is announced in turn to the data server; it
  // learns its ident once the data server accepted it, as a connection of this relay's own
  // socket does.
  void CommunicationPrete(TCommunicationTcp* aSender, int32_t aIdentIntermediaire, int32_t aIdent) override;
  void DeconnexionApplicatifRecue(TCommunicationTcp* aSender, int32_t aIdent, uint8_t aCause, double aParam) override;
  void ReceptionHostClient(TCommunicationIp* aSender, int32_t aIdent, const TypeEnvoiHostClient& aHost) override;
  void ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) override;
  bool DemandeIdentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  bool DemandeAuthentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  bool DemandeLogin(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  bool AnnulerLogin(int32_t aIdent) override;
  // A connection's exclusive-mode request and release go to the data server with the same bytes.
  bool DemandeModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  bool QuitterModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;

 public:
  // aIdent is the data server's ident of the connection: its record here keeps the base; the
  // data server already knows it, so nothing goes further.
  void AffecterBaseDemandee(int32_t aIdent, TypeGenreBaseDemandee aGenre, const QString& aBase) override;

 private:
  friend class TKrClientRelais;
  // The link to the data server when it is up (null otherwise).
  [[nodiscard]] TCommunicationTcpClient* LienActif() const;
  // The data-server ident of a connection the data server accepted (0 otherwise).
  [[nodiscard]] int32_t IdentServeurPret(int32_t aIdent);
  // The answers of the data server for a connection, as the relay client hands them over.
  void ReponseIdentificationEnfant(int32_t aIdentServeur, const uint8_t* aDonnees, uint32_t aTaille);
  void ReponseAuthentificationEnfant(int32_t aIdentServeur, const uint8_t* aDonnees, uint32_t aTaille);
  void ReponseLoginEnfant(int32_t aIdentServeur, const uint8_t* aDonnees, uint32_t aTaille);
  // The data server accepted the connection aIdent under aIdentServeur.
  void IdentConnexionEnfantRecue(int32_t aIdent, int32_t aIdentServeur);
  // The data server sent the connection it knows as aIdentServeur away: it is told, then closed.
  void EnfantRenvoye(int32_t aIdentServeur, uint8_t aCause, double aParam);
  // Announces a connection to the data server and waits DelaiIdentServeur for its ident.
  void Annoncer(TCommunicationTcpClient& aLien, int32_t aIdent, const sockaddr_in& aAdresse);
  void IdentNonRecu(int32_t aIdent);
  // The announced connections waiting for their ident, each with its deadline.
  std::unordered_map<int32_t, std::unique_ptr<TMinuterie>> FAttentesIdent;
  void Scorer(const QString& aEvenement, const TypeClientIP& aClient, bool aEchec);
};

class TKrClientRelais : public TKrClient {
 public:
  TKrClientRelais();

  // The linked relay server, when it is one (null otherwise).
  [[nodiscard]] TKrServeurRelais* ServeurRelais() const;

 protected:
  void DeconnexionServeur(TCommunicationTcp* aSender, int32_t aIdent, int32_t aIdentServeur) override;
  void DeconnexionApplicatifRecue(TCommunicationTcp* aSender, int32_t aIdent, uint8_t aCause, double aParam) override;
  // However the link ends (lost, sent away, or ended here: a refused server version, a stop),
  // the linked server side stops with it.
  void DesactivationTcp(TCommunicationIp* aSender) override;
  void CommunicationPrete(TCommunicationTcp* aSender, int32_t aIdentIntermediaire, int32_t aIdent) override;
  void ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) override;
  void ReceptionReponseOrdreReseauTcp(const TypeInfosEchange& aInfos, const TypeChaineCourte128& aNomClasse,
                                      const uint8_t* aDonnees, uint32_t aTaille) override;
  bool ReceptionMessageDe(int32_t aIdent, const TypeMessageStr& aMessage) override;
  int32_t IdentConnexionAssociee(int32_t aIdent) override;
  bool ReponseIdentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  bool ReponseAuthentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  bool ReponseLogin(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  // The data server's exclusive-mode answers go to the connection they are for; its mode and
  // lock changes are applied by the server endpoint (idents translated) and announced there.
  bool ReponseDemandeModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  bool ReponseLiberationModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  bool ModeExclusifModifie(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  bool VerrouModeExclusifModifie(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  // A data server's record for a connection behind the relay is checked as the relay's own
  // (version), goes on to the connection and gives the relay client its server profile; its
  // record for the relay's own connection is the client's (version, server profile of both
  // endpoints).
  bool ReceptionHostServeur(TCommunicationIp* aSender, int32_t aIdent, const TypeEnvoiHostServeur& aHost) override;

 private:
  // The server endpoint when its transport is active (null otherwise).
  [[nodiscard]] TKrServeurRelais* ServeurActif() const;
  // Stops the active server endpoint, its connections sent away with MDA_ArretFonctionServeur.
  void ArreterServeurLie();
  // Sends an exclusive-mode answer for the data server's ident aIdent to its local connection.
  void RepondreModeExclusif(int32_t aIdent, uint32_t aCommande, uint8_t aOctet);
  [[nodiscard]] bool EstEnfant(int32_t aIdent) const { return aIdent != 0 && aIdent != IdentConnexion(); }
};
