/*
 * Builds the running relay and takes it down again. Initialiser fills the extension dictionary
 * with services, then LancerApplication calls the virtual CreerModules inside the wait window,
 * links the two endpoints and reads the optional address and port. Services travel through the
 * dictionary, while modules and windows are owned here and lent out as raw pointers. Terminer
 * therefore saves the parameters while the services are still registered, removes services that
 * refer to the modules, and lets LibererModules break subscriptions and links before it frees
 * anything. TApplicationRelaisVel wraps each of these steps: its own part comes after the base
 * when creating and before it when releasing.
 */
#include "relay/ApplicationRelais.h"

#include <cstdio>
#include <optional>
#include <type_traits>
#include <unistd.h>

#include "bases/administration/AdminServeurAuthentification.h"
#include "bases/utilisateurs/GestionUtilisateurConnecte.h"
#include "communication/frames/CryptageInternet.h"
#include "communication/endpoints/I_Serveur.h"
#include "communication/endpoints/InterlocuteursReseau.h"
#include "foundation/application/CmdLine.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/crypto/EffacementMemoire.h"
#include "foundation/io/KrPath.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/registry/Registre.h"
#include "foundation/service/ServiceNTCorvane.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/orders/IGestionnaireInterlocuteurs.h"
#include "relay/FenetresRelais.h"
#include "relay/GestionBaseUtilisateursRelais.h"
#include "relay/InformationApplication.h"
#include "relay/InformationsConnexion.h"
#include "relay/AdminRelaisPublication.h"
#include "relay/MessagesRelais.h"
#include "relay/ModuleServeurRelais.h"
#include "relay/ParametresLigneCommandeRelais.h"
#include "relay/PersonnalisationRelais.h"
#include "relay/StockageParametresConnexionServeur.h"
#include "platform/SaisieConsole.h"
#include "platform/TexteTerminal.h"

KR_RESOURCESTRING(ApplicationRelais_RS_ExecutionDistante,
                  "Cette application ne peut pas être exécutée à partir d'un poste distant.");
KR_RESOURCESTRING(ApplicationRelais_RS_ExecutionDistanteInterdite, "Exécution à distance interdite!");
KR_RESOURCESTRING(ApplicationRelais_RS_Chargement, "Chargement en cours ...");
KR_RESOURCESTRING(ApplicationRelais_RS_DescriptionService, "Service du Relais Velimar");
KR_RESOURCESTRING(ApplicationRelais_RS_CategorieBase, "Base");
KR_RESOURCESTRING(ApplicationRelais_RS_CategorieSecurite, "Sécurité");
KR_RESOURCESTRING(ApplicationRelais_RS_UsageParametres,
                  "  adresse port    (deux paramètres exactement) adresse et port TCP du serveur de données, "
                  "auquel le relais se connecte dès le démarrage ; aucun mot de passe sur la ligne de commande\n");
KR_RESOURCESTRING(ApplicationRelais_RS_UsageEnvironnement,
                  "  VELIMAR_ADRESSE_DIFFUSION    adresse des demandes de présence du relais (défaut 255.255.255.255)\n"
                  "  VELIMAR_ADRESSE_ECOUTE       adresse locale des sockets d'écoute du relais (défaut 0.0.0.0)\n");
KR_RESOURCESTRING(ApplicationRelais_RS_UsageMotDePasseService,
                  "  -MotDePasseService -\n"
                  "                  avec -InstallerServiceNT : lit le mot de passe du superviseur sur l'entrée "
                  "standard (sans écho sur un terminal) et le donne au service comme secret « motdepasse » ; une "
                  "ligne vide est refusée\n"
                  "  -AccepterMotDePasseVide\n"
                  "                  avec -MotDePasseService - : accepte une ligne vide comme mot de passe\n");
KR_RESOURCESTRING(ApplicationRelais_RS_UsageVerifierMiseAJour,
                  "  -VerifierMiseAJour FICHIER MANIFESTE SIGNATURE CLE\n"
                  "                  en premier paramètre : vérifie une mise à jour sans démarrer le relais "
                  "(signature du MANIFESTE par la clé publique du fichier PEM CLE, produit, version plus "
                  "récente, taille et empreinte SHA-256 de FICHIER) et se termine : 0 si elle est bonne, 1 "
                  "sinon (la raison sur la sortie d'erreur)\n");
