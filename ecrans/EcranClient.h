#pragma once
// The client-connection screen: the window in which the relay chooses the data server it logs
// in to. A first tab lists the data servers found by presence on a UDP port the user can
// change, and the servers entered by address and TCP port (kept in Client.cfg); a second tab
// holds two outside establishments. Choosing a server fills the connection information and
// moves the connection state machine to its connecting state; a server may also become a
// desktop launcher that starts the relay connected to it. While the data server suspends the
// relay's access, "Se connecter" and the outside tab's buttons only say so. Closing the window
// ends the program (only the running in-place input, when there is one).
//
// The window is 770 × 600 at each activation. Main thread only.

#include <QPointer>
#include <QWidget>
#include <vector>

#include "communication/security/EnregistrementsConnexion.h"
#include "foundation/kernel/ResourceStrings.h"
#include "relay/FenetresRelais.h"
#include "relay/ParametresClient.h"

class QAction;
class QLabel;
class QMenu;
class TKrbsSkinButton;
class TKrbsSkinEdit;
class TKrbsSkinPageControl;
class TKrbsSkinPanel;
class TKrbsSkinPanelEdit;
class TKrMainMenu;
class TKrSkinPanel;
class TKrSkinListe;
class TKrSkinGroupBox;
class TKrSkinPanelTitre;
class TKrSkinPuceTitre;
class TQelCustomAbstractList;
class TKrClient;
struct TListCoord;

KR_RESOURCESTRING(EcranClient_RS_Titre, "Connexion à VELIMAR");
KR_RESOURCESTRING(EcranClient_RS_VelimarRelais, "VELIMAR relais");
KR_RESOURCESTRING(EcranClient_RS_OngletEtablissement, "Connexion depuis l'établissement");
KR_RESOURCESTRING(EcranClient_RS_OngletExterieur, "Connexion à l'extérieur de l'établissement");
KR_RESOURCESTRING(EcranClient_RS_ChoisissezServeur, "Choisissez votre serveur");
KR_RESOURCESTRING(EcranClient_RS_ServeursReseau, "Serveurs du réseau accessibles au numéro de port UDP");
KR_RESOURCESTRING(EcranClient_RS_ServeursAdresse, "Serveurs accessibles par adresse IP ou nom de domaine");
KR_RESOURCESTRING(EcranClient_RS_ReinitialiserPort, "Réinitialiser le port UDP");
KR_RESOURCESTRING(EcranClient_RS_SeConnecter, "Se connecter");
KR_RESOURCESTRING(EcranClient_RS_CreerRaccourci, "Créer un raccourci");
KR_RESOURCESTRING(EcranClient_RS_PremierEtablissement, "Premier établissement");
KR_RESOURCESTRING(EcranClient_RS_DeuxiemeEtablissement, "Deuxième établissement");
KR_RESOURCESTRING(EcranClient_RS_AdresseIP, "Adresse IP ou nom de domaine");
KR_RESOURCESTRING(EcranClient_RS_PortTCP, "Port TCP");
KR_RESOURCESTRING(EcranClient_RS_Description, "Description");
KR_RESOURCESTRING(EcranClient_RS_Commentaire,
                  "Saisissez l'adresse IP (ou le nom de domaine) et  le numéro de port TCP du serveur de "
                  "l'établissement auquel vous souhaitez vous connecter.");
KR_RESOURCESTRING(EcranClient_RS_MenuConnexion, "&Connexion");
KR_RESOURCESTRING(EcranClient_RS_ActiverClient, "Activer le client");
KR_RESOURCESTRING(EcranClient_RS_DesactiverClient, "Désactiver le client");
KR_RESOURCESTRING(EcranClient_RS_ModifierParametres, "Modifier les paramètres de connexion");
KR_RESOURCESTRING(EcranClient_RS_Quitter, "&Quitter");
KR_RESOURCESTRING(EcranClient_RS_Assistance, "Assistance");
KR_RESOURCESTRING(EcranClient_RS_APropos, "A propos ...");
KR_RESOURCESTRING(EcranClient_RS_Poste, "Poste");
KR_RESOURCESTRING(EcranClient_RS_NomBase, "Nom de la base");
KR_RESOURCESTRING(EcranClient_RS_Version, "Version");
KR_RESOURCESTRING(EcranClient_RS_AdresseOuDomaine, "Adresse IP ou domaine");
KR_RESOURCESTRING(EcranClient_RS_DesignationServeur, "Désignation du serveur");
KR_RESOURCESTRING(EcranClient_RS_ServeurIndetermine, "Serveur indéterminé ...");
KR_RESOURCESTRING(EcranClient_RS_Nouveau, "Nouveau");
KR_RESOURCESTRING(EcranClient_RS_NouveauServeur, "Saisie d'un nouveau serveur VELIMAR");
KR_RESOURCESTRING(EcranClient_RS_Doublon, "Cette adresse IP et ce port TCP sont déjà présents dans la liste ! ");
KR_RESOURCESTRING(EcranClient_RS_AdresseInvalide, "Adresse invalide");
KR_RESOURCESTRING(EcranClient_RS_ConfirmerSuppression, "Confirmez-vous la suppression de ce serveur de la liste ?");
KR_RESOURCESTRING(EcranClient_RS_Supprimer, "supprimer  ");
KR_RESOURCESTRING(EcranClient_RS_ServeurSelectionne, "le serveur sélèctionné");
KR_RESOURCESTRING(EcranClient_RS_AccesSuspendu, "Accès à la base suspendu !");
KR_RESOURCESTRING(EcranClient_RS_AccesSuspenduTexte,
                  "Vous avez dépassé le nombre de mauvaises identifications autorisées. Votre accès à la base est "
                  "momentanément suspendu.");
