#pragma once
// The relay's automatic update. When the data server runs a newer build of the same version,
// the update asks the update web service (one SOAP operation) where that build's installer is
// and shows the offer; on the user's word it fetches the vendor's signed manifest (product,
// version, size, SHA-256: ecrans/ManifesteMaj.h) and its signature, refuses anything but a
// good signature for this program's product at exactly the offered version and newer than the
// running one, then downloads the installer into the program's one download folder, checking
// its size and SHA-256 while it is written, and hands the file with its manifest and signature
// to the configured install command; the relay then ends. Nothing downloaded ever runs by
// itself. When nothing could install (a service, no screen, no install command), the offer is
// journalled and nothing is downloaded.
//
// Every step runs on the asynchronous HTTP mode: MAJAuto only starts the check and returns; the
// answers come through the event loop, and the end is told to the caller's function from the
// event loop too. The caller starts it from a posted event, never from inside the decoding of
// a frame (relay/PersonnalisationRelais.cpp). No step enters a nested event loop.
//
// The download folder: "<the XDG cache folder>/<executable's name>/MiseAJour", 0700, holding at
// most one installer with its ".manifeste" and ".sig" beside it; a copy whose version is not
// newer than the running one is removed at the next check.
//
// Settings: the "MajAutoServiceWeb" section of the settings file (LireOptionsMajAuto); the
// per-user value "MAJ Automatique" of the "Session" key ("0": off). Addresses are https; http
// only in the test mode ("urltestactive"), which shows its warning at each check.

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/http/ClientHttp.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/kernel/Version.h"
#include "relay/PersonnalisationRelais.h"

class QObject;
class TFicheSkinMAJAuto;
class TFichierEmpreinte;
struct TManifesteMaj;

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
KR_RESOURCESTRING(MajLogiciel_RS_AdresseRefusee_S,
                  "Adresse refusée pour la mise à jour (https seulement, http en mode test) : %s");
KR_RESOURCESTRING(MajLogiciel_RS_OffreSansInstallation_SS,
                  "Mise à jour %s proposée (%s) ; rien n'est téléchargé : ce relais ne peut pas l'installer (service, "
                  "pas d'écran ou pas de commande d'installation).");
KR_RESOURCESTRING(MajLogiciel_RS_EchecTls_S,
                  "Mise à jour refusée : la connexion sécurisée au serveur de mise à jour a échoué (certificat non "
                  "reconnu ou TLS impossible) : %s");
KR_RESOURCESTRING(MajLogiciel_RS_TropGrand_SS,
                  "Mise à jour refusée : l'installateur annoncé (%s octets) dépasse la taille autorisée (%s octets).");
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
  QByteArray ClePublique;        // "clepublique": Ed25519 public key (PEM) of the manifests; empty, no update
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
  std::function<bool(const QString& hote)> NomResolu;          // the name resolves (without: asked, 10 s)
  std::function<bool(const QString& hote)> SiteJoignable;      // a connection to it (without: tried, 10 s)
  std::function<uint32_t(const QString& dossier)> NumeroSerie;  // the volume's serial number
};
void DefinirEnvironnementMaj(const TEnvironnementMaj& AEnvironnement);

// What the end of an update attempt tells: true when an installer was started.
using TFinMajAuto = std::function<void(bool installeurLance)>;

class TMajLogicielSW : public TClasseNonInstanciable {
 public:
  // Starts an update attempt and returns; AFin hears its end from the event loop (never from
  // inside this call), once. While an attempt runs, another ends at once with false.
  static void MAJAuto(bool AAutorisation, bool ALancement, const TypeVersion& AVersion,
                      TypeMajOptionsRecherche AOptionsRecherche, TFinMajAuto AFin = {});
  [[nodiscard]] static bool EnCours();
  static bool EnTest();
  // Whether the system has a network and the web site's name resolves (asks the resolver and
  // blocks the thread, without an event loop, until it answers).
  static bool InternetConnected();
  // The program's download folder (created 0700 when absent; empty when it cannot be).
  [[nodiscard]] static QString DossierTelechargement();
};

class TMAJAuto {
 public:
  TMAJAuto(bool ALancement, const TypeVersion& AVersion, TypeMajOptionsRecherche AOptionsRecherche, TFinMajAuto AFin);
  ~TMAJAuto();
  TMAJAuto(const TMAJAuto&) = delete;
  TMAJAuto& operator=(const TMAJAuto&) = delete;

  // The attempt: the request, the decision, the form and what follows; ends with AFin.
  void Demarrer();
  // The request document (the version cut to four numbers).
  [[nodiscard]] QString DocumentDemande() const;
  // True when the offered version is due (raises for a running version never produced).
  [[nodiscard]] bool MiseAJourDue() const;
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
  using TSuite = std::function<void(TRequeteHttp&)>;
  // Starts an asynchronous request; ASuite hears its end (a failure raises from VerifierResultat).
  void Envoyer(const QString& AAdresse, const QString& AMethode, qint64 ATailleMaximale, TSuite ASuite,
               const QByteArray& ACorps = {}, const QString& AEntetes = {}, QIODevice* ADestination = nullptr);
  void DemanderUrlMaj();
  void LireReponse(TRequeteHttp& ARequete);
  void Decider();
  void TelechargeLaVersion();
  void ManifesteRecu(TRequeteHttp& ARequete);
  void SignatureRecue(TRequeteHttp& ARequete);
  void InstallateurRecu(TRequeteHttp& ARequete);
  // A refusal of what was fetched: the box (journalled as a service) and the end.
  void Refuser(const QString& ARefus);
  void FermerFicheEnEchec();
  bool LancerLInstallation();
  void FormulaireFerme(int AResultat);
  // Runs AAction; an exception it raises ends the attempt as MAJAuto's rules say.
  void Proteger(const std::function<void()>& AAction);
  void Echouer(std::exception_ptr AErreur);
  // The diagnosis of a failed connection (asks the resolver and the web site, without waiting).
  void Diagnostiquer(const QString& ADetails, std::function<void(const QString&)> ASuite);
  void Terminer(bool AInstalleurLance);

  TOptionsMajAuto FOptions;
  QString FUrlServiceWeb;
  TypeVersion FVersion;
  QString FSWUrlDetailMAJ;
  QString FSWUrlMAJ;
  QString FSWVersionCommerciale;
  QString FSWDateMAJ;
  TypeVersion FSWVersion;
  QString FNomExecutable;
  TypeMajOptionsRecherche FOptionsRecherche;
  bool FLancement;
  TFinMajAuto FFin;
  std::unique_ptr<TFicheSkinMAJAuto> FFicheMAJAuto;
  bool FTelechargementOK = false;
  bool FTermine = false;
  std::unique_ptr<QObject> FContexte;  // context of what this attempt posts; dies with it
  IPtr<TAttenteRetourFonctions> FAttente;
  std::vector<std::unique_ptr<TClientHttp>> FClients;  // kept until the end: a request's client
  std::unique_ptr<TRequeteHttp> FRequete;
  std::unique_ptr<TRequeteHttp> FRequetePrecedente;  // the one whose end is being told
  TSuite FSuite;  // what hears the end of the request under way
  bool FTelechargement = false;  // the download was asked for from the form
  QByteArray FManifeste;
  QByteArray FSignature;
  std::unique_ptr<TManifesteMaj> FManifesteLu;
  std::unique_ptr<TFichierEmpreinte> FFichier;
};
