#pragma once
// A server endpoint (IServeur) that writes down what it is told: the base loads
// ("ident:state:name") and the deactivations ("Desactiver(reason,transports,forced)"), in order.
// Everything else answers nothing.

#include <QString>
#include <QStringList>

#include "communication/endpoints/I_Serveur.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TServeurTemoin : public TObjetInterfacable, public virtual IServeur {
 public:
  TServeurTemoin() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IServeur, IParametresConnexionServeur)
  QStringList Appels;

  void ModifierChargementBase(uint32_t ident, uint8_t etat, const QString& nom) override {
    Appels.append(QStringLiteral("%1:%2:%3").arg(ident).arg(etat).arg(nom));
  }
  void Desactiver(uint8_t raison, uint8_t transports, bool force) override {
    Appels.append(QStringLiteral("Desactiver(%1,%2,%3)").arg(raison).arg(transports).arg(force ? 1 : 0));
  }
  bool GetDeconnexionClientsTcpMorts() override { return false; }
  void SetDeconnexionClientsTcpMorts(bool) override {}
  bool GetActivationUDP() override { return false; }
  void SetActivationUDP(bool) override {}
  QString GetPortUdpLocal() override { return {}; }
  void SetPortUdpLocal(const QString&) override {}
  QString GetPortTcpLocal() override { return {}; }
  void SetPortTcpLocal(const QString&) override {}
  TXiClientAContacter* GetClientsAContacter() override { return nullptr; }
  void AjouterClientAContacter(const TypeClientAContacter&) override {}
  bool EstActif() override { return false; }
  TypeRecensementConnexions CompterConnexionsProfil() override { return {}; }
  uint32_t GetIdentProfilServeur() override { return 0; }
  void SetIdentProfilServeur(uint32_t) override {}
  bool GetActivationTCP() override { return false; }
  void SetActivationTCP(bool) override {}
  bool Activer() override { return false; }
  void DeconnecterClient(int32_t, uint8_t) override {}
  bool UtilisateurConnecte(uint32_t) override { return false; }
  void RestaurerPortsServeur() override {}
  void EffacerBlacklist() override { Appels.append(QStringLiteral("EffacerBlacklist")); }
};
