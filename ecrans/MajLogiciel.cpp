#include "ecrans/MajLogiciel.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QEventLoop>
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
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamReader>
#include <algorithm>
#include <exception>
#include <utility>

#include "ecrans/FabriqueFenetresEcrans.h"
#include "ecrans/FicheSkinMAJAuto.h"
#include "ecrans/IdentiteProduit.h"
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
constexpr int DelaiResolutionMs = 10000;
constexpr int DelaiConnexionSiteMs = 10000;
// The installer's signature: 64 bytes; more is not read.
constexpr qint64 TailleSignature = 64;
// Sleep after starting the installer, at most (a setting cannot hold the relay for long).
constexpr int TimerSleepMaximal = 60000;

std::unique_ptr<TOptionsMajAuto>& OptionsImposees() {
  static std::unique_ptr<TOptionsMajAuto> options;
  return options;
}

TEnvironnementMaj& Environnement() {
  static TEnvironnementMaj environnement;
  return environnement;
}

bool ReseauDisponibleSysteme() {
  if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    const auto joignable = QNetworkInformation::instance()->reachability();
    if (joignable != QNetworkInformation::Reachability::Unknown)
      return joignable == QNetworkInformation::Reachability::Online ||
             joignable == QNetworkInformation::Reachability::Site;
  }
  const auto interfaces = QNetworkInterface::allInterfaces();
  for (const QNetworkInterface& i : interfaces) {
    const auto f = i.flags();
    if (f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning) &&
        !f.testFlag(QNetworkInterface::IsLoopBack))
      return true;
  }
  return false;
}

bool NomResoluSysteme(const QString& hote) {
  if (hote.isEmpty()) return false;
  QEventLoop boucle;
  bool resolu = false;
  bool fini = false;
  const int id = QHostInfo::lookupHost(hote, &boucle, [&](const QHostInfo& info) {
    resolu = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
    fini = true;
    boucle.quit();
  });
  QTimer delai;
  delai.setSingleShot(true);
  QObject::connect(&delai, &QTimer::timeout, &boucle, &QEventLoop::quit);
  delai.start(DelaiResolutionMs);
  if (!fini) boucle.exec(QEventLoop::ExcludeUserInputEvents);
  if (!fini) QHostInfo::abortHostLookup(id);
  return resolu;
}

bool SiteJoignableSysteme(const QString& hote) {
  QTcpSocket s;
  s.connectToHost(hote, 443);
  const bool ok = s.waitForConnected(DelaiConnexionSiteMs);
  s.abort();
  return ok;
}

bool ReseauDisponible() {
  return Environnement().ReseauDisponible ? Environnement().ReseauDisponible() : ReseauDisponibleSysteme();
}
bool NomResolu(const QString& hote) {
  return Environnement().NomResolu ? Environnement().NomResolu(hote) : NomResoluSysteme(hote);
}
bool SiteJoignable(const QString& hote) {
  return Environnement().SiteJoignable ? Environnement().SiteJoignable(hote) : SiteJoignableSysteme(hote);
}
uint32_t NumeroSerie(const QString& dossier) {
  return Environnement().NumeroSerie ? Environnement().NumeroSerie(dossier)
                                     : TKrPartition::GetVolumeInformation(dossier);
}

// Whether the relay can show its update form: the screens' rule, and never as a service.
bool AvecEcran() { return TFabriqueFenetresEcrans::AvecEcrans() && !RelaisEnService(); }

void Journaliser(const QString& texte, const QString& priorite = {}) {
  JournaliserRelais(CategorieJournalBase, priorite.isEmpty() ? LoadResString(I_JournalEvenements_RS_PrioriteWarning) : priorite,
                    LoadResString(MajLogiciel_RS_TitreJournal), texte);
}

void Afficher(const QString& texte) {
  AfficherMessageRelais(texte, QString(), GB_Information, CategorieJournalBase);
}

// https to any host, http only to this machine (tests and local mirrors).
bool AdresseAutorisee(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString schema = url.scheme().toLower();
  if (schema == QLatin1String("https")) return true;
  if (schema != QLatin1String("http")) return false;
  const QString hote = url.host().toLower();
  if (hote == QLatin1String("localhost")) return true;
  const QHostAddress adresse(hote);
  return !adresse.isNull() && adresse.isLoopback();
}

