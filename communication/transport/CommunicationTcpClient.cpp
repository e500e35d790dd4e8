/*
 * Runs one client link to a server over TCP, either opening the socket itself or listening and
 * keeping the first connection that comes in. Activation builds the socket or listener, the socket
 * callbacks set or clear the connected flag, and received orders reach the handlers registered in
 * the constructor. Outgoing frames go to the active socket, and both directions share one flow
 * record and one pair of buffers. A synchronous send parks on two flags that an answer, a time-out
 * or a disconnection settles through TerminerAttente. Handlers may destroy the object, so code
 * that runs after one first checks the Vivant flag.
 */
#include "communication/transport/CommunicationTcpClient.h"

#include <QtEndian>
#include <cstring>

#include "communication/frames/BufferDynamique.h"
#include "communication/frames/Chiffreurs.h"
#include "communication/endpoints/I_RecuperationBaseUtilisateurs.h"
#include "communication/transport/OutilsTransport_p.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/crypto/CryptographieMS.h"
#include "foundation/text/KrFormat.h"

namespace {

using OutilsTransport::Objet;

// Adapts a three-argument handler to the order table's signature by dropping the sender address
// and the order id. The handler is moved into the returned closure, which therefore owns it.
TypeTraitementOrdre Lier(TCommunicationTcpClient* self,
                         std::function<bool(const TypeInfosEchange&, const uint8_t*, uint32_t)> f) {
  (void)self;
  return [f = std::move(f)](const sockaddr_in&, const TypeInfosEchange& i, uint32_t, const uint8_t* p,
                            uint32_t t) { return f(i, p, t); };
}

using OutilsTransport::SansEspaces;

}  // namespace

TCommunicationTcpClient::TCommunicationTcpClient()
    : FBufferEmission(new TBufferDynamique()), FBufferReception(new TBufferDynamique()) {
  // The closures registered here capture this, so the table must not run them once the transport
  // is destroyed.
  TableOrdres().EnregistrerOrdre(CM_ENVOYER_IDENT_CONNEXION, Lier(this, [this](const TypeInfosEchange& i, const uint8_t* p, uint32_t t) {
                     return TraiterEnvoyerIdentConnexion(i, p, t);
                   }));
  TableOrdres().EnregistrerOrdre(CM_DEBUT_REQUETE, Lier(this, [this](const TypeInfosEchange& i, const uint8_t*, uint32_t) {
                     // Calling an empty std::function throws, hence the test before this optional
                     // callback and the others like it.
                     if (SurDebutRequete) SurDebutRequete(this, i.IdentConnexion);
                     return true;
                   }));
  TableOrdres().EnregistrerOrdre(CM_FIN_REQUETE, Lier(this, [this](const TypeInfosEchange& i, const uint8_t*, uint32_t) {
                     if (SurFinRequete) SurFinRequete(this, i.IdentConnexion);
                     return true;
                   }));
  // The payload is exactly one byte and a little-endian int32; another size is ignored and leaves
  // the wait pending. For example, 01 2C 01 00 00 gives byte 1 and value 300.
  TableOrdres().EnregistrerOrdre(CM_REPONDRE_ORDRE_UTIL, Lier(this, [this](const TypeInfosEchange& i, const uint8_t* p, uint32_t t) {
                     if (t != 5) return true;
                     // Stored first: whoever is told the wait is over reads the answer.
                     OctetReponseOrdreUtil = p[0];
                     ValeurReponseOrdreUtil = qFromLittleEndian<int32_t>(p + 1);
                     TerminerAttente(true);
                     if (SurReponseOrdreUtil) SurReponseOrdreUtil(i.IdentConnexion, p[0], ValeurReponseOrdreUtil);
                     return true;
                   }));
  TableOrdres().EnregistrerOrdre(CM_REPONDRE_TRAITEMENT_LONG, Lier(this, [this](const TypeInfosEchange&, const uint8_t* p, uint32_t t) {
                     // An empty payload keeps the previous byte but still ends the wait with
                     // success.
                     if (t >= 1) OctetReponseTraitementLong = p[0];
                     TerminerAttente(true);
                     return true;
                   }));
  TableOrdres().EnregistrerOrdre(CM_TRAITEMENT_LONG_MODIFIE, Lier(this, [this](const TypeInfosEchange&, const uint8_t* p, uint32_t t) {
                     // A nonzero first byte means long processing is on; an empty payload changes
                     // nothing.
                     if (t >= 1) ChangerTraitementLong(p[0] != 0, GenreChangementPropre, 0);
                     return true;
                   }));
}

