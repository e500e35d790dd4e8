// The network probe: what an unauthenticated peer on the school's network can do to the test data
// server and the test relay, measured from the outside. Both run as child processes on 127.0.0.1
// (ephemeral ports); this program speaks to them on loopback only. Every phase is bounded in
// count and in time, and the probe stops by itself, printing its figures:
//   a  UDP flood: at each security level (1 to 4) a burst of 10,000 presence requests from
//      127.0.0.1 with no pause, then one request every 100 ms, first from 127.0.0.2 (the socket
//      must still be read: answered at once), then from 127.0.0.1 (the flooding address waits for
//      the suspension its level gives): how many requests of the burst were answered, and the
//      time from the burst's end to the first answer of each (at most 45 s each);
//   b  before login: an order frame of about 200 KB that inflates to 200 MB, and a frame header
//      declaring 200 MB: how each is refused and how fast, the server's resident memory and peak
//      (VmRSS, VmHWM) before and after, and whether it scored the refusal;
//   c  one peer streaming host requests without reading the answers (20 s at most) while 100
//      others connect, each from its own loopback address: each one's delay to its ident, the
//      server's resident memory, and what the kernel holds for the streaming peer;
//   d  250 malformed datagrams from 127.0.0.1 at the high level, paced under its presence limit so
//      that each is parsed: the address still connects over TCP and logs in;
//   e  at each security level, a wrong password through the relay: whether the relay keeps its
//      link, and how the same client's next attempt, a new client's from the same address and
//      one from another loopback address (through a forwarder in this program) end;
//   f  2,000 (--sessions) login sessions through the relay (each: connect, identify, log in, leave), in
//   batches
//      of 50: the relay's resident memory (anonymous and file pages apart) after 50, 100, 500,
//      1,000 and each 1,000 more.
// Exit status 0 when every phase ran (whatever its figures), 1 when a program did not start or a
// phase could not run, 2 for bad arguments.
//
//   SondeReseau [--phases abcdef] [--sessions <N>] [--serveur-donnees <ServeurDonneesTest>]
//               [--relais <RelaisTest>]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

