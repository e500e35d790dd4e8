/*
 * Runs the client end of a connection: it picks the server, checks its version, carries the login
 * through and passes on the orders and answers received. The two Configurer methods bind the
 * transports' callbacks and the TCP order table to the methods here. The login is a chain in which
 * each answer triggers the next request: identification, authentication, login. It relies on the
 * credentials kept by PreparerIdentification and on the transport's negotiation state, which
 * rejects an answer that comes out of turn. Connection changes go out as events through Signaler,
 * before the base class handles them.
 */
#include "communication/endpoints/KrClient.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstring>
#include <utility>

#include "communication/security/ChargesConnexion.h"
#include "communication/endpoints/I_GestionUtilisateurConnecte.h"
#include "foundation/application/ApplicationCorvane.h"
#include "foundation/net/KrIPAddress.h"
#include "communication/security/XiConnexions.h"
#include "foundation/time/Horloge.h"

TKrClient::TKrClient() {
  // Both transports must exist before InitialiserPorts, whose port setters do nothing without
  // them.
  DefinirCommunicationUdp(std::make_unique<TCommunicationUdpClient>());
  DefinirCommunicationTcp(std::make_unique<TCommunicationTcpClient>());
  InitialiserPorts();
}

void TKrClient::DefinirSurErreurSocketTcp(
    std::function<void(TCommunicationTcp*, TSocketTcp*, TErrorEvent, int32_t&)> aGestion) {
  // Replaces any earlier handler. The TCP transport must exist: it is not tested here.
  CommunicationTcp()->SurErreurSocket = std::move(aGestion);
}

TKrClient::~TKrClient() {
  // Raised before the transports stop, because stopping them can still call back into this object;
  // ChangementServeursPresents, for one, then returns at once.
  FEnDestruction = true;
  // Emptied so that no login result reaches the owner during the destruction.
  SurReponseLogin = {};
  // Stopped here, while the object is still whole: the transports' callbacks hold this and call
  // methods of this class.
  if (CommunicationUdp()) CommunicationUdp()->Desactiver(MDA_Aucun, false);
  if (CommunicationTcp()) CommunicationTcp()->Desactiver(MDA_Aucun, false);
}

TCommunicationTcpClient* TKrClient::CommunicationTcpClient() const {
  // An unchecked cast, valid because the constructor installs a TCommunicationTcpClient; a
  // transport of another type put in its place would break it. The UDP accessor below rests on the
  // same rule.
  return static_cast<TCommunicationTcpClient*>(CommunicationTcp());
}

TCommunicationUdpClient* TKrClient::CommunicationUdpClient() const {
  return static_cast<TCommunicationUdpClient*>(CommunicationUdp());
}

int32_t TKrClient::IdentConnexion() const { return CommunicationTcpClient() ? CommunicationTcpClient()->IdentConnexion() : 0; }

bool TKrClient::ConnecteEnTcp() const { return CommunicationTcpClient() && CommunicationTcpClient()->Connecte(); }

QString TKrClient::AdresseIpServeur() const { return CommunicationTcp() ? CommunicationTcp()->AdresseServeur : QString(); }

void TKrClient::DefinirAdresseIpServeur(const QString& aAdresse) {
  if (CommunicationTcp()) CommunicationTcp()->AdresseServeur = aAdresse;
}

// Ports ------------------------------------------------------------------------------------

QString TKrClient::GetPortUdpServeur() const { return CommunicationUdp() ? CommunicationUdp()->PortServeur : QString(); }

void TKrClient::SetPortUdpServeur(const QString& aPort) {
  // Without a transport the value is silently dropped, as in the setters of the TCP port and of
  // the server address.
  if (CommunicationUdp()) CommunicationUdp()->PortServeur = aPort;
}

QString TKrClient::GetPortTcpServeur() const { return CommunicationTcp() ? CommunicationTcp()->PortServeur : QString(); }