// The link is shut down here and not left to the base destructor: virtual calls still reach this
// class's overrides now, and the sockets and buffers they use still exist. The buffer references
// taken in the constructor are released last.
TCommunicationTcpClient::~TCommunicationTcpClient() {
  if (Actif()) Desactiver(MDA_Aucun, true);
  FSocket.reset();
  FSocketAccepte.reset();
  FEcoute.reset();
  FBufferEmission->ReleaseRef();
  FBufferReception->ReleaseRef();
}

// Asks the listener for the port and does not read PortLocal, so the value is the one in force
// while it listens.
uint16_t TCommunicationTcpClient::PortEcoute() const { return FEcoute && FEcoute->Ecoute() ? FEcoute->Port() : 0; }

// Mode 1 uses the accepted socket, which is null until a connection comes in; any other mode uses
// the outgoing socket.
TSocketTcp* TCommunicationTcpClient::SocketActif() const {
  return ModeConnexion == 1 ? FSocketAccepte.get() : FSocket.get();
}

// Activation -----------------------------------------------------------------------------

void TCommunicationTcpClient::Initialiser() {
  // Each activation starts with a new socket, and assigning it destroys the one left by the
  // previous activation. It is created in mode 1 too, where it stays unopened.
  FSocket = std::make_unique<TSocketTcp>();
  BrancherSocket(*FSocket);
  TSocketTcp* socket = FSocket.get();
  FSocket->SurConnexion = [this, socket] { ConnexionSocket(socket); };
  FSocket->SurDeconnexion = [this, socket] { DeconnexionSocket(socket); };
  TCommunicationTcp::Initialiser();
}

void TCommunicationTcpClient::Finaliser() {
  TCommunicationTcp::Finaliser();
}

// Prepares fresh state, then opens or listens according to ModeConnexion; a mode other than 0 or 1
// returns false. In mode 0 a true result does not mean the link is up: ConnexionSocket sets
// FConnecte once the socket connects.
bool TCommunicationTcpClient::ActiverCommunication() {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.FormatterEtTracer(
      QStringLiteral(
          "TCommunicationTcpClient(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = \"%s\") --->"),
      {Objet(this), PortServeur, AdresseServeur}, 1);
  Initialiser();
  // The ident is cleared here and not on deactivation, so it can still be reported after a
  // disconnection. The buffers are emptied so that bytes of an earlier connection cannot be joined
  // to the new stream.
  FIdentConnexion = 0;
  FBufferEmission->Clear();
  FBufferReception->Clear();
  bool resultat = false;
  if (ModeConnexion == 0) {
    const uint16_t port = PortDepuisTexte(PortServeur);
    const QString hote = SansEspaces(AdresseServeur);
    // The conditions run left to right: the base is activated only with a usable port and host,
    // and the socket opens only after that succeeds.
    if (port != 0 && !hote.isEmpty() && TCommunicationTcp::ActiverCommunication()) {
      FSocket->Ouvrir(hote, port);
      resultat = true;
    }
  } else if (ModeConnexion == 1) {
    FEcoute = std::make_unique<TEcouteTcp>();
    FEcoute->SurConnexionEntrante = [this](std::unique_ptr<TSocketTcp> s) { AccepterConnexion(std::move(s)); };
    // PortDepuisTexte returning 0 is ambiguous, so the text is also tested as a number. "0" passes
    // with port 0, whereas a text that is not a number passes only if PortDepuisTexte finds a port
    // for it.
    const QString texte = PortLocal.trimmed();
    bool nombre = false;
    (void)texte.toUInt(&nombre);
    const uint16_t port = PortDepuisTexte(PortLocal);
    const QString adresse = SansEspaces(AdresseLocale);
    if ((nombre || port != 0) &&
        FEcoute->Ecouter(adresse == QLatin1String("0.0.0.0") ? QString() : adresse, port))
      resultat = TCommunicationTcp::ActiverCommunication();
  }
  trace.FormatterEtTracer(QStringLiteral("TCommunicationTcpClient(%x).ActiverCommunication () <---"),
                          {Objet(this)}, 1);
  return resultat;
}

