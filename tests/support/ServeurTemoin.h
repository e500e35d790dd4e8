/*
 * Stands in for a server so that a test can drive code written against IServeur and then read
 * Appels. Getters hand out the public fields or fixed empty values, and most actions either add a
 * line of text or do nothing. Desactiver alone changes state by itself: it asks the subscribers of
 * Publisher, the same object GetPublisherServeur returns, and then may clear Actif.
 */
#pragma once
// A server endpoint (IServeur) that writes down what it is told: the base loads
// ("ident:state:name"), the deactivations ("Desactiver(reason,transports,forced)") and the
// disconnections ("DeconnecterClient(ident,reason)"), in order.
// Its tables, exclusive flag, active state and census are public for a test to set; everything
// else answers nothing.

#include <QString>
#include <QStringList>

#include "communication/endpoints/I_Serveur.h"
#include "communication/endpoints/PublisherServeur.h"
#include "communication/security/XiConnexions.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TServeurTemoin : public TObjetInterfacable, public virtual IServeur {
 public:
  TServeurTemoin() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IServeur, IParametresConnexionServeur)
  QStringList Appels;

  void ModifierChargementBase(uint32_t ident, uint8_t etat, const QString& nom) override {
    // The name is inserted last, so a "%1" inside it stays as it is. Ident 3, state 1 and name "B"
    // give "3:1:B".
    Appels.append(QStringLiteral("%1:%2:%3").arg(ident).arg(etat).arg(nom));
  }
  // As the server does: its subscribers may refuse an unforced stop (ES_QueryDesactivation).
  void Desactiver(uint8_t raison, uint8_t transports, bool force) override {
    // Logged before the subscribers are asked, so a refused stop appears in Appels too. Reason 2,
    // transports 3, unforced gives "Desactiver(2,3,0)".
    Appels.append(QStringLiteral("Desactiver(%1,%2,%3)").arg(raison).arg(transports).arg(force ? 1 : 0));
    uint8_t permission = 1;
    // The permission starts at 1 and goes out by address; any other value left there keeps Actif
    // as it was. A forced stop skips the question and so always clears Actif.
    if (!force) Publisher.NotifierEvenementServeur(ES_QueryDesactivation, &permission);
    if (permission == 1) Actif = false;
  }
  bool GetDeconnexionClientsTcpMorts() override { return false; }
  void SetDeconnexionClientsTcpMorts(bool) override {}
  bool GetActivationUDP() override { return false; }
  void SetActivationUDP(bool) override {}
  QString GetPortUdpLocal() override { return {}; }
  void SetPortUdpLocal(const QString&) override {}
  QString GetPortTcpLocal() override { return {}; }
  void SetPortTcpLocal(const QString&) override {}
  // Null, unlike the connected and present tables, which are members and so last only as long as
  // this object.
  TXiClientAContacter* GetClientsAContacter() override { return nullptr; }
  void AjouterClientAContacter(const TypeClientAContacter&) override {}
  bool EstActif() override { return Actif; }
  TypeRecensementConnexions CompterConnexionsProfil() override { return Recensement; }
  uint32_t GetIdentProfilServeur() override { return 0; }
  void SetIdentProfilServeur(uint32_t) override {}
  bool GetActivationTCP() override { return false; }
  void SetActivationTCP(bool) override {}
  // Reports failure and leaves Actif alone: a test that wants an active server sets the field.
  bool Activer() override { return false; }
  void DeconnecterClient(int32_t ident, uint8_t raison) override {
    // Only logged: ClientsConnectes keeps its entries, and no subscriber is notified.
    Appels.append(QStringLiteral("DeconnecterClient(%1,%2)").arg(ident).arg(raison));
  }
  bool UtilisateurConnecte(uint32_t) override { return false; }
  void RestaurerPortsServeur() override {}
  TPublisherServeur& GetPublisherServeur() override { return Publisher; }
  TXiClientConnecte* GetClientsConnectes() override { return &ClientsConnectes; }
  TXiClientPresent* GetClientsPresents() override { return &ClientsPresents; }
  bool GetModeExclusif() override { return ModeExclusif; }
  void SetNomApplication(const QString&) override {}
  bool GetModeExclusifVerrouille() override { return false; }
  void QuitterModeExclusifClient(int32_t) override {}
  QString GetPortUdpServeur() const override { return {}; }
  void SetPortUdpServeur(const QString&) override {}
  QString GetPortTcpServeur() const override { return {}; }
  void SetPortTcpServeur(const QString&) override {}
  void AffecterProfilServeurClient(int32_t, uint32_t) override {}
  bool LireClient(int32_t, TypeClientIP&) override { return false; }
  void AffecterBaseDemandee(int32_t, TypeGenreBaseDemandee, const QString&) override {}
  void ValiderModeExclusif(bool) override {}
  void EffacerBlacklist() override { Appels.append(QStringLiteral("EffacerBlacklist")); }

  TPublisherServeur Publisher;
  TXiClientConnecte ClientsConnectes;
  TXiClientPresent ClientsPresents;
  bool ModeExclusif = false;
  bool Actif = false;
  TypeRecensementConnexions Recensement;
};
