/*
 * Declares the window from which an administrator watches and runs the relay. The application
 * drives it through IEcranPrincipalRelais, handing over the personalisation and the server and
 * switching the server subscriptions. Clicks enter through public command methods, which end in
 * private helpers that swap the page or refresh the state. The server must be given before
 * subscribing, since AbonnerEvenementsServeur does nothing without one. The accessors expose the
 * widgets but keep their ownership here.
 */
#pragma once
// The relay's administration window: a menu, a title band with the three page buttons
// (connected users, connection parameters, security parameters), the base band, the page area
// (one page at a time, or the welcome picture) and the status band with the relay's state and
// the activate/stop button. Every page change and every command first asks the administrator
// to log in; refused, nothing happens and the current page button is pressed again.

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ecrans/I_AffichageTemporaire.h"
#include "foundation/kernel/ResourceStrings.h"
#include "relay/FenetresRelais.h"

class QAction;
class QMenu;
class TKrbsSkinButton;
class TKrFlatBoutonImage;
class TKrMainMenu;
class TKrSkinPanel;
class TPublisher;

KR_RESOURCESTRING(EcranPrincipal_RS_Fichier, "Fichier");
KR_RESOURCESTRING(EcranPrincipal_RS_Quitter, "Quitter");
KR_RESOURCESTRING(EcranPrincipal_RS_APropos, "A propos...");
KR_RESOURCESTRING(EcranPrincipal_RS_TitreRelais, "VELIMAR Relais");
KR_RESOURCESTRING(EcranPrincipal_RS_Base, "Base");
KR_RESOURCESTRING(EcranPrincipal_RS_HintUtilisateurs, "Utilisateurs connectés");
KR_RESOURCESTRING(EcranPrincipal_RS_HintConnexion, "Paramètres de connexion");
KR_RESOURCESTRING(EcranPrincipal_RS_HintSecurite, "Paramètres de sécurité");
KR_RESOURCESTRING(EcranPrincipal_RS_CreerService, "Créer le service Windows associé");
KR_RESOURCESTRING(EcranPrincipal_RS_SupprimerService, "Supprimer le service Windows associé");
KR_RESOURCESTRING(EcranPrincipal_RS_Arreter, "Arrêter le Relais");
KR_RESOURCESTRING(EcranPrincipal_RS_MettreEnService, "Mettre en service");
KR_RESOURCESTRING(EcranPrincipal_RS_EnService, "Relais en service");
KR_RESOURCESTRING(EcranPrincipal_RS_Arrete, "Relais arrêté");
// Completed in ConfirmerArret: this text gets its full stop there and the two plural ones get a
// number in front, while the text for a single HTTP server already ends with its own stop.
KR_RESOURCESTRING(EcranPrincipal_RS_UnUtilisateur, "Un utilisateur est connecté");
KR_RESOURCESTRING(EcranPrincipal_RS_Utilisateurs, "utilisateurs sont connectés");
KR_RESOURCESTRING(EcranPrincipal_RS_UnServeurHttp, "La base est publiée sur Internet avec VELIMAR.net.");
KR_RESOURCESTRING(EcranPrincipal_RS_ServeursHttp, "serveurs .Net sont connectés");
KR_RESOURCESTRING(EcranPrincipal_RS_ConfirmerArret, "Confirmez-vous l'arrêt du serveur ?");
KR_RESOURCESTRING(EcranPrincipal_RS_Quitter_Question, "Voulez-vous vraiment quitter le relais ?");
KR_RESOURCESTRING(EcranPrincipal_RS_ServiceSansMotDePasse,
                  "Le service a besoin du mot de passe du superviseur : connectez d'abord le relais au serveur de "
                  "données, puis créez le service.");
// %0:s is a positional placeholder: the single argument, the service's display name, fills both
// places.
KR_RESOURCESTRING(EcranPrincipal_RS_PasEnService,
                  "Cette commande nécessite que %0:s ne soit pas démarré en tant que service Windows. Lancez %0:s à "
                  "partir du menu Démarrer > Programmes > ... et réactivez la commande.");

class TEcranPrincipalRelais : public QWidget, public IEcranPrincipalRelais {
 public:
  // The values 0 to 2 index FBoutons and the constructor's picture and hint arrays, so their order
  // cannot change alone.
  enum TypePage { PageUtilisateurs, PageConnexion, PageSecurite };
  TEcranPrincipalRelais();
  ~TEcranPrincipalRelais() override;