// Closes the link and returns the per-connection state to its start values, so that the transport
// can be activated again. FIdentConnexion is left alone because DeconnexionSocket passes it to
// SurDeconnexion afterwards.
bool TCommunicationTcpClient::DesactiverCommunication(uint8_t aRaison) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.FormatterEtTracer(QStringLiteral("TCommunicationTcpClient(%x).DesactiverCommunication () --->"),
                          {Objet(this)}, 1);
  // The shared flag outlives the object, so it can still be read if the base call below leads to
  // the transport being destroyed.
  const std::shared_ptr<bool> vivant = Vivant();
  const bool resultat = TCommunicationTcp::DesactiverCommunication(aRaison);
  if (!*vivant) return resultat;
  if (FSocket) {
    // The callback is removed before closing, otherwise Fermer could come back through
    // DeconnexionSocket while this shutdown is still running.
    FSocket->SurDeconnexion = nullptr;
    FSocket->Fermer();
  }
  if (FSocketAccepte) {
    FSocketAccepte->SurDeconnexion = nullptr;
    FSocketAccepte->Fermer();
  }
  Finaliser();
  ChangerVerrouModeExclusif(false, GenreChangementConnexion, FIdentConnexion);
  ChangerModeExclusif(false, GenreChangementConnexion, FIdentConnexion);
  if (FEcoute) FEcoute->Fermer();
  // AccepterConnexion turns connections away while this pointer is set, so it must be empty before
  // the next activation in mode 1.
  FSocketAccepte.reset();
  FConnecte = false;
  // Must come before Reinitialiser, while the flow record still holds the state of the connection
  // being dropped.
  OublierChiffreurs(InfosFluxDonnees);
  InfosFluxDonnees.Reinitialiser();
  FNegociation.Reinitialiser();
  // Releases a synchronous sender still waiting, with failure, since its answer can no longer
  // arrive.
  TerminerAttente(false);
  ModeExclusifServeur = false;
  VerrouServeur = false;
  trace.FormatterEtTracer(QStringLiteral("TCommunicationTcpClient(%x).DesactiverCommunication () <---"),
                          {Objet(this)}, 1);
  return resultat;
}

// Sockets ----------------------------------------------------------------------------------

bool TCommunicationTcpClient::ChercherConnexionSocket(TSocketTcp* aSocket, int aSens, int32_t& aIdent,
                                                      TypeFluxDonnees*& aFlux, TBufferDynamique*& aBuffer,
                                                      QString* aIdentMachine) {
  // A socket that is not the active one is refused, so a late event from it cannot touch the
  // current flow or buffers.
  if (!aSocket || aSocket != SocketActif()) return false;
  aIdent = FIdentConnexion;
  aFlux = aSens == SensEnvoi ? &InfosFluxDonnees.Envoi() : &InfosFluxDonnees.Reception();
  aBuffer = aSens == SensEnvoi ? FBufferEmission : FBufferReception;
  if (aIdentMachine) aIdentMachine->clear();
  return true;
}

// Reached when the outgoing socket connects. SurConnexion normally receives ident 0 here, because
// the server's ident arrives later in its own order.
void TCommunicationTcpClient::ConnexionSocket(TSocketTcp*) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.Tracer(QStringLiteral("TCommunicationTcpClient.ConnexionSocket() --->"), 2);
  CodeErreur = 0;
  FConnecte = true;
  const std::shared_ptr<bool> vivant = Vivant();
  if (SurConnexion) SurConnexion(this, FIdentConnexion, 0);
  if (!*vivant) return;
  RelancerKeepAlive();
  trace.Tracer(QStringLiteral("TCommunicationTcpClient.ConnexionSocket() <---"), 2);
}

