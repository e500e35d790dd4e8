/*
 * Runs the part of an application's life that deals with its service and its shared objects.
 * TraiterLigneDeCommande installs or removes services from switches; InstallerServiceNT and
 * DesinstallerServiceNT do it from the running program, directly as root or else through a copy
 * launched with pkexec, which comes back in through those same switches. Initialiser puts the
 * interlocutor manager, the journals and the settings in the extension dictionary, in that order,
 * and Terminer takes them out in reverse. Both processes share the switch names and the exit code,
 * so a change on one side must be matched on the other.
 */
#include "communication/endpoints/ApplicationCommuneCorvane.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDomDocument>
#include <cstdio>
#include <QRegularExpression>
#include <unistd.h>

#include "communication/endpoints/GestionnaireInterlocuteurs.h"
#include "foundation/application/CmdLine.h"
#include "foundation/application/InfosApplication.h"
#include "foundation/crypto/ConstantesProtocole.h"
#include "foundation/journal/Journaux.h"
#include "foundation/settings/PersistanceParametresApplicatif.h"
#include "foundation/settings/RecuperateurConfiguration.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/service/ServiceControlManager.h"
#include "foundation/service/ServiceNTCorvane.h"
#include "foundation/service/SecretsCopieAdministrateur.h"
#include "foundation/crypto/EffacementMemoire.h"
#include "platform/ExecuteurCommandes.h"
#include "platform/TexteTerminal.h"

KR_RESOURCESTRING(ApplicationCommuneCorvane_RS_ParametreManquant, "Paramètre \"%s\" manquant");
KR_RESOURCESTRING(
    ApplicationCommuneCorvane_RS_CapacitesMsXmlInsuffisantes,
    "Microsoft XML Core Services (MSXML) est introuvable ou trop ancien.\r\nVeuillez effectuer les mises "
    "à jour Windows, y compris les mises à jour facultatives, ou téléchargez une version plus récente "
    "de MSXML depuis https://doc.qt.io/qt-6/qtxml-index.html.");
KR_RESOURCESTRING(ApplicationCommuneCorvane_RS_ErreurBaseDeDonnees, "Erreur Base de données");
KR_RESOURCESTRING(ApplicationCommuneCorvane_RS_Detail, "Détail :");
KR_RESOURCESTRING(ApplicationCommuneCorvane_RS_Demarrage, "Démarrage");
KR_RESOURCESTRING(ApplicationCommuneCorvane_RS_Demarrage_SSSS,
                  "%s %s démarre ; dossier des données : %s ; fichier de paramètres : %s");
KR_RESOURCESTRING(ApplicationCommuneCorvane_RS_UsageOptions,
                  "  -InstallerServiceNT -Identifiant ID -Titre T -Descriptif D -NomApplication N [-Groupe G] "
                  "[-install]\n"
                  "                  installe le service systemd ID.service et se termine (-install : sans "
                  "compte rendu) ; les autres paramètres avant -- sont passés au service\n"
                  "  -DesinstallerServiceNT -Identifiant ID -NomApplication N [-uninstall]\n"
                  "                  retire le service et se termine\n"
                  "  -DesinstallerServicesNTCorvane -Critere C\n"
                  "                  retire chaque service « Corvane - » dont le titre contient C\n");
KR_RESOURCESTRING(ApplicationCommuneCorvane_RS_UsageEnvironnement,
                  "  VELIMAR_DOSSIER_UNITES       dossier des unités de service (défaut /etc/systemd/system)\n"
                  "  VELIMAR_DOSSIER_CREDENTIALS  dossier des secrets des services (défaut /etc/credstore)\n"
                  "  VELIMAR_UTILISATEUR_SERVICE  compte sous lequel le service fonctionne (défaut velimar)\n");
KR_RESOURCESTRING(ApplicationCommuneCorvane_RS_LancerEnRoot, "Lancez la commande en tant que root : %s");
KR_RESOURCESTRING(ApplicationCommuneCorvane_RS_PkexecIntrouvable,
                  "pkexec est introuvable : lancez la commande en tant que root : %s");