void TKrClient::SetPortTcpServeur(const QString& aPort) {
  if (CommunicationTcp()) CommunicationTcp()->PortServeur = aPort;
}

void TKrClient::InitialiserPorts() {
  // The base class goes first, so that the initial server ports, where given, have the last word;
  // an empty one leaves the port as it was.
  TKrClientServeur::InitialiserPorts();
  if (!PortUdpServeurInitial().isEmpty()) SetPortUdpServeur(PortUdpServeurInitial());
  if (!PortTcpServeurInitial().isEmpty()) SetPortTcpServeur(PortTcpServeurInitial());
  SetModeConnexionTcp(0);
}

// Wiring -----------------------------------------------------------------------------------

void TKrClient::ConfigurerCommunicationUdp() {
  // The base class wires first, so an assignment below wins over one it makes to the same
  // callback. The transport is used unchecked and must already be in place.
  TKrClientServeur::ConfigurerCommunicationUdp();
  TCommunicationUdpClient* udp = CommunicationUdpClient();
  udp->SurChangementServeursPresents = [this](TCommunicationUdpClient*) { ChangementServeursPresents(); };
  udp->SurReceptionHostServeur = [this](TCommunicationIp* s, int32_t i, const TypeEnvoiHostServeur& h) {
    return ReceptionHostServeur(s, i, h);
  };
  udp->RemplirHostClient = [this](TCommunicationIp* s, int32_t i, TypeEnvoiHostClient& h) {
    CompleterHostClient(s, i, h);
  };
}

void TKrClient::ConfigurerCommunicationTcp() {
  TKrClientServeur::ConfigurerCommunicationTcp();
  TCommunicationTcpClient* tcp = CommunicationTcpClient();
  // The owner's handler is looked up when the event occurs, not now, so it can be set or changed
  // after the wiring. The start and end of request callbacks below work the same way.
  tcp->SurMauvaisFormatEchangeDonnees = [this](const sockaddr_in& a, const QString& m, const QString& r) {
    if (SurMauvaisFormatEchangeDonnees) SurMauvaisFormatEchangeDonnees(a, m, r);
  };
  tcp->RemplirHostClient = [this](TCommunicationIp* s, int32_t i, TypeEnvoiHostClient& h) {
    CompleterHostClient(s, i, h);
  };
  // Both transports share this method, which tells them apart by the sender it receives.
  tcp->SurReceptionHostServeur = [this](TCommunicationIp* s, int32_t i, const TypeEnvoiHostServeur& h) {
    return ReceptionHostServeur(s, i, h);
  };
  tcp->SurDebutRequete = [this](TCommunicationTcpClient*, int32_t) {
    if (TraiterDebutRequete) TraiterDebutRequete();
  };
  tcp->SurFinRequete = [this](TCommunicationTcpClient*, int32_t) {
    if (TraiterFinRequete) TraiterFinRequete();
  };
  TXiOrdreReseau& table = tcp->TableOrdres();
  // Adapts a method of this class to the signature the table expects: of the addressee it keeps
  // the connection ident, then the data and their size, and it drops the socket address and the
  // third argument. The result captures this, so the table must not call it once the client is
  // gone.
  const auto lier = [this](bool (TKrClient::*aMethode)(int32_t, const uint8_t*, uint32_t)) {
    return [this, aMethode](const sockaddr_in&, const TypeInfosEchange& i, uint32_t, const uint8_t* p, uint32_t t) {
      return (this->*aMethode)(i.IdentConnexion, p, t);
    };
  };
  // Bound by a lambda of its own, since Reconnexion takes neither ident nor data and does not fit
  // lier.
  table.EnregistrerOrdre(CM_RECONNEXION, QStringLiteral("CM_RECONNEXION"), 0, 0,
                         [this](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const uint8_t*, uint32_t) {
                           return Reconnexion();
                         });
  table.EnregistrerOrdre(CM_REPONDRE_IDENTIFICATION, QStringLiteral("CM_REPONDRE_IDENTIFICATION"), 82, 582,
                         lier(&TKrClient::ReponseIdentification));
  table.EnregistrerOrdre(CM_REPONDRE_AUTHENTIFICATION, QStringLiteral("CM_REPONDRE_AUTHENTIFICATION"), 174, 674,
                         lier(&TKrClient::ReponseAuthentification));
  table.EnregistrerOrdre(CM_REPONDRE_LOGIN, QStringLiteral("CM_REPONDRE_LOGIN"), 2, 2, lier(&TKrClient::ReponseLogin));
  table.EnregistrerOrdre(CM_REPONDRE_DEM_MODE_EXCLUSIF, QStringLiteral("CM_REPONDRE_DEM_MODE_EXCLUSIF"), 1, 1,
                         lier(&TKrClient::ReponseDemandeModeExclusif));
  table.EnregistrerOrdre(CM_REPONDRE_LIB_MODE_EXCLUSIF, QStringLiteral("CM_REPONDRE_LIB_MODE_EXCLUSIF"), 1, 1,
                         lier(&TKrClient::ReponseLiberationModeExclusif));
  table.EnregistrerOrdre(CM_MODE_EXCLUSIF_MODIFIE, QStringLiteral("CM_MODE_EXCLUSIF_MODIFIE"), 8, 8,
                         lier(&TKrClient::ModeExclusifModifie));
  table.EnregistrerOrdre(CM_VERROU_MODE_EXCLUSIF_MODIFIE, QStringLiteral("CM_VERROU_MODE_EXCLUSIF_MODIFIE"), 2, 2,
                         lier(&TKrClient::VerrouModeExclusifModifie));
}

