// A test data server: a server endpoint over an in-memory user base of the kind that
// replicates its changes to its clients. The base holds the supervisor "SPR" and, when --login
// names another login, a standard user of that login; both take the password read from a file
// or standard input (never from the command line). The server decides logins against that base,
// answers the echo order, applies a security level when asked, and listens on 127.0.0.1 (or the
// address given). It prints the ports it listens on ("PortTcp: <n>", then "PortUdp: <n>" when
// presence is on) and runs until it is stopped.
//
//   ServeurDonneesTest --mot-de-passe <fichier|-> [--login <login>] [--port-tcp <n>]
//                      [--port-udp <n>] [--adresse <ip>] [--niveau-securite <1-4>]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "bases/Registration.h"
#include "communication/Registration.h"
#include "foundation/Registration.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/Registration.h"
#include "tools/OutilsReseauTest/OrdreEcho.h"
#include "tools/OutilsReseauTest/ServeurDonnees.h"

KR_RESOURCESTRING(ServeurDonneesTest_RS_MotDePasseIllisible, "Mot de passe illisible : %s");
KR_RESOURCESTRING(ServeurDonneesTest_RS_ActivationImpossible, "Activation du serveur impossible");
KR_RESOURCESTRING(ServeurDonneesTest_RS_NiveauSecurite_S, "Niveau de sécurité invalide (1 à 4) : %s");

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCommandLineParser options;
  options.addHelpOption();
  options.addOption({QStringLiteral("login"), QStringLiteral("login"), QStringLiteral("login")});
  options.addOption({QStringLiteral("mot-de-passe"), QStringLiteral("fichier"), QStringLiteral("fichier")});
  options.addOption({QStringLiteral("port-tcp"), QStringLiteral("port"), QStringLiteral("port"), QStringLiteral("0")});
  options.addOption({QStringLiteral("port-udp"), QStringLiteral("port"), QStringLiteral("port")});
  options.addOption(
      {QStringLiteral("adresse"), QStringLiteral("adresse"), QStringLiteral("adresse"), QStringLiteral("127.0.0.1")});
  options.addOption({QStringLiteral("niveau-securite"), QStringLiteral("niveau"), QStringLiteral("niveau")});
  options.process(application);
  QString motDePasse;
  if (!LireMotDePasse(options.value(QStringLiteral("mot-de-passe")), motDePasse)) {
    std::fprintf(stderr, "%s\n",
                 qPrintable(Format(LoadResString(ServeurDonneesTest_RS_MotDePasseIllisible),
                                   {options.value(QStringLiteral("mot-de-passe"))})));
    return 2;
  }
  bool niveauLu = true;
  const QString texteNiveau = options.value(QStringLiteral("niveau-securite"));
  const int niveau = texteNiveau.isEmpty() ? 0 : texteNiveau.toInt(&niveauLu);
  if (!niveauLu || (!texteNiveau.isEmpty() && (niveau < 1 || niveau > 4))) {
    std::fprintf(stderr, "%s\n", qPrintable(Format(LoadResString(ServeurDonneesTest_RS_NiveauSecurite_S), {texteNiveau})));
    return 2;
  }
  EnregistrerFoundation();
  EnregistrerObjectModel();
  EnregistrerCommunication();
  EnregistrerBases();
  PreparerEcho();

  int code = 1;
  {
    TServeurDonneesTest serveur;
    serveur.Peupler(options.value(QStringLiteral("login")), motDePasse);
    motDePasse.fill(QLatin1Char('\0'));
    serveur.Publier();
    if (niveau != 0) (void)serveur.AppliquerNiveauSecurite(niveau);
    if (serveur.Demarrer(options.value(QStringLiteral("adresse")), options.value(QStringLiteral("port-tcp")),
                         options.value(QStringLiteral("port-udp")))) {
      std::printf("PortTcp: %u\n", static_cast<unsigned>(serveur.PortTcp()));
      if (serveur.PortUdp() != 0) std::printf("PortUdp: %u\n", static_cast<unsigned>(serveur.PortUdp()));
      std::fflush(stdout);
      code = QCoreApplication::exec();
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(LoadResString(ServeurDonneesTest_RS_ActivationImpossible)));
    }
  }
  LaisserFinirSuppressions();
  return code;
}
