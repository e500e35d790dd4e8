/*
 * Runs the listening side of the protocol over a TCP and a UDP transport, which the constructor
 * builds and whose callbacks lead back to the virtual methods here. The TCP transport's table of
 * connections is the shared state: methods look records up by ident, or walk the whole table to
 * count or select sessions. An incoming order is first tried locally, then passed to the linked
 * endpoint under the ident known there, and otherwise answered with a refusal. Changes to the user
 * base travel the other way, sent to the logged connections before the inherited handling runs.
 * The transports must be in place before ports are set or activation is asked for, and must go
 * before the black list the TCP transport points to.
 */
#include "communication/endpoints/KrServeur.h"

#include <utility>

#include "communication/security/ChargesConnexion.h"
#include "communication/transport/CommunicationTcpClient.h"
#include "communication/endpoints/InterlocuteursReseau.h"
#include "communication/endpoints/I_GestionUtilisateurConnecte.h"
#include "communication/endpoints/I_ReplicationBaseUtilisateurs.h"
#include "communication/endpoints/OrdresReservesServeurDonnees.h"
#include "communication/security/XiConnexions.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/net/KrIPAddress.h"
#include "foundation/time/Horloge.h"
#include "objectmodel/values/ChampsCryptes.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/meta/TranstypageMemorise.h"
#include "objectmodel/orders/IArretServeurNecessaire.h"
#include "objectmodel/orders/IGestionnaireInterlocuteurs.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "objectmodel/orders/OrdreReseau.h"
#include "objectmodel/orders/ReceptionOrdres.h"

namespace {

// The decoded login of an enciphered field, for comparisons (case ignored).
QString LoginNormalise(const TypeLoginCrypte& aLogin) { return aLogin.LireValeur().toCaseFolded(); }

// Visits the records by number and skips a number whose record can no longer be read. aFonction
// receives a local copy, so changing it would not change the table; a null table counts as no
// connections. The walk has no early exit, so callers looking for one match let it run to the end.
template <class F>
void PourChaqueConnexion(TXiClientConnecte* aTable, F&& aFonction) {
  if (!aTable) return;
  for (uint32_t numero : aTable->ListeNumeros()) {
    TypeClientIP client;
    if (aTable->LireArticle(numero, client)) aFonction(numero, client);
  }
}

}  // namespace

TKrServeur::TKrServeur() {
  DefinirGenreApplication(GP_Serveur);
  FBlackListe.DeclarerEvenement(QStringLiteral("Connexion"), false, true, 25, 0);
  FBlackListe.DeclarerEvenement(QStringLiteral("IdentificationMachine"), false, true, 25, 0);
  FBlackListe.DeclarerEvenement(QStringLiteral("Identification"), false, true, 100, 0);
  FBlackListe.DeclarerEvenement(QStringLiteral("Authentification"), false, true, 330, 25);
  FBlackListe.DeclarerEvenement(QStringLiteral("EchangeDonnées"), false, true, 500, 0);
  auto udp = std::make_unique<TCommunicationUdpServeur>();
  // A datagram's source address can be forged: UDP misbehaviour is held by the UDP side's own
  // limiter and never scored in the black list, which decides the address's TCP access.
  DefinirCommunicationUdp(std::move(udp));
  // The settings are made through the local pointer because std::move leaves it null once the
  // endpoint has taken the transport over.
  auto tcp = std::make_unique<TCommunicationTcpServeur>();
  // The transport keeps only the address of the black list, which is why the destructor has to
  // release the transport while the list still exists.
  tcp->DefinirBlackListe(&FBlackListe);
  tcp->LimiterEtrangers = true;
  // Nobody holds the door without logging in.
  tcp->DelaiPremiereTrame = TCommunicationTcpServeur::DelaiPremiereTrameParDefaut;
  tcp->DelaiPoigneeDeMain = TCommunicationTcpServeur::DelaiPoigneeDeMainParDefaut;
  tcp->MaxEtrangersParAdresse = TCommunicationTcpServeur::MaxEtrangersParAdresseParDefaut;
  DefinirCommunicationTcp(std::move(tcp));
  DefinirGenreApplication(GP_Serveur);
  // Ports come last: their setters do nothing while the matching transport is missing, so an
  // earlier call would lose the values.
  RestaurerPortsServeur();
}

// Works in two steps, stopping both transports and then dropping them, so neither is destroyed
// while still active.
TKrServeur::~TKrServeur() {
  // The transports go before the black list they report to.
  if (CommunicationUdp()) CommunicationUdp()->Desactiver(MDA_Aucun, false);
  if (CommunicationTcp()) CommunicationTcp()->Desactiver(MDA_Aucun, false);
  DefinirCommunicationUdp(nullptr);
  DefinirCommunicationTcp(nullptr);
}

