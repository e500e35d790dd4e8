#pragma once
// What the network probe's phases share: the child programs it starts (the test data server and
// the test relay) and their memory and kernel queues read from /proc, raw TCP and UDP peers on
// loopback addresses, frames built by hand, login sessions through the client endpoint, and the
// relay program (RelaisVELIMAR) run as a service in a folder of the probe. Used by the probe's
// two sources (SondeReseau.cpp: phases a to f and main; SondeDisponibilite.cpp: phases g, h
// and i); everything is on the probe's main thread, but for the forwarder's thread.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "communication/Registration.h"
#include "communication/endpoints/KrClient.h"
#include "communication/frames/TramesReseau.h"
#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/transport/CommunicationUdp.h"
#include "communication/transport/EnregistrementsReseau.h"
#include "communication/transport/TraceSimple.h"
#include "foundation/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/crypto/CryptographieMS.h"
#include "foundation/kernel/Possession.h"
#include "objectmodel/Registration.h"
#include "tools/OutilsReseauTest/OutilsProcessus.h"
#include "tools/OutilsReseauTest/Passerelle.h"

namespace sonde {

inline const QString Login = QStringLiteral("sonde");
inline const QString MotDePasse = QStringLiteral("mot de passe de la sonde");
inline const QByteArray NomApplication = QByteArrayLiteral("VELIMAR");  // the test data server's
inline constexpr uint32_t Boucle = INADDR_LOOPBACK;

struct TChemins {
  QString ServeurDonnees;
  QString Relais;
  QString RelaisProgramme;  // RelaisVELIMAR
  QString FichierMotDePasse;
  QString Dossier;      // the probe's temporary folder: everything the children write goes under it
  int Sessions = 2000;  // phase f
};
inline TChemins Chemins;

inline double MsDepuis(const QElapsedTimer& aChrono) {
  return static_cast<double>(aChrono.nsecsElapsed()) / 1e6;
}

// Resident memory and its peak (KiB) of a process, from /proc/<pid>/status.
struct TMemoire {
  int64_t Rss = 0;
  int64_t Pic = 0;
  int64_t Anonyme = 0;   // of Rss: the heap and other private memory
  int64_t Fichiers = 0;  // of Rss: pages of mapped files (the code of the program and its libraries)
};
inline TMemoire Memoire(qint64 aPid) {
  TMemoire m;
  QFile statut(QStringLiteral("/proc/%1/status").arg(aPid));
  if (!statut.open(QIODevice::ReadOnly)) return m;
  for (const QByteArray& ligne : statut.readAll().split('\n')) {
    const auto valeur = [&] { return ligne.mid(6).trimmed().split(' ').first().toLongLong(); };
    if (ligne.startsWith("VmRSS:")) m.Rss = valeur();
    if (ligne.startsWith("VmHWM:")) m.Pic = valeur();
    if (ligne.startsWith("RssAnon:")) m.Anonyme = ligne.mid(8).trimmed().split(' ').first().toLongLong();
    if (ligne.startsWith("RssFile:")) m.Fichiers = ligne.mid(8).trimmed().split(' ').first().toLongLong();
  }
  return m;
}

// A process's anonymous resident memory (KiB) per kind of mapping, from /proc/<pid>/smaps: the
// heap, thread stacks and other unnamed mappings ("anonymous mappings"), and the written pages
// of each mapped file (a library's data).
inline std::map<QString, int64_t> AnonymeParMapping(qint64 aPid) {
  std::map<QString, int64_t> parNom;
  QFile smaps(QStringLiteral("/proc/%1/smaps").arg(aPid));
  if (!smaps.open(QIODevice::ReadOnly)) return parNom;
  QString nom;
  for (const QByteArray& ligne : smaps.readAll().split('\n')) {
    const QList<QByteArray> champs = ligne.simplified().split(' ');
    if (!champs.isEmpty() && champs[0].contains('-') && !champs[0].endsWith(':')) {
      nom = champs.size() >= 6 ? QString::fromUtf8(champs[5]) : QStringLiteral("anonymous mappings");
    } else if (champs.size() >= 2 && champs[0] == "Anonymous:") {
      parNom[nom] += champs[1].toLongLong();
    }
  }
  return parNom;
}

// The kernel's queues (bytes) of the TCP socket from local port `aLocal` to remote port
// `aDistant` on loopback, from /proc/net/tcp: what waits to be read, what waits to be sent.
struct TFiles {
  bool Trouve = false;
  int64_t Reception = 0;
  int64_t Emission = 0;
};
inline TFiles FilesNoyau(uint16_t aLocal, uint16_t aDistant) {
  TFiles f;
  QFile table(QStringLiteral("/proc/net/tcp"));
  if (!table.open(QIODevice::ReadOnly)) return f;
  const QByteArray local = QByteArray::number(aLocal, 16).toUpper().rightJustified(4, '0');
  const QByteArray distant = QByteArray::number(aDistant, 16).toUpper().rightJustified(4, '0');
  for (const QByteArray& ligne : table.readAll().split('\n')) {
    const QList<QByteArray> champs = ligne.simplified().split(' ');
    if (champs.size() < 5 || !champs[1].endsWith(":" + local) || !champs[2].endsWith(":" + distant)) continue;
    const QList<QByteArray> files = champs[4].split(':');
    f.Trouve = files.size() == 2;
    if (f.Trouve) {
      f.Emission = files[0].toLongLong(nullptr, 16);
      f.Reception = files[1].toLongLong(nullptr, 16);
    }
  }
  return f;
}

// Sockets of this host whose local port is `aPort`, listening ones aside.
inline int ConnexionsSurPort(uint16_t aPort) {
  QFile table(QStringLiteral("/proc/net/tcp"));
  if (!table.open(QIODevice::ReadOnly)) return -1;
  const QByteArray local = ":" + QByteArray::number(aPort, 16).toUpper().rightJustified(4, '0');
  int n = 0;
  for (const QByteArray& ligne : table.readAll().split('\n')) {
    const QList<QByteArray> champs = ligne.simplified().split(' ');
    if (champs.size() > 3 && champs[1].endsWith(local) && champs[3] != "0A") ++n;
  }
  return n;
}

// A child program: started, its ports read from its first lines, its output kept as lines.
class TEnfant {
 public:
  ~TEnfant() {
    if (FProcessus.state() == QProcess::NotRunning) return;
    FProcessus.terminate();
    if (!FProcessus.waitForFinished(5000)) {
      FProcessus.kill();
      FProcessus.waitForFinished(5000);
    }
  }
  TEnfant() = default;
  TEnfant(const TEnfant&) = delete;
  TEnfant& operator=(const TEnfant&) = delete;

