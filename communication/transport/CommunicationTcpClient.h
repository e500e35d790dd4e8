#pragma once
// The TCP transport of a client endpoint: one connection to the server, opened by the client
// (ModeConnexion 0) or accepted from the server (mode 1, the first connection only). It
// receives its connection ident, sends its host record, builds the identification and
// authentication requests, and can wait for an answer (EnvoyerOrdreSynchrone) by turning the
// event loop. Main thread only.
//
// Ownership: owns its sockets, queues and trace. A handler may free the transport, except
// during EnvoyerOrdreSynchrone, which must return first.

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "communication/security/ChargesConnexion.h"
#include "communication/transport/CommunicationTcp.h"
#include "communication/transport/TraceSimple.h"
#include "objectmodel/values/ChampsCryptes.h"

class TBufferDynamique;

class TCommunicationTcpClient : public TCommunicationTcp {
 public:
  TCommunicationTcpClient();
  ~TCommunicationTcpClient() override;

  [[nodiscard]] bool Connecte() const { return FConnecte; }
  [[nodiscard]] int32_t IdentConnexion() const { return FIdentConnexion; }
  TypeInfosFluxDonnees InfosFluxDonnees;
  bool ModeExclusifServeur = false;
  bool VerrouServeur = false;
  bool TraitementLongServeur = false;
  [[nodiscard]] const std::array<uint8_t, 16>& Challenge() const { return FNegociation.Challenge(); }
  // Where the connection is in its identification and authentication: the answers the
  // endpoint may accept now (ChargesConnexion.h).
  [[nodiscard]] TSuiviNegociation& Negociation() { return FNegociation; }
  [[nodiscard]] const std::array<uint8_t, 16>& Masque() const { return FMasque; }
  [[nodiscard]] bool ReponseRecue() const { return FReponseRecue; }
  [[nodiscard]] bool ResultatReponse() const { return FResultatReponse; }
  // The last CM_REPONDRE_ORDRE_UTIL and CM_REPONDRE_TRAITEMENT_LONG.
  uint8_t OctetReponseOrdreUtil = 0;
  int32_t ValeurReponseOrdreUtil = 0;
  uint8_t OctetReponseTraitementLong = 0;
  [[nodiscard]] TTraceSimple* TraceConnexion() const { return FTraceConnexion.get(); }
  // The port of the listening socket (mode 1), 0 when it does not listen.
  [[nodiscard]] uint16_t PortEcoute() const;

  std::function<void(int32_t aIdentIntermediaire, int32_t aIdent)> SurReceptionIdentConnexion;
  std::function<void(int32_t aIdent, uint8_t aOctet, int32_t aValeur)> SurReponseOrdreUtil;
  std::function<void(TCommunicationTcpClient* aSender, int32_t aIdent)> SurDebutRequete;
  std::function<void(TCommunicationTcpClient* aSender, int32_t aIdent)> SurFinRequete;
  std::function<void(TCommunicationTcpClient* aSender)> SurSignalDebut;
  std::function<void(int32_t aValeur)> SurSignalFin;

  // Sends an order and turns the event loop until an answer ends the wait, the time-out
  // (ms, 0: none) runs out, the connection drops or the application terminates; the answer's
  // result. A wait already pending is waited for first.
  bool EnvoyerOrdreSynchrone(const TypeInfosEchange& aDestinataire, uint32_t aOrdreId, uint8_t aVersion,
                             uint32_t aTimeOut, const void* aDonnees = nullptr, uint32_t aTaille = 0);
  // Ends the pending wait (the endpoint's answers do so with success, which
  // OnReceptionMessageAttente is told of).
  void TerminerAttente(bool aResultat);

  void EnvoyerDemandeIdentConnexion(int32_t aIdent, const sockaddr_in& aAdresse);
  void EnvoyerDemandeLogin(int32_t aIdent, int32_t aValeur, uint8_t aOctet);
  void EnvoyerAnnulerLogin(int32_t aIdent);
  // The 16-byte challenge, ciphered under the login key, after the byte: 73 bytes.
  void EnvoyerDemandeIdentification(int32_t aIdent, uint8_t aOctet, const TypeLoginCrypte& aLogin,
                                    const TypeLoginCrypte& aLoginEtendu);
  void TransmettreDemandeIdentification(int32_t aIdent, const void* aOctets, uint32_t aTaille);
  // The 32-byte block and a new 16-byte mask, ciphered under the login-and-password key: 104
  // bytes. Sent only after an accepted identification answer (false otherwise).
  bool EnvoyerDemandeAuthentification(int32_t aIdent, const std::array<uint8_t, 32>& aBloc,
                                      const TypeLoginCrypte& aLogin, const TypeMotDePasseCrypte& aMotDePasse,
                                      const TypeLoginCrypte& aLoginEtendu,
                                      const TypeMotDePasseCrypte& aMotDePasseEtendu);
  void TransmettreDemandeAuthentification(int32_t aIdent, const void* aOctets, uint32_t aTaille);
  // 32 random bytes holding the 16 bytes of aDonnees at the positions the challenge names.
  [[nodiscard]] std::array<uint8_t, 32> ConstruireBlocAuthentification(const std::array<uint8_t, 16>& aDonnees) const;
  void EnvoyerDemandeModeExclusif(const TypeInfosEchange& aDestinataire, uint8_t aOctet);
  void EnvoyerQuitterModeExclusif(const TypeInfosEchange& aDestinataire, uint8_t aOctet1, uint8_t aOctet2,
                                  bool aSynchrone);

