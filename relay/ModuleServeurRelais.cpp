/*
 * Builds the relay's server endpoint, wires its callbacks to this object and turns them into
 * server events on the endpoint's own publisher. The constructor sets ports, name and bind
 * address, connects the callbacks, then creates the security parameters over the endpoint's
 * blacklist and limiter and registers them. The destructor undoes this in the opposite direction:
 * registration, security parameters, callbacks, endpoint. Data server details arrive through
 * SurInfosServeurDonneeChange and are kept until ServeurRemplirHost copies them into a host reply.
 * Socket errors take a separate path, to the journal and sometimes to a message box.
 */
#include "relay/ModuleServeurRelais.h"

#include <QHostAddress>

#include "communication/transport/CommunicationTcp.h"
#include "communication/security/ParametreSecuriteClientServeur.h"
#include "communication/transport/SocketTcp.h"
#include "foundation/application/ApplicationCorvane.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/text/KrFormat.h"
#include "relay/I_StockageParametresConnexionServeur.h"
#include "relay/MessagesRelais.h"

namespace {

// The peer's address as text, without any name lookup; empty when unknown.
QString AdresseDistante(TSocketTcp* socket) {
  if (!socket) return {};
  const uint32_t adresse = socket->AdresseDistante();
  return adresse == 0 ? QString() : QHostAddress(adresse).toString();
}

}  // namespace

// Trimming makes a variable that holds only spaces count as unset.
QString AdresseEcouteRelais() { return qEnvironmentVariable("VELIMAR_ADRESSE_ECOUTE").trimmed(); }

TModuleServeurRelais::TModuleServeurRelais(const IPtr<IPersistanceParametresApplicatif>& parametres)
    : FParametres(parametres) {
  FServeur = Creer<TServeurModuleRelais>();
  FServeur->DefinirPortUdpServeur(QStringLiteral("55100"));
  FServeur->DefinirPortTcpServeur(QStringLiteral("49400"));
  FServeur->DefinirGenreApplication(GP_Relais);
  FServeur->DefinirNomApplication(QStringLiteral("VELIMAR"));
  FServeur->DefinirKeepSocketTcpAlive(false);
  const QString ecoute = AdresseEcouteRelais();
  if (!ecoute.isEmpty()) {
    // Both transports get the same address, so TCP and UDP are bound alike; with no address set,
    // their own setting is left as it was.
    FServeur->CommunicationTcp()->AdresseLocale = ecoute;
    FServeur->CommunicationUdp()->AdresseLocale = ecoute;
  }
  // From here on the endpoint can call back into this object, so the handlers must be cleared
  // before the endpoint or the module goes away.
  BrancherEvenements();
  FServeur->DefinirNomApplication(QStringLiteral("VELIMAR"));

  FSecurite = IPtr<TParametreSecuriteClientServeur>(Creer<TParametreSecuriteClientServeur>(FParametres));
  // The security object receives raw pointers into the endpoint, which is why the destructor
  // replaces them with null before freeing it.
  FSecurite->Initialiser(&FServeur->BlackListe(), &FServeur->CommunicationUdpServeur()->Limitation());
  FSecurite->Recharger();
  FSecurite->DossierJournal = QStringLiteral("journaux");
  FSecurite->SousDossierJournal = QStringLiteral("connexions_relais");
  FSecurite->ActualiserTimerJournal();
  // Registered last, so whoever looks the interface up finds parameters already attached to the
  // endpoint and reloaded.
  TSingletonDictionnaireExtensions::AjouterExtension(IAdminParametresSecuriteClientServeur::IID,
                                                     IPtr<IAdminParametresSecuriteClientServeur>(FSecurite));
}

TModuleServeurRelais::~TModuleServeurRelais() {
  // Removes the registration only if it is still this module's own; if another object has been
  // registered under the same identifier since, it stays. The cast matters because both sides must
  // be compared as pointers to the same interface.
  if (auto s = GetExtensionAs<IAdminParametresSecuriteClientServeur>();
      s && s.get() == static_cast<IAdminParametresSecuriteClientServeur*>(FSecurite.get()))
    TSingletonDictionnaireExtensions::SupprimerExtension(IAdminParametresSecuriteClientServeur::IID);
  // Someone who fetched the extension may still hold a reference, so the object can outlive the
  // release below; it must not keep pointers into the endpoint.
  if (FSecurite) FSecurite->Initialiser(nullptr, nullptr);
  FSecurite = {};
  // The endpoint's last notifications (its transports close) no longer reach the module.
  DebrancherEvenements();
  FServeur->Free();
  FServeur = nullptr;
}