  // What it will start with: its environment, and a limit of open descriptors (soft and hard,
  // set in the child before it runs the program: it cannot raise it).
  void DefinirEnvironnement(const QProcessEnvironment& aEnvironnement) {
    FProcessus.setProcessEnvironment(aEnvironnement);
  }
  void LimiterDescripteurs(rlim_t aLimite) {
    FProcessus.setChildProcessModifier([aLimite] {
      const rlimit limite{aLimite, aLimite};
      (void)::setrlimit(RLIMIT_NOFILE, &limite);
    });
  }
  // Starts it (its standard error goes to the probe's); false when it could not be run.
  bool Lancer(const QString& aChemin, const QStringList& aArguments) {
    FProcessus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcessus.start(aChemin, aArguments);
    if (FProcessus.waitForStarted(10000)) return true;
    std::fprintf(stderr, "%s could not be run\n", qPrintable(aChemin));
    return false;
  }
  // Starts it and waits (20 s at most) for "PortTcp: <n>" and, with `aUdp`, "PortUdp: <n>".
  bool Demarrer(const QString& aChemin, const QStringList& aArguments, bool aUdp = false) {
    if (!Lancer(aChemin, aArguments)) return false;
    const QRegularExpression tcp(QStringLiteral("^PortTcp: (\\d+)$"));
    const QRegularExpression udp(QStringLiteral("^PortUdp: (\\d+)$"));
    const bool pret = TournerJusqua(
        [&] {
          for (const QByteArray& ligne : Lignes()) {
            const QString texte = QString::fromUtf8(ligne);
            if (const auto m = tcp.match(texte); m.hasMatch())
              PortTcp = static_cast<uint16_t>(m.captured(1).toUInt());
            if (const auto m = udp.match(texte); m.hasMatch())
              PortUdp = static_cast<uint16_t>(m.captured(1).toUInt());
          }
          return (PortTcp != 0 && (!aUdp || PortUdp != 0)) || FProcessus.state() == QProcess::NotRunning;
        },
        20000);
    if (!pret || PortTcp == 0 || (aUdp && PortUdp == 0)) {
      std::fprintf(stderr, "%s did not start\n", qPrintable(aChemin));
      return false;
    }
    return true;
  }
  [[nodiscard]] qint64 Pid() const { return FProcessus.processId(); }
  [[nodiscard]] bool Tourne() const { return FProcessus.state() == QProcess::Running; }
  // Its lines so far (what arrived is taken in first).
  const QList<QByteArray>& Lignes() {
    FReste += FProcessus.readAllStandardOutput();
    for (qsizetype fin = FReste.indexOf('\n'); fin >= 0; fin = FReste.indexOf('\n')) {
      FLignes.append(FReste.left(fin));
      FReste.remove(0, fin + 1);
    }
    return FLignes;
  }
  [[nodiscard]] int Compter(const QByteArray& aDebut) {
    return static_cast<int>(std::count_if(Lignes().begin(), Lignes().end(),
                                          [&](const QByteArray& l) { return l.startsWith(aDebut); }));
  }
  // Turns the event loop until it printed `aNombre` lines starting that way (at most `aLimiteMs`).
  bool AttendreLignes(const QByteArray& aDebut, int aNombre, int aLimiteMs) {
    return TournerJusqua([&] { return Compter(aDebut) >= aNombre; }, aLimiteMs);
  }