// Does the work of ConnexionSocket as well, because an accepted socket is already connected and no
// connection callback is set on it.
void TCommunicationTcpClient::AccepterConnexion(std::unique_ptr<TSocketTcp> aSocket) {
  if (FSocketAccepte) return;  // the first connection is kept; this one closes
  FSocketAccepte = std::move(aSocket);
  BrancherSocket(*FSocketAccepte);
  TSocketTcp* socket = FSocketAccepte.get();
  FSocketAccepte->SurDeconnexion = [this, socket] { DeconnexionSocket(socket); };
  CodeErreur = 0;
  FConnecte = true;
  const std::shared_ptr<bool> vivant = Vivant();
  if (SurConnexion) SurConnexion(this, FIdentConnexion, 0);
  if (!*vivant) return;
  RelancerKeepAlive();
}

void TCommunicationTcpClient::DeconnexionSocket(TSocketTcp*) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.Tracer(QStringLiteral("TCommunicationTcpClient.DeconnexionSocket() --->"), 2);
  // Cleared before deactivating, so that a frame sent during the shutdown goes to
  // SocketIndisponible and not to the dead socket.
  FConnecte = false;
  const std::shared_ptr<bool> vivant = Vivant();
  if (Actif()) Desactiver(MDA_Aucun, true);
  if (!*vivant) return;
  // Also covers a transport that was already inactive, for which Desactiver was skipped; it does
  // nothing when no wait is pending.
  TerminerAttente(false);
  if (SurDeconnexion) SurDeconnexion(this, FIdentConnexion, 0);
  if (!*vivant) return;
  FTraceConnexion.reset();
  trace.Tracer(QStringLiteral("TCommunicationTcpClient.DeconnexionSocket() <---"), 2);
}

// With a single link, dropping the socket means deactivating the whole transport, so the socket
// argument is not used.
void TCommunicationTcpClient::DeconnecterSocket(TSocketTcp*, uint8_t aRaison) {
  if (Actif()) Desactiver(aRaison, true);
}

void TCommunicationTcpClient::KeepAlive() {
  // Sends order 0 without data, and only while connected, since a failed send would end a pending
  // wait.
  if (FConnecte) EnvoyerOrdre(Serveur(), 0);
}

void TCommunicationTcpClient::EnvoyerTrame(const TypeInfosEchange&, const QByteArray& aTrame) {
  TSocketTcp* socket = SocketActif();
  // FConnecte is tested as well as the pointer because FSocket exists from Initialiser on, before
  // it is connected. SocketIndisponible ends a pending wait with failure, so a synchronous sender
  // does not wait for an answer to a frame that never left.
  if (!socket || !FConnecte) {
    SocketIndisponible();
    return;
  }
  EnvoyerTrameSurSocket(socket, aTrame, InfosFluxDonnees.Envoi());
}

bool TCommunicationTcpClient::LireFlux(int32_t, TypeInfosFluxDonnees& aFlux) {
  aFlux = InfosFluxDonnees;
  return true;
}

void TCommunicationTcpClient::EcrireFlux(int32_t, const TypeInfosFluxDonnees& aFlux) {
  // Runs before the assignment because it needs both the old record and the new one.
  OublierChiffreurs(InfosFluxDonnees, &aFlux);
  InfosFluxDonnees = aFlux;
}

void TCommunicationTcpClient::SignalerDebut() {
  if (SurSignalDebut) SurSignalDebut(this);
}

void TCommunicationTcpClient::SignalerFin(int32_t aValeur) {
  if (SurSignalFin) SurSignalFin(aValeur);
}

void TCommunicationTcpClient::SignalerMauvaisFormat(const sockaddr_in& aAdresse, const QString& aIdentMachine,
                                                    const QString& aRaison) {
  const std::shared_ptr<bool> vivant = Vivant();
  // The link is taken down before the base reports the bad frame, and the report is skipped if
  // that destroyed the transport.
  if (Actif()) Desactiver(MDA_Aucun, false);
  if (*vivant) TCommunicationTcp::SignalerMauvaisFormat(aAdresse, aIdentMachine, aRaison);
}

// Received orders -------------------------------------------------------------------------