// The cast is unchecked and relies on the constructor having installed a TCommunicationTcpServeur;
// a transport set later must be of that type too. A null transport stays null through the cast,
// which is what the callers test for.
TCommunicationTcpServeur* TKrServeur::CommunicationTcpServeur() const {
  return static_cast<TCommunicationTcpServeur*>(CommunicationTcp());
}

TCommunicationUdpServeur* TKrServeur::CommunicationUdpServeur() const {
  return static_cast<TCommunicationUdpServeur*>(CommunicationUdp());
}

// Null without a TCP transport, a value PourChaqueConnexion accepts as an empty table.
TXiClientConnecte* TKrServeur::GetClientsConnectes() {
  return CommunicationTcpServeur() ? CommunicationTcpServeur()->TableClientsConnectes() : nullptr;
}

TXiClientPresent* TKrServeur::GetClientsPresents() {
  return CommunicationUdpServeur() ? &CommunicationUdpServeur()->TableClientsPresents() : nullptr;
}

// Ports ------------------------------------------------------------------------------------

QString TKrServeur::GetPortUdpServeur() const { return CommunicationUdp() ? CommunicationUdp()->PortLocal : QString(); }

void TKrServeur::SetPortUdpServeur(const QString& aPort) {
  if (CommunicationUdp()) CommunicationUdp()->PortLocal = aPort;
}

QString TKrServeur::GetPortTcpServeur() const { return CommunicationTcp() ? CommunicationTcp()->PortLocal : QString(); }

void TKrServeur::SetPortTcpServeur(const QString& aPort) {
  if (CommunicationTcp()) CommunicationTcp()->PortLocal = aPort;
}

QString TKrServeur::GetPortUdpLocal() { return GetPortUdpServeur(); }
void TKrServeur::SetPortUdpLocal(const QString& aPort) { SetPortUdpServeur(aPort); }
QString TKrServeur::GetPortTcpLocal() { return GetPortTcpServeur(); }
void TKrServeur::SetPortTcpLocal(const QString& aPort) { SetPortTcpServeur(aPort); }

// Returns both ports to their initial values. An initial port that is empty is written as the text
// "0", so the transports never get an empty port from here.
void TKrServeur::RestaurerPortsServeur() {
  SetPortUdpServeur(PortUdpServeurInitial().isEmpty() ? QStringLiteral("0") : PortUdpServeurInitial());
  SetPortTcpServeur(PortTcpServeurInitial().isEmpty() ? QStringLiteral("0") : PortTcpServeurInitial());
}

bool TKrServeur::GetDeconnexionClientsTcpMorts() {
  return CommunicationTcpServeur() && CommunicationTcpServeur()->DeconnexionClientsTcpMorts;
}

void TKrServeur::SetDeconnexionClientsTcpMorts(bool aValeur) {
  if (CommunicationTcpServeur()) CommunicationTcpServeur()->DeconnexionClientsTcpMorts = aValeur;
}

TXiClientAContacter* TKrServeur::GetClientsAContacter() {
  return CommunicationTcpServeur() ? &CommunicationTcpServeur()->TableClientsAContacter() : nullptr;
}

void TKrServeur::AjouterClientAContacter(const TypeClientAContacter& aClient) {
  if (CommunicationTcpServeur()) CommunicationTcpServeur()->AjouterClientAContacter(aClient.Adresse, aClient.Port, aClient.Nom);
}

// Activation -------------------------------------------------------------------------------

bool TKrServeur::Activer() {
  // UDP comes up first and TCP second; a transport already active is left alone, so a repeated
  // call only starts what is missing. A refused or failed UDP start returns before TCP is tried.
  // Except when an exception passes through, the result is EstActif(), the state reached, and not
  // whether this particular call succeeded.
  try {
    if (FActivationUDP && CommunicationUdp() && !CommunicationUdp()->Actif()) {
      // A handler that is not set counts as consent; only one that returns false stops the
      // activation.
      if (SurRequeteActivationUdp && !SurRequeteActivationUdp(this)) return EstActif();
      if (!CommunicationUdp()->Activer(false)) return EstActif();
    }
    if (FActivationTCP && CommunicationTcp() && !CommunicationTcp()->Actif()) {
      const bool permis = !SurRequeteActivationTcp || SurRequeteActivationTcp(this);
      if (!permis || !CommunicationTcp()->Activer(false)) {
        // UDP is not left running without TCP after a refusal or a failure, even when it was
        // already up before this call.
        if (CommunicationUdp()) CommunicationUdp()->Desactiver(MDA_Aucun, false);
      }
    }
  } catch (...) {
    // An exception stops both transports before it goes on to the caller, so no half-started
    // server remains. The qualified call binds to the base class version and bypasses overrides.
    TKrClientServeur::Desactiver(MDA_Aucun, TransportUdp | TransportTcp, false);
    throw;
  }
  return EstActif();
}