KR_RESOURCESTRING(EcranClient_RS_Patienter, "Veuillez patienter avant de vous reconnecter.");
KR_RESOURCESTRING(EcranClient_RS_AucunServeur, "Aucun serveur sélectionné !");
KR_RESOURCESTRING(EcranClient_RS_ConnexionBase, "Connexion à la base");
KR_RESOURCESTRING(EcranClient_RS_ConnexionServeur, "Connexion au serveur");
KR_RESOURCESTRING(EcranClient_RS_Avec, " avec ");
KR_RESOURCESTRING(EcranClient_RS_Le, "le ");
KR_RESOURCESTRING(EcranClient_RS_DescriptionRaccourci, "Connexion à VELIMAR Serveur sur le poste");
KR_RESOURCESTRING(EcranClient_RS_RaccourciCree, "Raccourci créé !");
KR_RESOURCESTRING(EcranClient_RS_RaccourciImpossible, "Impossible de créer le raccourci");
KR_RESOURCESTRING(EcranClient_RS_RaccourciExiste, "Le raccourci existe déjà");

class TEcranClient : public QWidget, public IEcranClient {
 public:
  static constexpr int KLargeur = 770;
  static constexpr int KHauteur = 600;
  // How long the suspension message stays (milliseconds).
  static constexpr uint32_t KDelaiSuspension = 10000;

  TEcranClient();
  ~TEcranClient() override;

  // IEcranClient
  void AffecterGestionClient(IGestionClient* AGestionClient) override;
  void Afficher() override;
  void Masquer() override;

  // Connects to the selected server (the button, the menu, a modification request on a
  // discovered server).
  void Connecter();
  // The outside tab's buttons: establishment 1 or 2.
  void ButtonConnecterClick(int ATag);
  void BtnCreerRaccourciClick();
  void BtnDefautClick();
  void PanelSaisiePortDEnvoiUDPClick();
  void RafraichirListes();
  void RafraichirEtat();
  // The buttons that follow the selection.
  void EtatsSelection();
  void OngletConnexionChange();
  // Leaving one of the outside edits: both outside entries written from the edits.
  void EcrireEtablissements();
  // Deletes the first selected direct server after confirmation (the list's own delete and its
  // popup entry).
  void SupprimerServeurDirect();
  // The direct list's popup menu, built as it opens: the deletion entry while a row is selected.
  void ConstruireMenuContextuel();
  // The mouse over the discovered list (the inner list's client coordinates): the list's cursor 1
  // over a data cell, the default cursor elsewhere.
  void ListeConnectionsMouseMove(int X, int Y);
  // The direct list's row protocol: the entry at rank (row - fixed rows + 1) of the key index
  // becomes the list's current record; false when there is none.
  bool ListeConnectionsDirectesSurAcceder(const TListCoord& ACellule);
  // What validating the creation row does: the entry created and selected, or the duplicate
  // message; true when created.
  bool CreerDirect(const TypeServeursIP& AEntree);
  // The message of a launcher's creation (none for "not created").
  void MontrerResultatRaccourci(int AResultat);

  // A discovered server's cell as drawn: its text, whether italic, and how many columns it
  // covers (0: covered by the cell on its left).
  struct TCelluleVue {
    QString Texte;
    bool Italique = false;
    int Colonnes = 1;
  };
  [[nodiscard]] TCelluleVue CelluleVue(int AColonne, int ALigne) const;
  [[nodiscard]] const std::vector<TypeServeurIP>& ServeursVus() const { return FServeursVus; }
  [[nodiscard]] const std::vector<uint32_t>& ServeursDirects() const { return FServeursDirects; }