// Connection -------------------------------------------------------------------------------

void TKrClient::ConnecterServeur(const QString& aAdresse, const QString& aPortTcp) {
  // UDP stops first: under ConnexionTcpAutomatique, a server announcement received there would
  // replace the address and port set below.
  TKrClientServeur::Desactiver(MDA_Silencieux, TransportUdp, false);
  // Set before the activation, which connects to them. Its result is discarded: a caller learns
  // the outcome from EstTcpActif, as the overload below does.
  CommunicationTcp()->AdresseServeur = aAdresse;
  CommunicationTcp()->PortServeur = aPortTcp;
  (void)Activer(TransportTcp);
}

void TKrClient::ConnecterServeur(const QString& aAdresse, const QString& aPortTcp, const TypeVersion& aVersion) {
  ConnecterServeur(aAdresse, aPortTcp);
  // Stored after connecting, because DesactivationTcp empties this field. It is a provisional
  // value, which VerifierVersion replaces when the server sends its own.
  if (!aVersion.Numeros.isEmpty() && EstTcpActif()) FDerniereVersionServeur = aVersion;
}

void TKrClient::CompleterHostClient(TCommunicationIp* aSender, int32_t aIdent, TypeEnvoiHostClient& aHost) {
  aHost.Genre = GenreApplication();
  // The local name describes this client's own connection only; for any other ident the host is
  // left as received.
  if (EstPropre(aIdent)) aHost.Host.DepuisString(NomHoteLocal());  // cut to 31 single-byte characters
  // Called last, so the owner can override the kind and the name filled in above.
  if (RemplirHost) RemplirHost(aSender, aIdent, aHost);
}

void TKrClient::ChangementServeursPresents() {
  // Neither listeners nor owner are told once the destruction has begun.
  if (EnDestruction()) return;
  Signaler(ECC_ChangementServeursPresents, 0, 0);
  if (SurChangementServeursPresents) SurChangementServeursPresents(this);
}