KR_RESOURCESTRING(ApplicationRelais_RS_InviteMotDePasseService, "Mot de passe du superviseur pour le service : ");
// Fixed text: the refused value is not repeated in it, since it may be a real password typed by
// mistake.
KR_RESOURCESTRING(ApplicationRelais_RS_MotDePasseServiceTiret,
                  "-MotDePasseService prend la valeur « - » : le mot de passe est lu sur l'entrée standard, jamais "
                  "sur la ligne de commande");
KR_RESOURCESTRING(ApplicationRelais_RS_MotDePasseServiceSansInstallation,
                  "-MotDePasseService ne sert qu'avec -InstallerServiceNT");
KR_RESOURCESTRING(ApplicationRelais_RS_MotDePasseServiceIllisible,
                  "Aucun mot de passe lu sur l'entrée standard : le service n'est pas installé");
KR_RESOURCESTRING(ApplicationRelais_RS_MotDePasseServiceInterrompu,
                  "Saisie du mot de passe interrompue : le service n'est pas installé");
KR_RESOURCESTRING(ApplicationRelais_RS_MotDePasseServiceVide,
                  "Mot de passe vide : le service ne pourrait pas se connecter au serveur de données et n'est pas "
                  "installé (-AccepterMotDePasseVide installe le service avec un mot de passe vide)");
KR_RESOURCESTRING(ApplicationRelais_RS_ParametreIgnore, "Paramètre ignoré");
KR_RESOURCESTRING(ApplicationRelais_RS_SauvegardeParametresImpossible,
                  "Les paramètres de connexion du serveur n'ont pas pu être enregistrés");
// The single %s receives the number of positional parameters found, and Format is given exactly
// one argument for it.
KR_RESOURCESTRING(ApplicationRelais_RS_ParametreIgnoreDetail,
                  "La ligne de commande porte %s paramètres ; seuls l'adresse et le port du serveur de données "
                  "(deux paramètres) sont lus. Un mot de passe ne se donne jamais sur la ligne de commande : le "
                  "service le lit dans son secret « motdepasse ».");

namespace {

// Switch names without their leading dash. SwitchesConnus declares them and TraiterLigneDeCommande
// reads them through these same constants, so the two cannot drift apart.
const QString kMotDePasseService = QStringLiteral("MotDePasseService");
const QString kAccepterMotDePasseVide = QStringLiteral("AccepterMotDePasseVide");

// Writes one line to standard error in the terminal's local encoding. The flush matters for the
// password prompt, which has to be visible before the read that follows it blocks.
void EcrireErreur(const QString& texte) {
  const QByteArray ligne = FinsDeLigneTerminal(texte + u'\n').toLocal8Bit();
  std::fwrite(ligne.constData(), 1, static_cast<size_t>(ligne.size()), stderr);
  std::fflush(stderr);
}
// The interlocutors of the data server, each under its own id, in this order.
constexpr int32_t kInterlocuteurs[] = {2, 8, 4, 16};

// The dictionary key is the IID of I, deduced from the static type of the pointer. That is why
// callers first convert a new object to IPtr of the interface it is to be found under: an
// IPtr<IServeur> is stored under IServeur::IID, whatever the object's class.
template <class I>
void Enregistrer(const IPtr<I>& service) {
  TSingletonDictionnaireExtensions::AjouterExtension(I::IID, service);
}

void Retirer(const TGUID& iid) { TSingletonDictionnaireExtensions::SupprimerExtension(iid); }

}  // namespace

// --- TApplicationRelais ---

TApplicationRelais::TApplicationRelais() = default;
// Defined here and not in the header, where TModuleServeurRelais and IEcranPrincipalRelais are
// just declared: unique_ptr needs the complete types to delete them.
TApplicationRelais::~TApplicationRelais() = default;

