// The network probe's availability phases: can one outsider shut the relay's door on everyone
// else? Each runs through the test relay (RelaisTest) and through the relay program
// (RelaisVELIMAR, as a service), each relay with a data server of its own, all on loopback;
// every wait has a deadline and each phase prints its figures whatever they are:
//   g  refused children: one frame header declaring 200 MB from 127.0.0.6 straight to the data
//      server at the medium level (3) gets that address refused there; then a connection from
//      127.0.0.6 to the relay that stays (how and when the relay ends it), 15 that close at once
//      (how long until the relay closed its side of them), then a client from 127.0.0.8: the
//      time to its ident;
//   h  a wrong password from 127.0.0.1 through the relay at the data server's own black-list
//      weights, then (that client waiting, or trying again with the right password first) a
//      client from 127.0.0.9 logs in: the time to its ident and to its login's answer;
//   i  the relay under a limit of 128 open descriptors (soft and hard, set before it starts):
//      256 connections that send nothing, each from its own address (127.0.1.1, 127.0.1.2 ...:
//      the relay takes at most 64 strangers from one address), then a new client from
//      127.0.0.8, queued behind them: the descriptors the relay holds, its CPU time (from
//      /proc/<pid>/stat) over the first 3 s of the flood and until that client's ident (45 s at
//      most), the time to that ident, how many of the idle ones it closed meanwhile; then the
//      idle ones closed, a client from 127.0.0.9: the time to its ident (recovery).

#include <QDir>

#include "tools/SondeReseau/SondeOutils.h"

