#include "foundation/http/ClientHttp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>

#include "foundation/text/KrFormat.h"
#include "foundation/time/Minuterie.h"

KR_RESOURCESTRING(ClientHttp_RS_DelaiConnexionDepasse, "Le serveur n'a pas répondu dans le délai imparti.");
KR_RESOURCESTRING(ClientHttp_RS_DelaiTransfertDepasse,
                  "Aucune donnée n'a été échangée avec le serveur dans le délai imparti.");
KR_RESOURCESTRING(ClientHttp_RS_ReponseTropGrande_D, "La réponse dépasse la taille autorisée (%d octets).");
KR_RESOURCESTRING(ClientHttp_RS_RedirectionRefusee_S, "Redirection refusée vers %s");
KR_RESOURCESTRING(ClientHttp_RS_TropDeRedirections, "Trop de redirections.");
KR_RESOURCESTRING(ClientHttp_RS_EcritureReponse_S, "Écriture de la réponse impossible : %s");
KR_RESOURCESTRING(ClientHttp_RS_AdresseInvalide, "Adresse invalide.");
KR_RESOURCESTRING(ClientHttp_RS_CertificatIllisible_S, "Certificat client illisible : %s");
KR_RESOURCESTRING(ClientHttp_RS_CleIllisible_S, "Clé privée du certificat client illisible : %s");