void TKrServeur::DeconnecterClient(int32_t aIdent, uint8_t aRaison) {
  if (CommunicationTcpServeur()) CommunicationTcpServeur()->DeconnecterClient(aIdent, aRaison, 0);
}

// Gives the caller a copy of the record, which stays usable when the table changes later. aClient
// may only be relied on when the result is true.
bool TKrServeur::LireClient(int32_t aIdent, TypeClientIP& aClient) {
  uint32_t article = 0;
  return CommunicationTcpServeur() && CommunicationTcpServeur()->ChercherParIdent(aIdent, article, aClient);
}

// Avoids the copy LireClient makes by pointing at the record itself. Read what is needed and drop
// the pointer before running anything that can modify the table; null means the ident is unknown
// or TCP is missing.
const TypeClientIP* TKrServeur::ClientEnPlace(int32_t aIdent) {
  return CommunicationTcpServeur() ? CommunicationTcpServeur()->ClientEnPlace(aIdent) : nullptr;
}

// A match needs GenreUtilisateur 0 as well as the ident: the same number under another kind of
// user does not count, nor does a connection that is not logged in.
bool TKrServeur::UtilisateurConnecte(uint32_t aIdentUtilisateur) {
  bool trouve = false;
  PourChaqueConnexion(CommunicationTcpServeur() ? CommunicationTcpServeur()->TableClientsConnectes() : nullptr,
                      [&](uint32_t, const TypeClientIP& c) {
                        trouve = trouve || (c.GenreUtilisateur == 0 && c.IdentUtilisateur == aIdentUtilisateur &&
                                            EstLogue(c.Statut));
                      });
  return trouve;
}

// Counts only logged connections that share this server's profile. Servers, web services and
// relays must also be in service, while clients count either way: two GP_Client and one GP_Relais,
// all with EnService false, give NbUtilisateurs 2 and NbRelais 0.
TypeRecensementConnexions TKrServeur::CompterConnexionsProfil() {
  TypeRecensementConnexions r;
  PourChaqueConnexion(CommunicationTcpServeur() ? CommunicationTcpServeur()->TableClientsConnectes() : nullptr,
                      [&](uint32_t, const TypeClientIP& c) {
                        if (c.IdentProfilServeur != IdentProfilServeur() || !EstLogue(c.Statut)) return;
                        switch (c.GenreClient) {
                          case GP_Serveur: r.NbServeurs += c.EnService ? 1 : 0; break;
                          case GP_ServeurHttp: r.NbServeursHttp += c.EnService ? 1 : 0; break;
                          case GP_ServiceWeb: r.NbServicesWeb += c.EnService ? 1 : 0; break;
                          case GP_Relais: r.NbRelais += c.EnService ? 1 : 0; break;
                          case GP_Client: ++r.NbUtilisateurs; break;
                          default: break;
                        }
                      });
  return r;
}

// Changes only the table's record. Unlike AffecterBaseDemandee, it sends no load command to an
// intermediary.
void TKrServeur::ModifierChargementBase(uint32_t aIdentConnexion, uint8_t aEtat, const QString& aNomBase) {
  if (CommunicationTcpServeur())
    CommunicationTcpServeur()->ModifierBaseDemandee(static_cast<int32_t>(aIdentConnexion),
                                                    static_cast<TypeGenreBaseDemandee>(aEtat), aNomBase);
}

// Wiring -----------------------------------------------------------------------------------

void TKrServeur::RemplirHostServeur(TCommunicationIp* aSender, int32_t aIdent, TypeEnvoiHostServeur& aHost) {
  // The port is filled before the RemplirHost hook, which may therefore replace it; the
  // application name and the profile are written after the hook, so its values for those two never
  // stand.
  aHost.PortTCP = CommunicationTcpServeur() ? CommunicationTcpServeur()->PortEcoute() : 0;
  if (RemplirHost) RemplirHost(aSender, aIdent, aHost);
  // The remote client learns the version numbers, not the name behind them.
  aHost.VersionBase.NomApplication = TypeChaineCourte255Ansi::De(QString());
  aHost.IdentProfilServeur = IdentProfilServeur();
}

