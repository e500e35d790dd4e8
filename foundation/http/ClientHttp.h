#pragma once
// A small HTTP client over QtNetwork: a connection to one server and port (TClientHttp) and a
// request on it (TRequeteHttp) that sends a method, a path, header lines and a body, and
// collects the whole answer, in memory or into a stream, with a connection time-out (until the
// server is first heard from: its answer begins, or it has taken in the request's body) and then
// a transfer time-out (no byte sent or received), both on the program's clock.
//
// Every failure (connection, time-out, malformed header line, refused redirection, answer over
// the memory cap) is EExceptionWinhttp with a code and a text; no text ever carries the user
// name or password of a URL. HTTP status codes are not failures: the caller reads
// StatutReponse and decides.
//
// Redirections (301, 302, 303, 307, 308) are followed up to a limit, to http or https only and
// never from https down to http; the caller's "Authorization" line is dropped when a
// redirection leaves the original scheme, server or port. Main thread only.
//
// Two modes, chosen by the client:
// - Asynchronous (the client was given an IAttenteRetourAsynchrone): Executer sends and returns
//   at once; the answer reaches the waiting object's Signaler through the program's event loop
//   (never from inside Executer), and no nested event loop is ever entered. This is the mode of
//   every request made while the program runs its endpoints and timers.
// - Synchronous (no waiting object): Executer waits in a nested event loop on the calling
//   thread, in which whatever else the program has armed on that thread (sockets, timers) would
//   run, decoding frames inside the caller. So a synchronous request is refused
//   (EExceptionWinhttp, ErreurHttpSynchroneInterdite) while anything holds a
//   TInterdictionRequetesSynchrones, as every network endpoint does for its whole life. The
//   one synchronous caller, the language-module refresh (localisation/ChangementDeLangue), runs
//   when the module is first needed, which the program's main makes happen before the
//   application object creates its endpoints (VerifierModuleDeRessources); a later refresh is
//   refused, traced, and the module on disk serves.
// The rule for callers: code reached from a frame's decoding or a timer never makes a request
// itself; it posts the work to the event loop, which starts an asynchronous request (the
// automatic update does so, ecrans/MajLogiciel.h).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"

#include "foundation/kernel/Interfaces.h"
#include "foundation/kernel/ObjetInterfacable.h"

class QIODevice;
class QNetworkAccessManager;
class QEventLoop;
class QObject;
class TRequeteHttp;

KR_RESOURCESTRING(ClientHttp_RS_WinHttpInvalidHeader, "Entête HTTP invalide.");
KR_RESOURCESTRING(ClientHttp_RS_WinHttpAutoProxyServiceError,
                  "Auncun proxy n'a pu être localisé pour l'URL spécifiée.");
KR_RESOURCESTRING(ClientHttp_RS_WinHttpClientCertNoPrivateKey,
                  "Le contexte pour le certificat SSL client ne dispose pas d'une clé privée associée.");
KR_RESOURCESTRING(ClientHttp_RS_WinHttpClientCertNoAccessPrivateKey,
                  "L'application n'a pas les privilèges requis pour accéder à la clé privée associée au "
                  "certificat client.");
KR_RESOURCESTRING(ClientHttp_RS_AutreErreurWinHttp, "Erreur non précisée.");
KR_RESOURCESTRING(ClientHttp_RS_EchecWinhttp, "Échec de la requête http");
KR_RESOURCESTRING(ClientHttp_RS_EchecWinhttp_DS, "Échec de la requête http (0x%0:.8x) : %1:s");

// Codes of the failures, numbered as the Windows HTTP services number them.
inline constexpr uint32_t ErreurHttpDelaiDepasse = 12002;
inline constexpr uint32_t ErreurHttpInterne = 12004;
inline constexpr uint32_t ErreurHttpUrlInvalide = 12005;
inline constexpr uint32_t ErreurHttpSchemaInconnu = 12006;
inline constexpr uint32_t ErreurHttpNomNonResolu = 12007;
inline constexpr uint32_t ErreurHttpOperationAnnulee = 12017;
inline constexpr uint32_t ErreurHttpConnexionImpossible = 12029;
inline constexpr uint32_t ErreurHttpConnexionInterrompue = 12030;
inline constexpr uint32_t ErreurHttpReponseInvalide = 12152;
inline constexpr uint32_t ErreurHttpEnteteInvalide = 12153;
inline constexpr uint32_t ErreurHttpRedirectionImpossible = 12156;
inline constexpr uint32_t ErreurHttpEchecSecurite = 12175;
inline constexpr uint32_t ErreurHttpProxyIntrouvable = 12178;
inline constexpr uint32_t ErreurHttpReponseTropGrande = 12184;
inline constexpr uint32_t ErreurHttpCertificatSansCle = 12185;
inline constexpr uint32_t ErreurHttpCertificatCleInaccessible = 12186;
// Not a code of the Windows HTTP services: a synchronous request while endpoints live.
inline constexpr uint32_t ErreurHttpSynchroneInterdite = 0x20000001;