// Each lambda captures a raw pointer to the module. A handler added here must also be cleared in
// DebrancherEvenements, or the endpoint could call a module that is being destroyed.
void TModuleServeurRelais::BrancherEvenements() {
  TServeurModuleRelais* s = FServeur;
  s->SurRequeteDesactivationTcp = [this](TKrClientServeur* e) { return ServeurDesactivationQuery(e); };
  // Activation and deactivation share one handler, which asks the endpoint for its state instead
  // of relying on which callback fired.
  s->SurActivationTcp = [this](TKrClientServeur* e) { ServeurSurChangementActivationTcp(e); };
  s->SurDesactivationTcp = [this](TKrClientServeur* e) { ServeurSurChangementActivationTcp(e); };
  s->SurChangementModeExclusif = [this](TKrClientServeur*, bool, uint8_t, int32_t, bool, TypeActionExclusive,
                                        int32_t) { FServeurSurChangementModeExclusif(); };
  s->SurChangementVerrouModeExclusif = [this](TKrClientServeur*, bool, uint8_t, int32_t) {
    FServeurSurChangementVerrouModeExclusif();
  };
  s->CommunicationTcp()->SurErreurSocket = [this](TCommunicationTcp* e, TSocketTcp* socket, TErrorEvent ev,
                                                  int32_t& code) { FServeurSurErreurSocketTcp(e, socket, ev, code); };
  s->CommunicationUdpServeur()->SurChangementClientsPresents = [this](TCommunicationUdpServeur*) {
    ServeurSurChangementClientsPresents();
  };
  s->SurChangementClientsConnectes = [this](uint32_t, TypeGenreChangementClientsConnectes, int32_t) {
    ServeurSurChangementClientsConnectes();
  };
  s->CommunicationTcpServeur()->SurChangementClientsAContacter = [this] { FServeurSurChangementClientsAContacter(); };
  s->RemplirHost = [this](TCommunicationIp* e, int32_t ident, TypeEnvoiHostServeur& host) {
    ServeurRemplirHost(e, ident, host);
  };
  s->CommunicationUdp()->SurDemandeCreationInfosDistant = [this](const sockaddr_in& a) {
    return ServeurSurDemandeCreationClientPresent(a);
  };
}

void TModuleServeurRelais::DebrancherEvenements() {
  TServeurModuleRelais* s = FServeur;
  s->SurRequeteDesactivationTcp = nullptr;
  s->SurActivationTcp = nullptr;
  s->SurDesactivationTcp = nullptr;
  s->SurChangementModeExclusif = nullptr;
  s->SurChangementVerrouModeExclusif = nullptr;
  // Transports are tested for null here, so the remaining handlers are still cleared when one of
  // them is absent.
  if (s->CommunicationTcp()) s->CommunicationTcp()->SurErreurSocket = nullptr;
  if (s->CommunicationUdpServeur()) s->CommunicationUdpServeur()->SurChangementClientsPresents = nullptr;
  s->SurChangementClientsConnectes = nullptr;
  if (s->CommunicationTcpServeur()) s->CommunicationTcpServeur()->SurChangementClientsAContacter = nullptr;
  s->RemplirHost = nullptr;
  if (s->CommunicationUdp()) s->CommunicationUdp()->SurDemandeCreationInfosDistant = nullptr;
}

void TModuleServeurRelais::DefinirServeur(const QString& nom, const QString& portUdp, const QString& portTcp,
                                          bool charger) {
  // The order decides which value wins: the ports passed in are set first, and the stored
  // parameters are loaded over them last.
  FServeur->DefinirNomApplication(nom);
  FServeur->DefinirPortsServeurInitiaux(portUdp, portTcp);
  FServeur->DefinirPortUdpServeur(portUdp);
  FServeur->DefinirPortTcpServeur(portTcp);
  if (!charger) return;
  if (auto stockage = GetStockageParametresConnexionServeur()) {
    stockage->Charger(*FServeur);
    // Stays false when no storage object is registered, which keeps unloaded settings from being
    // saved over stored ones.
    FParametresCharges = true;
  }
}

void TModuleServeurRelais::SurInfosServeurDonneeChange(IInfosServeurDonnee* infos,
                                                       TypeEventInfosServeurDonnee evenement) {
  if (evenement != ISD_NomBaseChange || !infos) return;
  // The strings are kept here so that later host requests can be answered without going back to
  // the information object.
  FNomFichierBase = infos->GetNomFichier();
  FIdentifiantBase = infos->GetIdentifiantBase();
}