void TKrServeur::ConfigurerCommunicationUdp() {
  TKrClientServeur::ConfigurerCommunicationUdp();
  // The lambda looks at SurChangementClientsPresents on each notification, so the handler can be
  // set, replaced or removed after this configuration. The callbacks capture this, so the
  // transport must not outlive the endpoint.
  static_cast<TCommunicationUdpServeur*>(CommunicationUdp())->SurChangementClientsPresents =
      [this](TCommunicationUdpServeur*) {
        if (SurChangementClientsPresents) SurChangementClientsPresents();
      };
  CommunicationUdp()->RemplirHostServeur = [this](TCommunicationIp* s, int32_t i, TypeEnvoiHostServeur& h) {
    RemplirHostServeur(s, i, h);
  };
}

// The inherited wiring is done first and the server's callbacks are added over it, so an
// assignment made here wins if both set the same one. The order table then links each handshake or
// exclusive-mode command to its method.
void TKrServeur::ConfigurerCommunicationTcp() {
  TKrClientServeur::ConfigurerCommunicationTcp();
  auto* tcp = static_cast<TCommunicationTcpServeur*>(CommunicationTcp());
  tcp->RemplirHostServeur = [this](TCommunicationIp* s, int32_t i, TypeEnvoiHostServeur& h) {
    RemplirHostServeur(s, i, h);
  };
  tcp->SurReceptionHostClient = [this](TCommunicationIp* s, int32_t i, const TypeEnvoiHostClient& h) {
    ReceptionHostClient(s, i, h);
  };
  tcp->SurChangementClientsConnectes = [this](uint32_t p, TypeGenreChangementClientsConnectes g, int32_t i) {
    if (SurChangementClientsConnectes) SurChangementClientsConnectes(p, g, i);
  };
  // The application's hook can refuse an order but cannot grant one: when it returns true, the
  // connection must still pass OrdreAutorise, hence be logged in.
  tcp->SurTraitementOrdreReseauAutorise = [this](int32_t i, const TypeChaineCourte128& n, int32_t a, int32_t l) {
    if (SurTraitementOrdreReseauAutorise && !SurTraitementOrdreReseauAutorise(i, n.VersString(), a, l)) return false;
    return OrdreAutorise(i);
  };
  TXiOrdreReseau& table = tcp->TableOrdres();
  // Adapts a method to the table's callback form, taking the connection from the exchange
  // information and not from the received bytes. The call through a member pointer stays virtual,
  // so an override such as those of TKrServeurRelais receives the command without being registered
  // again.
  const auto lier = [this](bool (TKrServeur::*aMethode)(int32_t, const uint8_t*, uint32_t)) {
    return [this, aMethode](const sockaddr_in&, const TypeInfosEchange& i, uint32_t, const uint8_t* p, uint32_t t) {
      return (this->*aMethode)(i.IdentConnexion, p, t);
    };
  };
  table.EnregistrerOrdre(CM_DEMANDER_IDENTIFICATION, QStringLiteral("CM_DEMANDER_IDENTIFICATION"), 1, 501,
                         lier(&TKrServeur::DemandeIdentification));
  table.EnregistrerOrdre(CM_DEMANDER_AUTHENTIFICATION, QStringLiteral("CM_DEMANDER_AUTHENTIFICATION"), 0, 800,
                         lier(&TKrServeur::DemandeAuthentification));
  table.EnregistrerOrdre(CM_DEMANDER_LOGIN, QStringLiteral("CM_DEMANDER_LOGIN"), 8, 8, lier(&TKrServeur::DemandeLogin));
  // Has its own lambda because AnnulerLogin takes the ident alone, a signature that lier does not
  // accept.
  table.EnregistrerOrdre(CM_ANNULER_LOGIN, QStringLiteral("CM_ANNULER_LOGIN"), 0, 0,
                         [this](const sockaddr_in&, const TypeInfosEchange& i, uint32_t, const uint8_t*, uint32_t) {
                           return AnnulerLogin(i.IdentConnexion);
                         });
  table.EnregistrerOrdre(CM_DEMANDER_MODE_EXCLUSIF, QStringLiteral("CM_DEMANDER_MODE_EXCLUSIF"), 1, 1,
                         lier(&TKrServeur::DemandeModeExclusif));
  table.EnregistrerOrdre(CM_QUITTER_MODE_EXCLUSIF, QStringLiteral("CM_QUITTER_MODE_EXCLUSIF"), 2, 2,
                         lier(&TKrServeur::QuitterModeExclusif));
}