QUrl AdresseVerifiee(const QString& texte) {
  const QUrl url(texte, QUrl::StrictMode);
  if (!AdresseAutorisee(url))
    throw EExceptionMajAuto(Format(LoadResString(MajLogiciel_RS_AdresseRefusee_S), {UrlSansIdentifiants(texte)}));
  return url;
}

// One request to an address already checked; redirections stay on the same origin.
struct TRequeteMaj {
  TRequeteMaj(const QUrl& url, const QString& methode, qint64 plafond)
      : Client(url.host(), static_cast<uint16_t>(url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80))),
        Requete(Client, methode, url.path(QUrl::FullyEncoded) + (url.hasQuery() ? u'?' + url.query(QUrl::FullyEncoded) : QString()),
                url.scheme().toLower() == QLatin1String("https")) {
    TLimitesRequeteHttp limites;
    limites.TailleMaximaleReponse = plafond;
    limites.RedirectionsMemeOrigine = true;
    Requete.DefinirLimites(limites);
  }
  TClientHttp Client;
  TRequeteHttp Requete;
};

// A reader that refuses any document type declaration (no DTD, no entity of the peer's).
bool LireSansDtd(QXmlStreamReader& lecteur) {
  lecteur.readNext();
  if (lecteur.tokenType() == QXmlStreamReader::DTD) {
    lecteur.raiseError(QStringLiteral("DTD"));
    return false;
  }
  return !lecteur.atEnd() && !lecteur.hasError();
}

[[noreturn]] void ReponseInvalide() {
  throw EExceptionReceptionXml(LoadResString(MajLogiciel_RS_ErreurMaj) + Crlf + LoadResString(MajLogiciel_RS_ReponseInvalide));
}

// The SOAP answer: the fault's text, or the text of the innermost "Reponse" element.
struct TReponseSoap {
  bool Faute = false;
  QString TexteFaute;
  QString Reponse;
};

TReponseSoap LireEnveloppe(const QByteArray& octets) {
  QXmlStreamReader lecteur(octets);
  TReponseSoap r;
  QString texteCourant;
  bool dansReponse = false;
  bool dansFaute = false;
  bool dansTexteFaute = false;
  while (LireSansDtd(lecteur)) {
    if (lecteur.isStartElement()) {
      const auto nom = lecteur.name();
      if (nom == QLatin1String("Fault")) {
        dansFaute = true;
        r.Faute = true;
      } else if (dansFaute && nom == QLatin1String("faultstring")) {
        dansTexteFaute = true;
      }
      if (nom == QLatin1String("Reponse")) {
        dansReponse = true;
        texteCourant.clear();
      } else {
        dansReponse = false;  // an element inside: this one is not the innermost
      }
    } else if (lecteur.isCharacters()) {
      if (dansReponse) texteCourant += lecteur.text();
      if (dansTexteFaute) r.TexteFaute += lecteur.text();
    } else if (lecteur.isEndElement()) {
      if (lecteur.name() == QLatin1String("Reponse") && dansReponse) r.Reponse = texteCourant;
      if (lecteur.name() == QLatin1String("faultstring")) dansTexteFaute = false;
      dansReponse = false;
    }
  }
  if (lecteur.hasError()) ReponseInvalide();
  return r;
}

QString EchapperXml(const QString& texte) { return texte.toHtmlEscaped(); }

QString EnveloppeDemande(const QString& espaceNoms, const QString& demande) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
             "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
             "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
             "<NS1:DemanderURLMiseAJour xmlns:NS1=\"%1\">"
             "<Demande xsi:type=\"NS1:TDemandeInfos\"><Demande xsi:type=\"xsd:string\">%2</Demande></Demande>"
             "</NS1:DemanderURLMiseAJour></SOAP-ENV:Body></SOAP-ENV:Envelope>")
      .arg(EchapperXml(espaceNoms), EchapperXml(demande));
}