  // IEcranPrincipalRelais
  void Afficher() override { show(); }
  void Masquer() override { hide(); }
  // Disabling the window disables its child widgets too, the menu included.
  void AutoriserSaisie(bool AAutoriser) override { setEnabled(AAutoriser); }
  void RestaurerApplication() override;
  void AffecterPersonnalisation(const IPtr<IPersonnalisationRelais>& APersonnalisation) override;
  void AffecterServeur(const IPtr<IServeur>& AServeur) override;
  void AbonnerEvenementsServeur(bool AAbonner) override;
  void SurChangementNomBase(IInfosServeurDonnee* AInfos, TypeEventInfosServeurDonnee AEvenement) override;
  void AffecterImageAccueil(const QString& ARessource) override;
  void Idle(bool& ATermine) override;

  // Commands (each asks the administrator first).
  void ChoisirPage(TypePage APage);
  void CmdActiverServeurClick();
  void CmdEnregistrerLeServiceClick();
  void CmdDesEnregistrerLeServiceClick();
  void AProposClick();
  // The stop confirmation: `APermission` (1 on entry) becomes 0 when the administrator says no.
  void ConfirmerArret(uint8_t& APermission);
  void ActualiserEtat();

  // What the window shows.
  [[nodiscard]] QWidget* PageCourante() const { return FPage; }
  [[nodiscard]] TKrFlatBoutonImage* BoutonPage(TypePage APage) const { return FBoutons[APage]; }
  // The page whose button is current; it has a value even while PageCourante returns null.
  [[nodiscard]] TypePage PageBouton() const { return FPageCourante; }
  [[nodiscard]] TKrFlatBoutonImage* BtnVerrou() const { return FBtnVerrou; }
  [[nodiscard]] QLabel* LabelEtat() const { return FLabelEtat; }
  [[nodiscard]] QLabel* LabelNomBase() const { return FLabelNomBase; }
  [[nodiscard]] TKrbsSkinButton* BtnActivation() const { return FBtnActivation; }
  [[nodiscard]] QAction* CmdActiverServeur() const { return FCmdActiverServeur; }
  [[nodiscard]] QAction* CmdEnregistrerLeService() const { return FCmdEnregistrer; }
  [[nodiscard]] QAction* CmdDesEnregistrerLeService() const { return FCmdDesEnregistrer; }
  [[nodiscard]] QWidget* PanelImage() const { return FPanelImage; }
  [[nodiscard]] TKrMainMenu* Menu() const { return FMenu; }

  // Ends the application's message loop when the window closes (the library's loop by default).
  std::function<void()> TerminerApplication;

 protected:
  bool event(QEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  [[nodiscard]] bool Authentifier();
  // Not a pure question: once confirmed it stops the server, and true means that the server is
  // inactive or absent.
  [[nodiscard]] bool FormCloseQuery();
  void FormClose();
  void AfficherPage(TypePage APage);
  void LibererPage();
  void AfficherImageAccueil(bool AAfficher);
  void ColorerBoutonsPages();
  void ActualiserCommandesService();
  void SurChangementActivationTcp(uint8_t AActif);
  void SurFinDeSession();

  IPtr<IPersonnalisationRelais> FPersonnalisation;
  // Null until AffecterServeur gives one, so each use is preceded by a test.
  IPtr<IServeur> FServeur;
  // True while both server subscriptions are in place. Its address is also the key of the
  // stop-confirmation subscription.
  bool FAbonne = false;
  // The widgets and actions held by raw pointer belong to Qt's parent tree: they go with the
  // window, its panels or its menus, and are not deleted by this class.
  TKrMainMenu* FMenu;
  QAction* FCmdActiverServeur;
  QAction* FCmdEnregistrer;
  QAction* FCmdDesEnregistrer;
  QAction* FCmdQuitter;
  QAction* FCmdAPropos;
  TKrSkinPanel* FPanelTitre;
  TKrFlatBoutonImage* FBoutons[3];
  TKrFlatBoutonImage* FBtnVerrou;
  QLabel* FLabelTitreRelais;
  TKrSkinPanel* FPanelInfosBase;
  QLabel* FLabelTitreBase;
  QLabel* FLabelNomBase;
  TKrSkinPanel* FPanelGeneral;
  QWidget* FPanelImage;
  QLabel* FImage;
  TKrSkinPanel* FPanelStatus;
  QLabel* FLabelEtat;
  TKrbsSkinButton* FBtnActivation;
  // A QPointer, because the page is also a child of FPanelGeneral and may be destroyed with it.
  QPointer<QWidget> FPage;
  // Starts at the users page, so one button is marked before any page opens. Its address is the
  // key of the activation subscription.
  TypePage FPageCourante = PageUtilisateurs;
  bool FFermetureAcceptee = false;
  bool FCentree = false;  // centred on its first showing
};
