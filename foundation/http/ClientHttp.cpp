/*
 * Sends http and https requests through QtNetwork, with time-outs, size caps, redirections and
 * client certificates under this code's own rules. TRequeteHttp builds the address and holds the
 * result; for each send it creates a TEchange, which turns the reply's signals and two timers into
 * one ending. That ending is recorded by TRequeteHttp::Terminer and announced later from the event
 * loop. With an IAttenteRetourAsynchrone the caller is told through Signaler; without one, Envoyer
 * runs a local event loop and raises the failure itself. Shared settings are copied when an
 * exchange is created.
 */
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
KR_RESOURCESTRING(ClientHttp_RS_SynchroneInterdite,
                  "Requête http synchrone refusée : des extrémités réseau sont actives.");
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

// Errors without a case of their own, NoError included, come out as ErreurHttpInterne.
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

// The characters HTTP allows in a header name; space and ":" are not among them.
bool EstCaractereJeton(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// "Nom: valeur" lines separated by CR LF or LF; empty lines are skipped. A line without a
// name, a name that is not a token, or a control character in a value is refused.
QList<QPair<QByteArray, QByteArray>> LireLignesEntete(const QString& texte) {
  QList<QPair<QByteArray, QByteArray>> r;
  for (QString ligne : texte.split(u'\n')) {
    // After the split on LF, a CR LF line still ends with its CR.
    if (ligne.endsWith(u'\r')) ligne.chop(1);
    if (ligne.trimmed().isEmpty()) continue;
    const qsizetype p = ligne.indexOf(u':');
    // Refuses a line without ":" (-1) and one that starts with it (0). The first ":" separates, so
    // "X-A: b:c" gives the value "b:c".
    if (p <= 0) throw EExceptionWinhttp(ErreurHttpEnteteInvalide);
    const QString nom = ligne.left(p);
    const QString valeur = ligne.mid(p + 1).trimmed();
    // The name is not trimmed, so a space before the ":" is refused. Testing for 0x80 first keeps
    // the cast to char from folding a wider character onto an allowed one.
    for (const QChar c : nom)
      if (c.unicode() >= 0x80 || !EstCaractereJeton(static_cast<char>(c.unicode())))
        throw EExceptionWinhttp(ErreurHttpEnteteInvalide);
    // Tab is the one control character below 0x20 let through; a CR left inside the line is
    // refused here.
    for (const QChar c : valeur)
      if (c.unicode() < 0x20 && c != u'\t') throw EExceptionWinhttp(ErreurHttpEnteteInvalide);
    r.append({nom.toLatin1(), valeur.toUtf8()});
  }
  return r;
}

void RetirerEntete(QList<QPair<QByteArray, QByteArray>>& entetes, QByteArrayView nom) {
  // Removes all entries of that name, whatever their case.
  entetes.removeIf([nom](const QPair<QByteArray, QByteArray>& e) { return e.first.compare(nom, Qt::CaseInsensitive) == 0; });
}

QString AgentUtilisateur() {
  // The file path is known to Qt once an application object exists; without one the fixed name is
  // used.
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

// 499 characters pass; from 500 on the answer is an empty string, which a caller cannot tell from
// a missing header.
QString Borne(const QString& valeur) { return valeur.size() >= TailleTamponEntete ? QString() : valeur; }

// The reply is often released from inside one of its own signals, where an immediate delete would
// destroy the object still emitting.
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
  // Code 0 has a general message without number or detail; for other codes the caller's text wins
  // over the standard one and has its credentials masked.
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

// An exchange already created keeps its own copy of the settings, through its redirections too;
// the new values apply from the next send.
void DefinirParametresHttp(const TParametresHttp& AParametres) { ParametresEnVigueur() = AParametres; }

QString UrlSansIdentifiants(const QUrl& AUrl) {
  return MasquerIdentifiants(AUrl.toString(QUrl::RemoveUserInfo));
}

QString UrlSansIdentifiants(const QString& AUrl) { return MasquerIdentifiants(AUrl); }

// ---------------------------------------------------------------------------------------------

namespace {
// A count rather than a flag, so that guards can nest: with two alive, destroying one leaves 1 and
// synchronous requests stay refused.
int& NombreInterdictions() {
  static int n = 0;
  return n;
}
}  // namespace

TInterdictionRequetesSynchrones::TInterdictionRequetesSynchrones() { ++NombreInterdictions(); }
TInterdictionRequetesSynchrones::~TInterdictionRequetesSynchrones() { --NombreInterdictions(); }
bool RequetesSynchronesInterdites() { return NombreInterdictions() > 0; }

// ---------------------------------------------------------------------------------------------
// TClientHttp

TClientHttp::TClientHttp(const QString& AServeur, uint16_t APortIp, IPtr<IAttenteRetourAsynchrone> AAttente)
    : FServeur(AServeur),
      FPortIp(APortIp),
      FAttente(std::move(AAttente)),
      FGestionnaire(std::make_unique<QNetworkAccessManager>()) {}

TClientHttp::~TClientHttp() = default;

// ---------------------------------------------------------------------------------------------
// TRequeteHttp::TEchange: one request with its redirections, driven by the reply's signals and
// the two timers; it ends by TRequeteHttp::Terminer, from the event loop.

class TRequeteHttp::TEchange {
 public:
  TEchange(TRequeteHttp& requete, QList<QPair<QByteArray, QByteArray>> entetes, const QByteArray& corps,
           QIODevice* destination)
      : FRequete(requete),
        FDestination(destination),
        FEntetes(std::move(entetes)),
        FUrl(requete.FUrl),
        FMethode(requete.FMethode),
        FCorps(corps) {
    // A copy, so that the limits stay the same during the whole exchange. A negative limit in
    // FLimites means none was set and the shared value holds; 0 redirections is a real limit and
    // refuses the first one.
    FParametres = ParametresHttp();
    // A cap of this request's own holds for a stream too.
    FPlafondFlux = requete.FLimites.TailleMaximaleReponse >= 0;
    if (FPlafondFlux) FParametres.TailleMaximaleReponse = requete.FLimites.TailleMaximaleReponse;
    if (requete.FLimites.RedirectionsMaximales >= 0)
      FParametres.RedirectionsMaximales = requete.FLimites.RedirectionsMaximales;
    // Both time-outs give the same code and differ in their text.
    FDelaiConnexion.SurEcheance.Add({{}, [this](TMinuterie*) {
                                       Abandonner(ErreurHttpDelaiDepasse, LoadResString(ClientHttp_RS_DelaiConnexionDepasse));
                                     }});
    FDelaiTransfert.SurEcheance.Add({{}, [this](TMinuterie*) {
                                       Abandonner(ErreurHttpDelaiDepasse, LoadResString(ClientHttp_RS_DelaiTransfertDepasse));
                                     }});
  }
  ~TEchange() {
    FDelaiConnexion.Arreter();
    FDelaiTransfert.Arreter();
    if (FReponse) {
      // Disconnected before abort, which emits finished at once and would otherwise call Fin on an
      // object being destroyed.
      QObject::disconnect(FReponse.get(), nullptr, &FContexte, nullptr);
      FReponse->abort();
    }
  }
  Q_DISABLE_COPY_MOVE(TEchange)

  void Lancer() {
    QNetworkRequest demande(FUrl);
    // QtNetwork must not follow redirections by itself: Fin checks the target and decides which
    // headers, method and body go on.
    demande.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    demande.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    demande.setHeader(QNetworkRequest::UserAgentHeader, AgentUtilisateur());
    // Set after the defaults, so a caller's User-Agent line replaces the one above. When a name is
    // repeated, the last line wins.
    for (const auto& [nom, valeur] : FEntetes) demande.setRawHeader(nom, valeur);
    if (!FRequete.FCertificatClient.isNull()) {
      QSslConfiguration tls = demande.sslConfiguration();
      tls.setLocalCertificate(FRequete.FCertificatClient);
      tls.setPrivateKey(FRequete.FCleClient);
      demande.setSslConfiguration(tls);
    }
    // Lancer runs again for each redirection followed, so the counters of the previous reply start
    // over. FSaut is left alone, since it counts across the whole exchange.
    FEntendu = false;
    FRedirection = false;
    FRecus = 0;
    FAnnonces = -1;
    // Replacing the pointer hands the previous reply, if there was one, to deleteLater.
    FReponse.reset(FRequete.FClient.Gestionnaire().sendCustomRequest(demande, FMethode, FCorps));
    QNetworkReply* r = FReponse.get();
    // The connection time-out runs until the server is first heard from: the request body
    // taken in (QtNetwork tells when a request with a body has been sent, not when a bodiless
    // one has), or the first bytes of the answer. The transfer time-out runs from then on.
    QObject::connect(r, &QNetworkReply::requestSent, &FContexte, [this] { Activite(); });
    QObject::connect(r, &QNetworkReply::uploadProgress, &FContexte, [this](qint64 envoyes, qint64) {
      if (envoyes > 0) Activite();
    });
    QObject::connect(r, &QNetworkReply::downloadProgress, &FContexte, [this](qint64, qint64) { Activite(); });
    QObject::connect(r, &QNetworkReply::metaDataChanged, &FContexte, [this, r] {
      Activite();
      const int statut = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      // Known before the body arrives, so that Lire can discard it and the size check below is
      // skipped.
      FRedirection = EstRedirection(statut) && r->hasRawHeader("Location");
      if (FRedirection) return;
      bool ok = false;
      const qint64 annonce = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
      // Without a usable Content-Length, FAnnonces stays at -1 and the progress callbacks receive
      // that value.
      if (ok) FAnnonces = annonce;
      // Refuses on the announced length, before the body is taken in. The shared cap protects the
      // answer held in memory; a stream is bound just by a cap set on the request itself.
      if (ok && annonce > Plafond() && (FDestination == nullptr || FPlafondFlux)) TropGrande();
    });
    QObject::connect(r, &QNetworkReply::readyRead, &FContexte, [this] {
      Activite();
      Lire();
    });
    QObject::connect(r, &QNetworkReply::finished, &FContexte, [this] { Fin(); });
    // Each hop gets the full connection delay again.
    FDelaiConnexion.Demarrer(FParametres.DelaiConnexionMs, false);
  }

 private:
  [[nodiscard]] qint64 Plafond() const { return FParametres.TailleMaximaleReponse; }

  void Abandonner(uint32_t code, const QString& texte) {
    // The first failure is kept; a later one, or one caused by the abort itself, does not replace
    // it.
    if (FCodeEchec != 0) return;
    // Recorded before abort, because Fin runs inside it and must find this code instead of
    // reporting a cancelled operation.
    FCodeEchec = code;
    FTexteEchec = texte;
    FDelaiConnexion.Arreter();
    FDelaiTransfert.Arreter();
    FReponse->abort();  // finished comes at once: Fin
  }
  void TropGrande() {
    Abandonner(ErreurHttpReponseTropGrande,
               Format(LoadResString(ClientHttp_RS_ReponseTropGrande_D), {static_cast<qlonglong>(Plafond())}));
  }
  void Activite() {
    // After a failure the transfer timer must not be started again.
    if (FCodeEchec != 0) return;
    if (!FEntendu) {
      FEntendu = true;
      FDelaiConnexion.Arreter();
    }
    // Started again at each sign of life, so it limits silence and not the total duration: a long
    // download passes as long as data keeps coming.
    FDelaiTransfert.Demarrer(FParametres.DelaiTransfertMs, false);
  }
  void Lire() {
    if (FCodeEchec != 0) return;
    // Read even for a redirection, which empties the reply's buffer of a body nobody wants.
    const QByteArray morceau = FReponse->readAll();
    if (morceau.isEmpty() || FRedirection) return;  // a redirection's body is not kept
    // Counted before the check, so the piece that crosses the cap is not stored: with a cap of
    // 1000, 800 bytes then 300 make 1100 and fail, leaving the first 800 where they were written.
    // Exactly 1000 is accepted.
    FRecus += morceau.size();
    if ((FDestination == nullptr || FPlafondFlux) && FRecus > Plafond()) {
      TropGrande();
      return;
    }
    if (FDestination != nullptr) {
      // A short write counts as a failure, since the rest of the piece would be missing from the
      // stream.
      if (FDestination->write(morceau) != morceau.size()) {
        Abandonner(ErreurHttpInterne, Format(LoadResString(ClientHttp_RS_EcritureReponse_S), {FDestination->errorString()}));
        return;
      }
    } else {
      FRequete.FReponse += morceau;
    }
    if (FRequete.FProgression) FRequete.FProgression(FRecus, FAnnonces);
    if (FRequete.FAttente) FRequete.FAttente->Progresser(FRequete, FRecus, FAnnonces);
  }

  // The reply has ended: a failure, an answer, or a redirection to follow.
  void Fin() {
    // Once the result has been handed over, a further finished signal changes nothing.
    if (FTermine) return;
    FDelaiConnexion.Arreter();
    FDelaiTransfert.Arreter();
    Lire();  // what arrived with the end
    // The failure comes either from Abandonner, whose abort led here, or from the Lire just above.
    if (FCodeEchec != 0) return Terminer(FCodeEchec, FTexteEchec);
    QNetworkReply* r = FReponse.get();
    const QVariant statut = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer was received, for example when the name was not resolved or
    // the connection was refused.
    if (!statut.isValid()) return Terminer(CodeDe(r->error()), r->errorString());
    // A status came, but the transfer broke off (the connection closed before the announced
    // end, a malformed chunk): the body is incomplete, a failure whatever the status says.
    const QNetworkReply::NetworkError erreur = r->error();
    // The ranges follow the order of Qt's enumeration: network errors, then protocol errors. A 404
    // (ContentNotFoundError) or a 500 (InternalServerError) lies outside both and is delivered as
    // an ordinary answer with its status.
    if ((erreur > QNetworkReply::NoError && erreur < QNetworkReply::ProxyConnectionRefusedError) ||
        (erreur >= QNetworkReply::ProtocolUnknownError && erreur <= QNetworkReply::ProtocolFailure))
      return Terminer(CodeDe(erreur), r->errorString());
    // Filled in once the transfer is known to be complete; a connection or transfer failure leaves
    // the status at 0.
    FRequete.FStatut = statut.toInt();
    FRequete.FTexteStatut = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    FRequete.FEntetesReponse = r->rawHeaderPairs();
    // A redirection status without a Location is a final answer, and its body was kept by Lire.
    if (!(EstRedirection(FRequete.FStatut) && r->hasRawHeader("Location"))) return Terminer(0, {});

    // Redirection: to http or https only, never down from https, at most the limit.
    QUrl cible = FUrl.resolved(QUrl::fromEncoded(r->rawHeader("Location"), QUrl::TolerantMode));
    const QString schema = cible.scheme().toLower();
    if (!cible.isValid() || (schema != QLatin1String("http") && schema != QLatin1String("https")) ||
        (FUrl.scheme() == QLatin1String("https") && schema != QLatin1String("https")) ||
        (FRequete.FLimites.RedirectionsMemeOrigine && !MemeOrigine(FUrl, cible)))
      return Terminer(ErreurHttpRedirectionImpossible,
                      Format(LoadResString(ClientHttp_RS_RedirectionRefusee_S), {UrlSansIdentifiants(cible)}));
    // FSaut holds the redirections already followed: with a limit of 2, values 0 and 1 go on and
    // the third redirection fails.
    if (FSaut >= FParametres.RedirectionsMaximales)
      return Terminer(ErreurHttpRedirectionImpossible, LoadResString(ClientHttp_RS_TropDeRedirections));
    ++FSaut;
    cible.setUserInfo(QString());  // credentials come only from the caller's header lines
    // Compared while FUrl is still the address just left. The header is removed from the
    // exchange's own list, so it does not come back if a later hop returns to the first server.
    if (!MemeOrigine(FUrl, cible)) RetirerEntete(FEntetes, "Authorization");
    const int code = FRequete.FStatut;
    // 303 turns any method into GET, 301 and 302 do so for POST, and 307 and 308 repeat the method
    // with its body. The headers removed described the dropped body or its action.
    if (code == 303 || ((code == 301 || code == 302) && FMethode == "POST")) {
      FMethode = "GET";
      FCorps.clear();
      RetirerEntete(FEntetes, "Content-Type");
      RetirerEntete(FEntetes, "Content-Length");
      RetirerEntete(FEntetes, "SOAPAction");
    }
    // The result fields must not show the redirection's own answer while the next hop is running.
    FRequete.FStatut = 0;
    FRequete.FTexteStatut.clear();
    FRequete.FEntetesReponse.clear();
    FRequete.FReponse.clear();
    FUrl = cible;
    // The old reply lives on until the event loop deletes it; a late signal from it would act on
    // the state of the new hop.
    QObject::disconnect(r, nullptr, &FContexte, nullptr);
    Lancer();  // the old reply goes with deleteLater
  }

  void Terminer(uint32_t code, const QString& texte) {
    // Set before the hand-over, so that Fin ignores whatever the reply still emits.
    FTermine = true;
    FRequete.Terminer(code, texte);  // may destroy this exchange: nothing after
  }

  TRequeteHttp& FRequete;
  // Null when the answer is gathered in the request's FReponse.
  QIODevice* FDestination;
  QList<QPair<QByteArray, QByteArray>> FEntetes;
  // Address, method, body and headers are those of the current hop; a redirection may change them,
  // while the request keeps its own.
  QUrl FUrl;
  QByteArray FMethode;
  QByteArray FCorps;
  TParametresHttp FParametres;
  // True when the request set its own size cap, which then applies to a stream as well.
  bool FPlafondFlux = false;
  int FSaut = 0;
  QObject FContexte;  // the context of the reply's connections
  std::unique_ptr<QNetworkReply, TSuppressionDifferee> FReponse;
  TMinuterie FDelaiConnexion;
  TMinuterie FDelaiTransfert;
  uint32_t FCodeEchec = 0;
  QString FTexteEchec;
  bool FEntendu = false;
  bool FRedirection = false;
  bool FTermine = false;
  // Bytes of the current reply, a redirection's body not counted.
  qint64 FRecus = 0;
  qint64 FAnnonces = -1;
};

// ---------------------------------------------------------------------------------------------
// TRequeteHttp

TRequeteHttp::TRequeteHttp(TClientHttp& AClientHttp, const QString& AMethode, const QString& AParamUrl, bool AHttps)
    : FClient(AClientHttp),
      FAttente(AClientHttp.Attente()),
      FGarde(std::make_unique<QObject>()),
      FMethode(AMethode.toLatin1()) {
  QString chemin = AParamUrl;
  QString requete;
  // The first "?" separates: "a?x=1?y" gives the path "/a" and the query "x=1?y".
  const qsizetype p = chemin.indexOf(u'?');
  if (p >= 0) {
    requete = chemin.mid(p + 1);
    chemin.truncate(p);
  }
  if (!chemin.startsWith(u'/')) chemin.prepend(u'/');
  FUrl.setScheme(AHttps ? QStringLiteral("https") : QStringLiteral("http"));
  // A host refused by strict parsing raises nothing here; Envoyer finds the address unusable and
  // raises ErreurHttpUrlInvalide.
  FUrl.setHost(AClientHttp.Serveur(), QUrl::StrictMode);
  FUrl.setPort(AClientHttp.PortIp());
  FUrl.setPath(chemin, QUrl::TolerantMode);
  if (p >= 0) FUrl.setQuery(requete, QUrl::TolerantMode);
}

// Destroying a running exchange aborts its reply, and destroying FGarde drops a notice still in
// the queue.
TRequeteHttp::~TRequeteHttp() = default;

void TRequeteHttp::Executer(const QByteArray& ACorps, const QString& AEntetes) { Envoyer(ACorps, AEntetes, nullptr); }

// The exchange keeps a pointer to the destination, which must therefore outlive it; with an
// asynchronous wait that is longer than this call.
void TRequeteHttp::ExecuterVersFlux(QIODevice& ADestination, const QByteArray& ACorps, const QString& AEntetes) {
  Envoyer(ACorps, AEntetes, &ADestination);
}

void TRequeteHttp::Annuler() {
  ++FGeneration;  // a notice already posted is dropped
  // The exchange's destructor disconnects and aborts, so a cancelled request does not reach
  // Terminer.
  FEchange.reset();
}

// Does nothing unless a failure was recorded. Envoyer calls it itself on the synchronous path.
void TRequeteHttp::VerifierResultat() const {
  if (FErreur) throw EExceptionWinhttp(FCodeErreur, FTexteErreur);
}

void TRequeteHttp::AjouterCertificatClient(const QString& AFichierCertificat, const QString& AFichierCle,
                                           const QByteArray& APhraseCle) {
  const auto lire = [](const QString& chemin, QByteArray& octets) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The read is bounded, so a wrong path to a huge file does not load it whole.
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
  // Assigned together once both files were read, so a failure leaves the previous pair in place.
  FCertificatClient = certificat;
  FCleClient = cle;
}

void TRequeteHttp::Envoyer(const QByteArray& corps, const QString& entetesTexte, QIODevice* destination) {
  // The same request can be sent again: the previous exchange is dropped before the result fields
  // are cleared.
  Annuler();
  FReponse.clear();
  FStatut = 0;
  FTexteStatut.clear();
  FEntetesReponse.clear();
  FTraitee = false;
  FErreur = false;
  FCodeErreur = 0;
  FTexteErreur.clear();
  // The checks come before the exchange is created, so a refused header, address or synchronous
  // call raises with nothing sent.
  QList<QPair<QByteArray, QByteArray>> entetes = LireLignesEntete(entetesTexte);
  if (!FUrl.isValid() || FUrl.host().isEmpty() || FMethode.isEmpty()) throw EExceptionWinhttp(ErreurHttpUrlInvalide);
  // Without an asynchronous wait the call runs a nested event loop, in which other network objects
  // would go on receiving events.
  if (!FAttente && RequetesSynchronesInterdites())
    throw EExceptionWinhttp(ErreurHttpSynchroneInterdite, LoadResString(ClientHttp_RS_SynchroneInterdite));
  FEchange = std::make_unique<TEchange>(*this, std::move(entetes), corps, destination);
  FEchange->Lancer();
  if (FAttente) {
    FAttente->Attendre(*this);
    return;
  }
  QEventLoop boucle;
  // Lets the notice posted by Terminer stop this loop. The wait is repeated while the exchange
  // exists, in case something else ended exec; user input is held back meanwhile.
  FBoucle = &boucle;
  while (FEchange) boucle.exec(QEventLoop::ExcludeUserInputEvents);
  // The loop is a local object, so the pointer must not survive it.
  FBoucle = nullptr;
  VerifierResultat();
}

void TRequeteHttp::Terminer(uint32_t ACode, const QString& ATexte) {
  // Success means that an answer came, whatever its status: a 404 gives FTraitee true and FErreur
  // false.
  FErreur = ACode != 0;
  FTraitee = !FErreur;
  FCodeErreur = ACode;
  FTexteErreur = ATexte;
  // The exchange ends once the signal that called this has returned, and the caller hears of
  // it from the event loop. The notice's context is the request's own object: a request
  // destroyed before drops it.
  QMetaObject::invokeMethod(
      FGarde.get(),
      [this, generation = FGeneration] {
        // The number was captured when the exchange ended. If it was 4 and a new Envoyer has since
        // made it 5 through Annuler, this notice belongs to the old exchange and must not destroy
        // the new one.
        if (generation != FGeneration) return;
        // Released before the caller is told: the waiting loop tests FEchange, and a receiver may
        // send the request again from Signaler.
        FEchange.reset();
        if (FBoucle != nullptr) FBoucle->quit();
        // Held here: the request may be destroyed inside (nothing of it is touched after).
        if (const IPtr<IAttenteRetourAsynchrone> attente = FAttente) attente->Signaler(*this);
      },
      Qt::QueuedConnection);
}

QString TRequeteHttp::LireEntete(uint32_t ACode) const {
  switch (ACode) {
    case EnteteCodeStatut:
      // 0 stands for no status received and gives an empty text rather than "0".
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
  // When the server repeats a header, the first one of that name is returned, compared without
  // regard to case.
  for (const auto& [n, v] : FEntetesReponse)
    if (n.compare(nom, Qt::CaseInsensitive) == 0) return Borne(QString::fromLatin1(v));
  return {};
}
