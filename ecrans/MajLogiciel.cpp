/*
 * Runs a self-update, one attempt at a time: a SOAP request asks which version is offered, the
 * answer is compared with the running one, and a form lets the user download and install it.
 * TMajLogicielSW::MAJAuto checks the preconditions and creates a TMAJAuto, whose requests each
 * leave a continuation in FSuite, called from the event loop when they end. The signed manifest is
 * verified before the installer is requested, and the installer's hash before the file gets its
 * final name. Exceptions in a step reach Echouer through Proteger, and Terminer closes the
 * attempt.
 */
#include "ecrans/MajLogiciel.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QPointer>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <algorithm>
#include <exception>
#include <utility>

#include "ecrans/FabriqueFenetresEcrans.h"
#include "ecrans/FicheSkinMAJAuto.h"
#include "ecrans/IdentiteProduit.h"
#include "ecrans/ManifesteMaj.h"
#include "ecrans/ServiceWebMaj_p.h"
#include "foundation/http/ClientHttp.h"
#include "foundation/io/KrPartition.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/registry/Registre.h"
#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "foundation/text/KrFormat.h"
#include "foundation/xml/XMLUtils.h"
#include "relay/MessagesRelais.h"
#include "ui/controls/KrSkinCheckBox.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/skin/I_GestionSkin.h"

namespace {

const QString Crlf = QStringLiteral("\r\n");
const QString ActionSoap = QStringLiteral("urn:InfosDynamiques-InfosDynamiquesPort#DemanderURLMiseAJour");
// Longest waits, in milliseconds, for a name lookup made from the event loop and for the test
// connection to the site.
constexpr int DelaiResolutionMs = 10000;
constexpr int DelaiConnexionSiteMs = 10000;
// Sleep after starting the installer, at most (a setting cannot hold the relay for long).
constexpr int TimerSleepMaximal = 60000;

// While this pointer is set, its options replace the stored settings as a whole. The static is
// built on first use, so it does not depend on the initialisation order of other sources.
std::unique_ptr<TOptionsMajAuto>& OptionsImposees() {
  static std::unique_ptr<TOptionsMajAuto> options;
  return options;
}

// Replaceable probes of the system: the wrappers below call a member when it is set and the real
// system test otherwise.
TEnvironnementMaj& Environnement() {
  static TEnvironnementMaj environnement;
  return environnement;
}

// Asks the platform's reachability backend first. Online and Site both count as a network, so a
// local site without wider access is enough.
bool ReseauDisponibleSysteme() {
  if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    const auto joignable = QNetworkInformation::instance()->reachability();
    if (joignable != QNetworkInformation::Reachability::Unknown)
      return joignable == QNetworkInformation::Reachability::Online ||
             joignable == QNetworkInformation::Reachability::Site;
  }
  // Reached when no backend loads or it answers Unknown: one interface that is up, running and not
  // loopback is then enough.
  const auto interfaces = QNetworkInterface::allInterfaces();
  for (const QNetworkInterface& i : interfaces) {
    const auto f = i.flags();
    if (f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning) &&
        !f.testFlag(QNetworkInterface::IsLoopBack))
      return true;
  }
  return false;
}

// Blocks the thread (no event loop) until the resolver answers.
bool NomResoluSysteme(const QString& hote) {
  if (hote.isEmpty()) return false;
  const QHostInfo info = QHostInfo::fromName(hote);
  return info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
}

bool ReseauDisponible() {
  return Environnement().ReseauDisponible ? Environnement().ReseauDisponible() : ReseauDisponibleSysteme();
}
bool NomResolu(const QString& hote) {
  return Environnement().NomResolu ? Environnement().NomResolu(hote) : NomResoluSysteme(hote);
}

// The resolver's answer for a name, told from the event loop (bounded wait).
void ResoudreNom(const QString& hote, QObject* contexte, std::function<void(bool)> suite) {
  // An injected resolver or an empty name has its answer at once, yet it is queued so that suite
  // does not run inside this call. The caller sees the same order of events as with a real lookup.
  if (Environnement().NomResolu || hote.isEmpty()) {
    const bool r = !hote.isEmpty() && Environnement().NomResolu && Environnement().NomResolu(hote);
    QMetaObject::invokeMethod(contexte, [suite, r] { suite(r); }, Qt::QueuedConnection);
    return;
  }
  // The lookup and the timer race for one answer. Both lambdas share fini, and whichever sets it
  // first through exchange calls suite; the other returns. If the resolver hangs, the timer fires
  // after 10000 ms, drops the lookup and answers false.
  auto fini = std::make_shared<bool>(false);
  auto rappel = std::make_shared<std::function<void(bool)>>(std::move(suite));
  const int id = QHostInfo::lookupHost(hote, contexte, [fini, rappel](const QHostInfo& info) {
    if (std::exchange(*fini, true)) return;
    (*rappel)(info.error() == QHostInfo::NoError && !info.addresses().isEmpty());
  });
  QTimer::singleShot(DelaiResolutionMs, contexte, [fini, rappel, id] {
    if (std::exchange(*fini, true)) return;
    QHostInfo::abortHostLookup(id);
    (*rappel)(false);
  });
}

// Whether a connection to the site's https port succeeds, told from the event loop.
void TesterSite(const QString& hote, QObject* contexte, std::function<void(bool)> suite) {
  if (Environnement().SiteJoignable) {
    const bool r = Environnement().SiteJoignable(hote);
    QMetaObject::invokeMethod(contexte, [suite, r] { suite(r); }, Qt::QueuedConnection);
    return;
  }
  auto* socket = new QTcpSocket(contexte);
  auto fini = std::make_shared<bool>(false);
  // A connection, an error or the timer can end the test. The flag is set before abort() so that a
  // signal caused by the abort cannot call suite again, and deleteLater is needed because this may
  // run inside one of the socket's own signals.
  const auto conclure = [socket, fini, suite](bool r) {
    if (std::exchange(*fini, true)) return;
    socket->abort();
    socket->deleteLater();
    suite(r);
  };
  QObject::connect(socket, &QTcpSocket::connected, contexte, [conclure] { conclure(true); });
  QObject::connect(socket, &QTcpSocket::errorOccurred, contexte, [conclure] { conclure(false); });
  // The socket is the timer's context, so the timer falls away with it once the test is settled.
  QTimer::singleShot(DelaiConnexionSiteMs, socket, [conclure] { conclure(false); });
  socket->connectToHost(hote, 443);
}

