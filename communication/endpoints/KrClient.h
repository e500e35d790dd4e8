#pragma once
// The client endpoint: a UDP client transport (presence) and a TCP client transport (the
// connection to one server). It holds the credentials of the login and runs the client side
// of the handshake: identification with a fresh challenge, authentication, then the switch
// of both directions to ciphered frames under the session key the server sent, and the login
// request. It reports the login result (SurReponseLogin), fetches the user base after a
// successful login through the user base's own retrieval service (none registered: nothing
// is fetched; the fetch runs on the next turn of the event loop, before the login is reported,
// and a connection lost or deactivated meanwhile ends its wait and drops the report), keeps the answers to its orders in sending order, and starts the handshake
// again with a new challenge when the server asks for a reconnection.
//
// Presence: with ConnexionTcpAutomatique, the first host record of a present server that comes
// over UDP connects the client by TCP to that server's address and TCP port, and stops the UDP
// transport.
//
// The orders the server pushes run here when their class is known and they are addressed to
// this client's own connection, or, without a linked endpoint, to any other addressee (the
// user-base changes a data server sends all its logged-in clients).
//
// Ownership: owns its transports; not reference counted (its owner frees it). Main thread only.

#include <QString>
#include <cstdint>
#include <functional>

#include "communication/transport/CommunicationTcpClient.h"
#include "communication/transport/CommunicationUdp.h"
#include "communication/endpoints/KrClientServeur.h"
#include "foundation/kernel/MulticastEvent.h"
#include "foundation/kernel/Version.h"

class TKrClient : public TKrClientServeur {
 public:
  TKrClient();
  ~TKrClient() override;

  [[nodiscard]] TCommunicationTcpClient* CommunicationTcpClient() const;
  [[nodiscard]] TCommunicationUdpClient* CommunicationUdpClient() const;
  // The connection ident the server gave this client (0 before).
  [[nodiscard]] int32_t IdentConnexion() const;
  [[nodiscard]] bool ConnecteEnTcp() const;
  [[nodiscard]] QString AdresseIpServeur() const;
  void DefinirAdresseIpServeur(const QString& aAdresse);
  // The ports back to their first values, local ports "0", connection mode 0.
  void RestaurerPortsServeur() { InitialiserPorts(); }

  bool ConnexionTcpAutomatique = true;
  TypeStatutConnection StatutDemande = AutoriseModif;
  // From the identification answer.
  [[nodiscard]] uint8_t GenreUtilisateur() const { return FGenreUtilisateur; }
  [[nodiscard]] uint32_t IdentUtilisateur() const { return FIdentUtilisateur; }
  [[nodiscard]] uint32_t IdentEtendu() const { return FIdentEtendu; }
  [[nodiscard]] const TypeVersion& DerniereVersionServeur() const { return FDerniereVersionServeur; }

  // Events.
  std::function<bool(const TypeVersion& aVersionServeur)> OnVerifierVersionServeur;
  std::function<void(int32_t aIdentConnexion, uint8_t aGenreUtilisateur, uint32_t aIdentUtilisateur,
                     uint32_t aIdentEtendu, TypeStatutConnection aStatut, TypeResultatReponseLogin aResultat)>
      SurReponseLogin;
  std::function<void(const sockaddr_in& aAdresse, const QString& aIdentMachine, const QString& aRaison)>
      SurMauvaisFormatEchangeDonnees;
  // The events manager through which TEvenementCommunicationClient is fired (not owned).
  TMulticastEventsManager* GestionnaireEvenements = nullptr;
  std::function<void()> TraiterDebutRequete;
  std::function<void()> TraiterFinRequete;
  // The list of servers found by presence changed.
  std::function<void(TKrClient* aSender)> SurChangementServeursPresents;
  // Completes the host record this client sends for a connection (its kind, and for its own
  // connection the local host name, are set already).
  std::function<void(TCommunicationIp* aSender, int32_t aIdentConnexion, TypeEnvoiHostClient& aHost)> RemplirHost;
  // A server's host record: over UDP, a presence answer; over TCP, the one for this client's own
  // connection, once its version was accepted. False: refused; empty: accepted.
  std::function<bool(TCommunicationIp* aSender, int32_t aIdentConnexion, const TypeEnvoiHostServeur& aHost)>
      SurReceptionHostServeur;
  // Socket errors of the TCP transport, handled there alone when set (the transport's own
  // report otherwise); the handler may clear the code.
  void DefinirSurErreurSocketTcp(
      std::function<void(TCommunicationTcp* aSender, TSocketTcp* aSocket, TErrorEvent aEvenement, int32_t& aCode)>
          aGestion);

  // Connects by TCP to a server (presence is no longer needed).
  void ConnecterServeur(const QString& aAdresse, const QString& aPortTcp);
  // The same with the version the server announced (an empty one: unknown), kept as the
  // server's last version until its host record gives its own.
  void ConnecterServeur(const QString& aAdresse, const QString& aPortTcp, const TypeVersion& aVersion);
  // Keeps the credentials (for the client's own connection) and sends the identification
  // request with a fresh challenge.
  void DemanderIdentification(int32_t aIdent, TypeModeDeLogin aModeDeLogin, const TypeLoginCrypte& aLogin,
                              const TypeMotDePasseCrypte& aMotDePasse, const TypeLoginCrypte& aLoginEtendu,
                              const TypeMotDePasseCrypte& aMotDePasseEtendu);
  // Cancels the login of a connection (its own for 0); the connection is plain again.
  void AnnulerLogin(int32_t aIdent);
  // Whether the server's version suits: OnVerifierVersionServeur when set, otherwise the
  // program's version (IInformationApplication; none registered: no numbers, read as 0.0.0)
  // and the server's agree on their first three numbers.
  bool VerifierVersion(const TypeVersion& aVersionServeur);
  // Messages through the server: to one connection, and to every session of a login.
  void EnvoyerMessage(int32_t aIdent, uint8_t aGenre, const QString& aTexte, uint32_t aParametre);
  void EnvoyerMessageTexte(int32_t aIdent, const QString& aTexte) { EnvoyerMessage(aIdent, 0, aTexte, 0); }
  void DiffuserMessage(const QString& aLogin, const QString& aTexte);