bool TKrClient::ReceptionHostServeur(TCommunicationIp* aSender, int32_t aIdent, const TypeEnvoiHostServeur& aHost) {
  TCommunicationUdpClient* udp = CommunicationUdpClient();
  // Over UDP this is a server announcing itself, which may start the connection; over TCP it is
  // the server this client is connected to, whose version must be checked. The result goes back to
  // the transport.
  if (udp && aSender == udp) {
    if (ConnexionTcpAutomatique) {
      const uint32_t article = udp->TableServeursPresents().ArticleParIdent(aIdent);
      // Article 0 means the server is not in the table: there is no address to connect to, and the
      // announcement takes the ordinary path below.
      if (article != 0) {
        const TypeServeurIP serveur = udp->TableServeursPresents().Enregistrement(article);
        // The port comes from the announcement and the address from the table: with PortTCP 4000,
        // the transport gets "4000" and the address recorded for that server.
        CommunicationTcp()->PortServeur = QString::number(aHost.PortTCP);
        CommunicationTcp()->AdresseServeur = TIPAddress::EnChaine(serveur.Adresse.sin_addr.s_addr);
        (void)CommunicationTcp()->Activer(false);
        // The choice is made: without this, the next announcement would redirect the TCP
        // transport. The owner's callback is not called for the announcement that was used.
        TKrClientServeur::Desactiver(MDA_Aucun, TransportUdp, false);
        return false;
      }
    }
    return !SurReceptionHostServeur || SurReceptionHostServeur(aSender, aIdent, aHost);
  }
  // Data for another connection are accepted as they are, without a version check or a change of
  // profile.
  if (!EstPropre(aIdent)) return true;
  // The version comes before the profile: a refused server changes neither this client's profile
  // ident nor the linked endpoint's.
  if (!AccepterHostServeur(aHost)) return false;
  DefinirIdentProfilServeur(aHost.IdentProfilServeur);
  if (ClientServeurLie) ClientServeurLie->DefinirIdentProfilServeur(aHost.IdentProfilServeur);
  return !SurReceptionHostServeur || SurReceptionHostServeur(aSender, aIdent, aHost);
}

bool TKrClient::AccepterHostServeur(const TypeEnvoiHostServeur& aHost) {
  if (VerifierVersion(aHost.VersionBase.VersTypeVersion())) return true;
  // A refusal does more than answer false: it also takes both transports down, so the caller must
  // not go on with this connection.
  Desactiver(MDA_VersionsIncompatibles, TransportUdp | TransportTcp, true);
  return false;
}

void TKrClient::DesactivationTcp(TCommunicationIp* aSender) {
  // The version belongs to the connection that ends. Emptied before the base class runs, so that
  // code it calls does not read the old one.
  FDerniereVersionServeur = {};
  TKrClientServeur::DesactivationTcp(aSender);
}

void TKrClient::Signaler(TypeEvenementCommunicationClient aEvenement, int32_t aIdentLocal, int32_t aIdentConnexion) {
  // Sent under the ICommuniquantReseau pointer, the one listeners compare to recognise their
  // endpoint (see TInterlocuteurServeur::ChangementCommunication). Without an events manager
  // nothing is sent.
  if (GestionnaireEvenements)
    GestionnaireEvenements->Event<TEvenementCommunicationClient>()(static_cast<ICommuniquantReseau*>(this), aEvenement,
                                                                   aIdentLocal, aIdentConnexion);
}

void TKrClient::CommunicationPrete(TCommunicationTcp* aSender, int32_t aIdentIntermediaire, int32_t aIdent) {
  // Listeners first: a server interlocutor then has its connection ident before the base class
  // handling, which may lead to orders being sent.
  Signaler(ECC_CommunicationPrete, aIdentIntermediaire, aIdent);
  TKrClientServeur::CommunicationPrete(aSender, aIdentIntermediaire, aIdent);
}

void TKrClient::DeconnexionServeur(TCommunicationTcp* aSender, int32_t aIdent, int32_t aIdentServeur) {
  // Listeners first here too, so that a server interlocutor has dropped its proxy list and its
  // ident before the base class goes on.
  Signaler(ECC_DeconnexionTCP, aIdent, aIdentServeur);
  TKrClientServeur::DeconnexionServeur(aSender, aIdent, aIdentServeur);
}

