#include "relay/ModulesRelais.h"

#include "communication/ParametreSecuriteClientServeur.h"
#include "relay/I_StockageParametresConnexionServeur.h"

namespace {
void Noter(const QString& appel) { AppelsModulesRelais().append(appel); }
}  // namespace

QStringList& AppelsModulesRelais() {
  static QStringList appels;
  return appels;
}

TModuleClientRelais::TModuleClientRelais() : FClient(Creer<TKrClientRelais>()) {
  Noter(QStringLiteral("ModuleClient.Creer"));
}

TModuleClientRelais::~TModuleClientRelais() {
  FClient->Free();
  Noter(QStringLiteral("ModuleClient.Liberer"));
}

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
  FClient->DefinirPortTcpServeur(portTcp);
  FGestionClient = IPtr<IInterface>(Creer<TGestionClientRelais>());
}

TGestionBaseUtilisateursRelais::TGestionBaseUtilisateursRelais(const QString& nomApplication, int genreBase)
    : TObjetInterfacable(true), FNomApplication(nomApplication), FGenreBase(genreBase) {
  Noter(QStringLiteral("GestionBaseUtilisateurs.Creer(%1,%2)").arg(nomApplication).arg(genreBase));
}

void TGestionBaseUtilisateursRelais::CreerBase() { Noter(QStringLiteral("GestionBaseUtilisateurs.CreerBase")); }

void TPersonnalisationRelaisVel::SetEtat(int etat) {
  FEtat = etat;
  Noter(QStringLiteral("Personnalisation.SetEtat(%1)").arg(etat));
}

void TPersonnalisationRelaisVel::SetFenetrePrincipale(IEcranPrincipalRelais* fenetre) {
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

void TPersonnalisationRelaisVel::Avancer() { ++FToursIdle; }