KR_RESOURCESTRING(ApplicationCommuneCorvane_RS_PkexecNonLance, "pkexec n'a pas pu être lancé : %s");
KR_RESOURCESTRING(ApplicationCommuneCorvane_RS_SecretsIllisibles,
                  "Les secrets du service n'ont pas pu être lus sur l'entrée standard : le service n'est pas "
                  "installé.");
KR_RESOURCESTRING(ApplicationCommuneCorvane_RS_CopieEchouee,
                  "Le programme lancé avec pkexec a échoué (code %s).");

namespace {

// Switch names are held without their dash, which is added where a command line is built for the
// copy.
const QString kInstaller = QStringLiteral("InstallerServiceNT");
const QString kDesinstaller = QStringLiteral("DesinstallerServiceNT");
const QString kDesinstallerTous = QStringLiteral("DesinstallerServicesNTCorvane");
const QString kSecretsEntree = QString::fromLatin1(kSwitchSecretsEntree);
// These are the switches followed by a value. One left out of this list would be handed to the
// installed service together with its value.
const QStringList kSwitchesValues = {QStringLiteral("Identifiant"),    QStringLiteral("Titre"),
                                     QStringLiteral("Descriptif"),     QStringLiteral("Groupe"),
                                     QStringLiteral("NomApplication"), QStringLiteral("Critere")};

// The value of a valued switch; raises "Paramètre manquant" when it is required and absent.
QString LireSwitch(const QString& nom, bool requis) {
  QString valeur;
  if (!TCmdLine::ValeurParam(nom, valeur)) {
    if (requis) throw Exception(Format(LoadResString(ApplicationCommuneCorvane_RS_ParametreManquant), {nom}));
    return {};
  }
  return valeur;
}

bool SwitchPresent(const QString& nom) {
  QString inutilise;
  return TCmdLine::ValeurParam(nom, inutilise);
}

// The parameters that are not service switches, to be given to the installed service:
// `avecValeur` names the switches that take a value, which stay here with their values.
QStringList ParametresSupplementaires(const QStringList& switchesAvecValeur) {
  QStringList r;
  const int n = TCmdLine::ParamCount();
  for (int i = 1; i <= n; ++i) {
    // These switches steer this run of the program, so they are not passed on to the service.
    if (TCmdLine::IemeParametreEst(i, kInstaller) || TCmdLine::IemeParametreEst(i, kDesinstaller) ||
        TCmdLine::IemeParametreEst(i, kSecretsEntree))
      continue;
    bool avecValeur = false;
    for (const QString& s : switchesAvecValeur)
      if (TCmdLine::IemeParametreEst(i, s)) avecValeur = true;
    if (avecValeur) {
      // Together with the loop's own increment this steps over two arguments: from "-Titre", "Mon
      // service", "-x", only "-x" is kept.
      ++i;  // the switch's value
      continue;
    }
    r.append(TCmdLine::ParamStr(i));
  }
  return r;
}

// An argument as a POSIX shell reads it back: as is when it holds only safe characters, else in
// single quotes.
QString CitationShell(const QString& argument) {
  // Built once, on the first call. The pattern wants at least one character, so an empty argument
  // falls through and becomes '' instead of vanishing from the command.
  static const QRegularExpression sur(QStringLiteral("^[A-Za-z0-9_./:=@%+,-]+$"));
  if (sur.match(argument).hasMatch()) return argument;
  // A quote cannot be escaped inside single quotes, so each one closes the string, adds an escaped
  // quote and reopens it: l'eau becomes 'l'\''eau'.
  return QLatin1Char('\'') + QString(argument).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
         QLatin1Char('\'');
}

// The command that runs the program as root with these parameters.
QString CommandeRoot(const QString& programme, const QStringList& parametres) {
  QStringList mots{QStringLiteral("sudo"), CitationShell(programme)};
  for (const QString& p : parametres) mots << CitationShell(p);
  return mots.join(QLatin1Char(' '));
}

// The program's own command line, as typed (the parameters before "--").
QStringList ParametresLigneDeCommande() {
  QStringList r;
  for (int i = 1; i <= TCmdLine::ParamCount(); ++i) r << TCmdLine::ParamStr(i);
  return r;
}

// Launched through pkexec: the copy ends with 126 when the user refused to authenticate and
// 127 when pkexec could not ask.
constexpr int CodePkexecRefuse = 126;
constexpr int CodePkexecSansAgent = 127;

// The registered application information gives the name; without it the executable's name stands
// in, so callers need no check of their own.
QString NomAffichage(const TApplicationCorvane& a) {
  if (auto info = GetInformationApplication()) return info->GetNomAffichage();
  return a.NomExecutable();
}

}  // namespace

