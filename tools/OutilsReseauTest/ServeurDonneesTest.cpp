// A test data server: a server endpoint over an in-memory user base of the kind that
// replicates its changes to its clients. The base holds the supervisor "SPR" and, when --login
// names another login, a standard user of that login; both take the password read from a file
// or standard input (never from the command line). The server decides logins against that base,
// answers the echo order, applies a security level when asked, and listens on 127.0.0.1 (or the
// address given). It prints the ports it listens on ("PortTcp: <n>", then "PortUdp: <n>" when
// presence is on) and runs until it is stopped. Each login it grants is printed as a line
// "Login: <login>" or, for a guest pair, "Login: INV <extended login>" (never a password).
// With --invites it accepts the guest "INV" (empty password) paired with a user of the base, as
// a relay logs in; --nom-fichier, --identifiant-base and --version fill its host record.
//
// Each disconnection notice it receives is printed ("Deconnexion: <ident> <reason>"), and each
// refusal of what a TCP peer sent, which the black list scores ("MauvaisFormat: <reason>").
//
//   ServeurDonneesTest --mot-de-passe <fichier|-> [--login <login>] [--port-tcp <n>]
//                      [--port-udp <n>] [--adresse <ip>] [--niveau-securite <1-4>] [--invites]
//                      [--nom-fichier <nom>] [--identifiant-base <id>] [--version <a.b.c.d>]
//                      [--profil <server profile>] [--adresse-privilegiee <ip>]
// With --adresse-privilegiee, connections from that address are never black-listed (the
// benchmarks open thousands from 127.0.0.1). A port that cannot be taken is said on standard
// error ("Activation du serveur impossible : <raison>"), exit status 1; 2 for bad arguments.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "bases/Registration.h"
#include "communication/Registration.h"
#include "foundation/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/Registration.h"
#include "platform/LimiteDescripteurs.h"
#include "tools/OutilsReseauTest/OrdreEcho.h"
#include "tools/OutilsReseauTest/OutilsProcessus.h"
#include "tools/OutilsReseauTest/ServeurDonnees.h"

KR_RESOURCESTRING(ServeurDonneesTest_RS_MotDePasseIllisible, "Mot de passe illisible : %s");
KR_RESOURCESTRING(ServeurDonneesTest_RS_ActivationImpossible, "Activation du serveur impossible");
KR_RESOURCESTRING(ServeurDonneesTest_RS_NiveauSecurite_S, "Niveau de sécurité invalide (1 à 4) : %s");

int main(int argc, char** argv) {
  (void)RelerverLimiteDescripteurs();
  TApplicationConsole application(argc, argv);
  QCommandLineParser options;
  options.addHelpOption();
  options.addOption({QStringLiteral("login"), QStringLiteral("login"), QStringLiteral("login")});
  options.addOption({QStringLiteral("mot-de-passe"), QStringLiteral("fichier"), QStringLiteral("fichier")});
  options.addOption({QStringLiteral("port-tcp"), QStringLiteral("port"), QStringLiteral("port"), QStringLiteral("0")});
  options.addOption({QStringLiteral("port-udp"), QStringLiteral("port"), QStringLiteral("port")});
  options.addOption(
      {QStringLiteral("adresse"), QStringLiteral("adresse"), QStringLiteral("adresse"), QStringLiteral("127.0.0.1")});
  options.addOption({QStringLiteral("niveau-securite"), QStringLiteral("niveau"), QStringLiteral("niveau")});
  options.addOption({QStringLiteral("profil"), QStringLiteral("profil"), QStringLiteral("profil"), QStringLiteral("0")});
  options.addOption({QStringLiteral("adresse-privilegiee"), QStringLiteral("adresse"), QStringLiteral("adresse")});
  options.addOption({QStringLiteral("invites"), QStringLiteral("invites")});
  options.addOption({QStringLiteral("nom-fichier"), QStringLiteral("nom"), QStringLiteral("nom")});
  options.addOption({QStringLiteral("identifiant-base"), QStringLiteral("id"), QStringLiteral("id")});
  options.addOption({QStringLiteral("version"), QStringLiteral("version"), QStringLiteral("version")});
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
    if (options.isSet(QStringLiteral("invites"))) serveur.AccepterInvites();
    const QString version = options.value(QStringLiteral("version"));
    if (options.isSet(QStringLiteral("nom-fichier")) || options.isSet(QStringLiteral("identifiant-base")) ||
        !version.isEmpty()) {
      QList<uint8_t> numeros;
      for (const QString& n : version.split(u'.', Qt::SkipEmptyParts)) numeros << static_cast<uint8_t>(n.toUInt());
      serveur.DefinirHost(options.value(QStringLiteral("nom-fichier")), options.value(QStringLiteral("identifiant-base")),
                          TypeVersion::Creer(numeros, QStringLiteral("VELIMAR")));
    }
    serveur.SurLogin = [](const QString& login, const QString& loginEtendu) {
      std::printf("Login: %s\n", qPrintable(loginEtendu.isEmpty() ? login : login + u' ' + loginEtendu));
      std::fflush(stdout);
    };
    if (niveau != 0) (void)serveur.AppliquerNiveauSecurite(niveau);
    TKrServeur& point = serveur.Serveur();
    point.SetIdentProfilServeur(options.value(QStringLiteral("profil")).toUInt());
    point.DeconnexionApplicatif = [](TKrClientServeur*, int32_t aIdent, uint8_t aRaison, double) {
      std::printf("Deconnexion: %d %d\n", aIdent, static_cast<int>(aRaison));
      std::fflush(stdout);
    };
    point.CommunicationTcp()->SurMauvaisFormatEchangeDonnees = [](const sockaddr_in&, const QString&,
                                                                  const QString& aRaison) {
      std::printf("MauvaisFormat: %s\n", aRaison.toUtf8().constData());
      std::fflush(stdout);
    };
    if (options.isSet(QStringLiteral("adresse-privilegiee")))
      point.BlackListe().AutorisationIP(options.value(QStringLiteral("adresse-privilegiee")),
                                        ParametreSecuriteClientServeur_AdressePrivilegiee);
    // A port taken (EActivationImpossible) or an address that cannot be read: said, status 1.
    bool demarre = false;
    QString raison;
    try {
      demarre = serveur.Demarrer(options.value(QStringLiteral("adresse")), options.value(QStringLiteral("port-tcp")),
                                 options.value(QStringLiteral("port-udp")));
    } catch (const std::exception& e) {
      raison = QString::fromUtf8(e.what());
    }
    if (demarre) {
      std::printf("PortTcp: %u\n", static_cast<unsigned>(serveur.PortTcp()));
      if (serveur.PortUdp() != 0) std::printf("PortUdp: %u\n", static_cast<unsigned>(serveur.PortUdp()));
      std::fflush(stdout);
      code = QCoreApplication::exec();
    } else {
      const QString texte = LoadResString(ServeurDonneesTest_RS_ActivationImpossible);
      std::fprintf(stderr, "%s\n", qPrintable(raison.isEmpty() ? texte : texte + QStringLiteral(" : ") + raison));
    }
  }
  LaisserFinirSuppressions();
  return code;
}