// A failed HTTP request. Code 0: "Échec de la requête http"; otherwise "Échec de la requête
// http (0x<code>) : <text>", the text being the given one or, without one, the program's text
// for the code.
class EExceptionWinhttp : public Exception {
 public:
  explicit EExceptionWinhttp(uint32_t ACode);
  EExceptionWinhttp(uint32_t ACode, const QString& ATexte);
  [[nodiscard]] uint32_t Code() const { return FCode; }
  [[nodiscard]] QString NomClasse() const override { return QStringLiteral("EExceptionWinhttp"); }
  // The program's text for a code (the empty text for 0).
  [[nodiscard]] static QString TexteCode(uint32_t ACode);

 private:
  uint32_t FCode;
};

// Limits of every request, program-wide; tests shorten them.
struct TParametresHttp {
  int64_t DelaiConnexionMs = 60000;  // from sending until the server is first heard from
  int64_t DelaiTransfertMs = 30000;  // without any byte sent or received
  qint64 TailleMaximaleReponse = qint64(64) * 1024 * 1024;  // an answer body kept in memory
  int RedirectionsMaximales = 10;
};
[[nodiscard]] const TParametresHttp& ParametresHttp();
void DefinirParametresHttp(const TParametresHttp& AParametres);

// The URL as text without its user name and password, for traces and messages.
[[nodiscard]] QString UrlSansIdentifiants(const QUrl& AUrl);
[[nodiscard]] QString UrlSansIdentifiants(const QString& AUrl);

// While at least one of these lives, a synchronous request is refused (see the note above).
// Every network endpoint holds one.
class TInterdictionRequetesSynchrones {
 public:
  TInterdictionRequetesSynchrones();
  ~TInterdictionRequetesSynchrones();
  Q_DISABLE_COPY_MOVE(TInterdictionRequetesSynchrones)
};
[[nodiscard]] bool RequetesSynchronesInterdites();

// The waiting object of an asynchronous client. Every call comes on the main thread, from the
// program's event loop or from Executer as said; none may block.
class IAttenteRetourAsynchrone : public virtual IInterface {
 public:
  KR_INTERFACE("{6D833844-7B19-415A-8A8E-41181CDF1B18}");
  // The request has left and Executer is about to return: the wait begins (the event loop is
  // the wait).
  virtual void Attendre(TRequeteHttp& ARequete) = 0;
  // The request has finished (Traitee) or failed (Erreur, CodeErreur; VerifierResultat raises
  // the failure). Called from the event loop; the request may be destroyed inside.
  virtual void Signaler(TRequeteHttp& ARequete) = 0;
  // The answer body's progress: bytes received, bytes announced (-1 when unknown).
  virtual void Progresser(TRequeteHttp& ARequete, qint64 ARecus, qint64 AAnnonces) = 0;
};

// A waiting object calling the caller's functions (each may be empty).
class TAttenteRetourFonctions : public TObjetInterfacable, public virtual IAttenteRetourAsynchrone {
 public:
  KR_INTERFACES(TObjetInterfacable, IAttenteRetourAsynchrone)
  std::function<void(TRequeteHttp&)> SurAttente;
  std::function<void(TRequeteHttp&)> SurSignal;
  std::function<void(TRequeteHttp&, qint64, qint64)> SurProgression;

  void Attendre(TRequeteHttp& ARequete) override {
    if (SurAttente) SurAttente(ARequete);
  }
  void Signaler(TRequeteHttp& ARequete) override {
    if (SurSignal) SurSignal(ARequete);
  }
  void Progresser(TRequeteHttp& ARequete, qint64 ARecus, qint64 AAnnonces) override {
    if (SurProgression) SurProgression(ARequete, ARecus, AAnnonces);
  }
};

class TClientHttp {
 public:
  // The server's host name (or address) and port; no connection is made before a request.
  // With a waiting object, the client's requests are asynchronous.
  TClientHttp(const QString& AServeur, uint16_t APortIp, IPtr<IAttenteRetourAsynchrone> AAttente = nullptr);
  ~TClientHttp();
  Q_DISABLE_COPY_MOVE(TClientHttp)

  [[nodiscard]] const QString& Serveur() const { return FServeur; }
  [[nodiscard]] uint16_t PortIp() const { return FPortIp; }
  [[nodiscard]] const IPtr<IAttenteRetourAsynchrone>& Attente() const { return FAttente; }
  [[nodiscard]] QNetworkAccessManager& Gestionnaire() { return *FGestionnaire; }

 private:
  QString FServeur;
  uint16_t FPortIp;
  IPtr<IAttenteRetourAsynchrone> FAttente;
  std::unique_ptr<QNetworkAccessManager> FGestionnaire;
};

// Query codes of LireEntete, as the Windows HTTP services number them.
inline constexpr uint32_t EnteteTypeContenu = 1;
inline constexpr uint32_t EnteteCodeStatut = 19;
inline constexpr uint32_t EnteteTexteStatut = 20;

