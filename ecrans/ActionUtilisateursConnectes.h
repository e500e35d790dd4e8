#pragma once
// The source of the connected-users page: fills the rows from the server endpoint, disconnects
// a connection and tells its listener when the server's connections change.

#include "communication/endpoints/I_Serveur.h"
#include "ecrans/AffichageUtilisateursConnectes.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/tables/Publisher.h"

// Told when the rows change.
class IActualisable {
 public:
  virtual ~IActualisable() = default;
  virtual void Actualiser() = 0;
};

class IActionAffichageUtilisateurConnecte : public virtual IInterface {
 public:
  KR_INTERFACE("{A24FFF76-A2C1-48A6-94BB-39C43F5F3654}");
  // Empties the table and fills it.
  virtual void Remplir(TAffichageListeUtilisateurConnecte& table) = 0;
  // Disconnects a connection (the server's answer).
  virtual bool Deconnecter(uint32_t ident, uint8_t mode) = 0;
  // The listener told when the rows change (not owned; null to clear).
  virtual void SetActualisable(IActualisable* actualisable) = 0;
  // The ident of the displaying program's own connection; 0 on the server's page.
  virtual uint32_t IdentConnexionPropre() = 0;
};

// Over the server endpoint. Subscribes to the server's changes of present clients, connected
// clients and exclusive mode while it lives.
class TActionUtilisateursConnectesServeur : public TObjetInterfacable,
                                            public virtual IActionAffichageUtilisateurConnecte {
 public:
  TActionUtilisateursConnectesServeur(const IPtr<IServeur>& serveur, bool connectesSeulement);
  ~TActionUtilisateursConnectesServeur() override;
  KR_INTERFACES(TObjetInterfacable, IActionAffichageUtilisateurConnecte)

  void Remplir(TAffichageListeUtilisateurConnecte& table) override;
  bool Deconnecter(uint32_t ident, uint8_t mode) override;
  void SetActualisable(IActualisable* actualisable) override { FActualisable = actualisable; }
  uint32_t IdentConnexionPropre() override { return 0; }

 private:
  void Abonner(bool abonner);
  void SurEvenementServeur(TPublisher* sender, const QStringList& evenement, void* argument);

  IPtr<IServeur> FServeur;
  bool FConnectesSeulement;
  IActualisable* FActualisable = nullptr;
};