  [[nodiscard]] TKrbsSkinPageControl* OngletConnexion() const { return FOngletConnexion; }
  [[nodiscard]] TKrSkinListe* ListeConnections() const { return FListeConnections; }
  [[nodiscard]] TKrSkinListe* ListeConnexionsDirectes() const { return FListeConnexionsDirectes; }
  [[nodiscard]] TKrbsSkinButton* BtnConnection() const { return FBtnConnection; }
  [[nodiscard]] TKrbsSkinButton* BtnCreerRaccourci() const { return FBtnCreerRaccourci; }
  [[nodiscard]] TKrbsSkinButton* BtnDefaut() const { return FBtnDefaut; }
  [[nodiscard]] TKrbsSkinPanelEdit* PanelSaisiePortDEnvoiUDP() const { return FPanelSaisiePort; }
  [[nodiscard]] QAction* CmdConnexion() const { return FCmdConnexion; }
  [[nodiscard]] TKrMainMenu* MenuClient() const { return FMenuClient; }
  [[nodiscard]] TKrbsSkinPanel* PanelTitre() const { return FPanelTitre; }
  [[nodiscard]] TKrSkinPanel* QelPanelOmbre1() const { return FQelPanelOmbre1; }
  [[nodiscard]] QLabel* LabelTitreVELIMAR() const { return FLabelTitreVELIMAR; }
  [[nodiscard]] TKrbsSkinEdit* EditAdresseIP(int ATag) const { return FEditAdresse[ATag == 2 ? 1 : 0]; }
  [[nodiscard]] TKrbsSkinEdit* EditPortTCP(int ATag) const { return FEditPort[ATag == 2 ? 1 : 0]; }
  [[nodiscard]] TKrbsSkinEdit* EditDescription(int ATag) const { return FEditDescription[ATag == 2 ? 1 : 0]; }
  [[nodiscard]] TKrbsSkinButton* ButtonConnecter(int ATag) const { return FButtonConnecter[ATag == 2 ? 1 : 0]; }
  // The pending entry of the creation row (address, port).
  [[nodiscard]] const TypeServeursIP& EntreeEnAttente() const { return FEntreeEnAttente; }

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

 private:
  void Construire();
  void ConstruireOngletEtablissement(QWidget* APage);
  void ConstruireOngletExterieur(QWidget* APage);
  void ConstruireColonnes();
  void ColorerMenu();
  [[nodiscard]] TKrClient* Client() const;
  void Abonner(bool AAbonner);
  void DessinerVu(TQelCustomAbstractList* ASender, int ACol, int ARow, QRect& ARect);
  void DessinerDirect(TQelCustomAbstractList* ASender, int ACol, int ARow, QRect& ARect);
  void DessinerCreation(TQelCustomAbstractList* ASender, int ACol, int ARow, QRect& ARect);
  void EditerDirect(TQelCustomAbstractList* ASender, int ACol, int ARow, int& AToucheFinale, bool& AContinuer);
  [[nodiscard]] uint32_t NumeroDirect(int ALigne) const;
  // Writes the entry, or shows the duplicate message; true when done.
  bool EcrireDirect(uint32_t ANumero, const TypeServeursIP& AEntree);
  void SelectionnerDirect(uint32_t ANumero);
  void ConnecterA(const QString& AAdresse, const QString& APort);
  // During a suspension: its message, and true.
  bool AccesSuspendu();

  IGestionClient* FGestionClient = nullptr;
  TKrClient* FClientAbonne = nullptr;  // the module replaces the client side by null before it goes
  bool FAbonne = false;
  // The discovered list shows cursor 1 (set over a data cell).
  bool FCurseurDonnee = false;
  // Client.cfg was absent from the program's folder at creation.
  bool FFichierAbsent = false;
  bool FCentree = false;  // centred on its first showing
  uint8_t FGenreProgramme = 0;
  TypeServeursIP FEntreeEnAttente;
  std::vector<TypeServeurIP> FServeursVus;
  std::vector<uint32_t> FServeursDirects;

  TKrMainMenu* FMenuClient = nullptr;
  QAction* FCmdActiverClient = nullptr;
  QAction* FSeparateurActiver = nullptr;
  QAction* FCmdConnexion = nullptr;
  QAction* FCmdModifierParametres = nullptr;
  QAction* FCmdQuitter = nullptr;
  QAction* FCmdAPropos = nullptr;
  QMenu* FMenuAssistance = nullptr;
  TKrbsSkinPanel* FPanelTitre = nullptr;
  TKrSkinPanel* FQelPanelOmbre1 = nullptr;
  QLabel* FLabelTitreVELIMAR = nullptr;
  TKrbsSkinPageControl* FOngletConnexion = nullptr;
  TKrSkinPanelTitre* FPanelTitreListes = nullptr;
  TKrSkinPuceTitre* FPuceTitreConnections = nullptr;
  TKrSkinPuceTitre* FPuceTitreConnexionsDirectes = nullptr;
  TKrbsSkinPanelEdit* FPanelSaisiePort = nullptr;
  TKrbsSkinButton* FBtnDefaut = nullptr;
  TKrSkinListe* FListeConnections = nullptr;
  TKrSkinListe* FListeConnexionsDirectes = nullptr;
  TKrbsSkinButton* FBtnConnection = nullptr;
  TKrbsSkinButton* FBtnCreerRaccourci = nullptr;
  TKrSkinGroupBox* FGroupBox[2] = {};
  TKrbsSkinEdit* FEditAdresse[2] = {};
  TKrbsSkinEdit* FEditPort[2] = {};
  TKrbsSkinEdit* FEditDescription[2] = {};
  TKrbsSkinButton* FButtonConnecter[2] = {};
  QLabel* FLabelCommentaire1 = nullptr;
};