// The service's address from the description beside the executable: service "InfosDynamiques",
// port "InfosDynamiquesPort"; empty when absent or unreadable.
QString AdresseWsdl() {
  QFile f(QDir(QCoreApplication::applicationDirPath()).filePath(NomFichierWsdlMaj));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader lecteur(f.read(TailleMaximaleReponseMaj));
  bool service = false;
  bool port = false;
  while (LireSansDtd(lecteur)) {
    if (lecteur.isStartElement()) {
      const auto nom = lecteur.name();
      const QString attribut = lecteur.attributes().value(QLatin1String("name")).toString();
      if (nom == QLatin1String("service")) service = attribut == QLatin1String("InfosDynamiques");
      if (nom == QLatin1String("port")) port = service && attribut == QLatin1String("InfosDynamiquesPort");
      if (nom == QLatin1String("address") && port)
        return lecteur.attributes().value(QLatin1String("location")).toString();
    }
  }
  return {};
}

uint8_t Nombre(const QString& texte) {
  bool ok = false;
  const uint v = texte.trimmed().toUInt(&ok);
  return ok && v <= 255 ? static_cast<uint8_t>(v) : 0;
}

QString Versions234(const TypeVersion& v) { return TypeVersion::EnChaine(TypeVersion::Tronquer(v, 4), QStringLiteral("."), 1); }

}  // namespace

// ---------------------------------------------------------------------------------------------

TOptionsMajAuto LireOptionsMajAuto() {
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
  o.TimerSleep = std::clamp(LireCardinalNoeud(s, QStringLiteral("timersleep"), 0), 0, TimerSleepMaximal);
  o.UrlServiceWeb = LireChaineNoeud(s, QStringLiteral("urlservice"), {}).trimmed();
  o.EspaceNoms = LireChaineNoeud(s, QStringLiteral("espacenoms"), {}).trimmed();
  o.HoteSite = LireChaineNoeud(s, QStringLiteral("hotesite"), {}).trimmed();
  o.TexteSite = LireChaineNoeud(s, QStringLiteral("textesite"), {});
  o.MagicKey = LireChaineNoeud(s, QStringLiteral("magickey"), {}).trimmed();
  o.ClePublique = LireChaineNoeud(s, QStringLiteral("clepublique"), {}).trimmed().toLatin1();
  o.CommandeInstallation = LireChaineNoeud(s, QStringLiteral("commandeinstallation"), {}).trimmed();
  bool ok = false;
  const qint64 taille = LireChaineNoeud(s, QStringLiteral("tailleinstalleur"), {}).trimmed().toLongLong(&ok);
  if (ok && taille > 0) o.TailleMaximaleInstalleur = taille;
  return o;
}

void DefinirOptionsMajAuto(std::unique_ptr<TOptionsMajAuto> AOptions) { OptionsImposees() = std::move(AOptions); }

void DefinirEnvironnementMaj(const TEnvironnementMaj& AEnvironnement) { Environnement() = AEnvironnement; }

// ---------------------------------------------------------------------------------------------
// TMajLogicielSW

bool TMajLogicielSW::EnTest() { return LireOptionsMajAuto().UrlTestActive; }

bool TMajLogicielSW::InternetConnected() { return ReseauDisponible() && NomResolu(LireOptionsMajAuto().HoteSite); }