// Casting the pointer gives null for an application of another class, which is then raised as the
// program's own exception type.
TApplicationCommuneCorvane& TApplicationCommuneCorvane::ApplicationCommune() {
  auto* a = dynamic_cast<TApplicationCommuneCorvane*>(&InstanceApplication());
  if (!a) throw EConvertError(LoadResString(SysConst_RS_TranstypageIncorrect));
  return *a;
}

// The leading :: reaches the free function; without it the member AfficherMessage, which takes two
// texts, would hide it.
void TApplicationCommuneCorvane::AfficherErreur(const QString& titre, const QString& texte) {
  ::AfficherMessage(true, texte, titre, GB_InformationOk, BM_Ok, nullptr, 0, 0, 0, true);
}

void TApplicationCommuneCorvane::AfficherMessage(const QString& titre, const QString& texte) {
  // The message screen: captioned with the application's name, the title as its text and the
  // message in its trace area.
  ::AfficherMessage(true, texte + QStringLiteral("\r\n"), NomAffichage(*this) + QStringLiteral(" - ") + titre,
                    GB_Simple, BM_Ok, nullptr, 0, 0, 0, true);
}

// A null error is ignored. Otherwise the error's text comes first, then its detailed results one
// per line under a heading, with null results skipped and no heading when the list is empty.
void TApplicationCommuneCorvane::SurErreurVerification(const IPtr<IErreur>& erreur) {
  if (!erreur) return;
  QString texte = erreur->GetTexte();
  const auto details = erreur->GetResultats();
  if (!details.isEmpty()) {
    texte += QStringLiteral("\r\n\r\n") + LoadResString(ApplicationCommuneCorvane_RS_Detail) +
             QStringLiteral("\r\n");
    for (const auto& d : details)
      if (d) texte += d->GetTexte() + QStringLiteral("\r\n");
  }
  AfficherMessage(LoadResString(ApplicationCommuneCorvane_RS_ErreurBaseDeDonnees), texte);
}