  uint16_t PortTcp = 0;
  uint16_t PortUdp = 0;

 private:
  QProcess FProcessus;
  QByteArray FReste;
  QList<QByteArray> FLignes;
};

// The test data server, with the probe's login and password, at a security level (0: its
// initial values), with or without presence, and with 127.0.0.1 privileged or not.
inline bool DemarrerDonnees(TEnfant& aEnfant, int aNiveau, bool aUdp, bool aPrivilegie) {
  QStringList arguments = {QStringLiteral("--login"), Login, QStringLiteral("--mot-de-passe"),
                           Chemins.FichierMotDePasse};
  if (aNiveau != 0) arguments << QStringLiteral("--niveau-securite") << QString::number(aNiveau);
  if (aUdp) arguments << QStringLiteral("--port-udp") << QStringLiteral("0");
  if (aPrivilegie) arguments << QStringLiteral("--adresse-privilegiee") << QStringLiteral("127.0.0.1");
  return aEnfant.Demarrer(Chemins.ServeurDonnees, arguments, aUdp);
}

// The test relay, linked and logged in to that data server.
inline bool DemarrerRelais(TEnfant& aEnfant, const TEnfant& aDonnees, bool aPrivilegie) {
  QStringList arguments = {QStringLiteral("--port-donnees"), QString::number(aDonnees.PortTcp),
                           QStringLiteral("--login"),        Login,
                           QStringLiteral("--mot-de-passe"), Chemins.FichierMotDePasse};
  if (aPrivilegie) arguments << QStringLiteral("--adresse-privilegiee") << QStringLiteral("127.0.0.1");
  return aEnfant.Demarrer(Chemins.Relais, arguments);
}

inline QByteArray Trame(uint32_t aOrdre, int32_t aIdent, const QByteArray& aCharge = {}) {
  return ConstruireTrameClaire(ConstruireMessage(VersionMessage, aOrdre, {aIdent, GE_Unique},
                                                 aCharge.constData(), static_cast<uint32_t>(aCharge.size())));
}

inline sockaddr_in AdresseBoucle(uint32_t aAdresse, uint16_t aPort) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(aPort);
  a.sin_addr.s_addr = htonl(aAdresse);
  return a;
}

