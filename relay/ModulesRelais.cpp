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

void TKrServeurRelais::AjouterClientAContacter(const TypeClientAContacter& client) {
  (void)client;
  Noter(QStringLiteral("Serveur.AjouterClientAContacter"));
}

void TKrServeurRelais::ModifierChargementBase(uint32_t identConnexion, uint8_t etat, const QString& nomBase) {
  Noter(QStringLiteral("Serveur.ModifierChargementBase(%1,%2,%3)").arg(identConnexion).arg(etat).arg(nomBase));
}

bool TKrServeurRelais::Activer() {
  Noter(QStringLiteral("Serveur.Activer"));
  return false;
}

void TKrServeurRelais::Desactiver(uint8_t raison, uint8_t transports, bool force) {
  Noter(QStringLiteral("Serveur.Desactiver(%1,%2,%3)").arg(raison).arg(transports).arg(force ? 1 : 0));
}

void TKrServeurRelais::DeconnecterClient(int32_t identConnexion, uint8_t raison) {
  Noter(QStringLiteral("Serveur.DeconnecterClient(%1,%2)").arg(identConnexion).arg(raison));
}

void TKrServeurRelais::RestaurerPortsServeur() {
  FPortUdp = FPortUdpInitial;
  FPortTcp = FPortTcpInitial;
}

TModuleServeurRelais::TModuleServeurRelais(const IPtr<IPersistanceParametresApplicatif>& parametres)
    : FServeur(Creer<TKrServeurRelais>()) {
  Noter(QStringLiteral("ModuleServeur.Creer"));
  FSecurite = IPtr<IAdminParametresSecuriteClientServeur>(Creer<TParametreSecuriteClientServeur>(parametres));
  TSingletonDictionnaireExtensions::AjouterExtension(IAdminParametresSecuriteClientServeur::IID, FSecurite);
}

TModuleServeurRelais::~TModuleServeurRelais() {
  if (auto s = GetExtensionAs<IAdminParametresSecuriteClientServeur>(); s && s.get() == FSecurite.get())
    TSingletonDictionnaireExtensions::SupprimerExtension(IAdminParametresSecuriteClientServeur::IID);
  Noter(QStringLiteral("ModuleServeur.Liberer"));
}

void TModuleServeurRelais::DefinirServeur(const QString& produit, const QString& portUdp, const QString& portTcp,
                                          bool chargerParametres) {
  Noter(QStringLiteral("ModuleServeur.DefinirServeur(%1,%2,%3,%4)")
            .arg(produit, portUdp, portTcp)
            .arg(chargerParametres ? 1 : 0));
  FServeur->SetPortUdpLocal(portUdp);
  FServeur->SetPortTcpLocal(portTcp);
  if (!chargerParametres) return;
  if (auto stockage = GetExtensionAs<IStockageParametresConnexionServeur>()) {
    stockage->Charger(*FServeur);
    FParametresCharges = true;
  }
}

void TModuleServeurRelais::SurInfosServeurDonneeChange(IInfosServeurDonnee*, TypeEventInfosServeurDonnee) { Noter(QStringLiteral("ModuleServeur.SurInfosServeurDonneeChange")); }

TGestionBaseUtilisateursRelais::TGestionBaseUtilisateursRelais(const QString& nomApplication, int genreBase)
    : TObjetInterfacable(true), FNomApplication(nomApplication), FGenreBase(genreBase) {
  Noter(QStringLiteral("GestionBaseUtilisateurs.Creer(%1,%2)").arg(nomApplication).arg(genreBase));
}

void TGestionBaseUtilisateursRelais::CreerBase() { Noter(QStringLiteral("GestionBaseUtilisateurs.CreerBase")); }
