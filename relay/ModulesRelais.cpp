/*
 * Turns the requests made to the relay's server endpoint, client module and state machine into
 * text entries in one list shared by the whole program, with no network activity. Callers read
 * that list through AppelsModulesRelais to see what was asked and in which order. Little else is
 * kept: ports, the state number, the event manager and the client's management object.
 * RestaurerPortsServeur and Avancer change state without leaving an entry.
 */
#include "relay/ModulesRelais.h"

#include "communication/ParametreSecuriteClientServeur.h"
#include "relay/I_StockageParametresConnexionServeur.h"

namespace {
void Noter(const QString& appel) { AppelsModulesRelais().append(appel); }
}  // namespace

QStringList& AppelsModulesRelais() {
  // Created on first use, so it is ready whenever the first object notes something. It is returned
  // by reference and grows until a caller empties it.
  static QStringList appels;
  return appels;
}

void TKrServeurRelais::AjouterClientAContacter(const TypeClientAContacter& client) {
  (void)client;
  Noter(QStringLiteral("Serveur.AjouterClientAContacter"));
}

void TKrServeurRelais::ModifierChargementBase(uint32_t identConnexion, uint8_t etat, const QString& nomBase) {
  // The base name is substituted last, so a "%1" inside it stays literal. Values 7, 2 and Base
  // give "Serveur.ModifierChargementBase(7,2,Base)".
  Noter(QStringLiteral("Serveur.ModifierChargementBase(%1,%2,%3)").arg(identConnexion).arg(etat).arg(nomBase));
}

bool TKrServeurRelais::Activer() {
  Noter(QStringLiteral("Serveur.Activer"));
  // Reports failure each time, in agreement with EstActif, which is false as well.
  return false;
}

void TKrServeurRelais::Desactiver(uint8_t raison, uint8_t transports, bool force) {
  Noter(QStringLiteral("Serveur.Desactiver(%1,%2,%3)").arg(raison).arg(transports).arg(force ? 1 : 0));
}

void TKrServeurRelais::DeconnecterClient(int32_t identConnexion, uint8_t raison) {
  Noter(QStringLiteral("Serveur.DeconnecterClient(%1,%2)").arg(identConnexion).arg(raison));
}

void TKrServeurRelais::RestaurerPortsServeur() {
  // The initial ports are the first non-empty ones given to the setters: after "55100" then
  // "55200", this goes back to "55100".
  FPortUdp = FPortUdpInitial;
  FPortTcp = FPortTcpInitial;
}

TModuleClientRelais::TModuleClientRelais() { Noter(QStringLiteral("ModuleClient.Creer")); }

TModuleClientRelais::~TModuleClientRelais() { Noter(QStringLiteral("ModuleClient.Liberer")); }

void TModuleClientRelais::DefinirGestionnaireEvenements(TMulticastEventsManager* evenements) {
  FEvenements = evenements;
  Noter(QStringLiteral("ModuleClient.DefinirGestionnaireEvenements"));
}

namespace {
class TGestionClientRelais : public TObjetInterfacable {
 public:
  TGestionClientRelais() : TObjetInterfacable(true) {}
};
}  // namespace

void TModuleClientRelais::DefinirClient(const QString& produit, const QString& portUdp, const QString& portTcp) {
  Noter(QStringLiteral("ModuleClient.DefinirClient(%1,%2,%3)").arg(produit, portUdp, portTcp));
  // Only the TCP port reaches the client; the product and the UDP port survive only in the entry
  // above.
  FClient.SetPortTcpServeur(portTcp);
  // Each call makes a new management object and drops this module's reference to the previous one;
  // before the first call GestionClient is null.
  FGestionClient = IPtr<IInterface>(Creer<TGestionClientRelais>());
}

void TPersonnalisationRelaisVel::SetEtat(int etat) {
  FEtat = etat;
  Noter(QStringLiteral("Personnalisation.SetEtat(%1)").arg(etat));
}

void TPersonnalisationRelaisVel::SetFenetrePrincipale(IEcranPrincipalRelais* fenetre) {
  // The window pointer is not kept, so the entry only tells a null from a real one.
  Noter(fenetre ? QStringLiteral("Personnalisation.SetFenetrePrincipale")
                : QStringLiteral("Personnalisation.SetFenetrePrincipale(nul)"));
}

void TPersonnalisationRelaisVel::SetEcranClient(IEcranClient* ecran) {
  Noter(ecran ? QStringLiteral("Personnalisation.SetEcranClient") : QStringLiteral("Personnalisation.SetEcranClient(nul)"));
}

void TPersonnalisationRelaisVel::SetGestionClient(const IPtr<IInterface>& gestionClient) {
  Noter(gestionClient ? QStringLiteral("Personnalisation.SetGestionClient")
                      : QStringLiteral("Personnalisation.SetGestionClient(nul)"));
}

void TPersonnalisationRelaisVel::ChargerParametresClient(const IPtr<IInterface>& gestionClient) {
  (void)gestionClient;
  Noter(QStringLiteral("Personnalisation.ChargerParametresClient"));
}

void TPersonnalisationRelaisVel::LibererDialogueMotDePasse() {
  Noter(QStringLiteral("Personnalisation.LibererDialogueMotDePasse"));
}

// Only counted, so repeated calls do not fill the list.
void TPersonnalisationRelaisVel::Avancer() { ++FToursIdle; }