// A raw TCP peer that reads the server's plain frames as messages.
class TPairTcp {
 public:
  ~TPairTcp() {
    if (Fd >= 0) ::close(Fd);
  }
  TPairTcp() = default;
  TPairTcp(const TPairTcp&) = delete;
  TPairTcp& operator=(const TPairTcp&) = delete;

  // Connects from `aSource` (a loopback address) to 127.0.0.1:`aPort` within `aLimiteMs` (a
  // server whose queue of pending connections is full lets a connect wait for minutes); a
  // receive buffer of `aTamponReception` bytes when not 0 (set before the connection, so that
  // it holds).
  bool Connecter(uint16_t aPort, uint32_t aSource = Boucle, int aTamponReception = 0, int aLimiteMs = 5000) {
    Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd < 0) return false;
    if (aTamponReception != 0)
      (void)::setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &aTamponReception, sizeof aTamponReception);
    const sockaddr_in source = AdresseBoucle(aSource, 0);
    const sockaddr_in cible = AdresseBoucle(Boucle, aPort);
    if (::bind(Fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0 ||
        (::connect(Fd, reinterpret_cast<const sockaddr*>(&cible), sizeof cible) != 0 && errno != EINPROGRESS))
      return false;
    pollfd p{Fd, POLLOUT, 0};
    int erreur = 0;
    socklen_t tailleErreur = sizeof erreur;
    if (::poll(&p, 1, aLimiteMs) != 1 ||
        ::getsockopt(Fd, SOL_SOCKET, SO_ERROR, &erreur, &tailleErreur) != 0 || erreur != 0)
      return false;
    (void)::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
    sockaddr_in moi{};
    socklen_t taille = sizeof moi;
    (void)::getsockname(Fd, reinterpret_cast<sockaddr*>(&moi), &taille);
    PortLocal = ntohs(moi.sin_port);
    return true;
  }
  // Writes everything, waiting for room at most `aLimiteMs`; false when the peer closed or the
  // time ran out.
  bool Envoyer(const QByteArray& aOctets, int aLimiteMs = 10000) {
    const QDeadlineTimer limite(aLimiteMs);
    qsizetype ecrits = 0;
    while (ecrits < aOctets.size()) {
      const ssize_t n = ::send(Fd, aOctets.constData() + ecrits, static_cast<size_t>(aOctets.size() - ecrits),
                               MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        ecrits += n;
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (limite.hasExpired()) return false;
      pollfd p{Fd, POLLOUT, 0};
      (void)::poll(&p, 1, 50);
    }
    return true;
  }
  // Reads until a message of that order arrived (true), the peer closed or `aLimiteMs` passed.
  bool Attendre(uint32_t aOrdre, int aLimiteMs) {
    const QDeadlineTimer limite(aLimiteMs);
    while (!Recu(aOrdre)) {
      if (Ferme || limite.hasExpired()) return false;
      pollfd p{Fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::min<qint64>(limite.remainingTime(), 100))) <= 0) continue;
      char tampon[65536];
      const ssize_t n = ::recv(Fd, tampon, sizeof tampon, 0);
      if (n <= 0) {
        Ferme = n == 0 || errno != EINTR;
        continue;
      }
      FRecu.append(tampon, n);
      Decouper();
    }
    return true;
  }
  // Reads until the peer closed (true) or `aLimiteMs` passed.
  bool AttendreFermeture(int aLimiteMs) {
    (void)Attendre(0xFFFFFFFF, aLimiteMs);
    return Ferme;
  }
  [[nodiscard]] bool Recu(uint32_t aOrdre) const { return Ordres.contains(aOrdre); }
  [[nodiscard]] int32_t Ident() const { return FIdent; }

  int Fd = -1;
  uint16_t PortLocal = 0;
  bool Ferme = false;
  QList<uint32_t> Ordres;
  QList<int> Raisons;  // of the disconnection notices

 private:
  void Decouper() {
    while (FRecu.size() >= TailleEnteteTrame) {
      const int32_t n = qFromLittleEndian<int32_t>(FRecu.constData() + 2);
      if (n < 0 || FRecu.at(1) != static_cast<char>(FormatTrameClair)) {
        Ferme = true;  // nothing this probe can read follows
        return;
      }
      if (FRecu.size() < TailleEnteteTrame + n) return;
      try {
        const TypeMessageRecu m = LireCorpsClair(FRecu.constData() + TailleEnteteTrame, n);
        Ordres.append(m.OrdreId);
        if (m.OrdreId == CM_ENVOYER_IDENT_CONNEXION && FIdent == 0) FIdent = m.Infos.IdentConnexion;
        if (m.OrdreId == CM_DECONNEXION && !m.Parametre.isEmpty())
          Raisons.append(static_cast<uint8_t>(m.Parametre[0]));
      } catch (const Exception&) {
        Ordres.append(0);
      }
      FRecu.remove(0, TailleEnteteTrame + n);
    }
  }
  QByteArray FRecu;
  int32_t FIdent = 0;
};