// The order follows the dependencies: journals and parameters come first, because the storage
// service below is built on Parametres(). No module or window exists yet; they are created in
// LancerApplication.
void TApplicationRelais::Initialiser() {
  TApplicationCommuneCorvane::Initialiser();
  EnregistrerJournaux();
  EnregistrerParametres();
  AnnoncerDemarrage();
  CreerGestionSkin();
  Enregistrer(IPtr<IInformationsConnexion>(Creer<TInformationsConnexion>()));
  Enregistrer(IPtr<IStockageParametresConnexionServeur>(
      Creer<TStockageParametresConnexionServeur>(IPtr<IPersistanceParametresApplicatif>(Parametres()))));
  TSingletonDictionnaireExtensions::AjouterExtension(GuidsRelais::MonsieurFiche,
                                                     FabriqueFenetresRelais().CreerMonsieurFiche());
  // The serialisable commands of the user base, TCommandeModificationChargementBase among them,
  // are registered with the bases library.
}

QString TApplicationRelais::UsageOptions() const {
  return TApplicationCommuneCorvane::UsageOptions() + LoadResString(ApplicationRelais_RS_UsageParametres);
}

QString TApplicationRelais::UsageEnvironnement() const {
  return TApplicationCommuneCorvane::UsageEnvironnement() + LoadResString(ApplicationRelais_RS_UsageEnvironnement);
}

// Calls the pure virtual NomFichierSkin, so it must run on a fully constructed object; calling it
// from this class's constructor would not reach the product's override.
void TApplicationRelais::CreerGestionSkin() {
  TSingletonDictionnaireExtensions::AjouterExtension(GuidsRelais::GestionSkin,
                                                     FabriqueFenetresRelais().CreerGestionSkin(NomFichierSkin()));
}

// Order matters here: the remote-disk test comes before any module exists, the endpoints are
// linked after both have been created, and the command line is read last, when the services it
// changes are in place.
void TApplicationRelais::LancerApplication() {
  TApplicationCommuneCorvane::LancerApplication();
  // May be null; both uses of the journals in this method test it, so a relay without journals
  // still starts.
  auto journaux = GetJournauxEvenements();
  if (journaux) {
    journaux->DeclarerCategorie(CategorieJournalBase, LoadResString(ApplicationRelais_RS_CategorieBase), QString(), true, 1, 1);
    journaux->DeclarerCategorie(CategorieJournalSecurite, LoadResString(ApplicationRelais_RS_CategorieSecurite), QString(),
                                false, 1, 1);
  }
  // Without product information, version keeps its default value and the title stays empty, but
  // the start goes on. Otherwise GetVersionFormatee writes the title into FTitreApplication.
  auto info = GetInformationApplication();
  TypeVersion version;
  if (info) version = info->GetVersion();
  if (info) info->GetVersionFormatee(version, 1, FTitreApplication, QString());

  // The user is told first, then the exception ends the start. At this point neither the registry
  // nor the modules have been set up.
  if (ExecutableSurDisqueDistant()) {
    AfficherMessageRelais(LoadResString(ApplicationRelais_RS_ExecutionDistante), QString(), GB_InformationOk,
                          CategorieJournalBase, false, LoadResString(I_JournalEvenements_RS_PrioriteErreur));
    throw Exception(LoadResString(ApplicationRelais_RS_ExecutionDistanteInterdite));
  }
  InitialiserRegistre(version, 10);
  // CreerModules is virtual, so the product's override runs and fills FClientRelais as well. The
  // code below uses the modules at once, so a factory's Patienter must not return before the work
  // has been done.
  FabriqueFenetresRelais().Patienter(LoadResString(ApplicationRelais_RS_Chargement), [this] { CreerModules(); });

  // The link is made here and not in CreerModules because the base version finishes before the
  // product creates its client. A product that leaves FClientRelais null runs with its server
  // endpoint unlinked.
  if (FModuleServeur && FClientRelais) {
    // Each endpoint forwards to the other.
    FModuleServeur->Serveur()->ClientServeurLie = FClientRelais;
    FClientRelais->ClientServeurLie = FModuleServeur->Serveur();
  }
  if (auto gestionnaire = GetGestionnaireInterlocuteurs()) {
    // Stays empty when there is no client endpoint; the four interlocutors are registered all the
    // same, with nothing to communicate through.
    std::vector<IPtr<ICommuniquantReseau>> communiquants;
    if (FClientRelais) communiquants.push_back(IPtr<ICommuniquantReseau>(FClientRelais));
    for (const int32_t id : kInterlocuteurs)
      gestionnaire->EnregistrerInterlocuteur({id},
                                             CreerInterlocuteurServeur(id, communiquants, 0, &GestionnaireEvenements()));
  }

  // Exactly two parameters: the data server's address and port, to connect at once. Anything
  // else is not read; a password is never taken from the command line.
  const QStringList parametres = ParametresPositionnelsRelais();
  // With two parameters, the first becomes the address and the second the port. One parameter
  // matches neither branch and is passed over silently; three are left unread too, but a warning
  // carrying the count "3" goes to the security journal.
  if (parametres.size() == 2) {
    if (auto connexion = GetInformationsConnexion()) {
      connexion->SetAdresse(parametres[0]);
      connexion->SetPort(parametres[1]);
    }
    // The state is changed after the address and port have been stored, so that whatever acts on
    // the new state finds them already there.
    if (auto personnalisation = GetPersonnalisationRelais()) personnalisation->SetEtat(2);
  } else if (parametres.size() > 2 && journaux) {
    journaux->AjouterEvenement(CategorieJournalSecurite, LoadResString(I_JournalEvenements_RS_PrioriteWarning),
                               LoadResString(ApplicationRelais_RS_ParametreIgnore),
                               Format(LoadResString(ApplicationRelais_RS_ParametreIgnoreDetail),
                                      {QString::number(parametres.size())}),
                               1);
  }
}

