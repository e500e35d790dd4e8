#pragma once
// The relay's automatic update. When the data server runs a newer build of the same version,
// the update asks the update web service (one SOAP operation) where that build's installer is,
// shows the offer, downloads the installer with its detached signature into a private folder,
// checks the signature against the configured public key and hands the file to the configured
// install command, then lets the relay end. Nothing downloaded ever runs by itself: without a
// good signature, an install command, or as a service, nothing is installed.
//
// Settings: the "MajAutoServiceWeb" section of the settings file (LireOptionsMajAuto); the
// per-user value "MAJ Automatique" of the "Session" key ("0": off).

#include <QString>
#include <QByteArray>
#include <exception>
#include <functional>
#include <memory>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/kernel/Version.h"
#include "relay/PersonnalisationRelais.h"

class TFicheSkinMAJAuto;

KR_RESOURCESTRING(MajLogiciel_RS_ErreurMaj, "Une erreur est survenue pendant la mise à jour du logiciel.");
KR_RESOURCESTRING(MajLogiciel_RS_DemandeNonCreee, "La demande xml au service web n' pas été créée. ");
KR_RESOURCESTRING(MajLogiciel_RS_MessageServeur, "Message du serveur : ");
KR_RESOURCESTRING(MajLogiciel_RS_ReponseInvalide, "La réponse xml n'est pas valide. ");
KR_RESOURCESTRING(MajLogiciel_RS_PasInternet, "Vous n'êtes pas connecté à Internet.");
KR_RESOURCESTRING(MajLogiciel_RS_Indisponible, "Ce service est momentanément indisponible.");
KR_RESOURCESTRING(MajLogiciel_RS_Reessayer,
                  "Réessayez ultérieurement ou contactez notre service après-vente par e-mail (vous recevrez une "
                  "réponse sous 24h00).");
KR_RESOURCESTRING(MajLogiciel_RS_Merci, "Merci de votre compréhension.");
KR_RESOURCESTRING(MajLogiciel_RS_DnsInconnu_S, "Votre serveur DNS ne connaît pas l'adresse %s.");
KR_RESOURCESTRING(MajLogiciel_RS_ContacterAdministrateur, "Veuillez contacter votre administrateur réseau.");
KR_RESOURCESTRING(MajLogiciel_RS_Details, "Détails : ");
KR_RESOURCESTRING(MajLogiciel_RS_ControleVersion, "Probleme de contrôle de version avant Mise à Jour du logiciel");
KR_RESOURCESTRING(MajLogiciel_RS_VersionNonProduite, "Vous executez une version qui n'a pas été produite !");
KR_RESOURCESTRING(MajLogiciel_RS_DejaDerniere, "Vous êtes déjà en possession de la dernière version de : ");
KR_RESOURCESTRING(MajLogiciel_RS_VersionInconnue, "Version inconnue");
KR_RESOURCESTRING(MajLogiciel_RS_DossierTemporaire, "Impossible d'accéder au dossier temporaire de Windows");
KR_RESOURCESTRING(MajLogiciel_RS_FichierGuid, "Impossible de créer le fichier GUID d'installation");
KR_RESOURCESTRING(MajLogiciel_RS_EchecTelechargement,
                  "Une erreur est survenue lors du téléchargement de la nouvelle version du logiciel.");
KR_RESOURCESTRING(MajLogiciel_RS_EchecInstallation,
                  "Une erreur est survenue lors de l'installation de la nouvelle version du logiciel.");
KR_RESOURCESTRING(MajLogiciel_RS_ConfigTest, "CONFIG TEST DE LA MISE A JOUR AUTO : Voir Options Dynamiques");
KR_RESOURCESTRING(MajLogiciel_RS_TitreJournal, "Mise à jour automatique");
KR_RESOURCESTRING(MajLogiciel_RS_SignatureInvalide_S,
                  "Installateur refusé : sa signature ne correspond pas à la clé publique configurée (%s).");
KR_RESOURCESTRING(MajLogiciel_RS_AdresseRefusee_S,
                  "Adresse refusée pour la mise à jour (https seulement, http vers la machine locale) : %s");
KR_RESOURCESTRING(MajLogiciel_RS_SansCommande_S,
                  "Mise à jour téléchargée et vérifiée, mais aucune commande d'installation n'est configurée : %s");
KR_RESOURCESTRING(MajLogiciel_RS_ServiceNInstallePas_S,
                  "Mise à jour téléchargée et vérifiée ; un relais sans écran (en service) ne l'installe pas : %s");
KR_RESOURCESTRING(MajLogiciel_RS_Desactivee,
                  "Mise à jour automatique désactivée : la clé du produit ou la clé publique de signature n'est pas "
                  "configurée.");
KR_RESOURCESTRING(MajLogiciel_RS_SansWsdl_S,
                  "Aucune adresse du service de mise à jour : ni réglage, ni description de service lisible (%s).");

KR_DECLARER_EXCEPTION(EExceptionMajAuto, Exception);
KR_DECLARER_EXCEPTION(EExceptionCreationXmlDemande, EExceptionMajAuto);
KR_DECLARER_EXCEPTION(EExceptionMauvaiseConnection, EExceptionMajAuto);
KR_DECLARER_EXCEPTION(EExceptionReceptionXml, EExceptionMajAuto);
KR_DECLARER_EXCEPTION(EExceptionControleVersionNonProduite, EExceptionMajAuto);
KR_DECLARER_EXCEPTION(EExceptionEchecTelech, EExceptionMajAuto);