bool TCommunicationTcpClient::TraiterEnvoyerIdentConnexion(const TypeInfosEchange& aInfos, const uint8_t* aParametre,
                                                           uint32_t aTaille) {
  if (aTaille != 8) return true;
  const int32_t intermediaire = qFromLittleEndian<int32_t>(aParametre);
  const int32_t ident = qFromLittleEndian<int32_t>(aParametre + 4);
  if (intermediaire == 0) {
    if (ident == FIdentConnexion) return true;  // repeated
    // The ident kept comes from the frame's own header, while the repeat test above reads the
    // payload.
    FIdentConnexion = aInfos.IdentConnexion;
  }
  const std::shared_ptr<bool> vivant = Vivant();
  if (SurReceptionIdentConnexion) SurReceptionIdentConnexion(intermediaire, ident);
  if (!*vivant) return false;
  TracesCommunication::RemplacerDebugMEClient(FTraceConnexion, intermediaire, ident);
  if (SurCommunicationPrete) SurCommunicationPrete(this, intermediaire, ident);
  if (!*vivant) return false;
  // The host record goes out after both handlers have run, and only for this link's own ident.
  if (intermediaire == 0) EnvoyerHostClient(Serveur());
  return true;
}

bool TCommunicationTcpClient::TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos,
                                                 uint32_t aOrdreId, const uint8_t* aParametre, uint32_t aTaille) {
  // Worked out before the base call, which may end the connection. On a link with ident 7, a
  // notice for 7 or for 0 is its own and returns false; one for 9 returns true if the transport is
  // still alive and active.
  const bool propre = aInfos.IdentConnexion == 0 || aInfos.IdentConnexion == FIdentConnexion;
  const std::shared_ptr<bool> vivant = Vivant();
  (void)TCommunicationTcp::TraiterDeconnexion(aAdresse, aInfos, aOrdreId, aParametre, aTaille);
  return !propre && *vivant && Actif();
}

bool TCommunicationTcpClient::TraiterDemanderHost(const sockaddr_in&, const TypeInfosEchange&, uint32_t,
                                                  const uint8_t*, uint32_t) {
  EnvoyerHostClient(Serveur());
  return true;
}

bool TCommunicationTcpClient::TraiterEnvoyerHost(const sockaddr_in&, const TypeInfosEchange& aInfos, uint32_t,
                                                 const uint8_t* aParametre, uint32_t aTaille) {
  return SignalerReceptionHostServeur(aInfos.IdentConnexion, ConvertirHostServeur(aParametre, aTaille));
}

// Synchronous sending ---------------------------------------------------------------------

void TCommunicationTcpClient::TerminerAttente(bool aResultat) {
  // FReponseRecue is true whenever no wait is pending, so the first outcome wins and a late answer
  // or time-out changes nothing.
  if (FReponseRecue) return;
  FResultatReponse = aResultat;
  FReponseRecue = true;
  if (aResultat && OnReceptionMessageAttente) OnReceptionMessageAttente(this);
}

// The timer is local and disappears with the wait. With a time-out of 0 none is started, and only
// an answer, a lost link or the application's end leaves the loop.
void TCommunicationTcpClient::Attendre(uint32_t aTimeOut) {
  TMinuterie limite;
  if (aTimeOut != 0) {
    limite.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(this, [this](TMinuterie*) { TerminerAttente(false); }));
    limite.Demarrer(aTimeOut, false);
  }
  // Handling messages here lets the sockets and the timer run on this same thread; merely blocking
  // would keep the awaited answer from being read.
  TApplicationBibliotheque& application = TApplicationBibliotheque::Instance();
  while (!FReponseRecue && !application.Terminated()) application.HandleMessage();
  // Leaving because the application terminates counts as a failure.
  TerminerAttente(false);
}

bool TCommunicationTcpClient::EnvoyerOrdreSynchrone(const TypeInfosEchange& aDestinataire, uint32_t aOrdreId,
                                                    uint8_t aVersion, uint32_t aTimeOut, const void* aDonnees,
                                                    uint32_t aTaille) {
  // A nested call from a handler first lets the outer wait finish; the outer timer is still on the
  // stack and can still end it.
  if (!FReponseRecue) Attendre(0);
  // The outer caller has not read its result yet, so it is saved and put back at the end. If the
  // outer wait succeeded and this one fails, this call returns false and the outer one still reads
  // true.
  const bool sauve = FResultatReponse;
  // The flags are armed before sending because EnvoyerOrdre can fail at once through
  // SocketIndisponible; arming them afterwards would erase that failure and wait for nothing.
  FReponseRecue = false;
  FResultatReponse = false;
  EnvoyerOrdre(aDestinataire, aOrdreId, aVersion, aDonnees, aTaille);
  Attendre(aTimeOut);
  const bool resultat = FResultatReponse;
  FResultatReponse = sauve;
  return resultat;
}