// Creates the server side and the main window, then connects them. Product overrides call this
// first, because they use ModuleServeur() and EcranPrincipal() without testing them.
void TApplicationRelais::CreerModules() {
  FModuleServeur = std::make_unique<TModuleServeurRelais>(GetPersistanceParametresApplicatif());
  // The same reference serves the dictionary, the main window and the publication service. The
  // endpoint belongs to the server module, so Terminer withdraws the two registered services
  // before that module is freed.
  const IPtr<IServeur> serveur(FModuleServeur->Serveur());
  Enregistrer(serveur);
  FEcranPrincipal = FabriqueFenetresRelais().CreerEcranPrincipal();
  // May be null. The window receives it anyway, while the call on the object itself is guarded.
  const auto personnalisation = GetPersonnalisationRelais();
  FEcranPrincipal->AffecterPersonnalisation(personnalisation);
  FEcranPrincipal->AffecterServeur(serveur);
  FEcranPrincipal->AbonnerEvenementsServeur(true);
  if (personnalisation) personnalisation->SetFenetrePrincipale(FEcranPrincipal.get());
  // The event list holds raw object pointers. Each Add here needs its matching Remove in
  // LibererModules, with the same object and method, or a later event would call a freed object.
  auto& changement = GestionnaireEvenements().Event<TInfosServeurDonneeChangeEvent>();
  changement.Add(FEcranPrincipal.get(), &IEcranPrincipalRelais::SurChangementNomBase);
  changement.Add(FModuleServeur.get(), &TModuleServeurRelais::SurInfosServeurDonneeChange);
  Enregistrer(IPtr<IAdministrationGestionPublication>(Creer<TAdminRelaisPublication>(serveur)));
  // The lambda captures the bare window pointer, not the unique_ptr. It is valid as long as
  // FEcranPrincipal lives, which is why LibererModules clears SurIdle before anything else.
  IEcranPrincipalRelais* ecran = FEcranPrincipal.get();
  SurIdle = [ecran](bool& termine) { ecran->Idle(termine); };
}

// Cuts every path that leads to the window or the module before freeing them: idle handler, event
// subscriptions, then the window's own subscription to the server. The tests for null let it run
// after a start that stopped halfway, and a second time without effect.
void TApplicationRelais::LibererModules() {
  SurIdle = nullptr;
  auto& changement = GestionnaireEvenements().Event<TInfosServeurDonneeChangeEvent>();
  if (FModuleServeur) changement.Remove(FModuleServeur.get(), &TModuleServeurRelais::SurInfosServeurDonneeChange);
  if (FEcranPrincipal) {
    changement.Remove(FEcranPrincipal.get(), &IEcranPrincipalRelais::SurChangementNomBase);
    FEcranPrincipal->AbonnerEvenementsServeur(false);
    if (auto personnalisation = GetPersonnalisationRelais()) personnalisation->SetFenetrePrincipale(nullptr);
    // The window goes before the server module, since it was given that module's endpoint and has
    // just unsubscribed from it.
    FEcranPrincipal.reset();
  }
  FModuleServeur.reset();
}

