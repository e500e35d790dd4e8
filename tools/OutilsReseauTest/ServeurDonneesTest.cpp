// A test data server: a server endpoint that decides logins itself against an in-memory account
// (login given as an argument, password read from a file or standard input, never from the
// command line) and answers the echo order. It listens on 127.0.0.1 (or the address given),
// prints the TCP port it listens on ("PortTcp: <n>") and runs until it is stopped. Each
// disconnection notice it receives is printed ("Deconnexion: <ident> <reason>").
//
//   ServeurDonneesTest --login <login> --mot-de-passe <fichier|-> [--port-tcp <n>] [--adresse <ip>]
//                      [--profil <server profile>] [--adresse-privilegiee <ip>]
// With --adresse-privilegiee, connections from that address are never black-listed (the
// benchmarks open thousands from 127.0.0.1).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "communication/KrServeur.h"
#include "communication/Registration.h"
#include "foundation/Registration.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/Registration.h"
#include "tools/OutilsReseauTest/OrdreEcho.h"

KR_RESOURCESTRING(ServeurDonneesTest_RS_MotDePasseIllisible, "Mot de passe illisible : %s");
KR_RESOURCESTRING(ServeurDonneesTest_RS_ActivationImpossible, "Activation du serveur impossible");

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCommandLineParser options;
  options.addHelpOption();
  options.addOption({QStringLiteral("login"), QStringLiteral("login"), QStringLiteral("login")});
  options.addOption({QStringLiteral("mot-de-passe"), QStringLiteral("fichier"), QStringLiteral("fichier")});
  options.addOption({QStringLiteral("port-tcp"), QStringLiteral("port"), QStringLiteral("port"), QStringLiteral("0")});
  options.addOption(
      {QStringLiteral("adresse"), QStringLiteral("adresse"), QStringLiteral("adresse"), QStringLiteral("127.0.0.1")});
  options.addOption({QStringLiteral("profil"), QStringLiteral("profil"), QStringLiteral("profil"), QStringLiteral("0")});
  options.addOption({QStringLiteral("adresse-privilegiee"), QStringLiteral("adresse"), QStringLiteral("adresse")});
  options.process(application);
  QString motDePasse;
  if (!options.isSet(QStringLiteral("login")) ||
      !LireMotDePasse(options.value(QStringLiteral("mot-de-passe")), motDePasse)) {
    std::fprintf(stderr, "%s\n",
                 qPrintable(LoadResString(ServeurDonneesTest_RS_MotDePasseIllisible)
                                .replace(QStringLiteral("%s"), options.value(QStringLiteral("mot-de-passe")))));
    return 2;
  }
  EnregistrerFoundation();
  EnregistrerObjectModel();
  EnregistrerCommunication();
  PreparerEcho();

  TCompteLogin compte;
  compte.Login = TypeLoginCrypte::De(options.value(QStringLiteral("login")));
  compte.MotDePasse = TypeMotDePasseCrypte::De(motDePasse);
  compte.IdentUtilisateur = 1;
  motDePasse.fill(QLatin1Char('\0'));

  TKrServeur* serveur = Creer<TKrServeur>();
  serveur->SetActivationUDP(false);
  serveur->CommunicationTcp()->AdresseLocale = options.value(QStringLiteral("adresse"));
  serveur->DefinirPortTcpServeur(options.value(QStringLiteral("port-tcp")));
  serveur->ComptesLogin = [compte] { return std::vector<TCompteLogin>{compte}; };
  serveur->SetIdentProfilServeur(options.value(QStringLiteral("profil")).toUInt());
  serveur->DeconnexionApplicatif = [](TKrClientServeur*, int32_t aIdent, uint8_t aRaison, double) {
    std::printf("Deconnexion: %d %d\n", aIdent, static_cast<int>(aRaison));
    std::fflush(stdout);
  };
  if (options.isSet(QStringLiteral("adresse-privilegiee")))
    serveur->BlackListe().AutorisationIP(options.value(QStringLiteral("adresse-privilegiee")),
                                         ParametreSecuriteClientServeur_AdressePrivilegiee);
  if (!serveur->Activer()) {
    std::fprintf(stderr, "%s\n", qPrintable(LoadResString(ServeurDonneesTest_RS_ActivationImpossible)));
    serveur->Free();
    return 1;
  }
  std::printf("PortTcp: %u\n", static_cast<unsigned>(serveur->CommunicationTcpServeur()->PortEcoute()));
  std::fflush(stdout);
  const int code = QCoreApplication::exec();
  serveur->Free();
  LaisserFinirSuppressions();
  return code;
}
