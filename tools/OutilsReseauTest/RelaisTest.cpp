// A test relay: the relay's two endpoints linked to each other, the client one connected and
// logged in to a data server (login given as an argument, password read from a file or
// standard input, never from the command line), then the server one listening on 127.0.0.1
// (or the address given) for remote clients, as the relay's start-up does. The black list keeps
// its initial values (the medium security level). It prints the TCP port it listens on
// ("PortTcp: <n>"), then one line per event the tests look at:
//   "MauvaisFormat: <reason>"     a remote connection sent something the relay refuses;
//   "ListeNoire: <address>"       that address is now black-listed;
//   "LienPerdu"                   the link to the data server is gone.
// It runs until it is stopped. Exit status 1 when the link cannot be opened or logged in, 2 for
// bad arguments. With --adresse-privilegiee, connections from that address are never
// black-listed (the benchmarks open thousands from 127.0.0.1).
//
//   RelaisTest --port-donnees <n> --login <login> --mot-de-passe <fichier|-> [--port-tcp <n>]
//              [--adresse <ip>] [--adresse-privilegiee <ip>]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/endpoints/KrRelais.h"
#include "communication/Registration.h"
#include "foundation/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/net/KrIPAddress.h"
#include "objectmodel/Registration.h"
#include "platform/LimiteDescripteurs.h"
#include "tools/OutilsReseauTest/OrdreEcho.h"
#include "tools/OutilsReseauTest/OutilsProcessus.h"

KR_RESOURCESTRING(RelaisTest_RS_Arguments, "Arguments incomplets : --port-donnees, --login et --mot-de-passe");
KR_RESOURCESTRING(RelaisTest_RS_LienImpossible, "Connexion au serveur de données impossible");
KR_RESOURCESTRING(RelaisTest_RS_LoginRefuse_D, "Login du relais refusé (résultat %d)");
KR_RESOURCESTRING(RelaisTest_RS_ActivationImpossible, "Activation du serveur du relais impossible");

namespace {

void Ecrire(const QString& aLigne) {
  std::printf("%s\n", aLigne.toUtf8().constData());
  std::fflush(stdout);
}

void Erreur(const QString& aLigne) { std::fprintf(stderr, "%s\n", aLigne.toUtf8().constData()); }

}  // namespace

int main(int argc, char** argv) {
  (void)RelerverLimiteDescripteurs();
  TApplicationConsole application(argc, argv);
  QCommandLineParser options;
  options.addHelpOption();
  options.addOption({QStringLiteral("port-donnees"), QStringLiteral("port"), QStringLiteral("port")});
  options.addOption({QStringLiteral("login"), QStringLiteral("login"), QStringLiteral("login")});
  options.addOption({QStringLiteral("mot-de-passe"), QStringLiteral("fichier"), QStringLiteral("fichier")});
  options.addOption({QStringLiteral("port-tcp"), QStringLiteral("port"), QStringLiteral("port"), QStringLiteral("0")});
  options.addOption(
      {QStringLiteral("adresse"), QStringLiteral("adresse"), QStringLiteral("adresse"), QStringLiteral("127.0.0.1")});
  options.addOption({QStringLiteral("adresse-privilegiee"), QStringLiteral("adresse"), QStringLiteral("adresse")});
  options.process(application);
  QString motDePasse;
  if (!options.isSet(QStringLiteral("port-donnees")) || !options.isSet(QStringLiteral("login")) ||
      !LireMotDePasse(options.value(QStringLiteral("mot-de-passe")), motDePasse)) {
    Erreur(LoadResString(RelaisTest_RS_Arguments));
    return 2;
  }
  EnregistrerFoundation();
  EnregistrerObjectModel();
  EnregistrerCommunication();

  TKrClientRelais* client = Creer<TKrClientRelais>();
  TKrServeurRelais* serveur = Creer<TKrServeurRelais>();
  serveur->ClientServeurLie = client;
  client->ClientServeurLie = serveur;
  const auto fin = [&](int aCode) {
    serveur->ClientServeurLie = nullptr;
    client->ClientServeurLie = nullptr;
    serveur->Free();
    client->Free();
    LaisserFinirSuppressions();
    return aCode;
  };

  // The link: connected, then logged in, as a relay (the kind its host record gives).
  // A test tool with no version of its own: it logs in to a data server of any version.
  client->OnVerifierVersionServeur = [](const TypeVersion&) { return true; };
  client->DefinirGenreApplication(GP_Relais);
  const QString adresse = options.value(QStringLiteral("adresse"));
  client->DefinirAdresseIpServeur(adresse);
  client->DefinirPortTcpServeur(options.value(QStringLiteral("port-donnees")));
  bool repondu = false;
  TypeResultatReponseLogin resultat = ConnexionRefusee;
  client->SurReponseLogin = [&](int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection, TypeResultatReponseLogin r) {
    repondu = true;
    resultat = r;
  };
  if (!client->Activer(TransportTcp) || !TournerJusqua([client] { return client->IdentConnexion() != 0; })) {
    Erreur(LoadResString(RelaisTest_RS_LienImpossible));
    return fin(1);
  }
  const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
  client->DemanderIdentification(client->IdentConnexion(), ML_ModeAdministratif,
                                 TypeLoginCrypte::De(options.value(QStringLiteral("login"))),
                                 TypeMotDePasseCrypte::De(motDePasse), vide, TypeMotDePasseCrypte::De(QString()));
  motDePasse.fill(QLatin1Char('\0'));
  if (!TournerJusqua([&] { return repondu; }) || resultat != LoginOk) {
    Erreur(LoadResString(RelaisTest_RS_LoginRefuse_D).replace(QStringLiteral("%d"), QString::number(resultat)));
    return fin(1);
  }
  client->SurReponseLogin = {};
  client->SurDeconnexionServeur = [](TKrClientServeur*, int32_t, int32_t) { Ecrire(QStringLiteral("LienPerdu")); };

  // The server side, once the link is logged in.
  serveur->SetActivationUDP(false);
  serveur->DefinirGenreApplication(GP_Relais);
  serveur->DefinirNomApplication(QStringLiteral("RelaisTest"));
  serveur->CommunicationTcp()->AdresseLocale = adresse;
  serveur->DefinirPortTcpServeur(options.value(QStringLiteral("port-tcp")));
  serveur->CommunicationTcp()->SurMauvaisFormatEchangeDonnees = [serveur](const sockaddr_in& aAdresse, const QString&,
                                                                          const QString& aRaison) {
    Ecrire(QStringLiteral("MauvaisFormat: ") + aRaison);
    const QString ip = TIPAddress::EnChaine(aAdresse.sin_addr.s_addr);
    TDateTime delai = 0;
    if (!serveur->BlackListe().AutoriserEvenement(ip, QString(), delai)) Ecrire(QStringLiteral("ListeNoire: ") + ip);
  };
  if (options.isSet(QStringLiteral("adresse-privilegiee")))
    serveur->BlackListe().AutorisationIP(options.value(QStringLiteral("adresse-privilegiee")),
                                         ParametreSecuriteClientServeur_AdressePrivilegiee);
  if (!serveur->Activer()) {
    Erreur(LoadResString(RelaisTest_RS_ActivationImpossible));
    return fin(1);
  }
  Ecrire(QStringLiteral("PortTcp: %1").arg(serveur->CommunicationTcpServeur()->PortEcoute()));
  const int code = QCoreApplication::exec();
  return fin(code);
}