// The publication service holds a reference to the endpoint, so it is withdrawn before IServeur,
// and both before LibererModules frees the module behind them. Skin manager, parameter storage and
// journals stay registered until the windows are gone, so they can still be reached during the
// release.
void TApplicationRelais::Terminer() {
  Retirer(GuidsRelais::MonsieurFiche);
  Retirer(IAdministrationGestionPublication::IID);
  Retirer(IServeur::IID);
  Retirer(IInformationsConnexion::IID);
  LibererModules();
  Retirer(GuidsRelais::GestionSkin);
  Retirer(IStockageParametresConnexionServeur::IID);
  Retirer(IPersistanceParametresApplicatif::IID);
  Retirer(IJournauxEvenements::IID);
  TApplicationCommuneCorvane::Terminer();
}

// --- TApplicationRelaisVel ---

TApplicationRelaisVel::TApplicationRelaisVel() = default;
// Defined here because IEcranClient is complete in this file and just declared in the header. The
// client module is released through Free() by its custom deleter, not by delete.
TApplicationRelaisVel::~TApplicationRelaisVel() = default;

// Name and title both carry the version cut by Tronquer and joined without a separator, so
// versions that differ in the part kept get distinct service names.
void TApplicationRelaisVel::PreparerServiceNT() {
  auto info = GetInformationApplication();
  if (!info) return;
  const QString version = TypeVersion::EnChaine(TypeVersion::Tronquer(info->GetVersion(), 2), QString());
  SetIdentifiant(QStringLiteral("RelaisVELIMAR%1Service").arg(version));
  SetTitre(info->GetNomAffichage() + QLatin1Char(' ') + version);
  SetDescriptif(Format(LoadResString(ApplicationRelais_RS_DescriptionService), {NomProduit()}));
  // Both are null until CreerModules has run. Called earlier, this method sets the identity but
  // leaves the service's parameters and secret alone, so a secret already set by
  // TraiterLigneDeCommande is not replaced.
  if (FClientRelais && EcranPrincipal()) {
    // Two values, address then port: the same form LancerApplication expects, so the service
    // connects at start-up.
    SetParametresLigneDeCommande({FClientRelais->AdresseIpServeur(), FClientRelais->PortTcpServeur()});
    QString motDePasse;
    if (auto connexion = GetInformationsConnexion()) motDePasse = connexion->GetMotDePasseEtendu().LireValeur();
    DefinirSecretMotDePasseService(motDePasse);
    // The readable password is overwritten as soon as the secret has been set, rather than left in
    // memory until the string is released.
    EffacerTexte(motDePasse);
  }
  SetGroupe(NomProduit());
}

// Shared by PreparerServiceNT and TraiterLigneDeCommande, so both store the secret in the same
// form. The caller keeps ownership of the plain text and has to erase it; this function erases the
// enciphered bytes it made.
void DefinirSecretMotDePasseService(const QString& motDePasse) {
  QByteArray chiffre = TCryptageInternet::CryptageStringService(motDePasse, true).toUtf8();
  ServiceNTCorvane().DefinirSecret(SecretServiceMotDePasse, chiffre);
  EffacerMemoire(chiffre.data(), static_cast<size_t>(chiffre.size()));
}

// The list chosen tells whether a value follows: -MotDePasseService is followed by "-", while
// -AccepterMotDePasseVide stands alone. The base adds its own switches first.
void TApplicationRelaisVel::SwitchesConnus(QStringList& simples, QStringList& avecValeur) const {
  TApplicationRelais::SwitchesConnus(simples, avecValeur);
  avecValeur << kMotDePasseService;
  simples << kAccepterMotDePasseVide;
}

QString TApplicationRelaisVel::UsageOptions() const {
  return TApplicationRelais::UsageOptions() + LoadResString(ApplicationRelais_RS_UsageMotDePasseService) +
         LoadResString(ApplicationRelais_RS_UsageVerifierMiseAJour);
}

