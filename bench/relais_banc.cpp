/*
 * Starts the servers the relay benchmarks measure and gives those benchmarks logged-in clients and
 * ready-made orders. Demarrer must come first: it creates the shared Banc, starts the data server,
 * passes the port that server printed to the relay, then creates the Interlocuteur that Ordre
 * needs. Loguer then works against either port. Process figures are read by pid, so they cover a
 * child program and not the clients in this process.
 */
#include "relais_banc.h"

#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "tools/OutilsReseauTest/OutilsProcessus.h"

namespace BancRelais {

// Null until Demarrer, which sets it even when it then returns false; the benchmark's main deletes
// it.
TBanc* Banc = nullptr;

int64_t MemoireResidente(qint64 aPid) {
  QFile statut(QStringLiteral("/proc/%1/status").arg(aPid));
  if (!statut.open(QIODevice::ReadOnly)) return 0;
  // "VmRSS:   1234 kB" loses its 6-character label, is trimmed and cut at the space: 1234 * 1024 =
  // 1263616 bytes.
  for (const QByteArray& ligne : statut.readAll().split('\n'))
    if (ligne.startsWith("VmRSS:")) return ligne.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
  return 0;
}

// User + system CPU time (seconds) of a process (0 when it cannot be read).
double TempsCpu(qint64 aPid) { return std::max(0.0, TempsCpuProcessus(aPid)); }

// Killed and waited for, 5 s at most. TBanc declares its folder before its programs, so they are
// ended before the folder is removed.
TProgramme::~TProgramme() {
  FProcessus.kill();
  FProcessus.waitForFinished(5000);
}

QString TProgramme::Demarrer(const QString& aChemin, const QStringList& aArguments) {
  FProcessus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  FProcessus.start(aChemin, aArguments);
  QString sortie;
  const QRegularExpression motif(QStringLiteral("(?m)^PortTcp: (\\d+)$"));
  QString port;
  (void)TournerJusqua([&] {
    // Output can arrive in pieces, so the search runs over everything received so far. A program
    // that fails to start or exits early also ends the wait, with the port left empty.
    sortie += QString::fromUtf8(FProcessus.readAllStandardOutput());
    const QRegularExpressionMatch m = motif.match(sortie);
    if (m.hasMatch()) port = m.captured(1);
    return m.hasMatch() || FProcessus.state() == QProcess::NotRunning;
  });
  return port;
}

// Text is kept between calls, so one split over two reads is still found. A hit drops all the kept
// text, including what follows the match, so the same output is not reported twice.
bool TProgramme::APrinte(const QByteArray& aTexte) {
  FSortie += FProcessus.readAllStandardOutput();
  const bool vu = FSortie.contains(aTexte);
  if (vu) FSortie.clear();
  return vu;
}

bool TProgramme::Lancer(const QString& aChemin, const QStringList& aArguments,
                        const QProcessEnvironment& aEnvironnement) {
  FProcessus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  FProcessus.setProcessEnvironment(aEnvironnement);
  FProcessus.start(aChemin, aArguments);
  // True means the process started, not that it is ready to serve.
  return FProcessus.waitForStarted();
}

bool Demarrer() {
  Banc = new TBanc;
  const QString fichier = Banc->Dossier.filePath(QStringLiteral("mdp"));
  QFile f(fichier);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write((MotDePasse + QStringLiteral("\n")).toUtf8());
  // Closing flushes the password to disk before the children are given the file's path.
  f.close();
  // Nothing any program of the bench writes goes outside its folder: neither the home folder
  // nor the machine-wide data folder (the relay program's per-version copy of its settings).
  qputenv("HOME", Banc->Dossier.path().toUtf8());
  // Set before the first start, because a child without an environment of its own inherits this
  // one.
  qputenv("VELIMAR_DOSSIER_COMMUN", Banc->Dossier.filePath(QStringLiteral("commun")).toUtf8());
  // Guests accepted and the relay program's version: the relay program logs in as a relay does.
  Banc->PortDonnees = Banc->Donnees.Demarrer(
      QStringLiteral(VELIMAR_SERVEUR_DONNEES_TEST),
      {QStringLiteral("--login"), Login, QStringLiteral("--mot-de-passe"), fichier, QStringLiteral("--adresse-privilegiee"),
       QStringLiteral("127.0.0.1"), QStringLiteral("--invites"), QStringLiteral("--version"), QStringLiteral(VELIMAR_VERSION)});
  if (Banc->PortDonnees.isEmpty()) return false;
  Banc->PortRelais = Banc->Relais.Demarrer(
      QStringLiteral(VELIMAR_RELAIS_TEST),
      {QStringLiteral("--port-donnees"), Banc->PortDonnees, QStringLiteral("--login"), Login,
       QStringLiteral("--mot-de-passe"), fichier, QStringLiteral("--adresse-privilegiee"), QStringLiteral("127.0.0.1")});
  Banc->Interlocuteur = IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdInterlocuteurEcho));
  return !Banc->PortRelais.isEmpty();
}

// Clients connected to a port and logged in, opened by batches.
std::vector<TPossede<TKrClient>> Loguer(const QString& aPort, int aNombre) {
  std::vector<TPossede<TKrClient>> clients;
  int loguees = 0;
  constexpr int Lot = 100;
  for (int debut = 0; debut < aNombre; debut += Lot) {
    // Batches share one vector: for 250 clients, premier is 0, 100, then 200, and the waits and
    // logins below skip those already done.
    const size_t premier = clients.size();
    for (int i = debut; i < std::min(aNombre, debut + Lot); ++i) {
      TPossede<TKrClient> client(Creer<TKrClient>());
      // A bench with no version of its own: it talks to a server of any version.
      client->OnVerifierVersionServeur = [](const TypeVersion&) { return true; };
      client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
      client->DefinirPortTcpServeur(aPort);
      client->SurReponseLogin = [&loguees](int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection,
                                           TypeResultatReponseLogin r) { loguees += r == LoginOk ? 1 : 0; };
      (void)client->Activer(TransportTcp);
      clients.push_back(std::move(client));
    }
    // A zero ident means none has arrived yet, and the login request below needs it as an
    // argument.
    if (!TournerJusqua([&] {
          return std::all_of(clients.begin() + static_cast<ptrdiff_t>(premier), clients.end(),
                             [](const TPossede<TKrClient>& c) { return c->IdentConnexion() != 0; });
        })) {
      std::fprintf(stderr, "no ident for a client of the batch from %d\n", debut);
      return {};
    }
    const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
    for (size_t i = premier; i < clients.size(); ++i)
      clients[i]->DemanderIdentification(clients[i]->IdentConnexion(), ML_ModeAdministratif, TypeLoginCrypte::De(Login),
                                         TypeMotDePasseCrypte::De(MotDePasse), vide, TypeMotDePasseCrypte::De(QString()));
    // The count runs over all batches, hence the comparison with the whole vector: 200 after the
    // second batch.
    if (!TournerJusqua([&] { return loguees == static_cast<int>(clients.size()); })) {
      std::fprintf(stderr, "%d logged in of %zu\n", loguees, clients.size());
      return {};
    }
  }
  // The callbacks hold a reference to the local loguees, so they are removed before the clients
  // outlive it.
  for (auto& c : clients) c->SurReponseLogin = {};
  return clients;
}

TPossede<TOrdreEcho> Ordre(const QString& aTexte) {
  TPossede<TOrdreEcho> ordre(Creer<TOrdreEcho>(aTexte, Banc->Interlocuteur.get()));
  ordre->SetReponseAttendue(true);
  return ordre;
}

}  // namespace BancRelais