namespace {

constexpr qsizetype TailleTamponEntete = 500;  // a value must fit with its terminator

TParametresHttp& ParametresEnVigueur() {
  static TParametresHttp parametres;
  return parametres;
}

// "scheme://user:password@" -> "scheme://": the authority ends at the first "/", "?" or "#".
QString MasquerIdentifiants(const QString& texte) {
  static const QRegularExpression motif(QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)[^/?#\s]*@)"));
  QString r = texte;
  r.replace(motif, QStringLiteral("\\1"));
  return r;
}

uint32_t CodeDe(QNetworkReply::NetworkError erreur) {
  switch (erreur) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
      return ErreurHttpConnexionImpossible;
    case QNetworkReply::RemoteHostClosedError:
      return ErreurHttpConnexionInterrompue;
    case QNetworkReply::HostNotFoundError:
      return ErreurHttpNomNonResolu;
    case QNetworkReply::TimeoutError:
      return ErreurHttpDelaiDepasse;
    case QNetworkReply::OperationCanceledError:
      return ErreurHttpOperationAnnulee;
    case QNetworkReply::SslHandshakeFailedError:
      return ErreurHttpEchecSecurite;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
      return ErreurHttpProxyIntrouvable;
    case QNetworkReply::ProtocolUnknownError:
      return ErreurHttpSchemaInconnu;
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
      return ErreurHttpReponseInvalide;
    default:
      return ErreurHttpInterne;
  }
}

bool EstCaractereJeton(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// "Nom: valeur" lines separated by CR LF or LF; empty lines are skipped. A line without a
// name, a name that is not a token, or a control character in a value is refused.
QList<QPair<QByteArray, QByteArray>> LireLignesEntete(const QString& texte) {
  QList<QPair<QByteArray, QByteArray>> r;
  for (QString ligne : texte.split(u'\n')) {
    if (ligne.endsWith(u'\r')) ligne.chop(1);
    if (ligne.trimmed().isEmpty()) continue;
    const qsizetype p = ligne.indexOf(u':');
    if (p <= 0) throw EExceptionWinhttp(ErreurHttpEnteteInvalide);
    const QString nom = ligne.left(p);
    const QString valeur = ligne.mid(p + 1).trimmed();
    for (const QChar c : nom)
      if (c.unicode() >= 0x80 || !EstCaractereJeton(static_cast<char>(c.unicode())))
        throw EExceptionWinhttp(ErreurHttpEnteteInvalide);
    for (const QChar c : valeur)
      if (c.unicode() < 0x20 && c != u'\t') throw EExceptionWinhttp(ErreurHttpEnteteInvalide);
    r.append({nom.toLatin1(), valeur.toUtf8()});
  }
  return r;
}

void RetirerEntete(QList<QPair<QByteArray, QByteArray>>& entetes, QByteArrayView nom) {
  entetes.removeIf([nom](const QPair<QByteArray, QByteArray>& e) { return e.first.compare(nom, Qt::CaseInsensitive) == 0; });
}

QString AgentUtilisateur() {
  if (QCoreApplication::instance() == nullptr) return QStringLiteral("VELIMAR");
  const QString nom = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  return nom.isEmpty() ? QStringLiteral("VELIMAR") : nom;
}

bool EstRedirection(int statut) {
  return statut == 301 || statut == 302 || statut == 303 || statut == 307 || statut == 308;
}

bool MemeOrigine(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

QString Borne(const QString& valeur) { return valeur.size() >= TailleTamponEntete ? QString() : valeur; }

struct TSuppressionDifferee {
  void operator()(QNetworkReply* r) const {
    if (r != nullptr) r->deleteLater();
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// EExceptionWinhttp

EExceptionWinhttp::EExceptionWinhttp(uint32_t ACode) : EExceptionWinhttp(ACode, QString()) {}

EExceptionWinhttp::EExceptionWinhttp(uint32_t ACode, const QString& ATexte) : FCode(ACode) {
  if (ACode == 0) {
    DefinirMessage(LoadResString(ClientHttp_RS_EchecWinhttp));
    return;
  }
  const QString texte = ATexte.isEmpty() ? TexteCode(ACode) : MasquerIdentifiants(ATexte);
  DefinirMessage(Format(LoadResString(ClientHttp_RS_EchecWinhttp_DS), {static_cast<uint>(ACode), texte}));
}

QString EExceptionWinhttp::TexteCode(uint32_t ACode) {
  switch (ACode) {
    case 0:
      return {};
    case ErreurHttpEnteteInvalide:
      return LoadResString(ClientHttp_RS_WinHttpInvalidHeader);
    case ErreurHttpProxyIntrouvable:
      return LoadResString(ClientHttp_RS_WinHttpAutoProxyServiceError);
    case ErreurHttpCertificatSansCle:
      return LoadResString(ClientHttp_RS_WinHttpClientCertNoPrivateKey);
    case ErreurHttpCertificatCleInaccessible:
      return LoadResString(ClientHttp_RS_WinHttpClientCertNoAccessPrivateKey);
    case ErreurHttpUrlInvalide:
      return LoadResString(ClientHttp_RS_AdresseInvalide);
    default:
      return LoadResString(ClientHttp_RS_AutreErreurWinHttp);
  }
}

// ---------------------------------------------------------------------------------------------

const TParametresHttp& ParametresHttp() { return ParametresEnVigueur(); }

void DefinirParametresHttp(const TParametresHttp& AParametres) { ParametresEnVigueur() = AParametres; }

QString UrlSansIdentifiants(const QUrl& AUrl) {
  return MasquerIdentifiants(AUrl.toString(QUrl::RemoveUserInfo));
}

QString UrlSansIdentifiants(const QString& AUrl) { return MasquerIdentifiants(AUrl); }

// ---------------------------------------------------------------------------------------------
// TClientHttp

TClientHttp::TClientHttp(const QString& AServeur, uint16_t APortIp)
    : FServeur(AServeur), FPortIp(APortIp), FGestionnaire(std::make_unique<QNetworkAccessManager>()) {}

TClientHttp::~TClientHttp() = default;

// ---------------------------------------------------------------------------------------------
// TRequeteHttp

TRequeteHttp::TRequeteHttp(TClientHttp& AClientHttp, const QString& AMethode, const QString& AParamUrl, bool AHttps)
    : FClient(AClientHttp), FMethode(AMethode.toLatin1()) {
  QString chemin = AParamUrl;
  QString requete;
  const qsizetype p = chemin.indexOf(u'?');
  if (p >= 0) {
    requete = chemin.mid(p + 1);
    chemin.truncate(p);
  }
  if (!chemin.startsWith(u'/')) chemin.prepend(u'/');
  FUrl.setScheme(AHttps ? QStringLiteral("https") : QStringLiteral("http"));
  FUrl.setHost(AClientHttp.Serveur(), QUrl::StrictMode);
  FUrl.setPort(AClientHttp.PortIp());
  FUrl.setPath(chemin, QUrl::TolerantMode);
  if (p >= 0) FUrl.setQuery(requete, QUrl::TolerantMode);
}

TRequeteHttp::~TRequeteHttp() = default;

void TRequeteHttp::Executer(const QByteArray& ACorps, const QString& AEntetes) { Envoyer(ACorps, AEntetes, nullptr); }

void TRequeteHttp::ExecuterVersFlux(QIODevice& ADestination, const QByteArray& ACorps, const QString& AEntetes) {
  Envoyer(ACorps, AEntetes, &ADestination);
}

void TRequeteHttp::AjouterCertificatClient(const QString& AFichierCertificat, const QString& AFichierCle,
                                           const QByteArray& APhraseCle) {
  const auto lire = [](const QString& chemin, QByteArray& octets) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return false;
    octets = f.read(1024 * 1024);  // PEM files of a few kilobytes
    return true;
  };
  QByteArray pem;
  QSslCertificate certificat;
  if (lire(AFichierCertificat, pem)) certificat = QSslCertificate(pem, QSsl::Pem);
  if (certificat.isNull())
    throw EExceptionWinhttp(ErreurHttpEchecSecurite, Format(LoadResString(ClientHttp_RS_CertificatIllisible_S),
                                                            {QFileInfo(AFichierCertificat).fileName()}));
  QSslKey cle;
  if (lire(AFichierCle, pem))
    for (const QSsl::KeyAlgorithm algorithme : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
      cle = QSslKey(pem, algorithme, QSsl::Pem, QSsl::PrivateKey, APhraseCle);
      if (!cle.isNull()) break;
    }
  if (cle.isNull())
    throw EExceptionWinhttp(ErreurHttpCertificatSansCle,
                            Format(LoadResString(ClientHttp_RS_CleIllisible_S), {QFileInfo(AFichierCle).fileName()}));
  FCertificatClient = certificat;
  FCleClient = cle;
}

void TRequeteHttp::Envoyer(const QByteArray& corps, const QString& entetesTexte, QIODevice* destination) {
  FReponse.clear();
  FStatut = 0;
  FTexteStatut.clear();
  FEntetesReponse.clear();
  QList<QPair<QByteArray, QByteArray>> entetes = LireLignesEntete(entetesTexte);
  TParametresHttp parametres = ParametresHttp();
  // A cap of this request's own holds for a stream too.
  const bool plafondFlux = FLimites.TailleMaximaleReponse >= 0;
  if (plafondFlux) parametres.TailleMaximaleReponse = FLimites.TailleMaximaleReponse;
  if (FLimites.RedirectionsMaximales >= 0) parametres.RedirectionsMaximales = FLimites.RedirectionsMaximales;
  const qint64 plafond = parametres.TailleMaximaleReponse;
  if (!FUrl.isValid() || FUrl.host().isEmpty() || FMethode.isEmpty())
    throw EExceptionWinhttp(ErreurHttpUrlInvalide);

  QUrl url = FUrl;
  QByteArray methode = FMethode;
  QByteArray corpsEnvoye = corps;
  for (int saut = 0;; ++saut) {
    QNetworkRequest demande(url);
    demande.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    demande.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    demande.setHeader(QNetworkRequest::UserAgentHeader, AgentUtilisateur());
    for (const auto& [nom, valeur] : entetes) demande.setRawHeader(nom, valeur);
    if (!FCertificatClient.isNull()) {
      QSslConfiguration tls = demande.sslConfiguration();
      tls.setLocalCertificate(FCertificatClient);
      tls.setPrivateKey(FCleClient);
      demande.setSslConfiguration(tls);
    }
    std::unique_ptr<QNetworkReply, TSuppressionDifferee> reponse(
        FClient.Gestionnaire().sendCustomRequest(demande, methode, corpsEnvoye));

    uint32_t codeEchec = 0;
    QString texteEchec;
    // The connection time-out runs until the server is first heard from: the request body
    // taken in (QtNetwork tells when a request with a body has been sent, not when a bodiless
    // one has), or the first bytes of the answer. The transfer time-out runs from then on.
    bool entendu = false;
    bool redirection = false;
    qint64 recus = 0;
    qint64 annonces = -1;
    QEventLoop boucle;
    TMinuterie delaiConnexion;
    TMinuterie delaiTransfert;
    const auto abandonner = [&](uint32_t code, const QString& texte) {
      if (codeEchec != 0) return;
      codeEchec = code;
      texteEchec = texte;
      delaiConnexion.Arreter();
      delaiTransfert.Arreter();
      reponse->abort();
    };
    const auto activite = [&] {
      if (codeEchec != 0) return;
      if (!entendu) {
        entendu = true;
        delaiConnexion.Arreter();
      }
      delaiTransfert.Demarrer(parametres.DelaiTransfertMs, false);
    };
    const auto lire = [&] {
      if (codeEchec != 0) return;
      const QByteArray morceau = reponse->readAll();
      if (morceau.isEmpty() || redirection) return;  // a redirection's body is not kept
      recus += morceau.size();
      if ((destination == nullptr || plafondFlux) && recus > plafond) {
        abandonner(ErreurHttpReponseTropGrande,
                   Format(LoadResString(ClientHttp_RS_ReponseTropGrande_D), {static_cast<qlonglong>(plafond)}));
      } else if (destination != nullptr) {
        if (destination->write(morceau) != morceau.size())
          abandonner(ErreurHttpInterne,
                     Format(LoadResString(ClientHttp_RS_EcritureReponse_S), {destination->errorString()}));
      } else {
        FReponse += morceau;
      }
      if (codeEchec == 0 && FProgression) FProgression(recus, annonces);
    };
    delaiConnexion.SurEcheance.Add({{}, [&](TMinuterie*) {
                                      abandonner(ErreurHttpDelaiDepasse, LoadResString(ClientHttp_RS_DelaiConnexionDepasse));
                                    }});
    delaiTransfert.SurEcheance.Add({{}, [&](TMinuterie*) {
                                      abandonner(ErreurHttpDelaiDepasse, LoadResString(ClientHttp_RS_DelaiTransfertDepasse));
                                    }});
    QNetworkReply* r = reponse.get();
    QObject::connect(r, &QNetworkReply::requestSent, &boucle, activite);
    QObject::connect(r, &QNetworkReply::uploadProgress, &boucle, [&](qint64 envoyes, qint64) {
      if (envoyes > 0) activite();
    });
    QObject::connect(r, &QNetworkReply::downloadProgress, &boucle, [&](qint64, qint64) { activite(); });
    QObject::connect(r, &QNetworkReply::metaDataChanged, &boucle, [&] {
      activite();
      const int statut = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      redirection = EstRedirection(statut) && r->hasRawHeader("Location");
      if (redirection) return;
      bool ok = false;
      const qint64 annonce = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
      if (ok) annonces = annonce;
      if (ok && annonce > plafond && (destination == nullptr || plafondFlux))
        abandonner(ErreurHttpReponseTropGrande,
                   Format(LoadResString(ClientHttp_RS_ReponseTropGrande_D), {static_cast<qlonglong>(plafond)}));
    });
    QObject::connect(r, &QNetworkReply::readyRead, &boucle, [&] {
      activite();
      lire();
    });
    QObject::connect(r, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
    delaiConnexion.Demarrer(parametres.DelaiConnexionMs, false);
    if (!r->isFinished()) boucle.exec(QEventLoop::ExcludeUserInputEvents);
    delaiConnexion.Arreter();
    delaiTransfert.Arreter();
    lire();  // what arrived with the end
    if (codeEchec != 0) throw EExceptionWinhttp(codeEchec, texteEchec);

    const QVariant statut = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statut.isValid()) {
      const QString texte = r->errorString();
      throw EExceptionWinhttp(CodeDe(r->error()), texte.isEmpty() ? QString() : texte);
    }
    // A status came, but the transfer broke off (the connection closed before the announced
    // end, a malformed chunk): the body is incomplete, a failure whatever the status says.
    const QNetworkReply::NetworkError erreur = r->error();
    if ((erreur > QNetworkReply::NoError && erreur < QNetworkReply::ProxyConnectionRefusedError) ||
        (erreur >= QNetworkReply::ProtocolUnknownError && erreur <= QNetworkReply::ProtocolFailure))
      throw EExceptionWinhttp(CodeDe(erreur), r->errorString());
    FStatut = statut.toInt();
    FTexteStatut = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    FEntetesReponse = r->rawHeaderPairs();
    if (!(EstRedirection(FStatut) && r->hasRawHeader("Location"))) return;

    // Redirection: to http or https only, never down from https, at most the limit.
    QUrl cible = url.resolved(QUrl::fromEncoded(r->rawHeader("Location"), QUrl::TolerantMode));
    const QString schema = cible.scheme().toLower();
    if (!cible.isValid() || (schema != QLatin1String("http") && schema != QLatin1String("https")) ||
        (url.scheme() == QLatin1String("https") && schema != QLatin1String("https")))
      throw EExceptionWinhttp(ErreurHttpRedirectionImpossible,
                              Format(LoadResString(ClientHttp_RS_RedirectionRefusee_S), {UrlSansIdentifiants(cible)}));
    if (FLimites.RedirectionsMemeOrigine && !MemeOrigine(url, cible))
      throw EExceptionWinhttp(ErreurHttpRedirectionImpossible,
                              Format(LoadResString(ClientHttp_RS_RedirectionRefusee_S), {UrlSansIdentifiants(cible)}));
    if (saut >= parametres.RedirectionsMaximales)
      throw EExceptionWinhttp(ErreurHttpRedirectionImpossible, LoadResString(ClientHttp_RS_TropDeRedirections));
    cible.setUserInfo(QString());  // credentials come only from the caller's header lines
    if (!MemeOrigine(url, cible)) RetirerEntete(entetes, "Authorization");
    if (FStatut == 303 || ((FStatut == 301 || FStatut == 302) && methode == "POST")) {
      methode = "GET";
      corpsEnvoye.clear();
      RetirerEntete(entetes, "Content-Type");
      RetirerEntete(entetes, "Content-Length");
      RetirerEntete(entetes, "SOAPAction");
    }
    FStatut = 0;
    FTexteStatut.clear();
    FEntetesReponse.clear();
    FReponse.clear();
    url = cible;
  }
}

QString TRequeteHttp::LireEntete(uint32_t ACode) const {
  switch (ACode) {
    case EnteteCodeStatut:
      return FStatut == 0 ? QString() : QString::number(FStatut);
    case EnteteTexteStatut:
      return Borne(QString::fromLatin1(FTexteStatut));
    case EnteteTypeContenu:
      return LireEntete(QStringLiteral("Content-Type"));
    default:
      return {};
  }
}

QString TRequeteHttp::LireEntete(const QString& ANom) const {
  const QByteArray nom = ANom.toLatin1();
  for (const auto& [n, v] : FEntetesReponse)
    if (n.compare(nom, Qt::CaseInsensitive) == 0) return Borne(QString::fromLatin1(v));
  return {};
}