uint32_t NumeroSerie(const QString& dossier) {
  return Environnement().NumeroSerie ? Environnement().NumeroSerie(dossier)
                                     : TKrPartition::GetVolumeInformation(dossier);
}

// Whether the relay can show its update form: the screens' rule, and never as a service.
bool AvecEcran() { return TFabriqueFenetresEcrans::AvecEcrans() && !RelaisEnService(); }

// Without a given priority, the entry is journalled as a warning.
void Journaliser(const QString& texte, const QString& priorite = {}) {
  JournaliserRelais(CategorieJournalBase, priorite.isEmpty() ? LoadResString(I_JournalEvenements_RS_PrioriteWarning) : priorite,
                    LoadResString(MajLogiciel_RS_TitreJournal), texte);
}

void Afficher(const QString& texte) {
  AfficherMessageRelais(texte, QString(), GB_Information, CategorieJournalBase);
}

// https to any host; http only in the test mode.
bool AdresseAutorisee(const QUrl& url, bool modeTest) {
  // A malformed address, or one without a host such as a bare path, is refused whatever the mode.
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString schema = url.scheme().toLower();
  return schema == QLatin1String("https") || (modeTest && schema == QLatin1String("http"));
}

QString Versions234(const TypeVersion& v) { return TypeVersion::EnChaine(TypeVersion::Tronquer(v, 4), QStringLiteral("."), 1); }

}  // namespace

// ---------------------------------------------------------------------------------------------

TOptionsMajAuto LireOptionsMajAuto() {
  // Imposed options win outright. Otherwise a missing layer (no registered settings, no root, no
  // section) returns the defaults of TOptionsMajAuto.
  if (OptionsImposees()) return *OptionsImposees();
  TOptionsMajAuto o;
  const IPtr<IPersistanceParametresApplicatif> parametres = GetPersistanceParametresApplicatif();
  if (!parametres) return o;
  const QDomElement racine = parametres->GetRacine();
  if (racine.isNull()) return o;
  const QDomNode s = SelectionnerNoeud(racine, SectionMajAuto);
  if (!s.isElement()) return o;
  o.Actif = LireBooleenNoeud(s, QStringLiteral("actif"), o.Actif);
  o.TestServeurMaj = LireBooleenNoeud(s, QStringLiteral("testserveurmaj"), o.TestServeurMaj);
  o.UrlTestActive = LireBooleenNoeud(s, QStringLiteral("urltestactive"), o.UrlTestActive);
  o.UrlTest = LireChaineNoeud(s, QStringLiteral("urltest"), {}).trimmed();
  // Kept between 0 and 60000 ms: a stored 90000 becomes 60000, and 0 means that
  // LancerLInstallation does not sleep.
  o.TimerSleep = std::clamp(LireCardinalNoeud(s, QStringLiteral("timersleep"), 0), 0, TimerSleepMaximal);
  o.UrlServiceWeb = LireChaineNoeud(s, QStringLiteral("urlservice"), {}).trimmed();
  o.EspaceNoms = LireChaineNoeud(s, QStringLiteral("espacenoms"), {}).trimmed();
  o.HoteSite = LireChaineNoeud(s, QStringLiteral("hotesite"), {}).trimmed();
  o.TexteSite = LireChaineNoeud(s, QStringLiteral("textesite"), {});
  o.MagicKey = LireChaineNoeud(s, QStringLiteral("magickey"), {}).trimmed();
  o.ClePublique = LireChaineNoeud(s, QStringLiteral("clepublique"), {}).trimmed().toLatin1();
  o.CommandeInstallation = LireChaineNoeud(s, QStringLiteral("commandeinstallation"), {}).trimmed();
  // The size limit is replaced when the text is a whole number above zero; an empty, unreadable,
  // zero or negative value leaves the default in force.
  bool ok = false;
  const qint64 taille = LireChaineNoeud(s, QStringLiteral("tailleinstalleur"), {}).trimmed().toLongLong(&ok);
  if (ok && taille > 0) o.TailleMaximaleInstalleur = taille;
  return o;
}

// Takes ownership of the options; passing null returns to the stored settings. An attempt already
// running keeps the copy it made when it was built.
void DefinirOptionsMajAuto(std::unique_ptr<TOptionsMajAuto> AOptions) { OptionsImposees() = std::move(AOptions); }

void DefinirEnvironnementMaj(const TEnvironnementMaj& AEnvironnement) { Environnement() = AEnvironnement; }

// ---------------------------------------------------------------------------------------------
// TMajLogicielSW

namespace {

// The attempt under way (one at a time); it frees itself once its end has been told. An
// attempt still running when the program ends is left to the system.
TMAJAuto*& TentativeEnCours() {
  static TMAJAuto* maj = nullptr;
  return maj;
}

// Reports the end of a call that created no attempt. The zero timer lets MAJAuto return to its
// caller before the callback runs.
void DireFin(const TFinMajAuto& fin, bool lance) {
  if (!fin) return;
  QTimer::singleShot(0, QCoreApplication::instance(), [fin, lance] { fin(lance); });
}

// The program's own name, for its folders.
QString NomProgramme() {
  // Only the last suffix is removed: Relais.v2.exe gives Relais.v2.
  const QString nom = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  return nom.isEmpty() ? QStringLiteral("RelaisVELIMAR") : nom;
}

// Removes a kept copy that is not newer than the running version (or that cannot be read),
// and anything left half-written.
void NettoyerDossier(const QString& dossier, const TypeVersion& propre) {
  if (dossier.isEmpty()) return;
  QDir d(dossier);
  // The copy is kept when there is exactly one manifest, it can be read, and its version is
  // strictly above the running one cut to four numbers. No manifest, or two of them, means that
  // everything goes.
  bool garder = false;
  const QStringList manifestes = d.entryList({QStringLiteral("*.manifeste")}, QDir::Files);
  if (manifestes.size() == 1) {
    QFile f(d.filePath(manifestes[0]));
    if (f.open(QIODevice::ReadOnly)) {
      // Reads at most one byte past the limit: memory stays bounded, and a file that is too long
      // still shows itself as longer than allowed.
      const auto m = LireManifesteMaj(f.read(TailleMaximaleManifeste + 1));
      garder = m && TypeVersion::Superieur(m->Version, TypeVersion::Tronquer(propre, 4));
    }
  }
  const QFileInfoList contenu = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& f : contenu)
    if (!garder || f.fileName().endsWith(QLatin1String(".part"))) QFile::remove(f.filePath());
}