void TKrServeur::CommunicationPrete(TCommunicationTcp* aSender, int32_t aIdentIntermediaire, int32_t aIdent) {
  // Without a link this server is the one that gives the connection its ident; a connection
  // an intermediary announced gets its ident through the intermediary, with the
  // intermediary's own ident for it.
  if (!ClientServeurLie && aSender == CommunicationTcp())
    CommunicationTcpServeur()->EnvoyerIdentConnexion({aIdent, GE_Unique}, aIdentIntermediaire, aIdent);
  // Runs after the ident has been sent, so the inherited handling deals with a connection whose
  // ident is already on its way. With a link in place nothing was sent above, and only this step
  // takes place.
  TKrClientServeur::CommunicationPrete(aSender, aIdentIntermediaire, aIdent);
}

// Translates a local ident into the one the linked server uses. An unknown connection gives 0, the
// same value as a record that holds no such ident yet.
int32_t TKrServeur::IdentConnexionAssociee(int32_t aIdent) {
  TypeClientIP client;
  return LireClient(aIdent, client) ? client.IdentConnexionServeur : 0;
}

// Records the requested base, then tells the intermediary when the connection sits behind one.
// With aGenre 1, connection 12 whose parent is 5 leads to a load command sent to 5 and naming 12;
// connection 5, its own parent, stops after the record is updated.
void TKrServeur::AffecterBaseDemandee(int32_t aIdent, TypeGenreBaseDemandee aGenre, const QString& aBase) {
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  if (!tcp) return;
  tcp->ModifierBaseDemandee(aIdent, aGenre, aBase);
  TypeClientIP client;
  // Kinds 2 and above are recorded only. An IdentConnexion equal to IdentConnexionParent marks a
  // direct connection, with no intermediary to inform.
  if (aGenre >= 2 || !LireClient(aIdent, client) || client.IdentConnexion == client.IdentConnexionParent) return;
  const IPtr<IReplicationBaseUtilisateurs> fabrique = GetReplicationBaseUtilisateurs();
  if (!fabrique) return;
  const IPtr<IInterlocuteur> parent = CreerInterlocuteurClientUnique(
      IdentInterlocuteurChargementBase, IPtr<ICommuniquantReseau>(this), ModeEnvoiTcp, client.IdentConnexionParent);
  TOrdreReseau* commande =
      fabrique->CreerCommandeChargementBase(parent.get(), static_cast<uint32_t>(client.IdentConnexion), aGenre);
  if (!commande) return;
  IPtr<IResultat> resultat;
  // The command remains this method's to free whether the send succeeds or throws, hence one Free
  // on each path.
  try {
    EnvoyerOrdreReseauAsynchrone(ModeEnvoiTcp, {client.IdentConnexionParent, GE_Unique}, commande, 0, resultat);
  } catch (...) {
    commande->Free();
    throw;
  }
  commande->Free();
}

// Can only switch the validation on: false leaves the current setting as it is and does not
// withdraw it.
void TKrServeur::ValiderModeExclusif(bool aValider) {
  if (aValider && CommunicationTcp()) CommunicationTcp()->ValidationModeExclusif = true;
}

bool TKrServeur::GetModeExclusifVerrouille() { return CommunicationTcp() && CommunicationTcp()->ModeExclusifVerrouille; }

void TKrServeur::QuitterModeExclusifClient(int32_t aIdent) {
  if (CommunicationTcp()) CommunicationTcp()->ChangerVerrouModeExclusif(false, GenreChangementConnexion, aIdent);
}

// Reads the whole record, changes one field and writes the whole record back. Nothing that can
// modify the connection may be put between the read and the write, or the older copy would
// overwrite that change. CompterConnexionsProfil uses the new profile from its next call.
void TKrServeur::AffecterProfilServeurClient(int32_t aIdent, uint32_t aIdentProfilServeur) {
  uint32_t article = 0;
  TypeClientIP client;
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  if (!tcp || !tcp->ChercherParIdent(aIdent, article, client)) return;
  client.IdentProfilServeur = aIdentProfilServeur;
  (void)tcp->TableClientsConnectes()->ModifierArticle(article, client);  // no change notified
}

// User-base changes ------------------------------------------------------------------------