// Returns 0 when no service operation was asked for and 1 when one was handled, whether it worked
// or not; failure is told by the exit code. A non-zero result of the base class is returned at
// once, before the service switches are looked at.
int TApplicationCommuneCorvane::TraiterLigneDeCommande() {
  if (const int r = TApplicationDBCorvane::TraiterLigneDeCommande(); r != 0) return r;
  // 1 installs a service, 2 removes one, 3 removes those matching a criterion. The tests run from
  // 3 down to 1, so with both the install and the uninstall switch present, the removal is done.
  int operation = 0;
  if (SwitchPresent(kDesinstallerTous))
    operation = 3;
  else if (SwitchPresent(kDesinstaller))
    operation = 2;
  else if (SwitchPresent(kInstaller))
    operation = 1;
  if (operation == 0) return 0;

  // A missing switch is raised by LireSwitch, so the reading of the switches is inside the block
  // too and ends in a message and exit code 1.
  try {
    const QString identifiant = LireSwitch(QStringLiteral("Identifiant"), operation == 1 || operation == 2);
    // An identifier, title or description that is absent or empty leaves the one already set.
    if (!identifiant.isEmpty()) SetIdentifiant(identifiant);
    const QString titre = LireSwitch(QStringLiteral("Titre"), operation == 1);
    if (!titre.isEmpty()) SetTitre(titre);
    const QString descriptif = LireSwitch(QStringLiteral("Descriptif"), operation == 1);
    if (!descriptif.isEmpty()) SetDescriptif(descriptif);
    // Unlike the values above, the group is set in every case, so leaving the switch out empties
    // it.
    SetGroupe(LireSwitch(QStringLiteral("Groupe"), false));
    const QString nomApplication =
        LireSwitch(QStringLiteral("NomApplication"), operation == 1 || operation == 2);
    const QString critere = LireSwitch(QStringLiteral("Critere"), operation == 3);
    QStringList simples, avecValeur;
    // The valued switches include those of the base class, so their values are not mistaken for
    // parameters of the service. The simple ones are not used here.
    SwitchesConnus(simples, avecValeur);
    SetParametresLigneDeCommande(ParametresSupplementaires(avecValeur));
    // The copy launched by OperationParCopieAdministrateur: the secrets come on its input.
    if (operation == 1 && SwitchPresent(QStringLiteral("install")) && SwitchPresent(kSecretsEntree))
      RecevoirSecrets();

    switch (operation) {
      case 1:
      case 2: {
        TEchecServiceNT echec;
        const bool ok = operation == 1
                            ? TServiceControlManager::InstallerServiceNT(ServiceNTCorvane(), echec)
                            : TServiceControlManager::DesinstallerServiceNT(ServiceNTCorvane(), echec);
        QString raison = echec.Raison;
        // The sudo command is suggested only when rights were the cause and the process is not
        // already root. It repeats the arguments as typed, quoted for a shell.
        if (!ok && echec.DroitsInsuffisants && !EstAdministrateur())
          raison += QStringLiteral("\r\n") +
                    Format(LoadResString(ApplicationCommuneCorvane_RS_LancerEnRoot),
                           {CommandeRoot(TCmdLine::ParamStr(0), ParametresLigneDeCommande())});
        RapporterInstallation(operation == 1, ok, nomApplication, raison);
        // The exit code carries the failure to a calling script, or to the process that launched
        // this one through pkexec.
        if (!ok) SetCodeSortie(1);
        break;
      }
      default: {
        QString rapport;
        // The result and the report are independent: the report is shown whenever it has text,
        // after a success as well.
        if (!TServiceControlManager::DesinstallerServicesCorvane(critere, rapport)) SetCodeSortie(1);
        if (!rapport.isEmpty()) ::AfficherMessage(true, rapport, QString(), GB_InformationOk, BM_Ok);
        break;
      }
    }
  } catch (const Exception& e) {
    SetCodeSortie(1);
    ::AfficherMessage(true, e.Message(), QString(), GB_Simple, BM_Ok);
  } catch (const std::exception& e) {
    SetCodeSortie(1);
    ::AfficherMessage(true, QString::fromUtf8(e.what()), QString(), GB_Simple, BM_Ok);
  }
  return 1;
}

// The base class fills the lists first and this class appends its own. The list a switch is put in
// matters: for a valued one, ParametresSupplementaires also skips the argument that follows.
void TApplicationCommuneCorvane::SwitchesConnus(QStringList& simples, QStringList& avecValeur) const {
  TApplicationDBCorvane::SwitchesConnus(simples, avecValeur);
  simples << kInstaller << kDesinstaller << kDesinstallerTous << QStringLiteral("install")
          << QStringLiteral("uninstall") << kSecretsEntree;
  avecValeur << kSwitchesValues;
}

QString TApplicationCommuneCorvane::UsageOptions() const {
  return TApplicationDBCorvane::UsageOptions() + LoadResString(ApplicationCommuneCorvane_RS_UsageOptions);
}

QString TApplicationCommuneCorvane::UsageEnvironnement() const {
  return TApplicationDBCorvane::UsageEnvironnement() +
         LoadResString(ApplicationCommuneCorvane_RS_UsageEnvironnement);
}