namespace {

const QString Login = QStringLiteral("sonde");
const QString MotDePasse = QStringLiteral("mot de passe de la sonde");
const QByteArray NomApplication = QByteArrayLiteral("VELIMAR");  // the test data server's
constexpr uint32_t Boucle = INADDR_LOOPBACK;

struct TChemins {
  QString ServeurDonnees;
  QString Relais;
  QString FichierMotDePasse;
  int Sessions = 2000;  // phase f
};
TChemins Chemins;

double MsDepuis(const QElapsedTimer& aChrono) { return static_cast<double>(aChrono.nsecsElapsed()) / 1e6; }

// Resident memory and its peak (KiB) of a process, from /proc/<pid>/status.
struct TMemoire {
  int64_t Rss = 0;
  int64_t Pic = 0;
  int64_t Anonyme = 0;   // of Rss: the heap and other private memory
  int64_t Fichiers = 0;  // of Rss: pages of mapped files (the code of the program and its libraries)
};
TMemoire Memoire(qint64 aPid) {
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
std::map<QString, int64_t> AnonymeParMapping(qint64 aPid) {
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
TFiles FilesNoyau(uint16_t aLocal, uint16_t aDistant) {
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
int ConnexionsSurPort(uint16_t aPort) {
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

  // Starts it and waits (20 s at most) for "PortTcp: <n>" and, with `aUdp`, "PortUdp: <n>".
  bool Demarrer(const QString& aChemin, const QStringList& aArguments, bool aUdp = false) {
    FProcessus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcessus.start(aChemin, aArguments);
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
bool DemarrerDonnees(TEnfant& aEnfant, int aNiveau, bool aUdp, bool aPrivilegie) {
  QStringList arguments = {QStringLiteral("--login"), Login, QStringLiteral("--mot-de-passe"),
                           Chemins.FichierMotDePasse};
  if (aNiveau != 0) arguments << QStringLiteral("--niveau-securite") << QString::number(aNiveau);
  if (aUdp) arguments << QStringLiteral("--port-udp") << QStringLiteral("0");
  if (aPrivilegie) arguments << QStringLiteral("--adresse-privilegiee") << QStringLiteral("127.0.0.1");
  return aEnfant.Demarrer(Chemins.ServeurDonnees, arguments, aUdp);
}

// The test relay, linked and logged in to that data server.
bool DemarrerRelais(TEnfant& aEnfant, const TEnfant& aDonnees, bool aPrivilegie) {
  QStringList arguments = {QStringLiteral("--port-donnees"), QString::number(aDonnees.PortTcp),
                           QStringLiteral("--login"),        Login,
                           QStringLiteral("--mot-de-passe"), Chemins.FichierMotDePasse};
  if (aPrivilegie) arguments << QStringLiteral("--adresse-privilegiee") << QStringLiteral("127.0.0.1");
  return aEnfant.Demarrer(Chemins.Relais, arguments);
}

QByteArray Trame(uint32_t aOrdre, int32_t aIdent, const QByteArray& aCharge = {}) {
  return ConstruireTrameClaire(ConstruireMessage(VersionMessage, aOrdre, {aIdent, GE_Unique},
                                                 aCharge.constData(), static_cast<uint32_t>(aCharge.size())));
}

sockaddr_in AdresseBoucle(uint32_t aAdresse, uint16_t aPort) {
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

  // Connects from `aSource` (a loopback address) to 127.0.0.1:`aPort`; a receive buffer of
  // `aTamponReception` bytes when not 0 (set before the connection, so that it holds).
  bool Connecter(uint16_t aPort, uint32_t aSource = Boucle, int aTamponReception = 0) {
    Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0) return false;
    if (aTamponReception != 0)
      (void)::setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &aTamponReception, sizeof aTamponReception);
    const sockaddr_in source = AdresseBoucle(aSource, 0);
    const sockaddr_in cible = AdresseBoucle(Boucle, aPort);
    if (::bind(Fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(Fd, reinterpret_cast<const sockaddr*>(&cible), sizeof cible) != 0)
      return false;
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

QByteArray TrameUdp(uint32_t aOrdre, const QByteArray& aCharge = {}) { return Trame(aOrdre, 0, aCharge); }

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

// a - UDP flood --------------------------------------------------------------------------------

// The first answer to a request sent every 100 ms from `aPair`, in ms after the call (-1: none in
// 45 s), and the number of requests sent until then.
std::pair<double, int> PremiereReponse(const TPairUdp& aPair, const QByteArray& aDemande, uint16_t aPort) {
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

bool PhaseFloodUdp() {
  std::printf("\n[a] UDP: a burst of 10,000 presence requests from 127.0.0.1, then one every 100 ms from\n"
              "    127.0.0.2 (another machine: the socket must still be read) and from 127.0.0.1 (the\n"
              "    flooding address: its answers wait for the end of the suspension its level gives)\n");
  std::printf("  level  burst ms  answered in burst  first answer to 127.0.0.2 ms  to 127.0.0.1 ms\n");
  const QByteArray demande = TrameUdp(CM_DEMANDER_PRESENCE, ChargeDemandePresence(GP_Client, NomApplication));
  const auto texte = [](double aMs) {
    return aMs < 0 ? std::string("none in 45 s") : std::to_string(static_cast<long>(aMs));
  };
  for (int niveau = 1; niveau <= 4; ++niveau) {
    TEnfant donnees;
    if (!DemarrerDonnees(donnees, niveau, true, false)) return false;
    TPairUdp rafale;
    TPairUdp sonde;
    TPairUdp autre(Boucle + 1);
    // The server answers a request before the burst (a check of the request itself).
    if (!sonde.Envoyer(demande, donnees.PortUdp) || sonde.Recevoir(CM_SIGNALER_PRESENCE, 2000) == 0) {
      std::fprintf(stderr, "no answer to a presence request before the burst\n");
      return false;
    }
    QElapsedTimer chrono;
    chrono.start();
    for (int i = 0; i < 10000; ++i) (void)rafale.Envoyer(demande, donnees.PortUdp);
    const double dureeRafale = MsDepuis(chrono);
    chrono.restart();
    const double autrePremiere = PremiereReponse(autre, demande, donnees.PortUdp).first;
    const double debutSonde = MsDepuis(chrono);
    const double premiere = PremiereReponse(sonde, demande, donnees.PortUdp).first;
    const double depuisRafale = premiere < 0 ? -1 : debutSonde + premiere;
    const int repondues = rafale.Recevoir(CM_SIGNALER_PRESENCE, 0);
    std::printf("  %5d  %8.1f  %17d  %28s  %15s\n", niveau, dureeRafale, repondues, texte(autrePremiere).c_str(),
                texte(depuisRafale).c_str());
    std::fflush(stdout);
  }
  return true;
}

// b - before login -----------------------------------------------------------------------------

// An order frame whose message inflates to about 200 MB (zeros after the order's header), deflated
// as one zlib stream at level 9 without ever holding the 200 MB.
QByteArray TrameOrdreGonflante(int32_t aIdent) {
  TypeEnteteEnvoiOrdreReseau entete;
  std::memset(&entete, 0, sizeof entete);
  entete.Version = 1;
  entete.NomClasse.DepuisString(QStringLiteral("TCommandeReseauComposee"));
  constexpr uint32_t Zeros = TailleMaxTrame - 64 * 1024;
  entete.TailleDonnees = Zeros;
  QByteArray tete =
      ConstruireMessage(VersionMessage, CM_ENVOYER_OrdreReseau, {aIdent, GE_Unique}, &entete, sizeof entete);
  qToLittleEndian<uint32_t>(static_cast<uint32_t>(sizeof entete) + Zeros,
                            tete.data() + 11);  // the payload's length
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) return {};
  QByteArray corps(TailleEnteteTrame, '\0');
  const QByteArray zeros(1 << 20, '\0');
  const auto pousser = [&](const QByteArray& aOctets, qsizetype aTaille, int aFin) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aOctets.constData()));
    z.avail_in = static_cast<uInt>(aTaille);
    do {
      char sortie[65536];
      z.next_out = reinterpret_cast<Bytef*>(sortie);
      z.avail_out = sizeof sortie;
      (void)deflate(&z, aFin);
      corps.append(sortie, static_cast<qsizetype>(sizeof sortie - z.avail_out));
    } while (z.avail_out == 0);
  };
  pousser(tete, tete.size(), Z_NO_FLUSH);
  for (uint32_t reste = Zeros; reste > 0;) {
    const uint32_t n = std::min<uint32_t>(reste, static_cast<uint32_t>(zeros.size()));
    reste -= n;
    pousser(zeros, n, reste == 0 ? Z_FINISH : Z_NO_FLUSH);
  }
  deflateEnd(&z);
  EcrireEnteteTrame(FormatTrameClair, corps);
  return corps;
}

bool PhaseAvantLogin() {
  std::printf("\n[b] Before login (the data server at its initial values)\n");
  TEnfant donnees;
  if (!DemarrerDonnees(donnees, 0, false, false)) return false;
  struct TCas {
    const char* Nom;
    std::function<QByteArray(int32_t aIdent)> Octets;
  };
  const TCas cas[] = {
      {"order frame inflating to 200 MB", TrameOrdreGonflante},
      {"frame header declaring 200 MB",
       [](int32_t) {
         QByteArray entete(TailleEnteteTrame, '\0');
         entete[0] = static_cast<char>(VersionTrame);
         entete[1] = static_cast<char>(FormatTrameClair);
         qToLittleEndian<int32_t>(static_cast<int32_t>(TailleMaxTrame), entete.data() + 2);
         QByteArray suite(256 * 1024, Qt::Uninitialized);  // the start of the body it declares
         TSingletonCryptographieMS::GenererAleas(reinterpret_cast<uint8_t*>(suite.data()), suite.size());
         return entete + suite;
       }},
  };
  uint32_t source = Boucle;
  for (const TCas& c : cas) {
    ++source;  // each case from its own address: a refusal may black-list it
    TPairTcp pair;
    if (!pair.Connecter(donnees.PortTcp, source) || !pair.Attendre(CM_ENVOYER_IDENT_CONNEXION, 5000)) {
      std::fprintf(stderr, "no ident\n");
      return false;
    }
    const QByteArray octets = c.Octets(pair.Ident());
    const int scores = donnees.Compter("MauvaisFormat: ");
    const TMemoire avant = Memoire(donnees.Pid());
    QElapsedTimer chrono;
    chrono.start();
    // The frame, then a host request as a marker: answered when the connection goes on.
    const bool envoye = pair.Envoyer(octets) && pair.Envoyer(Trame(CM_DEMANDER_HOST, pair.Ident()));
    (void)pair.Attendre(CM_ENVOYER_HOST, 10000);
    const double ms = MsDepuis(chrono);
    const bool note = donnees.AttendreLignes("MauvaisFormat: ", scores + 1, 5000);
    const TMemoire apres = Memoire(donnees.Pid());
    TPairTcp suivante;
    const bool admise =
        suivante.Connecter(donnees.PortTcp, source) && suivante.Attendre(CM_ENVOYER_IDENT_CONNEXION, 5000);
    const QString issue = pair.Ferme ? QStringLiteral("connection closed")
                          : pair.Recu(CM_ENVOYER_HOST)
                              ? QStringLiteral("connection kept, next request answered")
                              : QStringLiteral("no outcome in 10 s");
    std::printf("  %s: %lld bytes sent%s\n", c.Nom, static_cast<long long>(octets.size()),
                envoye ? "" : " (the server stopped taking them)");
    std::printf("    %s after %.1f ms%s; scored: %s\n", qPrintable(issue), ms,
                pair.Recu(CM_REPONDRE_OrdreReseau) ? ", the order answered with an exception" : "",
                note ? "yes" : "no");
    std::printf("    a new connection from the same address: %s\n", admise ? "gets its ident" : "refused");
    std::printf("    server RSS %lld -> %lld KiB (%+lld), peak %lld -> %lld KiB (%+lld)\n",
                static_cast<long long>(avant.Rss), static_cast<long long>(apres.Rss),
                static_cast<long long>(apres.Rss - avant.Rss), static_cast<long long>(avant.Pic),
                static_cast<long long>(apres.Pic), static_cast<long long>(apres.Pic - avant.Pic));
    std::fflush(stdout);
  }
  return true;
}

// c - one peer that does not read -------------------------------------------------------------

double Centile(std::vector<double> aValeurs, double aPart) {
  if (aValeurs.empty()) return 0;
  std::sort(aValeurs.begin(), aValeurs.end());
  return aValeurs[std::min(aValeurs.size() - 1,
                           static_cast<size_t>(aPart * static_cast<double>(aValeurs.size())))];
}

bool PhaseLecteurAbsent() {
  std::printf("\n[c] One peer streaming host requests without reading, while 100 others connect\n");
  TEnfant donnees;
  if (!DemarrerDonnees(donnees, 0, false, false)) return false;
  const TMemoire depart = Memoire(donnees.Pid());
  TPairTcp hostile;
  if (!hostile.Connecter(donnees.PortTcp, Boucle, 4096) ||
      !hostile.Attendre(CM_ENVOYER_IDENT_CONNEXION, 5000))
    return false;
  QByteArray bloc;
  for (int i = 0; i < 1000; ++i) bloc += Trame(CM_DEMANDER_HOST, hostile.Ident());
  std::atomic<bool> arret{false};
  std::atomic<int64_t> ecrits{0};
  std::thread flot([&] {
    QElapsedTimer duree;
    duree.start();
    while (!arret && duree.elapsed() < 20000) {
      const ssize_t n =
          ::send(hostile.Fd, bloc.constData(), static_cast<size_t>(bloc.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        ecrits += n;
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        break;
      } else {
        pollfd p{hostile.Fd, POLLOUT, 0};
        (void)::poll(&p, 1, 50);
      }
    }
  });
  // Once the server stopped decoding it (it scores it then), the others come.
  QElapsedTimer chrono;
  chrono.start();
  const bool retenu = donnees.AttendreLignes("MauvaisFormat: ", 1, 10000);
  const double msRetenu = MsDepuis(chrono);
  std::vector<double> delais;
  int sansIdent = 0;
  TMemoire pic = Memoire(donnees.Pid());
  for (int i = 0; i < 100; ++i) {
    TPairTcp autre;
    chrono.restart();
    if (autre.Connecter(donnees.PortTcp, Boucle + 1 + static_cast<uint32_t>(i)) &&
        autre.Attendre(CM_ENVOYER_IDENT_CONNEXION, 5000))
      delais.push_back(MsDepuis(chrono));
    else
      ++sansIdent;
    const TMemoire m = Memoire(donnees.Pid());
    pic.Rss = std::max(pic.Rss, m.Rss);
  }
  const TFiles files = FilesNoyau(donnees.PortTcp, hostile.PortLocal);
  const TMemoire fin = Memoire(donnees.Pid());
  arret = true;
  flot.join();
  (void)donnees.Lignes();
  std::printf(
      "  streamed %lld bytes (%lld requests); server stopped decoding it and scored it: %s after %.0f ms\n",
      static_cast<long long>(ecrits.load()), static_cast<long long>(ecrits.load() / (bloc.size() / 1000)),
      retenu ? "yes" : "not within 10 s", msRetenu);
  std::printf(
      "  ident delays of the 100 (ms): min %.2f  median %.2f  p90 %.2f  max %.2f; without ident: %d\n",
      Centile(delais, 0), Centile(delais, 0.5), Centile(delais, 0.9), Centile(delais, 1), sansIdent);
  std::printf("  server RSS %lld KiB before, at most %lld during (%+lld), %lld at the end; peak %lld KiB\n",
              static_cast<long long>(depart.Rss), static_cast<long long>(pic.Rss),
              static_cast<long long>(pic.Rss - depart.Rss), static_cast<long long>(fin.Rss),
              static_cast<long long>(fin.Pic));
  if (files.Trouve)
    std::printf(
        "  kernel queues of the streaming peer's connection at the server: %lld bytes unread, %lld unsent\n",
        static_cast<long long>(files.Reception), static_cast<long long>(files.Emission));
  std::fflush(stdout);
  return true;
}

// d - malformed datagrams ----------------------------------------------------------------------

bool PhaseDatagrammesMalformes() {
  std::printf(
      "\n[d] 250 malformed datagrams from 127.0.0.1 at the high level, under its presence limit (40 a\n"
      "    second, so that each is read and parsed), then TCP from the same address\n");
  TEnfant donnees;
  if (!DemarrerDonnees(donnees, 4, true, false)) return false;
  QByteArray aleas(512, Qt::Uninitialized);
  TSingletonCryptographieMS::GenererAleas(reinterpret_cast<uint8_t*>(aleas.data()), aleas.size());
  QByteArray longueurMentie = TrameUdp(CM_DEMANDER_HOST);
  qToLittleEndian<int32_t>(100000, longueurMentie.data() + 2);
  QByteArray versionInconnue = TrameUdp(CM_DEMANDER_HOST);
  versionInconnue[0] = 9;
  const QList<QByteArray> malformes = {
      QByteArray(),                                       // empty
      QByteArray("\x01\x01\x00", 3),                      // shorter than a header
      longueurMentie,                                     // a length it does not have
      versionInconnue,                                    // an unknown frame version
      QByteArray("\x01\x01\x00\x02\x00\x00", 6) + aleas,  // a body that is not zlib
      TrameUdp(CM_DEMANDER_PRESENCE, aleas.left(40)),     // a request of the wrong size
      TrameUdp(CM_ENVOYER_OrdreReseau, aleas.left(100)),  // a carrier with a broken header
  };
  TPairUdp pair;
  int envoyes = 0;
  for (int i = 0; i < 250; ++i) {
    envoyes += pair.Envoyer(malformes[i % malformes.size()], donnees.PortUdp) ? 1 : 0;
    if (i % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  // The server read them all: a presence request after them is answered.
  const QByteArray demande = TrameUdp(CM_DEMANDER_PRESENCE, ChargeDemandePresence(GP_Client, NomApplication));
  const bool lus = pair.Envoyer(demande, donnees.PortUdp) && pair.Recevoir(CM_SIGNALER_PRESENCE, 5000) > 0;
  TPairTcp tcp;
  const bool ident = tcp.Connecter(donnees.PortTcp) && tcp.Attendre(CM_ENVOYER_IDENT_CONNEXION, 5000);
  TSession session;
  session.Loguer(donnees.PortTcp, MotDePasse);
  std::printf("  %d sent; the request after them answered: %s; TCP ident: %s; login: %s; server alive: %s\n",
              envoyes, lus ? "yes" : "no", ident ? "yes" : "no", qPrintable(session.Issue()),
              donnees.Tourne() ? "yes" : "no");
  std::fflush(stdout);
  return true;
}

// e - a wrong password through the relay -------------------------------------------------------

// A client endpoint connects from 127.0.0.1 only; a machine of another address is stood for by
// this forwarder: it takes one connection on 127.0.0.1 and carries its bytes both ways over a
// connection from `aSource` (another loopback address) to the target port, for 30 s at most.
class TPasserelle {
 public:
  TPasserelle(uint32_t aSource, uint16_t aCible) : FSource(aSource), FCible(aCible) {
    FEcoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in moi = AdresseBoucle(Boucle, 0);
    sockaddr_in lie{};
    socklen_t taille = sizeof lie;
    if (FEcoute < 0 || ::bind(FEcoute, reinterpret_cast<const sockaddr*>(&moi), sizeof moi) != 0 ||
        ::listen(FEcoute, 1) != 0 || ::getsockname(FEcoute, reinterpret_cast<sockaddr*>(&lie), &taille) != 0)
      return;
    Port = ntohs(lie.sin_port);
    FFil = std::thread([this] { Transporter(); });
  }
  ~TPasserelle() {
    FArret = true;
    if (FFil.joinable()) FFil.join();
    if (FEcoute >= 0) ::close(FEcoute);
  }
  TPasserelle(const TPasserelle&) = delete;
  TPasserelle& operator=(const TPasserelle&) = delete;

  uint16_t Port = 0;

 private:
  void Transporter() {
    QElapsedTimer duree;
    duree.start();
    pollfd attente{FEcoute, POLLIN, 0};
    while (!FArret && duree.elapsed() < 30000 && ::poll(&attente, 1, 50) == 0) {
    }
    if (FArret || (attente.revents & POLLIN) == 0) return;
    TPairTcp entrant;
    entrant.Fd = ::accept4(FEcoute, nullptr, nullptr, SOCK_CLOEXEC);
    TPairTcp sortant;
    if (entrant.Fd < 0 || !sortant.Connecter(FCible, FSource)) return;
    pollfd p[2] = {{entrant.Fd, POLLIN, 0}, {sortant.Fd, POLLIN, 0}};
    while (!FArret && duree.elapsed() < 30000) {
      if (::poll(p, 2, 50) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if ((p[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        char tampon[65536];
        const ssize_t n = ::recv(p[i].fd, tampon, sizeof tampon, 0);
        if (n <= 0 || ::send(p[1 - i].fd, tampon, static_cast<size_t>(n), MSG_NOSIGNAL) != n) return;
      }
    }
  }
  uint32_t FSource;
  uint16_t FCible;
  int FEcoute = -1;
  std::atomic<bool> FArret{false};
  std::thread FFil;
};

bool PhaseMauvaisMotDePasse() {
  std::printf(
      "\n[e] A wrong password from 127.0.0.1 through the relay, at each level of the data server (the relay\n"
      "    at its initial values); then that client again, a new client from 127.0.0.1 and one from "
      "127.0.0.2\n");
  std::printf(
      "  level  wrong password  relay's link  same client again     from 127.0.0.1        from 127.0.0.2\n");
  for (int niveau = 1; niveau <= 4; ++niveau) {
    TEnfant donnees;
    TEnfant relais;
    if (!DemarrerDonnees(donnees, niveau, false, false) || !DemarrerRelais(relais, donnees, false))
      return false;
    TSession fautive;
    fautive.Loguer(relais.PortTcp, QStringLiteral("faux"));
    const QString refus = fautive.Issue();
    fautive.Reessayer(MotDePasse);
    TSession locale;
    locale.Loguer(relais.PortTcp, MotDePasse);
    TPasserelle passerelle(Boucle + 1, relais.PortTcp);
    TSession autre;
    autre.Loguer(passerelle.Port, MotDePasse);
    const bool lien = relais.Tourne() && relais.Compter("LienPerdu") == 0;
    std::printf("  %5d  %14s  %12s  %-20s  %-20s  %s\n", niveau, qPrintable(refus), lien ? "kept" : "lost",
                qPrintable(fautive.Issue()), qPrintable(locale.Issue()), qPrintable(autre.Issue()));
    std::fflush(stdout);
  }
  return true;
}

// f - login sessions through the relay ---------------------------------------------------------

// `aNombre` sessions through the relay in batches of 50, each batch gone (its connections closed
// at the relay) before the next; false when one did not log in.
bool Sessions(const TEnfant& aRelais, int aNombre) {
  constexpr int Lot = 50;
  for (int fait = 0; fait < aNombre; fait += Lot) {
    std::vector<std::unique_ptr<TSession>> lot;
    for (int i = 0; i < std::min(Lot, aNombre - fait); ++i) {
      lot.push_back(std::make_unique<TSession>());
      if (!lot.back()->Connecter(aRelais.PortTcp)) return false;
    }
    if (!TournerJusqua([&] {
          return std::all_of(lot.begin(), lot.end(),
                             [](const auto& s) { return s->Client->IdentConnexion() != 0; });
        }))
      return false;
    for (auto& s : lot) s->Identifier(MotDePasse);
    if (!TournerJusqua(
            [&] { return std::all_of(lot.begin(), lot.end(), [](const auto& s) { return s->Repondu; }); }) ||
        !std::all_of(lot.begin(), lot.end(), [](const auto& s) { return s->Resultat == LoginOk; }))
      return false;
    lot.clear();
    LaisserFinirSuppressions();
    if (!TournerJusqua([&] { return ConnexionsSurPort(aRelais.PortTcp) == 0; }, 10000)) return false;
  }
  return true;
}

bool PhaseSessionsRelais() {
  std::printf("\n[f] Login sessions through the relay (127.0.0.1 privileged on both, batches of 50)\n");
  std::printf(
      "  sessions  relay RSS KiB  of which anonymous  of which files  change since the previous row\n");
  TEnfant donnees;
  TEnfant relais;
  if (!DemarrerDonnees(donnees, 0, false, true) || !DemarrerRelais(relais, donnees, true)) return false;
  TMemoire precedent = Memoire(relais.Pid());
  const std::map<QString, int64_t> mappingsAuDepart = AnonymeParMapping(relais.Pid());
  const auto ligne = [&](int aSessions) {
    const TMemoire m = Memoire(relais.Pid());
    std::printf("  %8d  %13lld  %18lld  %14lld  %+lld (anonymous %+lld, files %+lld)\n", aSessions,
                static_cast<long long>(m.Rss), static_cast<long long>(m.Anonyme),
                static_cast<long long>(m.Fichiers), static_cast<long long>(m.Rss - precedent.Rss),
                static_cast<long long>(m.Anonyme - precedent.Anonyme),
                static_cast<long long>(m.Fichiers - precedent.Fichiers));
    std::fflush(stdout);
    precedent = m;
  };
  ligne(0);
  int faites = 0;
  std::vector<int> paliers;
  for (const int p : {50, 100, 500})
    if (p < Chemins.Sessions) paliers.push_back(p);
  for (int p = 1000; p < Chemins.Sessions; p += 1000) paliers.push_back(p);
  paliers.push_back(Chemins.Sessions);
  for (const int jusqua : paliers) {
    if (!Sessions(relais, jusqua - faites)) {
      std::fprintf(stderr, "a session failed\n");
      return false;
    }
    faites = jusqua;
    ligne(faites);
  }
  // Where the anonymous memory grew, largest first.
  std::vector<std::pair<int64_t, QString>> croissances;
  for (const auto& [nom, kio] : AnonymeParMapping(relais.Pid())) {
    const auto depart = mappingsAuDepart.find(nom);
    const int64_t avant = depart == mappingsAuDepart.end() ? 0 : depart->second;
    if (kio != avant) croissances.emplace_back(kio - avant, nom);
  }
  std::sort(croissances.rbegin(), croissances.rend());
  std::printf("  anonymous memory grown since the start, by mapping:");
  for (size_t i = 0; i < std::min<size_t>(croissances.size(), 6); ++i)
    std::printf("%s %s %+lld KiB", i == 0 ? "" : ";", qPrintable(croissances[i].second),
                static_cast<long long>(croissances[i].first));
  std::printf("\n");
  std::printf("  relay's peak: %lld KiB; logins granted by the data server: %d\n",
              static_cast<long long>(precedent.Pic), donnees.Compter("Login: ") - 1);  // less the relay's own
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TApplicationConsole application(argc, argv);
  QCommandLineParser options;
  options.addHelpOption();
  options.addOption({QStringLiteral("phases"), QStringLiteral("phases"), QStringLiteral("lettres"),
                     QStringLiteral("abcdef")});
  options.addOption({QStringLiteral("serveur-donnees"), QStringLiteral("programme"),
                     QStringLiteral("programme"), QStringLiteral(VELIMAR_SERVEUR_DONNEES_TEST)});
  options.addOption({QStringLiteral("relais"), QStringLiteral("programme"), QStringLiteral("programme"),
                     QStringLiteral(VELIMAR_RELAIS_TEST)});
  options.addOption(
      {QStringLiteral("sessions"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("2000")});
  options.process(application);
  const QString phases = options.value(QStringLiteral("phases"));
  Chemins.Sessions = options.value(QStringLiteral("sessions")).toInt();
  if (Chemins.Sessions < 1 || Chemins.Sessions > 100000) {
    std::fprintf(stderr, "--sessions: 1 to 100000\n");
    return 2;
  }
  if (phases.isEmpty() || !QRegularExpression(QStringLiteral("^[a-f]+$")).match(phases).hasMatch()) {
    std::fprintf(stderr, "--phases: letters among abcdef\n");
    return 2;
  }
  EnregistrerFoundation();
  EnregistrerObjectModel();
  EnregistrerCommunication();

  QTemporaryDir dossier;
  if (!dossier.isValid()) return 1;
  // The children write their traces under this folder, never in the user's.
  qputenv("HOME", dossier.path().toUtf8());
  TracesCommunication::DefinirEmplacement(dossier.path(), QStringLiteral("SondeReseau"));
  Chemins.ServeurDonnees = options.value(QStringLiteral("serveur-donnees"));
  Chemins.Relais = options.value(QStringLiteral("relais"));
  Chemins.FichierMotDePasse = dossier.filePath(QStringLiteral("mdp"));
  QFile fichier(Chemins.FichierMotDePasse);
  if (!fichier.open(QIODevice::WriteOnly)) return 1;
  fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  fichier.write((MotDePasse + u'\n').toUtf8());
  fichier.close();

  const struct {
    char Lettre;
    bool (*Phase)();
  } toutes[] = {{'a', PhaseFloodUdp},          {'b', PhaseAvantLogin},
                {'c', PhaseLecteurAbsent},     {'d', PhaseDatagrammesMalformes},
                {'e', PhaseMauvaisMotDePasse}, {'f', PhaseSessionsRelais}};
  int code = 0;
  for (const auto& p : toutes) {
    if (!phases.contains(QLatin1Char(p.Lettre))) continue;
    if (!p.Phase()) {
      std::printf("  phase %c could not run to its end\n", p.Lettre);
      code = 1;
    }
    LaisserFinirSuppressions();
  }
  TracesCommunication::DefinirEmplacement({}, {});
  return code;
}
