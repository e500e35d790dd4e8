#pragma once
// The connection-parameters page of the administration window: the relay's UDP (discovery) and
// TCP (connections) listening ports, changed in place while the relay is stopped, the machine's
// IPv4 addresses (a click copies one), and the reset of the ports. Reads and writes go through
// the publication service; the page saves the parameters when it goes.

#include <QLabel>
#include <QListWidget>

#include "communication/endpoints/I_Serveur.h"
#include "ecrans/I_AffichageTemporaire.h"
#include "foundation/kernel/ResourceStrings.h"
#include "relay/I_AdministrationGestionPublication.h"
#include "ui/controls/KrSkinPanel.h"

class TKrbsSkinButton;
class TKrbsSkinListBox;
class TKrbsSkinPanelEdit;
class TKrSkinGroupBox;
class TKrSkinPanelTitre;

KR_RESOURCESTRING(ParametresConnexion_RS_Titre, "Paramètres de connexion");
KR_RESOURCESTRING(ParametresConnexion_RS_Message,
                  "La modification des paramètres de connexion nécessite l'arrêt du relais.");
KR_RESOURCESTRING(ParametresConnexion_RS_PortUdp, "Port d'écoute UDP du relais :");
KR_RESOURCESTRING(ParametresConnexion_RS_CommentaireUdp,
                  "A saisir dans le client pour une recherche automatique des relais accessibles.");
KR_RESOURCESTRING(ParametresConnexion_RS_PortTcp, "Port d'écoute TCP du relais :");
KR_RESOURCESTRING(ParametresConnexion_RS_CommentaireTcp,
                  "A saisir dans le client pour une connexion directe au relais (réseau EOLE ou connexion à "
                  "l'extérieur de l'établissement).");
KR_RESOURCESTRING(ParametresConnexion_RS_AdresseIp, "Adresse IP :");
KR_RESOURCESTRING(ParametresConnexion_RS_AdressesIp, "Adresses IP :");
KR_RESOURCESTRING(ParametresConnexion_RS_PortTcpCourt, "Port TCP :");
KR_RESOURCESTRING(ParametresConnexion_RS_Reinitialiser, "Réinitialiser les paramètres");
KR_RESOURCESTRING(ParametresConnexion_RS_ErreurReinitialisation, "Réinitialisation des ports impossible");

class TFicheParametresConnexion : public TKrSkinFrame, public IAffichageTemporaire {
 public:
  explicit TFicheParametresConnexion(QWidget* AOwner = nullptr);
  // Saves the connection parameters.
  ~TFicheParametresConnexion() override;

  void Actualiser() override;

  // The in-place input of a port field (0 UDP, 1 TCP).
  void PanelSaisiePortClick(int ATag);
  void BtnDefautClick();
  void ListAdressesIpListBoxClick();

  [[nodiscard]] TKrbsSkinPanelEdit* PanelSaisiePortDEcouteUDP() const { return FSaisieUdp; }
  [[nodiscard]] TKrbsSkinPanelEdit* PanelSaisiePortDEcouteTCP() const { return FSaisieTcp; }
  [[nodiscard]] TKrbsSkinButton* BtnDefaut() const { return FBtnDefaut; }
  [[nodiscard]] QLabel* LabelMessage() const { return FLabelMessage; }
  [[nodiscard]] QLabel* LabelAdresseIP() const { return FLabelAdresseIP; }
  [[nodiscard]] QLabel* LabelValeurPortTCP() const { return FLabelValeurPortTCP; }
  [[nodiscard]] TKrbsSkinListBox* ListAdressesIp() const { return FListAdressesIp; }

 protected:
  void resizeEvent(QResizeEvent* AEvent) override;
  bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

 private:
  IPtr<IServeur> FServeur;
  IPtr<IAdministrationGestionPublication> FPublication;
  TKrSkinPanel* FPanel;
  TKrSkinPanelTitre* FTitre;
  TKrSkinPanel* FPanelHaut;
  QLabel* FLabelMessage;
  TKrbsSkinButton* FBtnDefaut;
  TKrSkinGroupBox* FGroupeUdp;
  TKrSkinGroupBox* FGroupeTcp;
  TKrbsSkinPanelEdit* FSaisieUdp;
  TKrbsSkinPanelEdit* FSaisieTcp;
  QLabel* FLabelAdresseIP;
  TKrbsSkinListBox* FListAdressesIp;
  QLabel* FLabelValeurPortTCP;
};