namespace {

// The settings section of the protocol constants: one child element per key, its text the value.
void AppliquerConstantesProtocole(IPersistanceParametresApplicatif& parametres) {
  QDomElement section;
  bool depuisCopie = false;
  int version = 0;
  // Without the section the constants stay as they are. The two last results are required by the
  // call but not used.
  if (!parametres.ChercherSection(QString::fromLatin1(SectionConstantesProtocole), section, depuisCopie, version))
    return;
  QHash<QString, QString> valeurs;
  // When a key appears twice, the later element replaces the earlier one.
  for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    valeurs.insert(e.tagName(), e.text());
  AppliquerSurchargesConstantesProtocole(valeurs);
}

}  // namespace

// The base class comes first, then the checks, which can raise and so stop the start before
// anything is registered here. The interlocutor manager is registered in every case; journals,
// settings and the start announcement depend on JournauxEtParametresDuSocle.
void TApplicationCommuneCorvane::Initialiser() {
  TApplicationDBCorvane::Initialiser();
  VerifierVersionWindows();
  VerifierMSXML();
  IPtr<IGestionnaireInterlocuteurs> g(Creer<TGestionnaireInterlocuteurs>());
  TSingletonDictionnaireExtensions::AjouterExtension(IGestionnaireInterlocuteurs::IID, g);
  if (!JournauxEtParametresDuSocle()) return;
  // The event journals, then the settings file: a damaged settings file is journalled as it is
  // moved aside.
  EnregistrerJournaux();
  EnregistrerParametres();
  AnnoncerDemarrage();
}

// The journals are registered before they are prepared, so a lookup made during the preparation
// already finds them.
void TApplicationCommuneCorvane::EnregistrerJournaux() {
  IPtr<IJournauxEvenements> journaux(Creer<TJournaux>());
  TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID, journaux);
  journaux->Preparer();
}

// The object is kept in FParametres as well as in the dictionary: AnnoncerDemarrage reads its file
// name, and Terminer compares it with the registered one. The protocol constants are overridden
// last, as they are read from these settings.
void TApplicationCommuneCorvane::EnregistrerParametres() {
  FParametres = Creer<TPersistanceParametresApplicatif>(
      QString(), IPtr<IRecuperateurConfiguration>(Creer<TRecuperateurConfiguration>()));
  TSingletonDictionnaireExtensions::AjouterExtension(IPersistanceParametresApplicatif::IID,
                                                     IPtr<IPersistanceParametresApplicatif>(FParametres));
  AppliquerConstantesProtocole(*FParametres);
}