// The update's settings ("MajAutoServiceWeb" section of the settings file).
struct TOptionsMajAuto {
  bool Actif = true;             // "actif"
  bool TestServeurMaj = false;   // "testserveurmaj": the request carries <Test>true</Test>
  bool UrlTestActive = false;    // "urltestactive": "urltest" replaces the service's address
  QString UrlTest;               // "urltest"
  int TimerSleep = 0;            // "timersleep": milliseconds slept after starting the installer
  QString UrlServiceWeb;         // "urlservice": empty, the address of "WSDLInfosDynamiques.wsdl"
  QString EspaceNoms;            // "espacenoms": the service's XML namespace
  QString HoteSite;              // "hotesite": the web site checked and named in the diagnosis
  QString TexteSite;             // "textesite": appended to the date of the offer
  QString MagicKey;              // "magickey": the product's key; empty, no update
  QByteArray ClePublique;        // "clepublique": Ed25519 public key (PEM); empty, no update
  QString CommandeInstallation;  // "commandeinstallation": program and arguments, no shell
  qint64 TailleMaximaleInstalleur = qint64(512) * 1024 * 1024;  // "tailleinstalleur", bytes
};
inline const QString SectionMajAuto = QStringLiteral("MajAutoServiceWeb");
inline const QString NomFichierWsdlMaj = QStringLiteral("WSDLInfosDynamiques.wsdl");
inline const QString ValeurSessionMajAuto = QStringLiteral("MAJ Automatique");
// The answers kept in memory from the service: at most this many bytes.
inline constexpr qint64 TailleMaximaleReponseMaj = 64 * 1024;

[[nodiscard]] TOptionsMajAuto LireOptionsMajAuto();
// Replaces what LireOptionsMajAuto answers (tests); null: the settings file again.
void DefinirOptionsMajAuto(std::unique_ptr<TOptionsMajAuto> AOptions);

// What the update asks of the machine; each member left empty takes the system's answer.
struct TEnvironnementMaj {
  std::function<bool()> ReseauDisponible;                      // a network connection is up
  std::function<bool(const QString& hote)> NomResolu;          // the name resolves (10 s)
  std::function<bool(const QString& hote)> SiteJoignable;      // a connection to it succeeds
  std::function<uint32_t(const QString& dossier)> NumeroSerie;  // the volume's serial number
};
void DefinirEnvironnementMaj(const TEnvironnementMaj& AEnvironnement);

class TMajLogicielSW : public TClasseNonInstanciable {
 public:
  // True when an installer was started.
  static bool MAJAuto(bool AAutorisation, bool ALancement, const TypeVersion& AVersion,
                      TypeMajOptionsRecherche AOptionsRecherche);
  static bool EnTest();
  static bool InternetConnected();
};

class TMAJAuto {
 public:
  TMAJAuto(bool ALancement, const TypeVersion& AVersion, TypeMajOptionsRecherche AOptionsRecherche);
  ~TMAJAuto();
  TMAJAuto(const TMAJAuto&) = delete;
  TMAJAuto& operator=(const TMAJAuto&) = delete;

  // The request document (the version cut to four numbers).
  [[nodiscard]] QString DocumentDemande() const;
  // Asks the service; fills the offer (empty when none).
  void DemanderUrlMaj();
  // True when the offered version is due (raises for a running version never produced).
  [[nodiscard]] bool MiseAJourDue() const;
  bool MettreAJour();
  bool TelechargeLaVersion();
  bool LancerLInstallation();
  void OnClickLancerTelech();
  void OnMouseUpAlerteMaj();

  [[nodiscard]] TFicheSkinMAJAuto* Fiche() const { return FFicheMAJAuto.get(); }
  [[nodiscard]] const QString& UrlServiceWeb() const { return FUrlServiceWeb; }
  [[nodiscard]] const QString& SWUrlMAJ() const { return FSWUrlMAJ; }
  [[nodiscard]] const TypeVersion& SWVersion() const { return FSWVersion; }
  [[nodiscard]] const QString& NomExecutable() const { return FNomExecutable; }
  [[nodiscard]] bool TelechargementOK() const { return FTelechargementOK; }
  // The installer's parameters: "silencieux;<the executable's folder>/;<process id>;".
  [[nodiscard]] static QString ParametresInstallation();

 private:
  // The diagnosis of a failed connection, with the failure's text as details.
  [[nodiscard]] QString DiagnosticConnexion(const QString& ADetails) const;
  // Downloads the installer and its signature and checks it; true when the file is good.
  bool TelechargerEtVerifier();

  TOptionsMajAuto FOptions;
  QString FUrlServiceWeb;
  TypeVersion FVersion;
  QString FSWUrlDetailMAJ;
  QString FSWUrlMAJ;
  QString FSWVersionCommerciale;
  QString FSWDateMAJ;
  TypeVersion FSWVersion;
  QString FNomExecutable;
  QString FDossierTelechargement;
  TypeMajOptionsRecherche FOptionsRecherche;
  bool FLancement;
  std::unique_ptr<TFicheSkinMAJAuto> FFicheMAJAuto;
  bool FTelechargementOK = false;
  // The downloaded file stays (handed to the installer, or its path journalled).
  bool FConserverFichier = false;
  // A failure of the download started from the form, raised again after its modal run.
  std::exception_ptr FErreurClic;
};

// Verifies a detached Ed25519 signature of a file with a PEM public key.
[[nodiscard]] bool SignatureEd25519Valide(const QString& AFichier, const QByteArray& ASignature,
                                          const QByteArray& AClePubliquePem);