// The endpoint's events ---------------------------------------------------------------------

bool TModuleServeurRelais::ServeurDesactivationQuery(TKrClientServeur*) {
  // Listeners receive the address of this byte and can refuse by writing 0. It starts at 1, so
  // deactivation is allowed when nobody answers.
  uint8_t permission = 1;
  FServeur->NotifierEvenementServeur(ES_QueryDesactivation, &permission);
  return permission != 0;
}

void TModuleServeurRelais::ServeurSurChangementActivationTcp(TKrClientServeur*) {
  uint8_t actif = FServeur->EstActif() ? 1 : 0;
  FServeur->NotifierEvenementServeur(ES_OnChangementActivationTcp, &actif);
}

void TModuleServeurRelais::FServeurSurChangementModeExclusif() {
  FServeur->NotifierEvenementServeur(ES_OnChangementModeExclusif);
}

void TModuleServeurRelais::FServeurSurChangementVerrouModeExclusif() {
  // A lock change is published as the same event as a mode change, so listeners cannot tell the
  // two apart by the event alone.
  FServeur->NotifierEvenementServeur(ES_OnChangementModeExclusif);
}

void TModuleServeurRelais::ServeurSurChangementClientsPresents() {
  FServeur->NotifierEvenementServeur(ES_OnChangementClientsPresents);
}

void TModuleServeurRelais::ServeurSurChangementClientsConnectes() {
  FServeur->NotifierEvenementServeur(ES_OnChangementClientsConnectes);
}

void TModuleServeurRelais::FServeurSurChangementClientsAContacter() {
  FServeur->NotifierEvenementServeur(ES_OnChangementClientsAContacter);
}

// Accepts every address; no filtering takes place at this point.
bool TModuleServeurRelais::ServeurSurDemandeCreationClientPresent(const sockaddr_in&) { return true; }

void TModuleServeurRelais::ServeurRemplirHost(TCommunicationIp*, int32_t, TypeEnvoiHostServeur& host) {
  // Until the first ISD_NomBaseChange, both fields are built from empty strings. VersionBase is
  // left as received when no application information is available.
  host.NomFichier = TypeChaineCourte50Ansi::De(FNomFichierBase);
  host.IdentifiantBase = TypeChaineCourte40Ansi::De(FIdentifiantBase);
  if (auto information = GetInformationApplication()) host.VersionBase.DepuisTypeVersion(information->GetVersion());
}

void TModuleServeurRelais::FServeurSurErreurSocketTcp(TCommunicationTcp*, TSocketTcp* socket, TErrorEvent evenement,
                                                      int32_t& code) {
  // Read before the socket may be closed below, so the address does not depend on what is left
  // after closing.
  const QString adresse = AdresseDistante(socket);
  // A send error leaves the connection open; any other kind closes it if it is still connected.
  if (evenement != TErrorEvent::eeSend && socket && socket->Connecte()) socket->Fermer();
  // The caller gets 0 back through the reference whatever the error was.
  code = 0;
  const QString genre = TexteErreurSocket(evenement);
  if (auto journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(CategorieJournalBase, LoadResString(I_JournalEvenements_RS_PrioriteWarning), genre, adresse,
                               1);
  // An ordinary disconnection is journalled but not worth a box.
  if (evenement == TErrorEvent::eeDisconnect || EnModeService()) return;
  // One box waits at a time: it is shown once a box is next shown modally.
  if (FBoiteErreurEnAttente && NombreMessagesModauxDemandes() == FMessagesModauxALaDemande) return;
  // For example, with a stored count of 7, further errors ask for nothing while the count is 7;
  // once it reads 8, the next error asks for a new box and stores 8.
  FBoiteErreurEnAttente = true;
  // Taken before the request, so a box shown during the request itself already counts as a change.
  FMessagesModauxALaDemande = NombreMessagesModauxDemandes();
  const QString texte = Format(LoadResString(CommunicationTcp_RS_ErreurReseau_SS), {genre, adresse}) +
                        QStringLiteral("\r\n") + LoadResString(CommunicationTcp_RS_VerifierParametres);
  AfficherMessageAvecDelai(texte, QString(), DelaiBoiteErreur, GB_Information, BM_Ok, 0, false);
}

bool TModuleServeurRelais::EnModeService() const {
  // The registered instance is tested first, so without an application object the answer is false
  // and InstanceApplication is not called.
  return TApplicationCorvane::InstanceEnregistree() && TApplicationCorvane::InstanceApplication().EstServiceNT();
}
