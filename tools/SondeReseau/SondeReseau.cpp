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
//   f  2,000 (--sessions) login sessions through the relay (each: connect, identify, log in,
//      leave), in batches of 50: the relay's resident memory (anonymous and file pages apart)
//      after 50, 100, 500, 1,000 and each 1,000 more;
//   g  refused children, h  a wrong password then another address, i  idle connections past the
//      relay's descriptor limit: each through the test relay and through the relay program
//      (RelaisVELIMAR, as a service), see SondeDisponibilite.cpp.
// Exit status 0 when every phase ran (whatever its figures), 1 when a program did not start or a
// phase could not run, 2 for bad arguments.
//
//   SondeReseau [--phases abcdefghi] [--sessions <N>] [--serveur-donnees <ServeurDonneesTest>]
//               [--relais <RelaisTest>] [--relais-velimar <RelaisVELIMAR>]

#include "tools/SondeReseau/SondeOutils.h"

namespace {
using namespace sonde;

bool PhaseFloodUdp() {
  std::printf(
      "\n[a] UDP: a burst of 10,000 presence requests from 127.0.0.1, then one every 100 ms from\n"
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
    std::printf("  %5d  %8.1f  %17d  %28s  %15s\n", niveau, dureeRafale, repondues,
                texte(autrePremiere).c_str(), texte(depuisRafale).c_str());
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
         QByteArray suite(256 * 1024, Qt::Uninitialized);  // the start of the body it declares
         TSingletonCryptographieMS::GenererAleas(reinterpret_cast<uint8_t*>(suite.data()), suite.size());
         return EnteteTrameGeante() + suite;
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
  const auto echec = [](int aFait, const char* aEtape) {
    std::fprintf(stderr, "the batch after %d sessions: %s\n", aFait, aEtape);
    return false;
  };
  for (int fait = 0; fait < aNombre; fait += Lot) {
    std::vector<std::unique_ptr<TSession>> lot;
    for (int i = 0; i < std::min(Lot, aNombre - fait); ++i) {
      lot.push_back(std::make_unique<TSession>());
      if (!lot.back()->Connecter(aRelais.PortTcp)) return echec(fait, "a client endpoint could not start");
    }
    if (!TournerJusqua([&] {
          return std::all_of(lot.begin(), lot.end(),
                             [](const auto& s) { return s->Client->IdentConnexion() != 0 || s->Perdue; });
        }) ||
        std::any_of(lot.begin(), lot.end(), [](const auto& s) { return s->Perdue; }))
      return echec(fait, "a connection got no ident");
    for (auto& s : lot) s->Identifier(MotDePasse);
    if (!TournerJusqua([&] {
          return std::all_of(lot.begin(), lot.end(), [](const auto& s) { return s->Repondu || s->Perdue; });
        }))
      return echec(fait, "a login got no answer in 30 s");
    for (const auto& s : lot)
      if (!s->Repondu || s->Resultat != LoginOk) {
        std::fprintf(stderr, "the batch after %d sessions: a login %s\n", fait, qPrintable(s->Issue()));
        return false;
      }
    lot.clear();
    LaisserFinirSuppressions();
    if (!TournerJusqua([&] { return ConnexionsSurPort(aRelais.PortTcp) == 0; }, 10000))
      return echec(fait, "the relay still holds connections 10 s after the batch left");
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
                     QStringLiteral("abcdefghi")});
  options.addOption({QStringLiteral("serveur-donnees"), QStringLiteral("programme"),
                     QStringLiteral("programme"), QStringLiteral(VELIMAR_SERVEUR_DONNEES_TEST)});
  options.addOption({QStringLiteral("relais"), QStringLiteral("programme"), QStringLiteral("programme"),
                     QStringLiteral(VELIMAR_RELAIS_TEST)});
  options.addOption({QStringLiteral("relais-velimar"), QStringLiteral("programme"),
                     QStringLiteral("programme"), QStringLiteral(VELIMAR_RELAIS)});
  options.addOption(
      {QStringLiteral("sessions"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("2000")});
  options.process(application);
  const QString phases = options.value(QStringLiteral("phases"));
  Chemins.Sessions = options.value(QStringLiteral("sessions")).toInt();
  if (Chemins.Sessions < 1 || Chemins.Sessions > 100000) {
    std::fprintf(stderr, "--sessions: 1 to 100000\n");
    return 2;
  }
  if (phases.isEmpty() || !QRegularExpression(QStringLiteral("^[a-i]+$")).match(phases).hasMatch()) {
    std::fprintf(stderr, "--phases: letters among abcdefghi\n");
    return 2;
  }
  EnregistrerFoundation();
  EnregistrerObjectModel();
  EnregistrerCommunication();

  QTemporaryDir dossier;
  if (!dossier.isValid()) return 1;
  // The children write their traces, settings and journals under this folder, never in the
  // user's or the machine's.
  qputenv("HOME", dossier.path().toUtf8());
  qputenv("VELIMAR_DOSSIER_COMMUN", dossier.filePath(QStringLiteral("commun")).toUtf8());
  qputenv("XDG_DATA_HOME", dossier.filePath(QStringLiteral("xdg-data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", dossier.filePath(QStringLiteral("xdg-config")).toUtf8());
  TracesCommunication::DefinirEmplacement(dossier.path(), QStringLiteral("SondeReseau"));
  Chemins.ServeurDonnees = options.value(QStringLiteral("serveur-donnees"));
  Chemins.Relais = options.value(QStringLiteral("relais"));
  Chemins.RelaisProgramme = options.value(QStringLiteral("relais-velimar"));
  Chemins.Dossier = dossier.path();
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
                {'e', PhaseMauvaisMotDePasse}, {'f', PhaseSessionsRelais},
                {'g', PhaseEnfantsRefuses},    {'h', PhaseMotDePasseAutreAdresse},
                {'i', PhaseDescripteurs}};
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