// A UDP socket on a loopback address (127.0.0.1 unless told) that counts the orders it receives.
class TPairUdp {
 public:
  explicit TPairUdp(uint32_t aAdresse = Boucle) {
    Fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in moi = AdresseBoucle(aAdresse, 0);
    if (Fd >= 0) (void)::bind(Fd, reinterpret_cast<const sockaddr*>(&moi), sizeof moi);
  }
  ~TPairUdp() {
    if (Fd >= 0) ::close(Fd);
  }
  TPairUdp(const TPairUdp&) = delete;
  TPairUdp& operator=(const TPairUdp&) = delete;

  bool Envoyer(const QByteArray& aDatagramme, uint16_t aPort) const {
    const sockaddr_in cible = AdresseBoucle(Boucle, aPort);
    return ::sendto(Fd, aDatagramme.constData(), static_cast<size_t>(aDatagramme.size()), 0,
                    reinterpret_cast<const sockaddr*>(&cible), sizeof cible) == aDatagramme.size();
  }
  // Reads what waits, and then waits up to `aAttenteMs` for more; the number of messages of
  // that order among them.
  int Recevoir(uint32_t aOrdre, int aAttenteMs) const {
    int n = 0;
    pollfd p{Fd, POLLIN, 0};
    while (::poll(&p, 1, n == 0 ? aAttenteMs : 0) > 0) {
      char d[65536];
      const ssize_t taille = ::recv(Fd, d, sizeof d, MSG_DONTWAIT);
      if (taille < TailleEnteteTrame) break;
      try {
        n += LireCorpsClair(d + TailleEnteteTrame, taille - TailleEnteteTrame).OrdreId == aOrdre ? 1 : 0;
      } catch (const Exception&) {
      }
    }
    return n;
  }

  int Fd = -1;
};

inline QByteArray TrameUdp(uint32_t aOrdre, const QByteArray& aCharge = {}) {
  return Trame(aOrdre, 0, aCharge);
}

// A client endpoint connected to a port and logged in with that password; the login result
// (ConnexionRefusee when no answer came), and the reasons of the disconnection notices it got.
struct TSession {
  TPossede<TKrClient> Client{Creer<TKrClient>()};
  bool Repondu = false;
  TypeResultatReponseLogin Resultat = ConnexionRefusee;
  QList<int> Deconnexions;
  bool Perdue = false;  // the connection went (closed by the server, with or without a notice)