// Limits of one request, over the program-wide ones (a negative size or count: the program's).
struct TLimitesRequeteHttp {
  // The answer body, in memory or, unlike the program-wide cap, written to a stream.
  qint64 TailleMaximaleReponse = -1;
  int RedirectionsMaximales = -1;
  // Redirections only to the same scheme, server and port.
  bool RedirectionsMemeOrigine = false;
};

// The answer body's progress: bytes received, bytes announced (-1 when unknown).
using TProgressionHttp = std::function<void(qint64 recus, qint64 annonces)>;

class TRequeteHttp {
 public:
  // AClientHttp must outlive the request. AParamUrl: the path and query ("/a/b?c=d"); a path
  // without a leading "/" is taken from the root.
  TRequeteHttp(TClientHttp& AClientHttp, const QString& AMethode, const QString& AParamUrl, bool AHttps);
  ~TRequeteHttp();
  Q_DISABLE_COPY_MOVE(TRequeteHttp)

  // Sends the body (may be empty) with the header lines ("Nom: valeur", separated by CR LF or
  // LF; may be empty); the whole answer is kept in Reponse. An answer body over
  // ParametresHttp().TailleMaximaleReponse is refused (ErreurHttpReponseTropGrande).
  // Synchronous client: waits for the answer and raises its failure. Asynchronous client:
  // returns once the request has left (header lines that cannot be sent still raise here);
  // the waiting object is told the end.
  void Executer(const QByteArray& ACorps = {}, const QString& AEntetes = {});
  // The same, the answer body being written to ADestination as it arrives (no memory cap;
  // Reponse stays empty). The body is written whatever the status: write to a QSaveFile and
  // commit it only for the status wanted. ADestination must outlive the answer.
  void ExecuterVersFlux(QIODevice& ADestination, const QByteArray& ACorps = {}, const QString& AEntetes = {});
  // An asynchronous request under way is abandoned: its waiting object is not told.
  void Annuler();
  // The end of the last Executer: answered (Traitee) or failed (Erreur, with its code and text).
  [[nodiscard]] bool Traitee() const { return FTraitee; }
  [[nodiscard]] bool Erreur() const { return FErreur; }
  [[nodiscard]] bool EnCours() const { return FEchange != nullptr; }
  [[nodiscard]] uint32_t CodeErreur() const { return FCodeErreur; }
  // Raises the failure of the last Executer (nothing when it was answered).
  void VerifierResultat() const;
  // A client certificate and its private key (PEM files; the key enciphered with APhraseCle or
  // not at all), presented when an https server asks for one. A file that cannot be read, or a
  // key that does not open, raises EExceptionWinhttp (ErreurHttpCertificatSansCle for the key,
  // ErreurHttpEchecSecurite for the certificate); a key that does not match the certificate
  // fails the handshake of the request (ErreurHttpEchecSecurite).
  void AjouterCertificatClient(const QString& AFichierCertificat, const QString& AFichierCle,
                               const QByteArray& APhraseCle = {});
  // This request's own limits and the progress of its answer body (called from the wait).
  void DefinirLimites(const TLimitesRequeteHttp& ALimites) { FLimites = ALimites; }
  void DefinirProgression(TProgressionHttp AProgression) { FProgression = std::move(AProgression); }

  // The status code as text ("200"), the status text, the Content-Type header; empty before an
  // answer or when the value does not fit 500 characters.
  [[nodiscard]] QString StatutReponse() const { return LireEntete(EnteteCodeStatut); }
  [[nodiscard]] QString StrStatutReponse() const { return LireEntete(EnteteTexteStatut); }
  [[nodiscard]] QString TypeMimeReponse() const { return LireEntete(EnteteTypeContenu); }
  [[nodiscard]] QString LireEntete(uint32_t ACode) const;
  // A response header by name (case-insensitive); the same limit.
  [[nodiscard]] QString LireEntete(const QString& ANom) const;
  [[nodiscard]] const QByteArray& Reponse() const { return FReponse; }

 private:
  class TEchange;
  void Envoyer(const QByteArray& corps, const QString& entetes, QIODevice* destination);
  void Terminer(uint32_t ACode, const QString& ATexte);

  TClientHttp& FClient;
  IPtr<IAttenteRetourAsynchrone> FAttente;
  std::unique_ptr<TEchange> FEchange;  // the exchange under way, until its end is told
  std::unique_ptr<QObject> FGarde;     // context of the posted end; dies with the request
  uint64_t FGeneration = 0;            // an end posted for an earlier generation is dropped
  QEventLoop* FBoucle = nullptr;       // the synchronous wait
  bool FTraitee = false;
  bool FErreur = false;
  uint32_t FCodeErreur = 0;
  QString FTexteErreur;
  QByteArray FMethode;
  QUrl FUrl;
  QByteArray FReponse;
  int FStatut = 0;
  QByteArray FTexteStatut;
  QList<QPair<QByteArray, QByteArray>> FEntetesReponse;
  QSslCertificate FCertificatClient;
  QSslKey FCleClient;
  TLimitesRequeteHttp FLimites;
  TProgressionHttp FProgression;
};