template <class TTable>
void TKrServeur::Repliquer(TTable* aTable, TypeGenreModif aOperation, uint32_t aIdent, int32_t aOptions) {
  // Without an active TCP side or a replication service there is nobody to send to or nothing to
  // build the order with, so the change simply stays local; the callers go on to the inherited
  // handling in either case.
  if (!EstTcpActif()) return;
  const IPtr<IReplicationBaseUtilisateurs> replication = GetReplicationBaseUtilisateurs();
  if (!replication) return;
  // A registered interlocutor is preferred; failing that, a temporary one is created with the same
  // ident, so the order can be built even when none is registered.
  IPtr<IInterlocuteur> interlocuteur;
  if (const IPtr<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs())
    (void)gestionnaire->ChercherInterlocuteur(IdentInterlocuteurReplication, interlocuteur);
  if (!interlocuteur) interlocuteur = IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdentInterlocuteurReplication));
  TOrdreReseau* ordre = replication->CreerOrdreModification(aTable, aOperation, aIdent, interlocuteur.get());
  if (!ordre) return;
  IPtr<IResultat> resultat;
  try {
    // The recipient kind GE_TousLogues selects the audience, so the ident is 0 and names no single
    // connection. Connections that are not logged in are left out.
    EnvoyerOrdreReseauAsynchrone(ModeEnvoiTcp, {0, GE_TousLogues}, ordre, aOptions, resultat);
  } catch (...) {
    // The order belongs to this method even after the send call, so it is freed here before the
    // exception goes on, and below on the normal path.
    ordre->Free();
    throw;
  }
  ordre->Free();
}

// Sends the change out before the inherited handling, as the three methods below do. Profiles have
// replication options of their own; users, groups and assignments share another set.
void TKrServeur::ChangementProfilsServeurs(TypeGenreModif aOperation, uint32_t aIdent, TXiProfilServeur* aTable) {
  Repliquer(aTable, aOperation, aIdent, OptionsReplicationProfilsServeurs);
  TKrClientServeur::ChangementProfilsServeurs(aOperation, aIdent, aTable);
}

void TKrServeur::ChangementUtilisateurs(TypeGenreModif aOperation, uint32_t aIdent, TXiUtilisateur* aTable) {
  Repliquer(aTable, aOperation, aIdent, OptionsReplicationBaseUtilisateurs);
  TKrClientServeur::ChangementUtilisateurs(aOperation, aIdent, aTable);
}

void TKrServeur::ChangementGroupesUtilisateurs(TypeGenreModif aOperation, uint32_t aIdent,
                                               TXiGroupeUtilisateurs* aTable) {
  Repliquer(aTable, aOperation, aIdent, OptionsReplicationBaseUtilisateurs);
  TKrClientServeur::ChangementGroupesUtilisateurs(aOperation, aIdent, aTable);
}

void TKrServeur::ChangementAffectationsUtilisateurs(TypeGenreModif aOperation, uint32_t aIdent,
                                                    TXiAffectationUtilisateur* aTable) {
  Repliquer(aTable, aOperation, aIdent, OptionsReplicationBaseUtilisateurs);
  TKrClientServeur::ChangementAffectationsUtilisateurs(aOperation, aIdent, aTable);
}

// Orders -----------------------------------------------------------------------------------

bool TKrServeur::OrdreAutorise(int32_t aIdent) {
  // An ident that is not in the table is refused just like a connection that is not logged in.
  const TypeClientIP* client = ClientEnPlace(aIdent);
  return client && EstLogue(client->Statut);
}

// Only requests are bracketed. ApresTraiterOrdre applies the same test to the order, so the start
// and end notifications stay paired; a change to one condition has to be made in both.
void TKrServeur::AvantTraiterOrdre(TOrdreReseau* aOrdre) {
  if (TranstypageMemorise<TRequeteReseau>(aOrdre)) DebutRequete();
}

void TKrServeur::ApresTraiterOrdre(TOrdreReseau* aOrdre) {
  if (TranstypageMemorise<TRequeteReseau>(aOrdre)) FinRequete();
}

void TKrServeur::DebutRequete() {
  if (SurDebutRequete) SurDebutRequete();
}

void TKrServeur::FinRequete() {
  if (SurFinRequete) SurFinRequete();
}