  bool Connecter(uint16_t aPort) {
    Client->OnVerifierVersionServeur = [](const TypeVersion&) { return true; };  // test peers of any version
    Client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
    Client->DefinirPortTcpServeur(QString::number(aPort));
    Client->SurReponseLogin = [this](int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection,
                                     TypeResultatReponseLogin r) {
      Repondu = true;
      Resultat = r;
    };
    Client->DeconnexionApplicatif = [this](TKrClientServeur*, int32_t, uint8_t aCause, double) {
      Deconnexions.append(aCause);
    };
    Client->SurDeconnexionServeur = [this](TKrClientServeur*, int32_t, int32_t) { Perdue = true; };
    return Client->Activer(TransportTcp);
  }
  void Identifier(const QString& aMotDePasse) {
    Repondu = false;
    Client->DemanderIdentification(Client->IdentConnexion(), ML_ModeAdministratif, TypeLoginCrypte::De(Login),
                                   TypeMotDePasseCrypte::De(aMotDePasse), TypeLoginCrypte::De(QString()),
                                   TypeMotDePasseCrypte::De(QString()));
  }
  // Connected, identified and answered (or sent away) within 10 s.
  void Loguer(uint16_t aPort, const QString& aMotDePasse) {
    if (!Connecter(aPort) ||
        !TournerJusqua([&] { return Client->IdentConnexion() != 0 || !Deconnexions.isEmpty() || Perdue; },
                       10000))
      return;
    if (Deconnexions.isEmpty() && !Perdue) Reessayer(aMotDePasse);
  }
  void Reessayer(const QString& aMotDePasse) {
    if (!Client->EstTcpActif()) return;
    Identifier(aMotDePasse);
    (void)TournerJusqua([&] { return Repondu || !Deconnexions.isEmpty() || Perdue; }, 10000);
  }
  [[nodiscard]] QString Issue() const {
    if (Repondu)
      return Resultat == LoginOk ? QStringLiteral("logged in") : QStringLiteral("refused (%1)").arg(Resultat);
    if (!Deconnexions.isEmpty()) return QStringLiteral("sent away (reason %1)").arg(Deconnexions.first());
    if (Perdue)
      return Client->IdentConnexion() == 0 ? QStringLiteral("closed, no ident") : QStringLiteral("closed");
    return QStringLiteral("no answer");
  }
};

// The two relays the phases g, h and i run through: the test relay (RelaisTest), and the relay
// program itself (RelaisVELIMAR) run as a service in a folder of its own under the probe's,
// logged in to the data server as a relay does (the guest paired with the supervisor).
enum class TGenreRelais { Test, Programme };
inline constexpr TGenreRelais GenresRelais[] = {TGenreRelais::Test, TGenreRelais::Programme};
inline const char* NomRelais(TGenreRelais aGenre) {
  return aGenre == TGenreRelais::Test ? "RelaisTest" : "RelaisVELIMAR";
}

// The data server as phase g, h or i needs it for that relay: the relay program logs in as a
// guest and checks the data server's version against its own.
inline bool DemarrerDonneesPour(TGenreRelais aGenre, TEnfant& aEnfant, int aNiveau) {
  QStringList arguments = {QStringLiteral("--login"), Login, QStringLiteral("--mot-de-passe"),
                           Chemins.FichierMotDePasse};
  if (aNiveau != 0) arguments << QStringLiteral("--niveau-securite") << QString::number(aNiveau);
  if (aGenre == TGenreRelais::Programme)
    arguments << QStringLiteral("--invites") << QStringLiteral("--version")
              << QStringLiteral(VELIMAR_VERSION);
  return aEnfant.Demarrer(Chemins.ServeurDonnees, arguments);
}

// A TCP port of 127.0.0.1 free a moment ago (0 when none was found).
inline uint16_t PortLibre() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in moi = AdresseBoucle(Boucle, 0);
  sockaddr_in lie{};
  socklen_t taille = sizeof lie;
  const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&moi), sizeof moi) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&lie), &taille) == 0;
  if (fd >= 0) ::close(fd);
  return ok ? ntohs(lie.sin_port) : 0;
}

// Whether a socket of this host listens on that TCP port (from /proc/net/tcp: no connection made).
inline bool Ecoute(uint16_t aPort) {
  QFile table(QStringLiteral("/proc/net/tcp"));
  if (!table.open(QIODevice::ReadOnly)) return false;
  const QByteArray local = ":" + QByteArray::number(aPort, 16).toUpper().rightJustified(4, '0');
  for (const QByteArray& ligne : table.readAll().split('\n')) {
    const QList<QByteArray> champs = ligne.simplified().split(' ');
    if (champs.size() > 3 && champs[1].endsWith(local) && champs[3] == "0A") return true;
  }
  return false;
}

