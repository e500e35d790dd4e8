#pragma once
// The client module: the relay's link to the data server. It owns the relay's client endpoint,
// configures it, turns its events into steps of the connection state machine
// (IPersonnalisationRelais), turns network errors, refusals and disconnection causes into a
// pending message for the user, keeps what the data server published of its base
// (IInfosServeurDonnee), records a suspension of connection attempts, and offers all this to
// the client-connection screen through IGestionClient.
//
// The data server's host record stores the base identifier before the base file name: storing
// the name fires the change event, whose subscribers copy both values at once.
//
// Presence requests go to the address the environment variable VELIMAR_ADRESSE_DIFFUSION
// names, 255.255.255.255 otherwise.
//
// Ownership: owns its endpoint, the data-server information and the wait window. Not
// reference counted (free-on-zero false): its owner ends it with Free(); the interface
// references given out (the screen's, the state machine's) are plain pointers dropped before.
// Main thread only.

#include <QString>
#include <cstdint>

#include "communication/endpoints/KrRelais.h"
#include "foundation/kernel/MulticastEvent.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/Progression.h"
#include "foundation/kernel/ResourceStrings.h"
#include "relay/I_GestionClient.h"
#include "relay/I_InfosServeurDonnee.h"

// The relay's client endpoint class.
using TClientModuleRelais = TKrClientRelais;

KR_RESOURCESTRING(ModuleClientRelais_RS_ConnexionEnCours, "Connexion en cours ...");
KR_RESOURCESTRING(ModuleClientRelais_RS_AccesImpossible, "Accès à la base impossible !");
KR_RESOURCESTRING(ModuleClientRelais_RS_IdentifiantIncorrect, "Votre identifiant ou votre mot de passe est incorrect.");
KR_RESOURCESTRING(ModuleClientRelais_RS_VeuillezRecommencer, "Veuillez recommencer.");
KR_RESOURCESTRING(ModuleClientRelais_RS_InternetInterdit,
                  "Vous n'êtes pas autorisé à vous connecter en modification par Internet !");
KR_RESOURCESTRING(ModuleClientRelais_RS_ConnexionRefusee,
                  "Vous n'avez pas l'autorisation de vous connecter dans ce mode ! ");
KR_RESOURCESTRING(ModuleClientRelais_RS_ErreurReseau, "Erreur réseau");
KR_RESOURCESTRING(ModuleClientRelais_RS_PlusAccessible_D, "Le serveur n'est plus accessible (erreur n° %d).");
KR_RESOURCESTRING(ModuleClientRelais_RS_Verifiez, "Vérifiez :");
KR_RESOURCESTRING(ModuleClientRelais_RS_FonctionnementReseau, "- le fonctionnement du réseau");
KR_RESOURCESTRING(ModuleClientRelais_RS_FonctionnementServeur, "- le fonctionnement du serveur");
KR_RESOURCESTRING(ModuleClientRelais_RS_ReconnexionAutomatique, "Reconnexion automatique au serveur");
KR_RESOURCESTRING(ModuleClientRelais_RS_PasEncoreAccessible, "Le serveur n'est pas encore accessible");
KR_RESOURCESTRING(ModuleClientRelais_RS_ConnexionImpossible, "Connexion impossible");
KR_RESOURCESTRING(ModuleClientRelais_RS_Introuvable_D, "Le serveur est introuvable (erreur n° %d).");
KR_RESOURCESTRING(ModuleClientRelais_RS_ParametresConnexion, "- les paramètres de connexion");
KR_RESOURCESTRING(ModuleClientRelais_RS_EtatServeur, "- l'état du serveur");
KR_RESOURCESTRING(ModuleClientRelais_RS_ConfigurationReseau, "- la configuration du  réseau");
KR_RESOURCESTRING(ModuleClientRelais_RS_AdresseInconnue_D, "Adresse de connexion inconnue (erreur n° %d).");
KR_RESOURCESTRING(ModuleClientRelais_RS_ParametresSaisis, "- les paramètres saisis.");
KR_RESOURCESTRING(ModuleClientRelais_RS_ConnexionInterrompue, "Connexion interrompue");
KR_RESOURCESTRING(ModuleClientRelais_RS_InterrompueParAdministrateur,
                  "Votre connexion a été interrompue par l'administrateur système");
KR_RESOURCESTRING(ModuleClientRelais_RS_AdresseIpInterdite,
                  "La connexion à la base n'est pas autorisée à partir de ce poste. Son adresse IP est interdite.");
KR_RESOURCESTRING(ModuleClientRelais_RS_AccesInterdit, "Accès à la base interdit !");
KR_RESOURCESTRING(ModuleClientRelais_RS_TypeClientInterdit_SS,
                  "Vous n'êtes pas autorisé à lancer %s %s depuis cette machine.");
KR_RESOURCESTRING(ModuleClientRelais_RS_Relais, "Relais");
KR_RESOURCESTRING(ModuleClientRelais_RS_TropDIdentifications,
                  "Vous avez dépassé le nombre de mauvaises identifications autorisées.");