// Name and version start from the executable and Qt, and are replaced by the registered
// application information when there is some. An empty version is shown as "?".
void TApplicationCommuneCorvane::AnnoncerDemarrage() {
  QString nom = NomExecutable();
  QString version = QCoreApplication::applicationVersion();
  if (auto info = GetInformationApplication()) {
    nom = info->GetNomAffichage().trimmed();
    version = TypeVersion::EnChaine(info->GetVersion());
  }
  if (version.isEmpty()) version = QStringLiteral("?");
  const QString fichier = FParametres ? FParametres->FichierConfiguration() : QString();
  const QString ligne = Format(LoadResString(ApplicationCommuneCorvane_RS_Demarrage_SSSS),
                               {nom, version, RepertoireApplication(), fichier});
  // The line goes to the error output whether or not a journal exists, with its line ends adapted
  // for a terminal, and is flushed at once.
  std::fprintf(stderr, "%s\n", FinsDeLigneTerminal(ligne).toLocal8Bit().constData());
  std::fflush(stderr);
  if (auto journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(CategorieJournalInterne, LoadResString(I_JournalEvenements_RS_PrioriteInfo),
                               LoadResString(ApplicationCommuneCorvane_RS_Demarrage), ligne, 1);
}

void TApplicationCommuneCorvane::VerifierVersionWindows() {
  // Every Linux system this program builds on is recent enough.
}

// Builds a small document with Qt's DOM and checks that its text holds both elements, the empty
// one in its short form <noeud/>.
void TApplicationCommuneCorvane::VerifierMSXML() {
  try {
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement racine = doc.createElement(QStringLiteral("racine"));
    racine.appendChild(doc.createElement(QStringLiteral("noeud")));
    doc.appendChild(racine);
    const QByteArray xml = doc.toByteArray();
    // The exception carries no text because the handler just below catches it and raises the one
    // message used for every failure of this check.
    if (!xml.contains("<racine>") || !xml.contains("<noeud/>")) throw Exception();
  } catch (...) {
    throw Exception(LoadResString(ApplicationCommuneCorvane_RS_CapacitesMsXmlInsuffisantes));
  }
}

// The default commit mode is added only after the base class has run and only if none is
// registered by then, so a mode installed earlier is kept.
void TApplicationCommuneCorvane::LancerApplication() {
  TApplicationDBCorvane::LancerApplication();
  if (!GetModeCommit()) {
    IPtr<IModeCommit> mode(Creer<TModeCommitApplication>());
    TSingletonDictionnaireExtensions::AjouterExtension(IModeCommit::IID, mode);
  }
}

void TApplicationCommuneCorvane::Terminer() {
  // Last registered first.
  TSingletonDictionnaireExtensions::SupprimerExtension(IModeCommit::IID);
  if (FParametres) {
    // The registered settings are withdrawn only if they are still the object created here;
    // another one put in its place stays.
    if (auto p = GetPersistanceParametresApplicatif(); p && p.get() == FParametres.get())
      TSingletonDictionnaireExtensions::SupprimerExtension(IPersistanceParametresApplicatif::IID);
    FParametres = nullptr;
  }
  // The journals go after the settings, so they are still there while the settings are withdrawn.
  // The base class, initialised first, ends last.
  TSingletonDictionnaireExtensions::SupprimerExtension(IJournauxEvenements::IID);
  TSingletonDictionnaireExtensions::SupprimerExtension(IGestionnaireInterlocuteurs::IID);
  TApplicationDBCorvane::Terminer();
}

// The effective user counts, so a program started through sudo or pkexec qualifies. This test
// decides between working directly and launching a copy.
bool TApplicationCommuneCorvane::EstAdministrateur() const { return ::geteuid() == 0; }

// Launches this same executable again. Without input the general administrator launch is enough;
// with input, pkexec is started in the way that feeds the bytes to the copy. `resultat` receives
// the outcome on both paths, for the caller's report.
bool TApplicationCommuneCorvane::LancerCopieAdministrateur(const QStringList& parametres, const QByteArray& entree,
                                                           TResultatCommande& resultat) {
  // Any wait but 0 lasts until the copy ends.
  if (entree.isEmpty())
    return LancerEnAdministrateur(QCoreApplication::applicationFilePath(), parametres, -1, &resultat);
  resultat = LancerAvecPkexecEntree(QCoreApplication::applicationFilePath(), parametres, entree);
  return resultat.Reussi();
}

void TApplicationCommuneCorvane::RecevoirSecrets() {
  QByteArray flux;
  QList<TSecretService> secrets;
  // Decoding is tried only if the input could be read; either failure leads to the exception at
  // the end.
  const bool ok = LireEntreeStandard(flux) && DecoderSecrets(flux, secrets);
  EffacerMemoire(flux.data(), static_cast<size_t>(flux.size()));
  for (const TSecretService& s : secrets) ServiceNTCorvane().DefinirSecret(s.Nom, s.Valeur);
  EffacerSecrets(secrets);
  // Raised only after the raw input and the decoded list have been erased, so a failure does not
  // skip the erasing. The exception reaches TraiterLigneDeCommande before the installation begins.
  if (!ok) throw Exception(LoadResString(ApplicationCommuneCorvane_RS_SecretsIllisibles));
}

bool TApplicationCommuneCorvane::OperationParCopieAdministrateur(bool installation,
                                                                 const QStringList& parametres) {
  // The copy does not show its report (under pkexec it has no display); it only says why it
  // failed, on its error output, and this process reports.
  TResultatCommande r;
  // This switch is what keeps the copy from showing its own report.
  const QString silence = installation ? QStringLiteral("-install") : QStringLiteral("-uninstall");
  // The service's secrets go on the copy's standard input, never on its command line.
  QByteArray entree;
  // The extra switches go into a separate list, and `parametres` stays as received for the command
  // suggested to the user.
  QStringList arguments = parametres + QStringList{silence};
  // The switch announcing secrets is added only when there are some, because a copy that receives
  // it reads its standard input and fails if it cannot decode it.
  if (installation && !ServiceNTCorvane().Secrets().isEmpty()) {
    entree = EncoderSecrets(ServiceNTCorvane().Secrets());
    arguments << QStringLiteral("-") + kSecretsEntree;
  }
  const bool ok = LancerCopieAdministrateur(arguments, entree, r);
  EffacerMemoire(entree.data(), static_cast<size_t>(entree.size()));
  QString raison;
  if (!ok) {
    // Built from `parametres`, without the silent switch or the one for secrets, so that a user
    // who types the command sees the report and is not left with a program waiting for input.
    const QString root = CommandeRoot(QCoreApplication::applicationFilePath(), parametres);
    // Three failures are told apart: pkexec not found, pkexec found but not started, and a copy
    // that started and failed.
    if (!r.Lance && r.Echec == TEchecCommande::Introuvable) {
      raison = Format(LoadResString(ApplicationCommuneCorvane_RS_PkexecIntrouvable), {root});
    } else if (!r.Lance) {
      raison = Format(LoadResString(ApplicationCommuneCorvane_RS_PkexecNonLance), {r.ErreurSysteme});
    } else {
      // The error output of the copy is the best explanation; the exit code is quoted only when
      // that output is blank.
      raison = QString::fromUtf8(r.Erreurs).trimmed();
      if (raison.isEmpty())
        raison =
            Format(LoadResString(ApplicationCommuneCorvane_RS_CopieEchouee), {QString::number(r.CodeSortie)});
      // With these two codes the authentication did not take place, so the sudo command is offered
      // as well. Code 126 with a blank error output gives the text with "code 126", then the
      // command on a new line.
      if (r.CodeSortie == CodePkexecRefuse || r.CodeSortie == CodePkexecSansAgent)
        raison +=
            QStringLiteral("\r\n") + Format(LoadResString(ApplicationCommuneCorvane_RS_LancerEnRoot), {root});
    }
  }
  RapporterInstallation(installation, ok, NomAffichage(*this), raison);
  return ok;
}

// As root the base class installs directly. Otherwise the service's description is rewritten as
// the switches TraiterLigneDeCommande reads, since the copy is a new process and knows nothing of
// the values set in this one.
bool TApplicationCommuneCorvane::InstallerServiceNT() {
  if (EstAdministrateur()) return TApplicationDBCorvane::InstallerServiceNT();
  QStringList p{QStringLiteral("-") + kInstaller,
                QStringLiteral("-Identifiant"),
                GetIdentifiant(),
                QStringLiteral("-Titre"),
                GetTitre(),
                QStringLiteral("-Descriptif"),
                GetDescriptif(),
                QStringLiteral("-Groupe"),
                GetGroupe()};
  // The service's own parameters travel bare among the switches; in the copy,
  // ParametresSupplementaires separates them again by skipping the known switches and their
  // values.
  p += GetParametresLigneDeCommande();
  p << QStringLiteral("-NomApplication") << NomAffichage(*this);
  return OperationParCopieAdministrateur(true, p);
}

// Removal needs only the identifier and the application name, the two switches
// TraiterLigneDeCommande requires for it, so title, description and group are not sent.
bool TApplicationCommuneCorvane::DesinstallerServiceNT() {
  if (EstAdministrateur()) return TApplicationDBCorvane::DesinstallerServiceNT();
  return OperationParCopieAdministrateur(
      false, {QStringLiteral("-") + kDesinstaller, QStringLiteral("-Identifiant"), GetIdentifiant(),
              QStringLiteral("-NomApplication"), NomAffichage(*this)});
}