// Handles the password switch, then leaves the rest to the base. Each refusal writes its reason,
// sets the exit code and returns 1 before the base is called, so no installation starts without
// its password. Misuse of the switches and a refused empty line give CodeSortieLigneDeCommande; a
// failed read gives CodeSortieEchecDemarrage.
int TApplicationRelaisVel::TraiterLigneDeCommande() {
  QString valeur;
  if (TCmdLine::ValeurParam(kMotDePasseService, valeur)) {
    QString inutilise;
    if (valeur != QStringLiteral("-")) {
      EcrireErreur(LoadResString(ApplicationRelais_RS_MotDePasseServiceTiret));
      SetCodeSortie(CodeSortieLigneDeCommande);
      return 1;
    }
    // ValeurParam wants a variable for the value, but here and for -AccepterMotDePasseVide just
    // the presence of the switch counts.
    if (!TCmdLine::ValeurParam(QStringLiteral("InstallerServiceNT"), inutilise)) {
      EcrireErreur(LoadResString(ApplicationRelais_RS_MotDePasseServiceSansInstallation));
      SetCodeSortie(CodeSortieLigneDeCommande);
      return 1;
    }
    // The prompt is shown when someone is typing; with a pipe or a file as input it is left out.
    // It goes to standard error, so standard output stays free of it.
    if (::isatty(STDIN_FILENO) == 1) EcrireErreur(LoadResString(ApplicationRelais_RS_InviteMotDePasseService));
    // An empty optional means that no line was read, whereas an optional holding an empty string
    // means that an empty line was. The two cases get different messages and exit codes below.
    std::optional<QString> lu = TSaisieConsole::LireLigne(true);
    if (!lu) {
      // A stop signal ends the read (the terminal's echo back); so does the end of the input.
      EcrireErreur(LoadResString(ArretParSignal() ? ApplicationRelais_RS_MotDePasseServiceInterrompu
                                                  : ApplicationRelais_RS_MotDePasseServiceIllisible));
      SetCodeSortie(CodeSortieEchecDemarrage);
      return 1;
    }
    // The supervisor's password is never empty in practice: an empty line is a slip, unless
    // the administrator says otherwise.
    if (lu->isEmpty() && !TCmdLine::ValeurParam(kAccepterMotDePasseVide, inutilise)) {
      EcrireErreur(LoadResString(ApplicationRelais_RS_MotDePasseServiceVide));
      SetCodeSortie(CodeSortieLigneDeCommande);
      return 1;
    }
    // A typed "Secret1" is stored as "SECRET1". The typed text is overwritten once converted, and
    // the converted one once the secret is set.
    QString motDePasse = MajusculesParUnite(*lu);
    EffacerTexte(*lu);
    DefinirSecretMotDePasseService(motDePasse);
    EffacerTexte(motDePasse);
  }
  return TApplicationRelais::TraiterLigneDeCommande();
}

// The product information is registered before the base runs, so it can be found during the whole
// common initialisation. It is stored under two interface identifiers, and either one finds the
// same object.
void TApplicationRelaisVel::Initialiser() {
  TSingletonDictionnaireExtensions::AjouterExtension(
      {IInformationApplication::IID, IInformationApplicationVR::IID},
      IPtr<IInformationApplication>(Creer<TInformationApplicationVR>(
          QStringLiteral("VELIMAR"), QStringLiteral("RELAIS"), QStringLiteral(" Relais VELIMAR"), 3)));
  TApplicationRelais::Initialiser();
  EnregistrerBaseUtilisateursRelais(QStringLiteral("VELIMAR"));
  // Takes its user base from GetGestionBaseUtilisateurs(), so the registration on the line above
  // has to come first.
  Enregistrer(IPtr<IGestionUtilisateurConnecte>(Creer<TGestionUtilisateurConnecte>(GetGestionBaseUtilisateurs())));
  Enregistrer(IPtr<IAdministrationAuthentification>(Creer<TAdminServeurAuthentification>()));
  Enregistrer(IPtr<IPersonnalisationRelais>(::Creer<TPersonnalisationRelaisVel>()));
  TSingletonDictionnaireExtensions::AjouterExtension(GuidsRelais::GestionCacheImages,
                                                     FabriqueFenetresRelais().CreerGestionCacheImages());
}