bool TMajLogicielSW::MAJAuto(bool AAutorisation, bool ALancement, const TypeVersion& AVersion,
                             TypeMajOptionsRecherche AOptionsRecherche) {
  if (!AAutorisation || NumeroSerie(QCoreApplication::applicationDirPath()) == 0) return false;
  const TOptionsMajAuto options = LireOptionsMajAuto();
  if (!options.Actif) return false;
  if (options.MagicKey.isEmpty() || options.ClePublique.isEmpty()) {
    static bool dit = false;  // once per run
    if (!dit) Journaliser(LoadResString(MajLogiciel_RS_Desactivee), LoadResString(I_JournalEvenements_RS_PrioriteInfo));
    dit = true;
    return false;
  }
  if (ALancement && (LireValeurSession(ValeurSessionMajAuto) == QLatin1String("0") || !InternetConnected())) return false;
  try {
    TMAJAuto maj(ALancement, AVersion, AOptionsRecherche);
    return maj.MettreAJour();
  } catch (const EExceptionMauvaiseConnection& e) {
    if (!ALancement) Afficher(e.Message());
  } catch (const EExceptionControleVersionNonProduite&) {
  } catch (const Exception& e) {
    Afficher(e.Message());
  } catch (const std::exception& e) {
    Afficher(QString::fromUtf8(e.what()));
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// TMAJAuto

TMAJAuto::TMAJAuto(bool ALancement, const TypeVersion& AVersion, TypeMajOptionsRecherche AOptionsRecherche)
    : FOptions(LireOptionsMajAuto()), FVersion(AVersion), FOptionsRecherche(AOptionsRecherche), FLancement(ALancement) {
  if (FOptions.UrlTestActive) Afficher(LoadResString(MajLogiciel_RS_ConfigTest));
  FUrlServiceWeb = FOptions.UrlTestActive ? FOptions.UrlTest : FOptions.UrlServiceWeb;
  if (AvecEcran()) {
    FFicheMAJAuto = std::make_unique<TFicheSkinMAJAuto>();
    if (const IPtr<IGestionSkin> gestion = GetGestionSkin()) gestion->SkinnerFiche(FFicheMAJAuto.get(), 0);
    FFicheMAJAuto->BtnFermer->OnClick = [this](QObject*) { OnClickLancerTelech(); };
    FFicheMAJAuto->CBAlerteMaj->OnClick = [this](QObject*) { OnMouseUpAlerteMaj(); };
    FFicheMAJAuto->CBAlerteMaj->SetChecked(LireValeurSession(ValeurSessionMajAuto) != QLatin1String("0"));
  }
}

TMAJAuto::~TMAJAuto() {
  // The folder stays only when an installer was started or a good file is kept for the
  // administrator (its path is then in the journal).
  if (!FDossierTelechargement.isEmpty() && !FConserverFichier) QDir(FDossierTelechargement).removeRecursively();
}

QString TMAJAuto::DocumentDemande() const {
  const TIdentiteProduit info = IdentiteProduit();
  if (!info.Connue) throw EExceptionMajAuto(QStringLiteral("IInformationApplication"));
  QDomDocument document;
  QDomElement racine = document.createElement(QStringLiteral("DemandeUrlMaj"));
  document.appendChild(racine);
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
  return document.toString(-1);
}

QString TMAJAuto::DiagnosticConnexion(const QString& ADetails) const {
  QString texte;
  const QString& hote = FOptions.HoteSite;
  if (!ReseauDisponible()) {
    texte = LoadResString(MajLogiciel_RS_PasInternet);
  } else if (NomResolu(hote)) {
    texte = SiteJoignable(hote) ? LoadResString(MajLogiciel_RS_ErreurMaj)
                                : LoadResString(MajLogiciel_RS_Indisponible) + Crlf + LoadResString(MajLogiciel_RS_Reessayer) +
                                      Crlf + LoadResString(MajLogiciel_RS_Merci);
  } else {
    texte = Format(LoadResString(MajLogiciel_RS_DnsInconnu_S), {hote}) + Crlf +
            LoadResString(MajLogiciel_RS_ContacterAdministrateur);
  }
  if (!ADetails.isEmpty()) texte += Crlf + Crlf + LoadResString(MajLogiciel_RS_Details) + Crlf + ADetails;
  return texte;
}

void TMAJAuto::DemanderUrlMaj() {
  QString demande;
  try {
    demande = DocumentDemande();
  } catch (const std::exception& e) {
    throw EExceptionCreationXmlDemande(LoadResString(MajLogiciel_RS_ErreurMaj) + Crlf + Crlf +
                                       LoadResString(MajLogiciel_RS_DemandeNonCreee) + Crlf + QString::fromUtf8(e.what()));
  }
  QString adresse = FUrlServiceWeb;
  if (adresse.isEmpty()) adresse = AdresseWsdl();
  if (adresse.isEmpty()) throw EExceptionMajAuto(Format(LoadResString(MajLogiciel_RS_SansWsdl_S), {NomFichierWsdlMaj}));
  const QUrl url = AdresseVerifiee(adresse);

  TRequeteMaj requete(url, QStringLiteral("POST"), TailleMaximaleReponseMaj);
  try {
    requete.Requete.Executer(EnveloppeDemande(FOptions.EspaceNoms, demande).toUtf8(),
                             QStringLiteral("Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"%1\"").arg(ActionSoap));
  } catch (const EExceptionWinhttp& e) {
    if (e.Code() == ErreurHttpReponseTropGrande) ReponseInvalide();
    throw EExceptionMauvaiseConnection(DiagnosticConnexion(e.Message()));
  }
  const QString statut = requete.Requete.StatutReponse();
  if (statut != QLatin1String("200") && statut != QLatin1String("500"))
    throw EExceptionMauvaiseConnection(DiagnosticConnexion(QStringLiteral("HTTP %1 %2").arg(statut, requete.Requete.StrStatutReponse())));
  const TReponseSoap soap = LireEnveloppe(requete.Requete.Reponse());
  if (soap.Faute)
    throw EExceptionMajAuto(LoadResString(MajLogiciel_RS_ErreurMaj) + Crlf + Crlf + LoadResString(MajLogiciel_RS_MessageServeur) +
                            soap.TexteFaute);
  if (statut != QLatin1String("200"))
    throw EExceptionMauvaiseConnection(DiagnosticConnexion(QStringLiteral("HTTP %1").arg(statut)));
  if (soap.Reponse.isEmpty()) return;

  QXmlStreamReader lecteur(soap.Reponse);
  bool racineVue = false;
  bool miseAJour = false;
  QList<uint8_t> numeros{0, 0, 0, 0};
  QString detail, adresseMaj, commerciale, date;
  int profondeur = 0;
  while (LireSansDtd(lecteur)) {
    if (lecteur.isStartElement()) {
      ++profondeur;
      if (!racineVue) {
        racineVue = true;
        miseAJour = lecteur.name() == QLatin1String("MiseAJour");
        continue;
      }
      if (!miseAJour || profondeur != 2) continue;
      const QString nom = lecteur.name().toString();
      const QString texte = lecteur.readElementText(QXmlStreamReader::IncludeChildElements);
      --profondeur;  // readElementText consumed the end
      if (nom == QLatin1String("URLDetailMAJ")) detail = texte;
      else if (nom == QLatin1String("URL")) adresseMaj = texte;
      else if (nom == QLatin1String("VersionCommerciale")) commerciale = texte;
      else if (nom == QLatin1String("DateMAJ")) date = texte;
      else if (nom == QLatin1String("Version")) numeros[0] = Nombre(texte);
      else if (nom == QLatin1String("SousVersion")) numeros[1] = Nombre(texte);
      else if (nom == QLatin1String("Release")) numeros[2] = Nombre(texte);
      else if (nom == QLatin1String("SousRelease")) numeros[3] = Nombre(texte);
    } else if (lecteur.isEndElement()) {
      --profondeur;
    }
  }
  if (lecteur.hasError() || !racineVue) ReponseInvalide();
  if (!miseAJour) return;
  FSWUrlDetailMAJ = detail.trimmed();
  FSWUrlMAJ = adresseMaj.trimmed();
  FSWVersionCommerciale = commerciale;
  FSWDateMAJ = date;
  FSWVersion = TypeVersion::Creer(numeros);
}

bool TMAJAuto::MiseAJourDue() const {
  if (FSWVersion.Numeros.isEmpty()) return false;
  const TIdentiteProduit info = IdentiteProduit();
  const TypeVersion& propre = info.Version;
  const bool egales = TypeVersion::Egal(FSWVersion, propre);
  if (egales && (FOptionsRecherche & (1u << MajOR_VersionSuperieure)) != 0) return false;
  const QString& composant = info.Composant;
  const QString& produit = info.Produit;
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

bool TMAJAuto::MettreAJour() {
  DemanderUrlMaj();
  const TIdentiteProduit info = IdentiteProduit();
  if (MiseAJourDue()) {
    if (!FFicheMAJAuto) {
      // No screen (a service): the installer is fetched and checked, never run.
      if (TelechargeLaVersion()) {
        FConserverFichier = true;
        Journaliser(Format(LoadResString(MajLogiciel_RS_ServiceNInstallePas_S), {FNomExecutable}));
      }
      return false;
    }
    TFicheSkinMAJAuto& fiche = *FFicheMAJAuto;
    fiche.LabelVersionDisponible->setText(LoadResString(FicheSkinMAJAuto_RS_VersionDisponible) + FSWVersionCommerciale +
                                          QStringLiteral("  ") + Versions234(FSWVersion));
    fiche.LabelDateMaj->setText(LoadResString(FicheSkinMAJAuto_RS_DateMaj) + FSWDateMAJ + FOptions.TexteSite);
    fiche.SetUrlDetail(FSWUrlDetailMAJ);
    const TModalResult resultat = fiche.ShowModal();
    if (FErreurClic) std::rethrow_exception(std::exchange(FErreurClic, nullptr));
    if (resultat == mrYes && FTelechargementOK) {
      const bool lance = LancerLInstallation();
      EcrireValeurSession(ValeurSessionMajAuto, fiche.CBAlerteMaj->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
      return lance;
    }
    return false;
  }
  if (!FFicheMAJAuto) return false;
  TFicheSkinMAJAuto& fiche = *FFicheMAJAuto;
  fiche.SetMode(TFicheSkinMAJAuto::ModeAucuneMiseAJour);
  if (FSWVersionCommerciale.isEmpty()) FSWVersionCommerciale = LoadResString(MajLogiciel_RS_VersionInconnue);
  fiche.LabelVersionDisponible->setText(LoadResString(MajLogiciel_RS_DejaDerniere) + QStringLiteral(" ") +
                                        info.Produit + QStringLiteral(" ") + QString::number(info.Annee) +
                                        QStringLiteral("  ") + Versions234(FVersion));
  if (!FLancement && fiche.ShowModal() == mrYes)
    EcrireValeurSession(ValeurSessionMajAuto, fiche.CBAlerteMaj->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
  return false;
}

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
  try {
    if (TelechargeLaVersion()) {
      fiche.BtnFermer->OnClick = [this](QObject*) { FFicheMAJAuto->Terminer(mrYes); };
      FTelechargementOK = true;
    } else {
      fiche.TelechargementEchoue();
    }
  } catch (...) {
    // Raised again once the form's modal run is over, outside the event handling.
    FErreurClic = std::current_exception();
    fiche.Terminer(mrCancel);
  }
}

void TMAJAuto::OnMouseUpAlerteMaj() {
  EcrireValeurSession(ValeurSessionMajAuto,
                      FFicheMAJAuto->CBAlerteMaj->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TMAJAuto::TelechargeLaVersion() {
  if (!QDir(QDir::tempPath()).exists())
    throw EExceptionMajAuto(LoadResString(MajLogiciel_RS_ErreurMaj) + Crlf + Crlf + LoadResString(MajLogiciel_RS_DossierTemporaire));
  if (FDossierTelechargement.isEmpty()) {
    QTemporaryDir dossier(QDir(QDir::tempPath()).filePath(QStringLiteral("MajRelais-XXXXXX")));
    if (!dossier.isValid())
      throw EExceptionMajAuto(LoadResString(MajLogiciel_RS_ErreurMaj) + Crlf + Crlf + LoadResString(MajLogiciel_RS_FichierGuid));
    dossier.setAutoRemove(false);  // removed by the destructor unless a good file is kept
    FDossierTelechargement = dossier.path();
  }
  FNomExecutable = QDir(FDossierTelechargement).filePath(QStringLiteral("Setup_") + QUuid::createUuid().toString(QUuid::WithBraces) +
                                                         QStringLiteral(".exe"));
  if (FFicheMAJAuto) FFicheMAJAuto->TelechargementDebute();
  bool bon = false;
  try {
    bon = TelechargerEtVerifier();
  } catch (const Exception& e) {
    QFile::remove(FNomExecutable);
    Journaliser(e.Message());
    if (FFicheMAJAuto) FFicheMAJAuto->TelechargementEchoue();
    throw EExceptionEchecTelech(LoadResString(MajLogiciel_RS_EchecTelechargement));
  }
  if (!bon) {
    QFile::remove(FNomExecutable);
    return false;
  }
  FTelechargementOK = true;
  if (FFicheMAJAuto) FFicheMAJAuto->TelechargementTermine();
  return true;
}

bool TMAJAuto::TelechargerEtVerifier() {
  const QUrl url = AdresseVerifiee(FSWUrlMAJ);
  const QUrl urlSignature = AdresseVerifiee(FSWUrlMAJ + QStringLiteral(".sig"));
  {
    QFile fichier(FNomExecutable);
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly))
      throw EExceptionMajAuto(LoadResString(MajLogiciel_RS_FichierGuid));
    fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TRequeteMaj requete(url, QStringLiteral("GET"), FOptions.TailleMaximaleInstalleur);
    QPointer<TFicheSkinMAJAuto> fiche = FFicheMAJAuto.get();
    requete.Requete.DefinirProgression([fiche](qint64 recus, qint64 annonces) {
      if (fiche == nullptr) return;
      // Progress reaches the form as a posted notification, handled by the event loop.
      QMetaObject::invokeMethod(
          fiche.data(), [fiche, recus, annonces] {
            if (fiche != nullptr) fiche->TelechargementProgresse(recus, annonces);
          },
          Qt::QueuedConnection);
    });
    requete.Requete.ExecuterVersFlux(fichier);
    if (requete.Requete.StatutReponse() != QLatin1String("200") || !fichier.flush())
      throw EExceptionMajAuto(QStringLiteral("HTTP %1 %2").arg(requete.Requete.StatutReponse(), UrlSansIdentifiants(url)));
  }
  QByteArray signature;
  {
    TRequeteMaj requete(urlSignature, QStringLiteral("GET"), TailleSignature);
    try {
      requete.Requete.Executer();
    } catch (const EExceptionWinhttp& e) {
      if (e.Code() != ErreurHttpReponseTropGrande) throw;
    }
    if (requete.Requete.StatutReponse() == QLatin1String("200")) signature = requete.Requete.Reponse();
  }
  if (!SignatureEd25519Valide(FNomExecutable, signature, FOptions.ClePublique)) {
    Journaliser(Format(LoadResString(MajLogiciel_RS_SignatureInvalide_S), {UrlSansIdentifiants(url)}),
                LoadResString(I_JournalEvenements_RS_PrioriteEchecSecurite));
    return false;
  }
  return QFileInfo::exists(FNomExecutable);
}

QString TMAJAuto::ParametresInstallation() {
  QString dossier = QCoreApplication::applicationDirPath();
  if (!dossier.endsWith(u'/')) dossier += u'/';
  return QStringLiteral("silencieux;") + dossier + u';' + QString::number(QCoreApplication::applicationPid()) + u';';
}

bool TMAJAuto::LancerLInstallation() {
  if (RelaisEnService()) {
    FConserverFichier = true;
    Journaliser(Format(LoadResString(MajLogiciel_RS_ServiceNInstallePas_S), {FNomExecutable}));
    return false;
  }
  QStringList arguments = QProcess::splitCommand(FOptions.CommandeInstallation);
  if (arguments.isEmpty()) {
    FConserverFichier = true;
    Journaliser(Format(LoadResString(MajLogiciel_RS_SansCommande_S), {FNomExecutable}));
    return false;
  }
  const QString programme = arguments.takeFirst();
  arguments << FNomExecutable << ParametresInstallation();
  if (!QProcess::startDetached(programme, arguments, QCoreApplication::applicationDirPath()))
    throw EExceptionEchecTelech(LoadResString(MajLogiciel_RS_EchecInstallation));
  FConserverFichier = true;  // the installer reads it after the relay has ended
  if (FOptions.TimerSleep > 0) QThread::msleep(static_cast<unsigned long>(FOptions.TimerSleep));
  return true;
}

// ---------------------------------------------------------------------------------------------

bool SignatureEd25519Valide(const QString& AFichier, const QByteArray& ASignature, const QByteArray& AClePubliquePem) {
  if (ASignature.size() != TailleSignature || AClePubliquePem.isEmpty()) return false;
  QFile fichier(AFichier);
  if (!fichier.open(QIODevice::ReadOnly)) return false;
  const qint64 taille = fichier.size();
  const uchar* octets = taille > 0 ? fichier.map(0, taille) : nullptr;
  if (taille > 0 && octets == nullptr) return false;
  static const unsigned char vide = 0;
  BIO* bio = BIO_new_mem_buf(AClePubliquePem.constData(), static_cast<int>(AClePubliquePem.size()));
  EVP_PKEY* cle = bio != nullptr ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  bool valide = false;
  if (cle != nullptr && EVP_PKEY_id(cle) == EVP_PKEY_ED25519) {
    EVP_MD_CTX* contexte = EVP_MD_CTX_new();
    if (contexte != nullptr && EVP_DigestVerifyInit(contexte, nullptr, nullptr, nullptr, cle) == 1)
      valide = EVP_DigestVerify(contexte, reinterpret_cast<const unsigned char*>(ASignature.constData()),
                                static_cast<size_t>(ASignature.size()), octets != nullptr ? octets : &vide,
                                static_cast<size_t>(taille)) == 1;
    EVP_MD_CTX_free(contexte);
  }
  EVP_PKEY_free(cle);
  return valide;
}