bool TKrClient::VerifierVersion(const TypeVersion& aVersionServeur) {
  // Recorded before the check, so that the owner's own check can already read it.
  FDerniereVersionServeur = aVersionServeur;
  // The owner's check replaces the comparison below; it does not add to it.
  if (OnVerifierVersionServeur) return OnVerifierVersionServeur(aVersionServeur);
  // A program that registered no identity has no version numbers: it agrees with 0.0.0 only.
  const IPtr<IInformationApplication> information = GetInformationApplication();
  const TypeVersion propre = information ? information->GetVersion() : TypeVersion();
  return TypeVersion::Egal(TypeVersion::Tronquer(propre, 3), TypeVersion::Tronquer(aVersionServeur, 3));
}


// Handshake --------------------------------------------------------------------------------

void TKrClient::PreparerIdentification(int32_t aIdent, TypeModeDeLogin aModeDeLogin, const TypeLoginCrypte& aLogin,
                                       const TypeMotDePasseCrypte& aMotDePasse, const TypeLoginCrypte& aLoginEtendu,
                                       const TypeMotDePasseCrypte& aMotDePasseEtendu) {
  // The fields serve this client's own connection: the credentials of another one must not
  // overwrite them. They are kept after the request because the answers are decoded with them and
  // Reconnexion sends them again.
  if (!EstPropre(aIdent)) return;
  FModeDeLogin = aModeDeLogin;
  FLogin = aLogin;
  FMotDePasse = aMotDePasse;
  FLoginEtendu = aLoginEtendu;
  FMotDePasseEtendu = aMotDePasseEtendu;
}

void TKrClient::DemanderIdentification(int32_t aIdent, TypeModeDeLogin aModeDeLogin, const TypeLoginCrypte& aLogin,
                                       const TypeMotDePasseCrypte& aMotDePasse, const TypeLoginCrypte& aLoginEtendu,
                                       const TypeMotDePasseCrypte& aMotDePasseEtendu) {
  PreparerIdentification(aIdent, aModeDeLogin, aLogin, aMotDePasse, aLoginEtendu, aMotDePasseEtendu);
  // Only the two logins leave with this request; the passwords stay in the fields until the next
  // steps. The request goes out even for an ident that is not this client's own, for which nothing
  // was kept.
  CommunicationTcpClient()->EnvoyerDemandeIdentification(aIdent, aModeDeLogin, aLogin, aLoginEtendu);
}

bool TKrClient::Reconnexion() {
  // The server asks for a new identification: the kept credentials are replayed under the current
  // connection ident, without asking the user again.
  DemanderIdentification(IdentConnexion(), FModeDeLogin, FLogin, FMotDePasse, FLoginEtendu, FMotDePasseEtendu);
  return true;
}

bool TKrClient::ReponseIdentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  if (!EstPropre(aIdent) || aTaille < TailleMinLueReponseIdentification) return true;
  TCommunicationTcpClient* tcp = CommunicationTcpClient();
  // The key is built from the credentials kept at the request: changing them between request and
  // answer would make the answer unreadable.
  TChiffreurClientServeur cle(FLogin, FMotDePasse, FLoginEtendu, FMotDePasseEtendu);
  TReponseIdentification reponse;
  if (!ChargesConnexion::LireReponseIdentification(aDonnees, aTaille, cle, reponse)) return true;
  // Asked only after a successful reading, so an unreadable answer does not move the negotiation.
  // An answer that is not expected at this point is dropped.
  if (!tcp->Negociation().AccepterReponseIdentification()) return true;
  if (reponse.Resultat == ResultatIdentificationRefusee) {
    // Back to the start, so that another identification can follow on the same connection. Done
    // before the callback, which may well launch it.
    tcp->Negociation().Reinitialiser();
    if (SurReponseLogin) SurReponseLogin(aIdent, 0, 0, 0, NonAutorise, LoginInconnu);
    return true;
  }
  // Kept until ReponseLogin, whose message carries only a status and a result.
  FGenreUtilisateur = reponse.GenreUtilisateur;
  FIdentUtilisateur = reponse.IdentUtilisateur;
  FIdentEtendu = reponse.IdentEtendu;
  (void)tcp->EnvoyerDemandeAuthentification(aIdent, tcp->ConstruireBlocAuthentification(reponse.Reponse), FLogin,
                                            FMotDePasse, FLoginEtendu, FMotDePasseEtendu);
  return true;
}