KR_RESOURCESTRING(ModuleClientRelais_RS_AccesSuspenduTexte, "Votre accès à la base est momentanément suspendu.");
KR_RESOURCESTRING(ModuleClientRelais_RS_VeuillezPatienter, "Veuillez patienter avant de vous reconnecter.");
KR_RESOURCESTRING(ModuleClientRelais_RS_AccesSuspendu, "Accès à la base suspendu !");
KR_RESOURCESTRING(ModuleClientRelais_RS_AvantRemiseEnService,
                  "Votre connexion a été interrompue par l'administrateur système avant remise en service.");

// A suspension's length as the data server sends it (days), bounded before use: a day at most;
// NaN, minus infinity or a negative length is none.
inline constexpr double DureeSuspensionMaximale = 1.0;
[[nodiscard]] double DureeSuspensionBornee(double jours);

class TModuleClientRelais : public TObjetInterfacable, public virtual IGestionClient {
 public:
  // Creates and configures the endpoint (it becomes ClientBaseUtilisateur's primary client)
  // and the data-server information.
  TModuleClientRelais();
  ~TModuleClientRelais() override;
  KR_INTERFACES(TObjetInterfacable, IGestionClient)
  TModuleClientRelais(const TModuleClientRelais&) = delete;
  TModuleClientRelais& operator=(const TModuleClientRelais&) = delete;

  // The application's events manager, for the endpoint and the data-server information (not
  // owned; it must outlive the module).
  void DefinirGestionnaireEvenements(TMulticastEventsManager* evenements);
  // The application name and the data server's default and current UDP and TCP ports.
  void DefinirClient(const QString& nom, const QString& portUdp, const QString& portTcp);

  [[nodiscard]] TClientModuleRelais& Client() const { return *FClient; }
  [[nodiscard]] const IPtr<IInfosServeurDonnee>& InfosServeurDonnee() const { return FInfosServeurDonnee; }
  // The pending message (both empty when none), and the category it is journalled in as a
  // service.
  [[nodiscard]] const QString& TexteEnAttente() const { return FTexteEnAttente; }
  [[nodiscard]] const QString& TitreEnAttente() const { return FTitreEnAttente; }
  [[nodiscard]] const QString& CategorieEnAttente() const { return FCategorieEnAttente; }
  // True while an automatic update runs.
  [[nodiscard]] bool MiseAJourEnCours() const { return FMiseAJourEnCours; }

  void AfficherPatience(const QString& texte, uint8_t options);
  void MasquerPatience();

  // IGestionClient
  TKrClient* GetClient() override { return FClient; }
  TDateTime GetFinSuspension() override { return FFinSuspension; }
  TModuleClientRelais* GetModule() override { return this; }
  void EnregistrerParametres() override;
  void AfficherMessageEnAttente() override;

  // The endpoint's events.
  void ClientSurActivationTcp(TKrClientServeur* sender);
  void ClientSurDesactivationTcp(TKrClientServeur* sender);
  void ClientConnexionServeur(TKrClientServeur* sender, int32_t identConnexion, int32_t identServeur);
  void ClientSurDeconnexionServeur(TKrClientServeur* sender, int32_t identConnexion, int32_t identServeur);
  void ClientDeconnexionApplicatif(TKrClientServeur* sender, int32_t identConnexion, uint8_t cause, double parametre);
  void ClientSurErreurSocketTcp(TCommunicationTcp* sender, TSocketTcp* socket, TErrorEvent evenement,
                                int32_t& codeErreur);
  bool ClientVerifierVersionServeur(const TypeVersion& versionServeur);
  void ClientSurChangementServeursPresents(TKrClient* sender);
  void ClientSurReponseLogin(int32_t identConnexion, uint8_t genreUtilisateur, uint32_t identUtilisateur,
                             uint32_t identEtendu, TypeStatutConnection statut, TypeResultatReponseLogin resultat);
  // Fills the host record sent for a connection of the relay's own server endpoint: its kind
  // and host name; other idents leave the record as it is.
  void ClientRemplirHost(TCommunicationIp* sender, int32_t identConnexion, TypeEnvoiHostClient& host);
  bool ClientSurReceptionHostServeur(TCommunicationIp* sender, int32_t identConnexion,
                                     const TypeEnvoiHostServeur& host);
  void ClientTraiterDebutRequete();
  void ClientTraiterFinRequete();

 private:
  void DefinirMessage(const QString& texte, const QString& titre, const QString& categorie);

  TClientModuleRelais* FClient = nullptr;
  IPtr<IInfosServeurDonnee> FInfosServeurDonnee;
  IPtr<IProgression> FPatience;
  QString FTexteEnAttente;
  QString FTitreEnAttente;
  QString FCategorieEnAttente;
  TDateTime FFinSuspension = 0;
  bool FMiseAJourEnCours = false;
};

// The client endpoints the user base is fetched through: the primary one when its TCP
// transport is active, else the secondary one when its TCP transport is active. Not owned.
class ClientBaseUtilisateur {
 public:
  static void SetClientPrimaire(TKrClient* client);
  static void SetClientSecondaire(TKrClient* client);
  // Null when neither is connected.
  [[nodiscard]] static TKrClient* GetClient();
  [[nodiscard]] static TKrClient* ClientPrimaire();
};