  // Fetches the user base again through the user base's own service
  // (I_RecuperationBaseUtilisateurs.h); false when none is registered or an error occurred.
  bool RecupererBaseUtilisateurs(bool aRecreer);

  // The 16 challenge bytes: distinct values 0 to 31 in the low 5 bits, random top bits.
  [[nodiscard]] static std::array<uint8_t, 16> TirerChallenge();

 protected:
  bool ActiverCommunication() override;
  bool DesactiverCommunication(uint8_t aRaison) override;
  void EnvoyerTrame(const TypeInfosEchange& aDestinataire, const QByteArray& aTrame) override;
  void SignalerMauvaisFormat(const sockaddr_in& aAdresse, const QString& aIdentMachine,
                             const QString& aRaison) override;
  bool TraiterEnvoyerHost(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                          const uint8_t* aParametre, uint32_t aTaille) override;
  bool TraiterDemanderHost(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                           const uint8_t* aParametre, uint32_t aTaille) override;
  // A notice for a connection behind this one (a relay's remote client) leaves this link up:
  // the frames after it are decoded in the same turn.
  bool TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                          const uint8_t* aParametre, uint32_t aTaille) override;

  bool ChercherConnexionSocket(TSocketTcp* aSocket, int aSens, int32_t& aIdent, TypeFluxDonnees*& aFlux,
                               TBufferDynamique*& aBuffer, QString* aIdentMachine) override;
  void ConnexionSocket(TSocketTcp* aSocket) override;
  void DeconnexionSocket(TSocketTcp* aSocket) override;
  void SocketIndisponible() override { TerminerAttente(false); }
  void DeconnecterSocket(TSocketTcp* aSocket, uint8_t aRaison) override;
  void KeepAlive() override;
  void Initialiser() override;
  void Finaliser() override;
  bool LireFlux(int32_t aIdent, TypeInfosFluxDonnees& aFlux) override;
  void EcrireFlux(int32_t aIdent, const TypeInfosFluxDonnees& aFlux) override;
  void SignalerDebut() override;
  void SignalerFin(int32_t aValeur) override;

  // Kind 2 is the server's state as the client sees it, kind 3 the client's own; every
  // change that differs is accepted (long processing always is) and goes to the server.
  bool ChangerModeExclusifPropre(bool aValeur) override;
  bool ChangerModeExclusifConnexion(bool aValeur, int32_t aIdent) override;
  [[nodiscard]] bool LireModeExclusifPropre() const override { return ModeExclusifServeur; }
  bool ChangerVerrouPropre(bool aValeur) override;
  bool ChangerVerrouConnexion(bool aValeur, int32_t aIdent) override;
  bool ChangerTraitementLongPropre(bool aValeur) override;
  bool ChangerTraitementLongConnexion(bool aValeur, int32_t aIdent) override;
  [[nodiscard]] TypeInfosEchange DestinataireTousLogues() const override { return Serveur(); }
  [[nodiscard]] TypeInfosEchange DestinataireBasePubliee() const override { return Serveur(); }
  [[nodiscard]] TypeInfosEchange DestinataireTous() const override { return Serveur(); }
  [[nodiscard]] TypeInfosEchange DestinataireUnique(int32_t) const override { return Serveur(); }
  [[nodiscard]] TypeInfosEchange DestinataireDeconnexion() const override { return Serveur(); }

 private:
  [[nodiscard]] TypeInfosEchange Serveur() const { return {FIdentConnexion, GE_Unique}; }
  [[nodiscard]] TSocketTcp* SocketActif() const;
  void Attendre(uint32_t aTimeOut);
  void AccepterConnexion(std::unique_ptr<TSocketTcp> aSocket);
  bool TraiterEnvoyerIdentConnexion(const TypeInfosEchange& aInfos, const uint8_t* aParametre, uint32_t aTaille);

  bool FConnecte = false;
  int32_t FIdentConnexion = 0;
  std::unique_ptr<TSocketTcp> FSocket;          // mode 0
  std::unique_ptr<TEcouteTcp> FEcoute;          // mode 1
  std::unique_ptr<TSocketTcp> FSocketAccepte;   // mode 1: the first connection accepted
  TBufferDynamique* FBufferEmission;
  TBufferDynamique* FBufferReception;
  TSuiviNegociation FNegociation;
  std::array<uint8_t, 16> FMasque{};
  bool FReponseRecue = true;
  bool FResultatReponse = false;
  std::unique_ptr<TTraceSimple> FTraceConnexion;
};