bool TKrClient::ReponseAuthentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  if (!EstPropre(aIdent)) return true;
  TCommunicationTcpClient* tcp = CommunicationTcpClient();
  TChiffreurClientServeur cle(FLogin, FMotDePasse, FLoginEtendu, FMotDePasseEtendu);
  TReponseAuthentification reponse;
  // As in the previous step: read first, then accepted by the negotiation; a failure of either
  // ignores the answer without a report.
  if (!ChargesConnexion::LireReponseAuthentification(aDonnees, aTaille, cle, reponse)) return true;
  if (!tcp->Negociation().AccepterReponseAuthentification()) return true;
  if (reponse.Resultat == ResultatAuthentificationRefusee) {
    if (SurReponseLogin) SurReponseLogin(aIdent, 0, 0, 0, NonAutorise, MotDePasseIncorrect);
    return true;
  }
  // The session key must be in force before the next line, so that the login request leaves
  // encrypted. The two must not be swapped.
  tcp->InfosFluxDonnees.PasserEnChiffre(reponse.TexteCleSession());
  // Carries the profile ident received from the server in ReceptionHostServeur.
  tcp->EnvoyerDemandeLogin(aIdent, static_cast<int32_t>(IdentProfilServeur()), StatutDemande);
  return true;
}

bool TKrClient::ReponseLogin(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  if (!EstPropre(aIdent)) return true;
  // Both start as a refusal; an answer that cannot be read is dropped without a report.
  TypeStatutConnection statut = NonAutorise;
  TypeResultatReponseLogin resultat = LoginInconnu;
  if (!ChargesConnexion::LireReponseLogin(aDonnees, aTaille, statut, resultat)) return true;
  // The answer is read inside the socket's decoding, which reads nothing more until it returns:
  // a synchronous order sent from here would wait for an answer never read. The fetch of the
  // user base, the login state and the report run on the next turn of the event loop.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [this, vivant = Vivant(), aIdent, statut, resultat] {
    // The connection may go while a fetch waits (the peer closed it, or the owner deactivated
    // the client when the handshake took too long). A deactivation keeps the connection's ident
    // until the next activation: the connection itself must still be up.
    const auto present = [&] { return *vivant && EstPropre(aIdent) && ConnecteEnTcp(); };
    // Tested alone and first: if the client has been destroyed, any member read here would touch
    // freed memory. The captured flag outlives the client.
    if (!*vivant) return;
    // The user base comes from the data server through its own retrieval service; without one
    // registered nothing is fetched. The server serves no order before the login: its profiles
    // come first now, into a base made anew (read, that base is published), then its whole base
    // is merged into it.
    if (resultat == LoginOk && CommunicationTcpClient()->RecupererBaseUtilisateurs(true) && present())
      (void)CommunicationTcpClient()->RecupererBaseUtilisateurs(false);
    // A connection gone meanwhile: the login is not reported.
    if (!present()) return;
    // Done before the callback, so that the owner finds the user's state up to date. It also runs
    // for a refused login, with the status received.
    if (const IPtr<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte())
      gestion->AffecterEtat(statut, FGenreUtilisateur, FIdentEtendu, FIdentUtilisateur);
    // The two idents come in the opposite order to the call above: user then extended here,
    // extended then user there.
    if (SurReponseLogin) SurReponseLogin(aIdent, FGenreUtilisateur, FIdentUtilisateur, FIdentEtendu, statut, resultat);
  }, Qt::QueuedConnection);
  return true;
}