// Requests ---------------------------------------------------------------------------------

void TCommunicationTcpClient::EnvoyerDemandeIdentConnexion(int32_t aIdent, const sockaddr_in& aAdresse) {
  // The payload is 4 bytes of ident and 16 of address, 20 in all. The address is copied as it lies
  // in memory, so its size is fixed at compile time.
  static_assert(sizeof(sockaddr_in) == 16);
  uint8_t charge[20];
  qToLittleEndian<int32_t>(aIdent, charge);
  std::memcpy(charge + 4, &aAdresse, sizeof aAdresse);
  EnvoyerOrdre(Serveur(), CM_DEMANDER_IDENT_CONNEXION, 0, charge, sizeof charge);
}

void TCommunicationTcpClient::EnvoyerDemandeLogin(int32_t aIdent, int32_t aValeur, uint8_t aOctet) {
  // Zeroed first because bytes 5 to 7 are sent without being set. Value 258 with byte 1 gives 02
  // 01 00 00 01 00 00 00.
  uint8_t charge[8] = {};
  qToLittleEndian<int32_t>(aValeur, charge);
  charge[4] = aOctet;
  EnvoyerOrdre({aIdent, GE_Unique}, CM_DEMANDER_LOGIN, 0, charge, sizeof charge);
}

void TCommunicationTcpClient::EnvoyerAnnulerLogin(int32_t aIdent) {
  EnvoyerOrdre({aIdent, GE_Unique}, CM_ANNULER_LOGIN);
  // Both flags are written directly, without going through ChangerModeExclusif.
  ModeExclusif = false;
  ModeExclusifServeur = false;
}

std::array<uint8_t, 16> TCommunicationTcpClient::TirerChallenge() { return ChargesConnexion::TirerChallenge(); }

void TCommunicationTcpClient::EnvoyerDemandeIdentification(int32_t aIdent, uint8_t aOctet,
                                                           const TypeLoginCrypte& aLogin,
                                                           const TypeLoginCrypte& aLoginEtendu) {
  TChiffreurClientServeur chiffreur(aLogin, aLoginEtendu);
  // The new challenge stays in FNegociation, where ConstruireBlocAuthentification reads it later;
  // calling this again replaces it, and a block built on the earlier one no longer matches.
  const QByteArray charge = ChargesConnexion::DemandeIdentification(aOctet, FNegociation.NouveauChallenge(), chiffreur);
  EnvoyerOrdre({aIdent, GE_Unique}, CM_DEMANDER_IDENTIFICATION, 0, charge.constData(),
               static_cast<uint32_t>(charge.size()));
}

// Sends bytes the caller has already prepared; no challenge is drawn and FNegociation is
// unchanged.
void TCommunicationTcpClient::TransmettreDemandeIdentification(int32_t aIdent, const void* aOctets, uint32_t aTaille) {
  EnvoyerOrdre({aIdent, GE_Unique}, CM_DEMANDER_IDENTIFICATION, 0, aOctets, aTaille);
}

std::array<uint8_t, 32> TCommunicationTcpClient::ConstruireBlocAuthentification(
    const std::array<uint8_t, 16>& aDonnees) const {
  return ChargesConnexion::ConstruireBlocAuthentification(FNegociation.Challenge(), aDonnees);
}