namespace sonde {
namespace {

// "12.3", or "none in N s" for -1.
std::string Delai(double aMs, int aLimiteMs) {
  if (aMs < 0) return "none in " + std::to_string(aLimiteMs / 1000) + " s";
  char texte[32];
  std::snprintf(texte, sizeof texte, "%.1f", aMs);
  return texte;
}

// How a peer's connection ended: "sent away (reason N)", "closed" or "open".
std::string Fin(const TPairTcp& aPair) {
  if (!aPair.Raisons.isEmpty()) return "sent away (reason " + std::to_string(aPair.Raisons.first()) + ")";
  return aPair.Ferme ? "closed" : "open";
}

// g - children the data server refused ---------------------------------------------------------

constexpr uint32_t AdresseRefusee = Boucle + 5;  // 127.0.0.6
constexpr int LimiteIdentMs = 15000;

// One frame header declaring 200 MB from `aSource` straight to the data server (refused at its
// header and scored); whether a new connection from that address is then closed there.
// The sockets a process still holds on port `aPort` with peers of address `aSource`: listening
// ones aside, and those in TIME_WAIT or closed, which the kernel keeps alone (from
// /proc/net/tcp; -1 when it cannot be read).
int ConnexionsDepuis(uint16_t aPort, uint32_t aSource) {
  QFile table(QStringLiteral("/proc/net/tcp"));
  if (!table.open(QIODevice::ReadOnly)) return -1;
  const QByteArray local = ":" + QByteArray::number(aPort, 16).toUpper().rightJustified(4, '0');
  // The address as the kernel writes it: the bytes in memory order, in hexadecimal.
  const QByteArray distant = QByteArray::number(htonl(aSource), 16).toUpper().rightJustified(8, '0') + ":";
  int n = 0;
  for (const QByteArray& ligne : table.readAll().split('\n')) {
    const QList<QByteArray> champs = ligne.simplified().split(' ');
    if (champs.size() > 3 && champs[1].endsWith(local) && champs[2].startsWith(distant) &&
        champs[3] != "0A" && champs[3] != "06" && champs[3] != "07")
      ++n;
  }
  return n;
}

bool RefuserAuServeur(TEnfant& aDonnees, uint32_t aSource) {
  TPairTcp pair;
  if (!pair.Connecter(aDonnees.PortTcp, aSource) || !pair.Attendre(CM_ENVOYER_IDENT_CONNEXION, 5000))
    return false;
  const int scores = aDonnees.Compter("MauvaisFormat: ");
  (void)pair.Envoyer(EnteteTrameGeante() + QByteArray(1024, '\0'), 5000);
  if (!aDonnees.AttendreLignes("MauvaisFormat: ", scores + 1, 5000)) return false;
  TPairTcp essai;
  return !essai.Connecter(aDonnees.PortTcp, aSource) || essai.AttendreFermeture(5000);
}

}  // namespace

bool PhaseEnfantsRefuses() {
  std::printf(
      "\n[g] One frame header declaring 200 MB from 127.0.0.6 straight to the data server (level 3) gets\n"
      "    that address refused there; then a connection from 127.0.0.6 to the relay that stays, 15 that\n"
      "    close at once, then a client from 127.0.0.8\n");
  std::printf(
      "  relay          refused upstream  the one that stays            the 15 let go  ident of 127.0.0.8 "
      "ms\n");
  for (const TGenreRelais genre : GenresRelais) {
    TEnfant donnees;
    TEnfant relais;
    if (!DemarrerDonneesPour(genre, donnees, 3) || !DemarrerRelaisDe(genre, relais, donnees)) return false;
    const bool refusee = RefuserAuServeur(donnees, AdresseRefusee);
    // One that stays first: once 15 came from the address the relay's own black list may refuse
    // the next ones itself, without asking the data server.
    QElapsedTimer chrono;
    chrono.start();
    std::string issue;
    {
      TPairTcp reste;
      const bool finie = reste.Connecter(relais.PortTcp, AdresseRefusee) && reste.AttendreFermeture(10000);
      issue = finie ? Fin(reste) + " after " + Delai(MsDepuis(chrono), 0) + " ms"
                    : Fin(reste) + " after 10 s" +
                          (reste.Recu(CM_ENVOYER_IDENT_CONNEXION) ? ", with an ident" : "");
    }
    for (int i = 0; i < 15; ++i) {
      TPairTcp enfant;  // closed at once
      (void)enfant.Connecter(relais.PortTcp, AdresseRefusee);
    }
    // The relay has closed its side of them (its announcements answered, or given up).
    chrono.restart();
    const bool liberes =
        TournerJusqua([&] { return ConnexionsDepuis(relais.PortTcp, AdresseRefusee) == 0; }, 5000);
    const std::string enfants = liberes ? "after " + Delai(MsDepuis(chrono), 0) + " ms" : "not in 5 s";
    chrono.restart();
    TPairTcp autre;
    const double ident = autre.Connecter(relais.PortTcp, Boucle + 7) &&
                                 autre.Attendre(CM_ENVOYER_IDENT_CONNEXION, LimiteIdentMs)
                             ? MsDepuis(chrono)
                             : -1;
    std::printf("  %-13s  %16s  %-28s  %13s  %21s%s\n", NomRelais(genre), refusee ? "yes" : "no",
                issue.c_str(), enfants.c_str(), Delai(ident, LimiteIdentMs).c_str(),
                relais.Tourne() ? "" : "; the relay has stopped");
    std::fflush(stdout);
  }
  return true;
}

// h - a wrong password, then another address ---------------------------------------------------

namespace {

constexpr int LimiteLoginMs = 25000;

// Whether the session had the answer to its login, or was ended.
bool Fini(const TSession& aSession) {
  return aSession.Repondu || !aSession.Deconnexions.isEmpty() || aSession.Perdue;
}
bool IdentOuFin(const TSession& aSession) { return aSession.Client->IdentConnexion() != 0 || Fini(aSession); }

}  // namespace

bool PhaseMotDePasseAutreAdresse() {
  std::printf(
      "\n[h] A wrong password from 127.0.0.1 through the relay (the data server at its own weights), then\n"
      "    a client from 127.0.0.9 logs in, while the refused client waits or after it tried again\n");
  std::printf(
      "  relay          refused client  wrong password  its retry                           127.0.0.9: ident "
      "ms  login "
      "ms  outcome\n");
  for (const TGenreRelais genre : GenresRelais) {
    for (const bool reessai : {false, true}) {
      TEnfant donnees;
      TEnfant relais;
      if (!DemarrerDonneesPour(genre, donnees, 0) || !DemarrerRelaisDe(genre, relais, donnees)) return false;
      TSession fautive;
      fautive.Loguer(relais.PortTcp, QStringLiteral("faux"));
      const QString refus = fautive.Issue();
      QElapsedTimer chrono;
      chrono.start();
      // It tries again only while its connection holds and nobody sent it away yet.
      const bool relance =
          reessai && fautive.Client->EstTcpActif() && fautive.Deconnexions.isEmpty() && !fautive.Perdue;
      if (relance) fautive.Identifier(MotDePasse);
      TPasserelle passerelle(Boucle + 8, relais.PortTcp);
      TSession autre;
      // The refused client's end is stamped whenever it comes, while the other is waited for.
      double finFautive = -1;
      const auto attendre = [&](const std::function<bool()>& aCondition) {
        return TournerJusqua(
            [&] {
              if (relance && finFautive < 0 && Fini(fautive)) finFautive = MsDepuis(chrono);
              return aCondition();
            },
            LimiteLoginMs);
      };
      double ident = -1;
      double login = -1;
      if (passerelle.Port != 0 && autre.Connecter(passerelle.Port) &&
          attendre([&] { return IdentOuFin(autre); }) && !Fini(autre)) {
        ident = MsDepuis(chrono);
        autre.Identifier(MotDePasse);
        if (attendre([&] { return Fini(autre); }) && autre.Repondu) login = MsDepuis(chrono);
      }
      std::string retry = reessai && !relance ? "none: " + fautive.Issue().toStdString() + " already" : "-";
      if (relance) {
        (void)attendre([&] { return finFautive >= 0; });
        retry = fautive.Issue().toStdString() + (finFautive >= 0
                                                     ? " after " + Delai(finFautive, 0) + " ms"
                                                     : ", still at " + Delai(MsDepuis(chrono), 0) + " ms");
      }
      std::printf("  %-13s  %-14s  %-14s  %-34s  %19s  %8s  %s\n", NomRelais(genre),
                  reessai ? "tries again" : "waits", qPrintable(refus), retry.c_str(),
                  Delai(ident, LimiteLoginMs).c_str(), Delai(login, LimiteLoginMs).c_str(),
                  qPrintable(autre.Issue()));
      std::fflush(stdout);
    }
  }
  return true;
}

// i - idle connections past the descriptor limit -----------------------------------------------

namespace {

constexpr rlim_t LimiteDescripteurs = 128;
constexpr int NombreMuettes = 2 * static_cast<int>(LimiteDescripteurs);
constexpr qint64 DureeFlotMs = 3000;
// Idle ones the relay accepted are closed past its first-frame deadline; the queue behind them
// comes in turn, so the new client may wait a few such deadlines.
constexpr int LimiteIdentFlotMs = 45000;

// Descriptors a process holds open (-1 when /proc does not tell).
int DescripteursOuverts(qint64 aPid) {
  const QDir dossier(QStringLiteral("/proc/%1/fd").arg(aPid));
  return dossier.exists()
             ? static_cast<int>(
                   dossier.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size())
             : -1;
}

// Whether the peer closed (or reset) that connection, without waiting: what it sent (an ident)
// is read and dropped first.
bool FermeeParLePair(int aFd) {
  char tampon[4096];
  for (;;) {
    const ssize_t n = ::recv(aFd, tampon, sizeof tampon, MSG_DONTWAIT);
    if (n > 0) continue;
    return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  }
}

// The address of the i-th idle connection: 127.0.1.1 ... 127.0.1.250, 127.0.2.1 ...
uint32_t AdresseMuette(int aIndice) {
  return (127u << 24) + ((1u + static_cast<uint32_t>(aIndice) / 250u) << 8) + 1u +
         static_cast<uint32_t>(aIndice) % 250u;
}

}  // namespace

bool PhaseDescripteurs() {
  std::printf(
      "\n[i] The relay under a limit of %d open descriptors: %d connections that send nothing, each from "
      "its\n"
      "    own address (127.0.1.1 on), then a client from 127.0.0.8 (the relay's CPU time over the first\n"
      "    %lld s of the flood, and until that client's ident); then the idle ones closed and a client from\n"
      "    127.0.0.9\n",
      static_cast<int>(LimiteDescripteurs), NombreMuettes, static_cast<long long>(DureeFlotMs / 1000));
  std::printf(
      "  relay          connected  relay's fds  relay CPU s; to the ident  ident of 127.0.0.8 ms  idle ones "
      "it closed"
      "  then 127.0.0.9: ident ms\n");
  for (const TGenreRelais genre : GenresRelais) {
    TEnfant donnees;
    TEnfant relais;
    if (!DemarrerDonneesPour(genre, donnees, 0) ||
        !DemarrerRelaisDe(genre, relais, donnees, LimiteDescripteurs))
      return false;
    const double cpuAvant = TempsCpuProcessus(relais.Pid());
    QElapsedTimer flot;
    flot.start();
    std::vector<std::unique_ptr<TPairTcp>> muettes;
    int connectees = 0;
    const QDeadlineTimer limiteConnexions(10000);
    for (int i = 0; i < NombreMuettes; ++i) {
      muettes.push_back(std::make_unique<TPairTcp>());
      const int reste = static_cast<int>(std::max<qint64>(limiteConnexions.remainingTime(), 0));
      connectees += muettes.back()->Connecter(relais.PortTcp, AdresseMuette(i), 0, reste) ? 1 : 0;
    }
    // The new client waits behind the idle ones in the relay's queue of pending connections;
    // the relay's CPU time is read once the flood has lasted DureeFlotMs.
    QElapsedTimer chrono;
    chrono.start();
    TPairTcp nouvelle;
    double ident = -1;
    double cpu = -1;
    double cpuAttente = -1;
    int descripteurs = -1;
    if (nouvelle.Connecter(relais.PortTcp, Boucle + 7, 0, LimiteIdentFlotMs)) {
      const auto attendre = [&](qint64 aJusquaMs) {
        if (ident < 0 && nouvelle.Attendre(CM_ENVOYER_IDENT_CONNEXION, static_cast<int>(std::max<qint64>(
                                                                           aJusquaMs - chrono.elapsed(), 0))))
          ident = MsDepuis(chrono);
      };
      attendre(DureeFlotMs - flot.elapsed() + chrono.elapsed());
      descripteurs = DescripteursOuverts(relais.Pid());
      if (flot.elapsed() < DureeFlotMs)
        (void)TournerJusqua([&] { return flot.elapsed() >= DureeFlotMs; }, 5000);
      cpu = TempsCpuProcessus(relais.Pid()) - cpuAvant;
      attendre(LimiteIdentFlotMs);
      cpuAttente = TempsCpuProcessus(relais.Pid()) - cpuAvant;
    }
    const double dureeAttente = static_cast<double>(flot.elapsed()) / 1000;
    const std::string texteIdent = ident >= 0 ? Delai(ident, 0)
                                   : nouvelle.Ferme
                                       ? Fin(nouvelle) + " at " + Delai(MsDepuis(chrono), 0) + " ms"
                                       : Delai(-1, LimiteIdentFlotMs);
    const auto fermees = std::count_if(muettes.begin(), muettes.end(),
                                       [](const auto& m) { return m->Fd >= 0 && FermeeParLePair(m->Fd); });
    muettes.clear();
    chrono.restart();
    TPairTcp apres;
    const double reprise = apres.Connecter(relais.PortTcp, Boucle + 8) &&
                                   apres.Attendre(CM_ENVOYER_IDENT_CONNEXION, LimiteIdentMs)
                               ? MsDepuis(chrono)
                               : -1;
    char texteCpu[48];
    std::snprintf(texteCpu, sizeof texteCpu, "%.2f; %.2f of %.1f", cpu, cpuAttente, dureeAttente);
    std::printf("  %-13s  %9d  %11d  %-25s  %21s  %19d  %s%s\n", NomRelais(genre), connectees, descripteurs,
                texteCpu, texteIdent.c_str(), static_cast<int>(fermees),
                Delai(reprise, LimiteIdentMs).c_str(), relais.Tourne() ? "" : "; the relay has stopped");
    std::fflush(stdout);
  }
  return true;
}

}  // namespace sonde