// Adds the client side to what the base has built. FClientRelais is set here, and
// LancerApplication tests it afterwards to link the endpoints.
void TApplicationRelaisVel::CreerModules() {
  TApplicationRelais::CreerModules();
  ModuleServeur()->DefinirServeur(NomProduit(), QStringLiteral("55100"), QStringLiteral("49400"), true);
  EcranPrincipal()->AffecterImageAccueil(QStringLiteral("AccueilReseauRelais"));
  FEcranClient = FabriqueFenetresRelais().CreerEcranClient();
  FModuleClient.reset(::Creer<TModuleClientRelais>());
  FModuleClient->DefinirGestionnaireEvenements(&GestionnaireEvenements());
  FModuleClient->DefinirClient(NomProduit(), QStringLiteral("55000"), QStringLiteral("49300"));
  // Points inside the client module, which keeps ownership; LibererModules clears it before that
  // module is freed.
  FClientRelais = &FModuleClient->Client();
  // The window and the personalisation both keep this bare pointer. Terminer clears it in the
  // personalisation and LibererModules in the window, each before the module is freed.
  IGestionClient* gestionClient = FModuleClient.get();
  FEcranClient->AffecterGestionClient(gestionClient);
  if (auto personnalisation = GetPersonnalisationRelais()) {
    personnalisation->SetGestionClient(gestionClient);
    personnalisation->SetEcranClient(FEcranClient.get());
    personnalisation->ChargerParametresClient(gestionClient);
  }
}

// The two endpoints point at each other, so both links are cut while both still exist; freeing the
// client first would leave the server forwarding to a dead object. The client window lets go of
// the module before the module is freed, and the base then releases the server side.
void TApplicationRelaisVel::LibererModules() {
  if (ModuleServeur()) ModuleServeur()->Serveur()->ClientServeurLie = nullptr;
  if (FClientRelais) FClientRelais->ClientServeurLie = nullptr;
  FClientRelais = nullptr;
  if (FEcranClient) FEcranClient->AffecterGestionClient(nullptr);
  FModuleClient.reset();
  FEcranClient.reset();
  TApplicationRelais::LibererModules();
}

// The saving step needs the storage service, the registered endpoint and the server module
// together, so it comes before the base call, which removes all three.
void TApplicationRelaisVel::Terminer() {
  if (auto personnalisation = GetPersonnalisationRelais()) {
    personnalisation->LibererDialogueMotDePasse();
    // The windows and the client module go before the personalisation may.
    personnalisation->SetGestionClient(nullptr);
    personnalisation->SetEcranClient(nullptr);
  }
  // Only parameters that were loaded are saved: a start-up that ended before the server's
  // ports were defined must not overwrite the stored ones with the defaults.
  auto stockage = GetStockageParametresConnexionServeur();
  auto serveur = GetServeur();
  if (stockage && serveur && ModuleServeur() && ModuleServeur()->ParametresCharges()) {
    // A failed save (disk full) is journalled and the stop goes on; the old file stays whole.
    if (!stockage->Enregistrer(*serveur)) {
      if (auto journaux = GetJournauxEvenements())
        journaux->AjouterEvenement(CategorieJournalBase, LoadResString(I_JournalEvenements_RS_PrioriteErreur),
                                   LoadResString(ApplicationRelais_RS_SauvegardeParametresImpossible), QString(), 1);
    }
  }
  Retirer(GuidsRelais::GestionCacheImages);
  // From here on the product's services are withdrawn, the user base after the connected-user
  // service built on it. The modules still exist at this point; the base Terminer releases them.
  Retirer(IPersonnalisationRelais::IID);
  Retirer(IInformationApplication::IID);
  Retirer(IAdministrationAuthentification::IID);
  Retirer(IGestionUtilisateurConnecte::IID);
  RetirerBaseUtilisateursRelais();
  TApplicationRelais::Terminer();
}

TApplicationRelaisVel* CreerApplicationRelaisVel() {
  auto* application = Creer<TApplicationRelaisVel>();
  application->EnregistrerInstance();
  return application;
}