bool TCommunicationTcpClient::EnvoyerDemandeAuthentification(int32_t aIdent, const std::array<uint8_t, 32>& aBloc,
                                                             const TypeLoginCrypte& aLogin,
                                                             const TypeMotDePasseCrypte& aMotDePasse,
                                                             const TypeLoginCrypte& aLoginEtendu,
                                                             const TypeMotDePasseCrypte& aMotDePasseEtendu) {
  // Tested before anything is drawn, so a refusal leaves FMasque as it was and sends nothing.
  if (!FNegociation.DemanderAuthentification()) return false;
  // The mask is kept in a member because it is needed after this call, through Masque().
  TSingletonCryptographieMS::GenererAleas(FMasque.data(), FMasque.size());
  TChiffreurClientServeur chiffreur(aLogin, aMotDePasse, aLoginEtendu, aMotDePasseEtendu);
  const QByteArray chiffre = ChargesConnexion::DemandeAuthentification(aBloc, FMasque, chiffreur);
  EnvoyerOrdre({aIdent, GE_Unique}, CM_DEMANDER_AUTHENTIFICATION, 0, chiffre.constData(),
               static_cast<uint32_t>(chiffre.size()));
  return true;
}

// Forwards a request already built by the caller, leaving FMasque and FNegociation as they are.
void TCommunicationTcpClient::TransmettreDemandeAuthentification(int32_t aIdent, const void* aOctets,
                                                                 uint32_t aTaille) {
  EnvoyerOrdre({aIdent, GE_Unique}, CM_DEMANDER_AUTHENTIFICATION, 0, aOctets, aTaille);
}

void TCommunicationTcpClient::EnvoyerDemandeModeExclusif(const TypeInfosEchange& aDestinataire, uint8_t aOctet) {
  EnvoyerOrdre(aDestinataire, CM_DEMANDER_MODE_EXCLUSIF, 0, &aOctet, 1);
}

void TCommunicationTcpClient::EnvoyerQuitterModeExclusif(const TypeInfosEchange& aDestinataire, uint8_t aOctet1,
                                                         uint8_t aOctet2, bool aSynchrone) {
  const uint8_t charge[2] = {aOctet1, aOctet2};
  // The synchronous form has no time-out: it returns on an answer, a lost link or the
  // application's end, and the outcome is not passed to the caller.
  if (aSynchrone)
    (void)EnvoyerOrdreSynchrone(aDestinataire, CM_QUITTER_MODE_EXCLUSIF, 0, 0, charge, sizeof charge);
  else
    EnvoyerOrdre(aDestinataire, CM_QUITTER_MODE_EXCLUSIF, 0, charge, sizeof charge);
}

// State changes ----------------------------------------------------------------------------

bool TCommunicationTcpClient::ChangerModeExclusifPropre(bool aValeur) {
  // Returning false for an equal value marks that nothing changed; the exclusive mode and lock
  // setters below follow the same rule.
  if (ModeExclusifServeur == aValeur) return false;
  ModeExclusifServeur = aValeur;
  return true;
}

// There is one connection, so the ident is not used to choose a state.
bool TCommunicationTcpClient::ChangerModeExclusifConnexion(bool aValeur, int32_t) {
  if (ModeExclusif == aValeur) return false;
  ModeExclusif = aValeur;
  return true;
}

bool TCommunicationTcpClient::ChangerVerrouPropre(bool aValeur) {
  if (VerrouServeur == aValeur) return false;
  VerrouServeur = aValeur;
  return true;
}

bool TCommunicationTcpClient::ChangerVerrouConnexion(bool aValeur, int32_t) {
  if (ModeExclusifVerrouille == aValeur) return false;
  ModeExclusifVerrouille = aValeur;
  return true;
}

// Unlike the setters above, this one does not compare, so a repeated value also counts as a
// change.
bool TCommunicationTcpClient::ChangerTraitementLongPropre(bool aValeur) {
  TraitementLongServeur = aValeur;
  return true;
}

bool TCommunicationTcpClient::ChangerTraitementLongConnexion(bool aValeur, int32_t) {
  TraitementLongEnCours = aValeur;
  return true;
}

bool TCommunicationTcpClient::RecupererBaseUtilisateurs(bool aRecreer) {
  const IPtr<IRecuperationBaseUtilisateurs> recuperation = GetRecuperationBaseUtilisateurs();
  // A null service stops the expression before the call and gives false; the local pointer keeps
  // the service referenced while it runs.
  return recuperation && recuperation->RecupererBaseUtilisateurs(aRecreer);
}