// Empties the folder of its files, hidden ones included; subfolders are left in place and a failed
// removal is not reported.
void ViderDossier(const QString& dossier) {
  const QFileInfoList contenu = QDir(dossier).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& f : contenu) QFile::remove(f.filePath());
}

// Removing the old file and opening with NewOnly ensures that this call creates the file rather
// than writing into one already there. The rights are narrowed to the owner before the first byte
// is written. A short write or a failed flush gives false.
bool EcrireFichierPrive(const QString& chemin, const QByteArray& octets) {
  QFile::remove(chemin);
  QFile f(chemin);
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return f.write(octets) == octets.size() && f.flush();
}

}  // namespace

bool TMajLogicielSW::EnTest() { return LireOptionsMajAuto().UrlTestActive; }

// Waits for the system's lookup in the calling thread, unlike ResoudreNom. The network test comes
// first, so no lookup is made when there is no network.
bool TMajLogicielSW::InternetConnected() { return ReseauDisponible() && NomResolu(LireOptionsMajAuto().HoteSite); }

// Stays true between Terminer and the deferred deletion of the attempt, so a call to MAJAuto in
// that interval is turned down.
bool TMajLogicielSW::EnCours() { return TentativeEnCours() != nullptr; }

// An empty result means there is no usable folder: no cache location, a failed creation, or rights
// that could not be limited to the owner. Callers must allow for it: NettoyerDossier returns at
// once and SignatureRecue throws.
QString TMajLogicielSW::DossierTelechargement() {
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (cache.isEmpty()) return {};
  const QString dossier = QDir(cache).filePath(NomProgramme() + QStringLiteral("/MiseAJour"));
  if (!QDir().mkpath(dossier)) return {};
  // On Unix systems the execute right on a folder is the right to enter it; without ExeOwner the
  // program could not open its own files there.
  if (!QFile::setPermissions(dossier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    return {};
  return dossier;
}

void TMajLogicielSW::MAJAuto(bool AAutorisation, bool ALancement, const TypeVersion& AVersion,
                             TypeMajOptionsRecherche AOptionsRecherche, TFinMajAuto AFin) {
  // A running attempt, a missing authorisation or a volume serial number of 0 stops the call. The
  // early exits all go through DireFin, so a caller waiting on AFin is told false even when
  // nothing was started.
  if (EnCours() || !AAutorisation || NumeroSerie(QCoreApplication::applicationDirPath()) == 0) return DireFin(AFin, false);
  const TOptionsMajAuto options = LireOptionsMajAuto();
  if (!options.Actif) return DireFin(AFin, false);
  // Both keys are needed further on: the request carries MagicKey, and the manifest's signature is
  // checked with ClePublique.
  if (options.MagicKey.isEmpty() || options.ClePublique.isEmpty()) {
    static bool dit = false;  // once per run
    if (!dit) Journaliser(LoadResString(MajLogiciel_RS_Desactivee), LoadResString(I_JournalEvenements_RS_PrioriteInfo));
    dit = true;
    return DireFin(AFin, false);
  }
  // The stored choice and the network test bind automatic starts alone. With ALancement false the
  // attempt goes on even if the session value is 0, and a missing network is then explained by
  // Diagnostiquer.
  if (ALancement && (LireValeurSession(ValeurSessionMajAuto) == QLatin1String("0") || !ReseauDisponible()))
    return DireFin(AFin, false);
  // Must come before the new attempt: no download is running in this process yet, so a .part file
  // found now is a leftover.
  NettoyerDossier(DossierTelechargement(), IdentiteProduit().Version);
  // The attempt owns itself and is deleted by the callback that Terminer posts, so no smart
  // pointer may hold it. It is registered before Demarrer, because that call can already bring the
  // attempt to its end.
  auto* maj = new TMAJAuto(ALancement, AVersion, AOptionsRecherche, std::move(AFin));
  TentativeEnCours() = maj;
  maj->Demarrer();
}

// ---------------------------------------------------------------------------------------------
// TMAJAuto

TMAJAuto::TMAJAuto(bool ALancement, const TypeVersion& AVersion, TypeMajOptionsRecherche AOptionsRecherche, TFinMajAuto AFin)
    : FOptions(LireOptionsMajAuto()),
      FVersion(AVersion),
      FOptionsRecherche(AOptionsRecherche),
      FLancement(ALancement),
      FFin(std::move(AFin)),
      FContexte(std::make_unique<QObject>()),
      FAttente(Creer<TAttenteRetourFonctions>()) {
  // In test mode the test address replaces the service address without falling back on it; if the
  // chosen one is empty, DemanderUrlMaj turns to AdresseWsdl.
  FUrlServiceWeb = FOptions.UrlTestActive ? FOptions.UrlTest : FOptions.UrlServiceWeb;
  // Without a screen the form pointer stays null, and the steps that can run in that case test it
  // before use.
  if (AvecEcran()) {
    FFicheMAJAuto = std::make_unique<TFicheSkinMAJAuto>();
    if (const IPtr<IGestionSkin> gestion = GetGestionSkin()) gestion->SkinnerFiche(FFicheMAJAuto.get(), 0);
    // The first click downloads; once the download is good, the button closes the form with Yes.
    FFicheMAJAuto->BtnFermer->OnClick = [this](QObject*) {
      // Between the first click and the finished download neither branch applies, so further
      // clicks do nothing.
      if (FTelechargementOK) FFicheMAJAuto->Terminer(mrYes);
      else if (!FTelechargement) OnClickLancerTelech();
    };
    FFicheMAJAuto->CBAlerteMaj->OnClick = [this](QObject*) { OnMouseUpAlerteMaj(); };
    FFicheMAJAuto->CBAlerteMaj->SetChecked(LireValeurSession(ValeurSessionMajAuto) != QLatin1String("0"));
    FFicheMAJAuto->SurFermeture = [this](TModalResult r) { FormulaireFerme(r); };
  }
  FAttente->SurSignal = [this](TRequeteHttp& r) {
    // The request stays alive while its end is handled (the next one may start meanwhile).
    const TSuite suite = std::move(FSuite);
    // FSuite and FRequete are emptied before suite runs, because suite may call Envoyer, which
    // fills them again; clearing them afterwards would destroy the new request. The ended request,
    // which r refers to, is held here until the next one ends.
    FRequetePrecedente = std::move(FRequete);
    // Proteger stops exceptions here, since they must not travel through the code that raised the
    // signal.
    if (suite) Proteger([&] { suite(r); });
  };
  FAttente->SurProgression = [this](TRequeteHttp&, qint64 recus, qint64 annonces) {
    // FFichier is set for the installer's transfer, so the small manifest and signature downloads
    // do not move the gauge.
    if (FFicheMAJAuto && FFichier) FFicheMAJAuto->TelechargementProgresse(recus, annonces);
  };
}

TMAJAuto::~TMAJAuto() {
  // The requests go first: the running one may still be writing into FFichier, which must
  // therefore outlive it.
  FRequete.reset();
  FRequetePrecedente.reset();
  // A file object still present means that InstallateurRecu was not reached. It is released before
  // the removal, because Windows does not normally delete an open file.
  if (FFichier) {
    const QString chemin = FNomExecutable + QStringLiteral(".part");
    FFichier.reset();
    QFile::remove(chemin);
  }
  if (TentativeEnCours() == this) TentativeEnCours() = nullptr;
}

void TMAJAuto::Demarrer() {
  if (FOptions.UrlTestActive) Afficher(LoadResString(MajLogiciel_RS_ConfigTest));
  // Without FLancement the lookup is skipped: if the site cannot be reached, the request fails and
  // Echouer explains why. The lookup below uses FContexte as receiver, so its answer is dropped if
  // the attempt is destroyed first.
  if (!FLancement) return Proteger([this] { DemanderUrlMaj(); });
  // Started by itself: only when the web site's name resolves (asked without waiting).
  ResoudreNom(FOptions.HoteSite, FContexte.get(), [this](bool resolu) {
    if (!resolu) return Terminer(false);
    Proteger([this] { DemanderUrlMaj(); });
  });
}

// Runs a step and turns whatever it throws into the end of the attempt. Steps called from event
// handlers need it, because Qt does not support exceptions crossing its event loop.
void TMAJAuto::Proteger(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (...) {
    Echouer(std::current_exception());
  }
}

// Rethrows the error to sort it by type, with the general handlers last so that they do not take
// the specific cases. The handled types lead to Terminer: directly, through Refuser, or once the
// diagnosis has its text.
void TMAJAuto::Echouer(std::exception_ptr AErreur) {
  try {
    std::rethrow_exception(AErreur);
  } catch (const EExceptionWinhttp& e) {
    // A TLS failure is a refusal, not a plain connection failure, so it is reported even when the
    // attempt started by itself.
    if (e.Code() == ErreurHttpEchecSecurite) return Refuser(Format(LoadResString(MajLogiciel_RS_EchecTls_S), {e.Message()}));
    const QString details = e.Message();
    if (FTelechargement) {  // asked for from the form: the failure is said
      Journaliser(details);
      FermerFicheEnEchec();
      Afficher(LoadResString(MajLogiciel_RS_EchecTelechargement));
      return Terminer(false);
    }
    if (FLancement) return Terminer(false);  // a connection failure, silent when started by itself
    // The text may come only after several event loop turns. Until then the attempt stays
    // registered, which is why this branch returns without reaching the final Terminer.
    Diagnostiquer(details, [this](const QString& texte) {
      Afficher(texte);
      Terminer(false);
    });
    return;
  } catch (const EExceptionMauvaiseConnection& e) {
    if (!FLancement) Afficher(e.Message());
  } catch (const EExceptionControleVersionNonProduite&) {
  } catch (const Exception& e) {
    Afficher(e.Message());
  } catch (const std::exception& e) {
    Afficher(QString::fromUtf8(e.what()));
  }
  // Reached by the handlers above that do not return. EExceptionControleVersionNonProduite, thrown
  // by MiseAJourDue, arrives here without any message having been shown.
  Terminer(false);
}

// Looks for the cause from near to far: no network, then an unknown name, then a site that refuses
// the connection; if the site does answer, the general update error is given. ASuite may be called
// before this method returns or later, so callers must accept both.
void TMAJAuto::Diagnostiquer(const QString& ADetails, std::function<void(const QString&)> ASuite) {
  const QString hote = FOptions.HoteSite;
  // Holds its own copy of ADetails, because the callbacks use it after this method has returned.
  const auto completer = [ADetails](QString texte) {
    if (!ADetails.isEmpty()) texte += Crlf + Crlf + LoadResString(MajLogiciel_RS_Details) + Crlf + ADetails;
    return texte;
  };
  if (!ReseauDisponible()) return ASuite(completer(LoadResString(MajLogiciel_RS_PasInternet)));
  ResoudreNom(hote, FContexte.get(), [this, hote, completer, ASuite](bool resolu) {
    if (!resolu)
      return ASuite(completer(Format(LoadResString(MajLogiciel_RS_DnsInconnu_S), {hote}) + Crlf +
                              LoadResString(MajLogiciel_RS_ContacterAdministrateur)));
    TesterSite(hote, FContexte.get(), [completer, ASuite](bool joignable) {
      ASuite(completer(joignable ? LoadResString(MajLogiciel_RS_ErreurMaj)
                                 : LoadResString(MajLogiciel_RS_Indisponible) + Crlf + LoadResString(MajLogiciel_RS_Reessayer) +
                                       Crlf + LoadResString(MajLogiciel_RS_Merci)));
    });
  });
}

// Checks the address, starts the request and returns; ASuite runs later, when SurSignal reports
// the end. With ADestination the body is streamed into that device, which must live as long as the
// request does.
void TMAJAuto::Envoyer(const QString& AAdresse, const QString& AMethode, qint64 ATailleMaximale, TSuite ASuite,
                       const QByteArray& ACorps, const QString& AEntetes, QIODevice* ADestination) {
  // StrictMode makes a malformed address invalid instead of letting Qt repair it, so that the next
  // test refuses it.
  const QUrl url(AAdresse, QUrl::StrictMode);
  if (!AdresseAutorisee(url, FOptions.UrlTestActive))
    throw EExceptionMajAuto(Format(LoadResString(MajLogiciel_RS_AdresseRefusee_S), {UrlSansIdentifiants(AAdresse)}));
  const bool https = url.scheme().toLower() == QLatin1String("https");
  // Each request gets its own client, kept in FClients until the attempt is destroyed, so the
  // reference given to the request stays valid as the container grows. An address without a port
  // gets 443 for https and 80 for http.
  FClients.push_back(std::make_unique<TClientHttp>(url.host(), static_cast<uint16_t>(url.port(https ? 443 : 80)), FAttente));
  auto requete = std::make_unique<TRequeteHttp>(
      *FClients.back(), AMethode,
      url.path(QUrl::FullyEncoded) + (url.hasQuery() ? u'?' + url.query(QUrl::FullyEncoded) : QString()), https);
  // AdresseAutorisee has seen the first address alone; what happens on a redirection is governed
  // by these limits.
  TLimitesRequeteHttp limites;
  limites.TailleMaximaleReponse = ATailleMaximale;
  limites.RedirectionsMemeOrigine = true;
  requete->DefinirLimites(limites);
  // The continuation and the request are both in place before the start, so a signal finds them
  // whenever it comes.
  FSuite = std::move(ASuite);
  FRequete = std::move(requete);
  if (ADestination != nullptr) FRequete->ExecuterVersFlux(*ADestination, ACorps, AEntetes);
  else FRequete->Executer(ACorps, AEntetes);
}

// Builds the request text. Without registered application information it throws, and
// DemanderUrlMaj turns the error into a message for the user.
QString TMAJAuto::DocumentDemande() const {
  const TIdentiteProduit info = IdentiteProduit();
  if (!info.Connue) throw EExceptionMajAuto(QStringLiteral("IInformationApplication"));
  QDomDocument document;
  QDomElement racine = document.createElement(QStringLiteral("DemandeUrlMaj"));
  document.appendChild(racine);
  // Text nodes are escaped when the document is written, so a product name containing & still
  // gives well-formed XML.
  const auto ajouter = [&](const QString& nom, const QString& texte) {
    QDomElement e = document.createElement(nom);
    e.appendChild(document.createTextNode(texte));
    racine.appendChild(e);
  };
  const TypeVersion v = TypeVersion::Tronquer(FVersion, 4);
  ajouter(QStringLiteral("Produit"), info.Produit);
  ajouter(QStringLiteral("Composant"), info.Composant);
  ajouter(QStringLiteral("Langue"), info.CodeLangue.toLower());
  ajouter(QStringLiteral("Version"), QString::number(v.Numeros[0]));
  ajouter(QStringLiteral("SousVersion"), QString::number(v.Numeros[1]));
  ajouter(QStringLiteral("Release"), QString::number(v.Numeros[2]));
  ajouter(QStringLiteral("SousRelease"), QString::number(v.Numeros[3]));
  ajouter(QStringLiteral("MagicKey"), FOptions.MagicKey);
  if (FOptions.TestServeurMaj) ajouter(QStringLiteral("Test"), QStringLiteral("true"));
  // An indent of -1 writes the document without added spaces or line breaks.
  return document.toString(-1);
}

void TMAJAuto::DemanderUrlMaj() {
  QString demande;
  try {
    demande = DocumentDemande();
  } catch (const std::exception& e) {
    throw EExceptionCreationXmlDemande(LoadResString(MajLogiciel_RS_ErreurMaj) + Crlf + Crlf +
                                       LoadResString(MajLogiciel_RS_DemandeNonCreee) + Crlf + QString::fromUtf8(e.what()));
  }
  // The configured address comes first, then the one found by AdresseWsdl; if both are empty, the
  // error names the file that was expected.
  QString adresse = FUrlServiceWeb;
  if (adresse.isEmpty()) adresse = AdresseWsdl();
  if (adresse.isEmpty()) throw EExceptionMajAuto(Format(LoadResString(MajLogiciel_RS_SansWsdl_S), {NomFichierWsdlMaj}));
  // The request has the SOAP 1.1 form, with text/xml and a quoted SOAPAction. The UTF-8 conversion
  // of the body must agree with the charset announced in the header.
  Envoyer(adresse, QStringLiteral("POST"), TailleMaximaleReponseMaj, [this](TRequeteHttp& r) { LireReponse(r); },
          EnveloppeDemande(FOptions.EspaceNoms, demande).toUtf8(),
          QStringLiteral("Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"%1\"").arg(ActionSoap));
}

void TMAJAuto::LireReponse(TRequeteHttp& ARequete) {
  // Tested before VerifierResultat: an answer that is too large comes from a server that was
  // reached, so it is not to be diagnosed as a connection failure.
  if (ARequete.Erreur() && ARequete.CodeErreur() == ErreurHttpReponseTropGrande) ReponseInvalide();
  ARequete.VerifierResultat();  // a connection failure: Echouer diagnoses it
  const QString statut = ARequete.StatutReponse();
  // Status 500 is let through because SOAP 1.1 sends its faults with it, and the fault's text is
  // worth showing. A 500 whose envelope holds no fault is rejected after the reading.
  if (statut != QLatin1String("200") && statut != QLatin1String("500"))
    throw EExceptionWinhttp(ErreurHttpReponseInvalide, QStringLiteral("HTTP %1 %2").arg(statut, ARequete.StrStatutReponse()));
  const TReponseSoap soap = LireEnveloppe(ARequete.Reponse());
  if (soap.Faute)
    throw EExceptionMajAuto(LoadResString(MajLogiciel_RS_ErreurMaj) + Crlf + Crlf + LoadResString(MajLogiciel_RS_MessageServeur) +
                            soap.TexteFaute);
  if (statut != QLatin1String("200")) throw EExceptionWinhttp(ErreurHttpReponseInvalide, QStringLiteral("HTTP %1").arg(statut));
  // An empty answer, or one without an offer, leaves FSWVersion untouched; MiseAJourDue returns
  // false when it has no numbers.
  if (!soap.Reponse.isEmpty()) {
    const TOffreMaj offre = LireDocumentMiseAJour(soap.Reponse);
    if (offre.MiseAJour) {
      FSWUrlDetailMAJ = offre.Detail;
      FSWUrlMAJ = offre.Url;
      FSWVersionCommerciale = offre.Commerciale;
      FSWDateMAJ = offre.Date;
      FSWVersion = TypeVersion::Creer(offre.Numeros);
    }
  }
  Decider();
}

bool TMAJAuto::MiseAJourDue() const {
  if (FSWVersion.Numeros.isEmpty()) return false;
  const TIdentiteProduit info = IdentiteProduit();
  const TypeVersion& propre = info.Version;
  const bool egales = TypeVersion::Egal(FSWVersion, propre);
  if (egales && (FOptionsRecherche & (1u << MajOR_VersionSuperieure)) != 0) return false;
  const QString& composant = info.Composant;
  const QString& produit = info.Produit;
  // For these components an equal version also counts as up to date under MajOR_VersionExacte;
  // SERVEUR is included for the product MORIDANE alone. Without either option, equality falls
  // through to the exception below.
  const bool composantExact = composant == QLatin1String("CLIENT") || composant == QLatin1String("RELAIS") ||
                              composant == QLatin1String("PORTAIL") || composant == QLatin1String("SERVICEWEB") ||
                              (composant == QLatin1String("SERVEUR") && produit == QLatin1String("MORIDANE"));
  if (composantExact && egales && (FOptionsRecherche & (1u << MajOR_VersionExacte)) != 0) return false;
  if (TypeVersion::Inferieur(propre, FSWVersion)) return true;
  throw EExceptionControleVersionNonProduite(
      LoadResString(MajLogiciel_RS_ErreurMaj) + Crlf + Crlf + LoadResString(MajLogiciel_RS_ControleVersion) + Crlf +
      LoadResString(MajLogiciel_RS_VersionNonProduite) + QStringLiteral(" ( ") + TypeVersion::EnChaine(propre) +
      QStringLiteral(" ) "));
}

void TMAJAuto::Decider() {
  const TIdentiteProduit info = IdentiteProduit();
  if (MiseAJourDue()) {
    if (!FFicheMAJAuto || FOptions.CommandeInstallation.trimmed().isEmpty()) {
      // Nothing here could install it: the offer is journalled, nothing is fetched.
      Journaliser(Format(LoadResString(MajLogiciel_RS_OffreSansInstallation_SS),
                         {TypeVersion::EnChaine(FSWVersion), UrlSansIdentifiants(FSWUrlMAJ)}));
      return Terminer(false);
    }
    TFicheSkinMAJAuto& fiche = *FFicheMAJAuto;
    fiche.LabelVersionDisponible->setText(LoadResString(FicheSkinMAJAuto_RS_VersionDisponible) + FSWVersionCommerciale +
                                          QStringLiteral("  ") + Versions234(FSWVersion));
    fiche.LabelDateMaj->setText(LoadResString(FicheSkinMAJAuto_RS_DateMaj) + FSWDateMAJ + FOptions.TexteSite);
    fiche.SetUrlDetail(FSWUrlDetailMAJ);
    // The attempt now waits on the form: a click leads to OnClickLancerTelech, and closing it
    // leads to FormulaireFerme.
    fiche.Afficher();
    return;
  }
  // With nothing due, an automatic start ends silently, as does a program without a form.
  // Otherwise the same form is shown in its other mode, to say that the program is up to date.
  if (!FFicheMAJAuto || FLancement) return Terminer(false);
  TFicheSkinMAJAuto& fiche = *FFicheMAJAuto;
  fiche.SetMode(TFicheSkinMAJAuto::ModeAucuneMiseAJour);
  if (FSWVersionCommerciale.isEmpty()) FSWVersionCommerciale = LoadResString(MajLogiciel_RS_VersionInconnue);
  fiche.LabelVersionDisponible->setText(LoadResString(MajLogiciel_RS_DejaDerniere) + QStringLiteral(" ") + info.Produit +
                                        QStringLiteral(" ") + QString::number(info.Annee) + QStringLiteral("  ") +
                                        Versions234(FVersion));
  fiche.Afficher();
}

void TMAJAuto::FormulaireFerme(int AResultat) {
  // A close that arrives once the attempt has ended must not start anything or report a second
  // end.
  if (FTermine) return;
  TFicheSkinMAJAuto& fiche = *FFicheMAJAuto;
  const QString alerte = fiche.CBAlerteMaj->Checked() ? QStringLiteral("1") : QStringLiteral("0");
  if (fiche.Mode() == TFicheSkinMAJAuto::ModeAucuneMiseAJour) {
    if (AResultat == mrYes) EcrireValeurSession(ValeurSessionMajAuto, alerte);
    return Terminer(false);
  }
  // Yes alone is not enough: OnClickLancerTelech gives the button that result as soon as the
  // download starts. FTelechargementOK proves that the checked installer is in place.
  if (AResultat == mrYes && FTelechargementOK) {
    bool lance = false;
    // The form calls this method outside Proteger, so the errors of the launch are passed to
    // Echouer here.
    try {
      lance = LancerLInstallation();
    } catch (...) {
      return Echouer(std::current_exception());
    }
    EcrireValeurSession(ValeurSessionMajAuto, alerte);
    return Terminer(lance);
  }
  Terminer(false);
}

// Turns the offer into a progress display: the text and the gauge are aligned with LabelDateMaj,
// and the checkbox and the hint are hidden before the download starts.
void TMAJAuto::OnClickLancerTelech() {
  TFicheSkinMAJAuto& fiche = *FFicheMAJAuto;
  fiche.lbProgression->setText(LoadResString(FicheSkinMAJAuto_RS_Telechargement));
  fiche.lbProgression->move(fiche.LabelDateMaj->x(), fiche.lbProgression->y());
  fiche.lbProgression->show();
  fiche.IEbsSkinGauge->move(fiche.LabelDateMaj->x(), fiche.IEbsSkinGauge->y());
  fiche.IEbsSkinGauge->show();
  fiche.CBAlerteMaj->hide();
  fiche.LabelIndicationMenuAssistance->hide();
  fiche.BtnFermer->SetModalResult(mrYes);
  Proteger([this] { TelechargeLaVersion(); });
}

// Saves the choice at each click, so it holds however the form is closed; MAJAuto reads it at the
// next automatic start.
void TMAJAuto::OnMouseUpAlerteMaj() {
  EcrireValeurSession(ValeurSessionMajAuto,
                      FFicheMAJAuto->CBAlerteMaj->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// First of three chained requests: the manifest, its signature, then the installer. The first two
// use the installer's address with a suffix added.
void TMAJAuto::TelechargeLaVersion() {
  // Set before the first request, so that Echouer reports an HTTP failure as a failed download
  // even when the attempt started by itself.
  FTelechargement = true;
  if (FFicheMAJAuto) FFicheMAJAuto->TelechargementDebute();
  // The manifest and its signature first: nothing is downloaded for a version they refuse.
  Envoyer(FSWUrlMAJ + QStringLiteral(".manifeste"), QStringLiteral("GET"), TailleMaximaleManifeste,
          [this](TRequeteHttp& r) { ManifesteRecu(r); });
}

void TMAJAuto::ManifesteRecu(TRequeteHttp& ARequete) {
  // Throws when the transfer failed. The status is tested separately, because a server's error
  // page arrives as an ordinary body and would be taken for a manifest.
  ARequete.VerifierResultat();
  if (ARequete.StatutReponse() != QLatin1String("200"))
    throw EExceptionWinhttp(ErreurHttpReponseInvalide, QStringLiteral("HTTP %1 %2").arg(ARequete.StatutReponse(),
                                                                                        UrlSansIdentifiants(FSWUrlMAJ)));
  // Kept byte for byte as received: the signature covers these exact bytes, and they are later
  // written beside the installer.
  FManifeste = ARequete.Reponse();
  Envoyer(FSWUrlMAJ + QStringLiteral(".manifeste.sig"), QStringLiteral("GET"), TailleSignatureEd25519,
          [this](TRequeteHttp& r) { SignatureRecue(r); });
}

void TMAJAuto::SignatureRecue(TRequeteHttp& ARequete) {
  const bool lue = !ARequete.Erreur() && ARequete.StatutReponse() == QLatin1String("200");
  // A transfer error is a failed download and throws here. A missing or oversized signature is
  // not: FSignature is left empty and the verdict below decides.
  if (ARequete.Erreur() && ARequete.CodeErreur() != ErreurHttpReponseTropGrande) ARequete.VerifierResultat();
  FSignature = lue ? ARequete.Reponse() : QByteArray();
  auto manifeste = std::make_unique<TManifesteMaj>();
  // The manifest's size, version and hash are used below only once this verdict is good.
  const TVerdictMaj verdict =
      VerifierManifesteMaj(FManifeste, FSignature, FOptions.ClePublique, IdentiteProduit(), &FSWVersion,
                           UrlSansIdentifiants(FSWUrlMAJ + QStringLiteral(".manifeste")), manifeste.get());
  if (!verdict.Bon()) return Refuser(verdict.Refus);
  // Compares the signed size with the configured limit before any byte of the installer is
  // requested; a size equal to the limit passes.
  if (manifeste->Taille > FOptions.TailleMaximaleInstalleur)
    return Refuser(Format(LoadResString(MajLogiciel_RS_TropGrand_SS),
                          {QString::number(manifeste->Taille), QString::number(FOptions.TailleMaximaleInstalleur)}));
  const QString dossier = TMajLogicielSW::DossierTelechargement();
  if (dossier.isEmpty())
    throw EExceptionMajAuto(LoadResString(MajLogiciel_RS_ErreurMaj) + Crlf + Crlf + LoadResString(MajLogiciel_RS_DossierTemporaire));
  // One copy: a new download replaces what the folder held.
  ViderDossier(dossier);
  // The name is built from the verified manifest's version, not from the download address.
  FNomExecutable = QDir(dossier).filePath(QStringLiteral("Setup_") + TypeVersion::EnChaine(manifeste->Version) +
                                          QStringLiteral(".exe"));
  FManifesteLu = std::move(manifeste);
  // The file keeps its .part suffix until it has been checked. The destructor and NettoyerDossier
  // remove files with that suffix, so a broken transfer cannot pass for an installer.
  FFichier = std::make_unique<TFichierEmpreinte>(FNomExecutable + QStringLiteral(".part"), FManifesteLu->Taille);
  if (!FFichier->Ouvrir())
    throw EExceptionMajAuto(LoadResString(MajLogiciel_RS_ErreurMaj) + Crlf + Crlf + LoadResString(MajLogiciel_RS_FichierGuid));
  // The signed size is also the limit of the answer: a longer body ends in
  // ErreurHttpReponseTropGrande, which InstallateurRecu turns into a refusal.
  Envoyer(FSWUrlMAJ, QStringLiteral("GET"), FManifesteLu->Taille, [this](TRequeteHttp& r) { InstallateurRecu(r); }, {}, {},
          FFichier.get());
}

void TMAJAuto::InstallateurRecu(TRequeteHttp& ARequete) {
  const QString partiel = FNomExecutable + QStringLiteral(".part");
  // Both results must be taken before the reset. The reset releases the file, so that it can be
  // renamed or removed, and tells the destructor that no partial file is left to it.
  const bool ecrit = FFichier->Terminer();
  const bool conforme = FFichier->Conforme(FManifesteLu->Sha256);
  FFichier.reset();
  const bool reponseEntiere = !ARequete.Erreur() && ARequete.StatutReponse() == QLatin1String("200");
  if (!reponseEntiere || !ecrit || !conforme) {
    QFile::remove(partiel);
    // More bytes than the signed size, or other bytes: refused; a transfer that broke off or
    // another status: a failed download.
    if ((reponseEntiere && ecrit) || (ARequete.Erreur() && ARequete.CodeErreur() == ErreurHttpReponseTropGrande))
      return Refuser(Format(LoadResString(ManifesteMaj_RS_FichierDifferent_S), {UrlSansIdentifiants(FSWUrlMAJ)}));
    // Throws if the transfer itself failed. The exception below covers the rest: another status,
    // or a file that could not be completed on disk.
    ARequete.VerifierResultat();
    throw EExceptionWinhttp(ErreurHttpReponseInvalide,
                            QStringLiteral("HTTP %1 %2").arg(ARequete.StatutReponse(), UrlSansIdentifiants(FSWUrlMAJ)));
  }
  // The steps stop at the first failure, and the folder is then emptied, so an installer does not
  // stay behind without the manifest and signature that the install command receives with it.
  if (!QFile::rename(partiel, FNomExecutable) ||
      !EcrireFichierPrive(FNomExecutable + QStringLiteral(".manifeste"), FManifeste) ||
      !EcrireFichierPrive(FNomExecutable + QStringLiteral(".sig"), FSignature)) {
    ViderDossier(QFileInfo(FNomExecutable).path());
    throw EExceptionWinhttp(ErreurHttpInterne, FNomExecutable);
  }
  // Set once the three files are in place: from now on the form's button closes it with Yes, and
  // FormulaireFerme may launch the installation.
  FTelechargementOK = true;
  if (FFicheMAJAuto) FFicheMAJAuto->TelechargementTermine();
}

void TMAJAuto::FermerFicheEnEchec() {
  if (!FFicheMAJAuto || !FFicheMAJAuto->isVisible()) return;
  // The handler is removed first, so that closing the form does not enter FormulaireFerme; the
  // callers show their own message and then call Terminer.
  FFicheMAJAuto->SurFermeture = {};
  FFicheMAJAuto->TelechargementEchoue();
}

// Ends the attempt when what was received cannot be accepted: a rejected manifest, an excessive
// size, different content or a TLS failure. It is journalled with the security priority and shown
// whoever started the attempt.
void TMAJAuto::Refuser(const QString& ARefus) {
  Journaliser(ARefus, LoadResString(I_JournalEvenements_RS_PrioriteEchecSecurite));
  FermerFicheEnEchec();
  Afficher(ARefus);
  Terminer(false);
}

// Packs the parameters into one argument separated by semicolons. For a program in C:/Relais
// running as process 4120, it gives silencieux;C:/Relais/;4120; with the slash added after the
// folder.
QString TMAJAuto::ParametresInstallation() {
  QString dossier = QCoreApplication::applicationDirPath();
  if (!dossier.endsWith(u'/')) dossier += u'/';
  return QStringLiteral("silencieux;") + dossier + u';' + QString::number(QCoreApplication::applicationPid()) + u';';
}

bool TMAJAuto::LancerLInstallation() {
  // splitCommand follows double quotes, so a program path containing spaces must be quoted in the
  // setting. The first piece is the program; the others come before the file paths.
  QStringList arguments = QProcess::splitCommand(FOptions.CommandeInstallation);
  // An empty command or a run as a service gives false without an exception, and FormulaireFerme
  // reports that no installer was launched.
  if (arguments.isEmpty() || RelaisEnService()) return false;
  const QString programme = arguments.takeFirst();
  arguments << FNomExecutable << FNomExecutable + QStringLiteral(".manifeste") << FNomExecutable + QStringLiteral(".sig")
            << ParametresInstallation();
  // Started detached, the installer survives the end of this program. The paths are passed as
  // separate arguments, so spaces in them need no quoting here.
  if (!QProcess::startDetached(programme, arguments, QCoreApplication::applicationDirPath()))
    throw EExceptionEchecTelech(LoadResString(MajLogiciel_RS_EchecInstallation));
  // Holds this thread, and its event loop, after the start; the value read from the settings is at
  // most 60000 ms.
  if (FOptions.TimerSleep > 0) QThread::msleep(static_cast<unsigned long>(FOptions.TimerSleep));
  return true;
}

void TMAJAuto::Terminer(bool AInstalleurLance) {
  // Several ends can meet, such as a closed form and a failing request. The first one wins, and
  // its result is the one reported.
  if (FTermine) return;
  FTermine = true;
  if (FFicheMAJAuto) {
    // Cleared before the form is closed, so that closing it here does not come back through
    // FormulaireFerme.
    FFicheMAJAuto->SurFermeture = {};
    if (FFicheMAJAuto->isVisible()) FFicheMAJAuto->Terminer(mrCancel);
  }
  // Stops a transfer still under way, for instance when the user closes the form during the
  // download.
  if (FRequete) FRequete->Annuler();
  // Told, and this attempt freed, from the event loop: the caller may be inside one of its
  // handlers (a button's click, a request's end).
  TFinMajAuto fin = std::move(FFin);
  // The lambda holds its own copies of fin and the result, because no member may be touched after
  // the deletion. Deleting first also makes EnCours false by the time fin runs, so the callback
  // can start a new attempt.
  QTimer::singleShot(0, QCoreApplication::instance(), [this, fin, AInstalleurLance] {
    delete this;
    if (fin) fin(AInstalleurLance);
  });
}