void TKrClient::AnnulerLogin(int32_t aIdent) {
  TCommunicationTcpClient* tcp = CommunicationTcpClient();
  // 0 stands for this client's own connection. With ident 12, a call with 0 or 12 cancels and
  // resets the state below; a call with 30 only sends the cancel.
  const int32_t ident = aIdent == 0 ? IdentConnexion() : aIdent;
  tcp->EnvoyerAnnulerLogin(ident);
  // The cancel left under the session key; what follows is plain on both sides.
  if (EstPropre(ident)) {
    tcp->InfosFluxDonnees.Reinitialiser();
    // Lets a new identification start on the same connection.
    tcp->Negociation().Reinitialiser();
  }
}

// Orders and answers -----------------------------------------------------------------------

void TKrClient::ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) {
  // An order for another connection, or for several (the user-base changes a data server
  // sends every logged-in client), concerns the connections behind a linked endpoint when
  // there is one; without one it runs here.
  const bool propre = aReception.Destinataire.Genre == GE_Unique && EstPropre(aReception.Destinataire.IdentConnexion);
  // With a linked endpoint, such an order is left to it, and running it here as well would handle
  // it twice.
  if (!propre && ClientServeurLie) return;
  // An order whose class this program does not know is ignored before its data are decoded.
  if (ClasseOrdreParNom(aReception.NomClasse)) (void)DeserialiserEtGererOrdreReseauTcp(aReception, true);
}

void TKrClient::ReceptionReponseOrdreReseauTcp(const TypeInfosEchange& aInfos, const TypeChaineCourte128&,
                                               const uint8_t* aDonnees, uint32_t aTaille) {
  // Answers to other connections are dropped. Those received over UDP take the same path below, so
  // a waiting order gets its answer from either transport.
  if (EstPropre(aInfos.IdentConnexion)) RecevoirReponse(aDonnees, aTaille);
}

void TKrClient::ReceptionReponseOrdreReseauUdp(const TypeInfosEchange& aInfos, const TypeChaineCourte128&,
                                               const uint8_t* aDonnees, uint32_t aTaille) {
  if (EstPropre(aInfos.IdentConnexion)) RecevoirReponse(aDonnees, aTaille);
}

// Messages ---------------------------------------------------------------------------------

void TKrClient::EnvoyerMessage(int32_t aIdent, uint8_t aGenre, const QString& aTexte, uint32_t aParametre) {
  TypeMessageStr message;
  // Fields not set below leave as zeros rather than as whatever was on the stack.
  std::memset(&message, 0, sizeof message);
  message.Genre = aGenre;
  message.Destinataire = aIdent;
  message.DefinirHeure(MaintenantDateTime());
  message.Msg = TypeChaineCourte255Ansi::De(aTexte);
  message.PrmCard1 = aParametre;
  // The packet travels on this client's own connection; aIdent is only written inside the message,
  // as its final addressee.
  EnvoyerMessageBrut({IdentConnexion(), GE_Unique}, message);
}

void TKrClient::DiffuserMessage(const QString& aLogin, const QString& aTexte) {
  TypeMessageStr message;
  std::memset(&message, 0, sizeof message);
  // The addressee is named by login here, not by connection ident: Destinataire, Genre and
  // PrmCard1 stay at 0.
  message.UtilisateurDest = TypeLoginCrypte::De(aLogin);
  message.DefinirHeure(MaintenantDateTime());
  message.Msg = TypeChaineCourte255Ansi::De(aTexte);
  EnvoyerMessageBrut({IdentConnexion(), GE_Unique}, message);
}