// The relay program as a service, its files in a new folder under the probe's (see
// PreparerRelaisProgramme); it listens on 127.0.0.1 only. Ready once it listens and the data
// server granted its login (20 s at most).
inline bool DemarrerRelaisProgramme(TEnfant& aEnfant, TEnfant& aDonnees) {
  static int numero = 0;
  const uint16_t port = PortLibre();
  QProcessEnvironment env;
  if (port == 0 ||
      !PreparerRelaisProgramme(QStringLiteral("%1/velimar-%2").arg(Chemins.Dossier).arg(++numero),
                               Chemins.RelaisProgramme, port, MotDePasse, env)) {
    std::fprintf(stderr, "%s: its folder could not be made ready\n", qPrintable(Chemins.RelaisProgramme));
    return false;
  }
  aEnfant.DefinirEnvironnement(env);
  const int logins = aDonnees.Compter("Login: INV");
  if (!aEnfant.Lancer(Chemins.RelaisProgramme, {QStringLiteral("127.0.0.1"),
                                                QString::number(aDonnees.PortTcp), QStringLiteral("-svc")}))
    return false;
  if (!TournerJusqua(
          [&] { return (Ecoute(port) && aDonnees.Compter("Login: INV") > logins) || !aEnfant.Tourne(); },
          20000) ||
      !aEnfant.Tourne()) {
    std::fprintf(stderr, "%s did not come into service\n", qPrintable(Chemins.RelaisProgramme));
    return false;
  }
  aEnfant.PortTcp = port;
  return true;
}

// That relay, linked and logged in to that data server; with `aLimiteDescripteurs`, under that
// limit of open descriptors.
inline bool DemarrerRelaisDe(TGenreRelais aGenre, TEnfant& aEnfant, TEnfant& aDonnees,
                             rlim_t aLimiteDescripteurs = 0) {
  if (aLimiteDescripteurs != 0) aEnfant.LimiterDescripteurs(aLimiteDescripteurs);
  return aGenre == TGenreRelais::Test ? DemarrerRelais(aEnfant, aDonnees, false)
                                      : DemarrerRelaisProgramme(aEnfant, aDonnees);
}

// A frame header declaring 200 MB: a stranger's frame refused at its header (and scored).
inline QByteArray EnteteTrameGeante() {
  QByteArray entete(TailleEnteteTrame, '\0');
  entete[0] = static_cast<char>(VersionTrame);
  entete[1] = static_cast<char>(FormatTrameClair);
  qToLittleEndian<int32_t>(static_cast<int32_t>(TailleMaxTrame), entete.data() + 2);
  return entete;
}

// a - UDP flood --------------------------------------------------------------------------------

// The first answer to a request sent every 100 ms from `aPair`, in ms after the call (-1: none in
// 45 s), and the number of requests sent until then.
inline std::pair<double, int> PremiereReponse(const TPairUdp& aPair, const QByteArray& aDemande,
                                              uint16_t aPort) {
  QElapsedTimer chrono;
  chrono.start();
  int envoyees = 0;
  double premiere = -1;
  while (premiere < 0 && chrono.elapsed() < 45000) {
    (void)aPair.Envoyer(aDemande, aPort);
    ++envoyees;
    const qint64 prochaine = static_cast<qint64>(envoyees) * 100;
    while (premiere < 0 && chrono.elapsed() < prochaine)
      if (aPair.Recevoir(CM_SIGNALER_PRESENCE, static_cast<int>(prochaine - chrono.elapsed())) > 0)
        premiere = MsDepuis(chrono);
  }
  return {premiere, envoyees};
}

// g, h, i - availability (SondeDisponibilite.cpp) --------------------------------------------

bool PhaseEnfantsRefuses();
bool PhaseMotDePasseAutreAdresse();
bool PhaseDescripteurs();

}  // namespace sonde
