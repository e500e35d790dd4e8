#pragma once
// The relay's server module for tests: the communication traces in a temporary folder, no pause
// before a socket closes, the settings file "RelaisVELIMAR.xcfg" in that folder with the
// connection-settings store registered over it, the module's server ("VELIMAR", UDP 55100,
// TCP 49400) bound to 127.0.0.1, and the publication service over that server. Ouvrir and
// Fermer open and close the module again over the same file (what was saved is read back).

#include <QTemporaryDir>
#include <memory>

#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/transport/TraceSimple.h"
#include "foundation/settings/PersistanceParametresApplicatif.h"
#include "relay/AdminRelaisPublication.h"
#include "relay/ModuleServeurRelais.h"
#include "relay/StockageParametresConnexionServeur.h"
#include "support/DossiersApplicationTemporaires.h"

class TModuleServeurRelaisEssai {
 public:
  TModuleServeurRelaisEssai() {
    TracesCommunication::DefinirEmplacement(FDossier.path(), QStringLiteral("RelaisVELIMAR"));
    TCommunicationIp::DefinirPause([](int) {});
    Ouvrir();
  }
  ~TModuleServeurRelaisEssai() {
    Fermer();
    TCommunicationIp::DefinirPause({});
    TracesCommunication::DefinirEmplacement({}, {});
  }
  TModuleServeurRelaisEssai(const TModuleServeurRelaisEssai&) = delete;
  TModuleServeurRelaisEssai& operator=(const TModuleServeurRelaisEssai&) = delete;

  [[nodiscard]] bool Valide() const { return FDossier.isValid(); }
  [[nodiscard]] QString Fichier() const { return FDossier.filePath(QStringLiteral("RelaisVELIMAR.xcfg")); }

  void Ouvrir() {
    Parametres = IPtr<IPersistanceParametresApplicatif>(Creer<TPersistanceParametresApplicatif>(Fichier(), nullptr));
    TSingletonDictionnaireExtensions::AjouterExtension(
        IStockageParametresConnexionServeur::IID,
        IPtr<IStockageParametresConnexionServeur>(Creer<TStockageParametresConnexionServeur>(Parametres)));
    Module = std::make_unique<TModuleServeurRelais>(Parametres);
    Module->DefinirServeur(QStringLiteral("VELIMAR"), QStringLiteral("55100"), QStringLiteral("49400"), true);
    Serveur = Module->Serveur();
    Serveur->CommunicationTcp()->AdresseLocale = QStringLiteral("127.0.0.1");
    Publication = IPtr<IAdministrationGestionPublication>(Creer<TAdminRelaisPublication>(IPtr<IServeur>(Serveur)));
  }
  void Fermer() {
    Publication = {};
    Module.reset();
    Serveur = nullptr;
    TSingletonDictionnaireExtensions::SupprimerExtension(IStockageParametresConnexionServeur::IID);
    Parametres = {};
  }

  IPtr<IPersistanceParametresApplicatif> Parametres;
  std::unique_ptr<TModuleServeurRelais> Module;
  TServeurModuleRelais* Serveur = nullptr;
  IPtr<IAdministrationGestionPublication> Publication;

 private:
  TDossiersApplicationTemporaires FDossiers;
  QTemporaryDir FDossier;
};