 protected:
  void DesactivationTcp(TCommunicationIp* aSender) override;
  bool ConserverOrdresEnAttente() override { return true; }
  bool AvecIndicateurAttente() override { return static_cast<bool>(FournisseurIndicateurAttente()); }
  IPtr<IProgression> CreerIndicateurAttente() override { return FournisseurIndicateurAttente()(); }
  QString GetPortUdpServeur() const override;
  void SetPortUdpServeur(const QString& aPort) override;
  QString GetPortTcpServeur() const override;
  void SetPortTcpServeur(const QString& aPort) override;
  void ConfigurerCommunicationUdp() override;
  void ConfigurerCommunicationTcp() override;
  void DeconnexionServeur(TCommunicationTcp* aSender, int32_t aIdent, int32_t aIdentServeur) override;
  void CommunicationPrete(TCommunicationTcp* aSender, int32_t aIdentIntermediaire, int32_t aIdent) override;
  void ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) override;
  void ReceptionReponseOrdreReseauTcp(const TypeInfosEchange& aInfos, const TypeChaineCourte128& aNomClasse,
                                      const uint8_t* aDonnees, uint32_t aTaille) override;
  void ReceptionReponseOrdreReseauUdp(const TypeInfosEchange& aInfos, const TypeChaineCourte128& aNomClasse,
                                      const uint8_t* aDonnees, uint32_t aTaille) override;
  void InitialiserPorts() override;

  // The host record this client sends: its kind of process and, for its own connection, the
  // local host name; then RemplirHost when it is set.
  virtual void CompleterHostClient(TCommunicationIp* aSender, int32_t aIdent, TypeEnvoiHostClient& aHost);
  virtual void ChangementServeursPresents();
  virtual bool ReponseIdentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille);
  virtual bool ReponseAuthentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille);
  virtual bool ReponseLogin(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille);
  // The exclusive-mode answers and announcements of the server (aIdent: the frame's addressee):
  // nothing here; a relay passes them on.
  virtual bool ReponseDemandeModeExclusif(int32_t /*aIdent*/, const uint8_t* /*aDonnees*/, uint32_t /*aTaille*/) {
    return true;
  }
  virtual bool ReponseLiberationModeExclusif(int32_t /*aIdent*/, const uint8_t* /*aDonnees*/,
                                             uint32_t /*aTaille*/) {
    return true;
  }
  virtual bool ModeExclusifModifie(int32_t /*aIdent*/, const uint8_t* /*aDonnees*/, uint32_t /*aTaille*/) {
    return true;
  }
  virtual bool VerrouModeExclusifModifie(int32_t /*aIdent*/, const uint8_t* /*aDonnees*/, uint32_t /*aTaille*/) {
    return true;
  }
  virtual bool Reconnexion();
  // A server's host record. Over UDP: the automatic TCP connection after a presence answer, else
  // SurReceptionHostServeur's answer. Over TCP, for this client's own connection, its version is checked first
  // (AccepterHostServeur), then its server profile becomes this client's and the linked
  // endpoint's, then SurReceptionHostServeur.
  virtual bool ReceptionHostServeur(TCommunicationIp* aSender, int32_t aIdent, const TypeEnvoiHostServeur& aHost);
  // The version check of a server's host record received over TCP (VerifierVersion); refused:
  // the client deactivates itself with MDA_VersionsIncompatibles and answers false, the record
  // goes no further.
  bool AccepterHostServeur(const TypeEnvoiHostServeur& aHost);
  void PreparerIdentification(int32_t aIdent, TypeModeDeLogin aModeDeLogin, const TypeLoginCrypte& aLogin,
                              const TypeMotDePasseCrypte& aMotDePasse, const TypeLoginCrypte& aLoginEtendu,
                              const TypeMotDePasseCrypte& aMotDePasseEtendu);

 private:
  [[nodiscard]] bool EstPropre(int32_t aIdent) const { return aIdent == IdentConnexion(); }
  [[nodiscard]] bool EnDestruction() const { return FEnDestruction; }
  void Signaler(TypeEvenementCommunicationClient aEvenement, int32_t aIdentLocal, int32_t aIdentConnexion);

  TypeModeDeLogin FModeDeLogin = ML_ModeAdministratif;
  TypeLoginCrypte FLogin = TypeLoginCrypte::De(QString());
  TypeMotDePasseCrypte FMotDePasse = TypeMotDePasseCrypte::De(QString());
  TypeLoginCrypte FLoginEtendu = TypeLoginCrypte::De(QString());
  TypeMotDePasseCrypte FMotDePasseEtendu = TypeMotDePasseCrypte::De(QString());
  uint8_t FGenreUtilisateur = 0;
  uint32_t FIdentUtilisateur = 0;
  uint32_t FIdentEtendu = 0;
  TypeVersion FDerniereVersionServeur;
  bool FEnDestruction = false;
};