bool TKrServeur::DeserialiserEtGererOrdreReseauTcp(const TReceptionOrdreReseau& aReception, bool aTest) {
  // The result says whether the order is finished with, not whether it ran. False, for an
  // interlocutor that is unknown or belongs to the server kind, lets ReceptionOrdreReseauTcp pass
  // the order on. True ends the matter, which includes orders dropped because the connection is
  // gone or the class is not admitted.
  const IPtr<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs();
  IPtr<IInterlocuteur> interlocuteur;
  if (!gestionnaire || !gestionnaire->ChercherInterlocuteur(aReception.IdentifiantInterlocuteur, interlocuteur) ||
      !interlocuteur || Interroger<IInterlocuteurServeur>(interlocuteur.get())) return false;
  // The connection's state read in place, before anything runs that could change the table.
  const TypeClientIP* client = ClientEnPlace(aReception.Destinataire.IdentConnexion);
  if (!client) return true;
  // These values are copied out because the pointer into the table may no longer be valid once the
  // order starts running.
  const TypeStatutConnection statut = client->Statut;
  const uint8_t genreUtilisateur = client->GenreUtilisateur;
  const uint32_t identEtendu = client->IdentEtendu;
  const uint32_t identUtilisateur = client->IdentUtilisateur;
  // The orders that change what this process believes about its users come only from the
  // data server, never from a connection.
  if (aReception.Classe ? !OrdreAdmis(*aReception.Classe, false) : !OrdreAdmis(aReception.NomClasse.VersString(), false))
    return true;
  try {
    const IPtr<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte();
    // Built before AffecterEtatOrdre changes the current user's state, so that what it holds is
    // the state from before this order; the order then runs with the rights and idents of the
    // connection that sent it. Swapping the two lines would save the sender's state instead.
    const TEtatUtilisateurConnecteSauve sauve(gestion);
    if (gestion) gestion->AffecterEtatOrdre(statut, genreUtilisateur, identEtendu, identUtilisateur);
    return TKrClientServeur::DeserialiserEtGererOrdreReseauTcp(aReception, aTest, gestionnaire.get());
  } catch (const std::exception& e) {
    (void)GestionExceptionArretServeur(e, QStringLiteral("DeserialiserEtGererOrdreReseauTcp"));
    // After a local exception the order counts as finished, otherwise the caller would go on to
    // forward it while the server is stopping.
    return true;
  }
}

// Stops both transports before writing to the journal, so the stop does not depend on a journal
// being available. The entry joins the exception's text and the source, as in "text (source)".
bool TKrServeur::GestionExceptionArretServeur(const std::exception& aException, const QString& aSource) {
  // Only a local exception reaches here (a peer's one never leaves the order's reception).
  TKrClientServeur::Desactiver(MDA_ArretFonctionServeur, TransportUdp | TransportTcp, true);
  if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(LoadResString(KrServeur_RS_CategorieJournal), QString(),
                               LoadResString(KrServeur_RS_TitreAnomalie),
                               QString::fromUtf8(aException.what()) + QStringLiteral(" (") + aSource +
                                   QStringLiteral(")"),
                               0);
  return true;
}

void TKrServeur::ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) {
  // Orders addressed to anything but a single connection are ignored here, without an answer.
  if (aReception.Destinataire.Genre != GE_Unique) return;
  // Works on a copy because the received description is const and the class found from the name
  // has to be added to it.
  TReceptionOrdreReseau reception = aReception;
  reception.Classe = ClasseOrdreParNom(aReception.NomClasse);
  // A name with no known class skips the local attempt altogether and goes straight to forwarding
  // or refusal.
  if (reception.Classe && DeserialiserEtGererOrdreReseauTcp(reception, true)) return;
  if (ClientServeurLie && ClientServeurLie->EstTcpActif()) {
    // The name, authorisations, interlocutor and bytes go on unchanged; only the ident is
    // translated. An order from local connection 12, recorded with IdentConnexionServeur 40,
    // leaves under ident 40.
    ClientServeurLie->CommunicationTcp()->EnvoyerOrdreReseau(
        {IdentConnexionAssociee(aReception.Destinataire.IdentConnexion), GE_Unique}, aReception.NomClasse,
        aReception.AutorisationsSpeciales, aReception.IdentifiantInterlocuteur, aReception.Donnees, aReception.Taille);
    return;
  }
  // Last resort: the order was not taken locally and there is no active link, so the sender gets a
  // refusal instead of silence.
  RepondreRetransmissionImpossible(aReception);
}

void TKrServeur::RepondreRetransmissionImpossible(const TReceptionOrdreReseau& aReception) {
  // The refusal is built from the order's own bytes. If none can be made from them the result is
  // empty and nothing is sent.
  const QByteArray reponse = ReponseOrdreReseauRefuse(aReception.Donnees, aReception.Taille,
                                                      LoadResString(KrServeur_RS_RetransmissionImpossible));
  if (reponse.isEmpty() || !CommunicationTcp()) return;
  CommunicationTcp()->RepondreOrdreReseau(aReception.Destinataire, NomClasseReponseOrdreReseauRefuse(),
                                          reponse.constData(), static_cast<uint32_t>(reponse.size()));
}

// Messages ---------------------------------------------------------------------------------

std::vector<int32_t> TKrServeur::SessionsDe(const QString& aLogin, int32_t aParentExclu) {
  // Collects the idents first so that callers send only after the walk over the table has ended.
  // Logins are compared without regard to case, so "Atelier" finds "ATELIER", and one user may
  // have several sessions.
  std::vector<int32_t> sessions;
  const QString login = aLogin.toCaseFolded();
  PourChaqueConnexion(CommunicationTcpServeur() ? CommunicationTcpServeur()->TableClientsConnectes() : nullptr,
                      [&](uint32_t, const TypeClientIP& c) {
                        // The exclusion is by parent: for sender 5, both connection 5 (parent 5)
                        // and connection 12 behind it (parent 5) are skipped, while connection 9
                        // (parent 9) is kept. DiffuserMessage passes 0, which excludes nothing as
                        // long as no record has parent 0.
                        if (EstLogue(c.Statut) && c.IdentConnexionParent != aParentExclu &&
                            LoginNormalise(c.Login) == login)
                          sessions.push_back(c.IdentConnexion);
                      });
  return sessions;
}

bool TKrServeur::RouterMessage(int32_t aExpediteur, const TypeMessageStr& aMessage) {
  // Only messages addressed by login, with Destinataire 0, are routed, and only for a sender that
  // is logged in. Others are dropped, yet the result is still true.
  if (aMessage.Destinataire != 0 || !OrdreAutorise(aExpediteur)) return true;
  for (int32_t ident : SessionsDe(aMessage.UtilisateurDest.LireValeur(), aExpediteur))
    EnvoyerMessageBrut({ident, GE_Unique}, aMessage);
  return true;
}

void TKrServeur::EnvoyerMessage(int32_t aIdent, uint8_t aGenre, const QString& aTexte, uint32_t aParametre) {
  TypeMessageStr message;
  // Clears the whole structure so that fields not assigned below go out as zero and not with
  // leftover stack contents.
  std::memset(&message, 0, sizeof message);
  message.Genre = aGenre;
  message.Destinataire = aIdent;
  message.DefinirHeure(MaintenantDateTime());
  message.Msg = TypeChaineCourte255Ansi::De(aTexte);
  message.PrmCard1 = aParametre;
  EnvoyerMessageBrut({aIdent, GE_Unique}, message);
}

void TKrServeur::DiffuserMessage(const QString& aLogin, const QString& aTexte) {
  // Stops before building a message when there is no connection table to search.
  if (!CommunicationTcpServeur() || !CommunicationTcpServeur()->TableClientsConnectes()) return;
  TypeMessageStr message;
  std::memset(&message, 0, sizeof message);
  // The recipient is given by login and Destinataire stays 0, whereas EnvoyerMessage fills in the
  // ident. The message is built once, so every session of the user gets the same text and the same
  // time.
  message.UtilisateurDest = TypeLoginCrypte::De(aLogin);
  message.DefinirHeure(MaintenantDateTime());
  message.Msg = TypeChaineCourte255Ansi::De(aTexte);
  for (int32_t ident : SessionsDe(aLogin, 0)) EnvoyerMessageBrut({ident, GE_Unique}, message);
}

// Login cancel ------------------------------------------------------------------------------

bool TKrServeur::AnnulerLogin(int32_t aIdent) {
  uint32_t article = 0;
  TypeClientIP client;
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  // A connection that has already left has no login to cancel, so the command counts as handled.
  if (!tcp->ChercherParIdent(aIdent, article, client)) return true;
  // Clears both pairs of credentials, the rights, the exclusive mode and the requested base in the
  // local copy, then writes it back in one step. The connection itself stays open, but
  // OrdreAutorise refuses its orders until it logs in again.
  client.Login = TypeLoginCrypte::De(QString());
  client.MotDePasse = TypeMotDePasseCrypte::De(QString());
  client.LoginEtendu = TypeLoginCrypte::De(QString());
  client.MotDePasseEtendu = TypeMotDePasseCrypte::De(QString());
  client.Statut = NonAutorise;
  client.EnService = false;
  client.ModeExclusif = false;
  client.ModeExclusifVerrouille = false;
  client.GenreBaseDemandee = GBD_Nul;
  client.StrBaseDemandee.clear();
  (void)tcp->TableClientsConnectes()->ModifierArticle(article, client);
  // Replaces the connection's stream information with a default value, so that what was in force
  // under the cancelled login is not carried into the next one.
  tcp->EcrireFluxConnexion(aIdent, TypeInfosFluxDonnees());
  if (ClientServeurLie && ClientServeurLie->EstTcpActif()) {
    // The linked endpoint may have a TCP transport of another kind; only a client transport can
    // pass the cancellation on. IdentConnexionServeur is not among the cleared fields, so the
    // local copy still holds the ident the linked server knows.
    if (auto* lien = dynamic_cast<TCommunicationTcpClient*>(ClientServeurLie->CommunicationTcp()))
      lien->EnvoyerAnnulerLogin(client.IdentConnexionServeur);
  }
  return true;
}
