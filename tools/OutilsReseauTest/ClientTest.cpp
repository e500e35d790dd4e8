// A test client: connects to a server, logs in (password read from a file or standard input,
// never from the command line), sends the echo order N times and prints each round-trip time.
// Exit status 0 when every echo came back, 1 when the connection or the login failed or an echo
// did not come back, 2 for bad arguments. Each step (the connection's ident, the login's answer,
// each echo) has a deadline of --delai seconds (10 by default): past it, the step is named on
// standard error and the status is 1.
//
//   ClientTest --port-tcp <n> --login <login> --mot-de-passe <fichier|-> [--adresse <ip>] [--nombre <N>]
//              [--delai <secondes>]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "communication/endpoints/KrClient.h"
#include "communication/Registration.h"
#include "foundation/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "objectmodel/Registration.h"
#include "tools/OutilsReseauTest/OrdreEcho.h"
#include "tools/OutilsReseauTest/OutilsProcessus.h"

KR_RESOURCESTRING(ClientTest_RS_Arguments, "Arguments incomplets : --port-tcp, --login et --mot-de-passe");
KR_RESOURCESTRING(ClientTest_RS_ConnexionImpossible, "Connexion impossible");
KR_RESOURCESTRING(ClientTest_RS_LoginRefuse_D, "Login refusé (résultat %d)");
KR_RESOURCESTRING(ClientTest_RS_EchoPerdu_D, "Écho %d non revenu");
KR_RESOURCESTRING(ClientTest_RS_Delai, "Délai invalide (secondes, au moins 1)");
KR_RESOURCESTRING(ClientTest_RS_IdentEnRetard_D, "Pas d'identifiant de connexion du serveur après %d s");
KR_RESOURCESTRING(ClientTest_RS_ConnexionRefusee_D, "Connexion impossible (erreur de socket %d)");
KR_RESOURCESTRING(ClientTest_RS_ConnexionFermee, "Connexion fermée par le serveur avant l'identifiant de connexion");
KR_RESOURCESTRING(ClientTest_RS_LoginEnRetard_D, "Pas de réponse au login après %d s");
KR_RESOURCESTRING(ClientTest_RS_EchoEnRetard_DD, "Écho %d sans réponse après %d s");

namespace {

void Ecrire(const QString& texte) { std::fprintf(stderr, "%s\n", qPrintable(texte)); }

}  // namespace

int main(int argc, char** argv) {
  TApplicationConsole application(argc, argv);
  QCommandLineParser options;
  options.addHelpOption();
  options.addOption({QStringLiteral("login"), QStringLiteral("login"), QStringLiteral("login")});
  options.addOption({QStringLiteral("mot-de-passe"), QStringLiteral("fichier"), QStringLiteral("fichier")});
  options.addOption({QStringLiteral("port-tcp"), QStringLiteral("port"), QStringLiteral("port")});
  options.addOption(
      {QStringLiteral("adresse"), QStringLiteral("adresse"), QStringLiteral("adresse"), QStringLiteral("127.0.0.1")});
  options.addOption({QStringLiteral("nombre"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("10")});
  options.addOption({QStringLiteral("delai"), QStringLiteral("secondes"), QStringLiteral("secondes"), QStringLiteral("10")});
  options.process(application);
  bool delaiLu = false;
  const int delai = options.value(QStringLiteral("delai")).toInt(&delaiLu);
  if (!delaiLu || delai < 1 || delai > 86400) {
    Ecrire(LoadResString(ClientTest_RS_Delai));
    return 2;
  }
  const int delaiMs = delai * 1000;
  QString motDePasse;
  if (!options.isSet(QStringLiteral("port-tcp")) || !options.isSet(QStringLiteral("login")) ||
      !LireMotDePasse(options.value(QStringLiteral("mot-de-passe")), motDePasse)) {
    std::fprintf(stderr, "%s\n", qPrintable(LoadResString(ClientTest_RS_Arguments)));
    return 2;
  }
  EnregistrerFoundation();
  EnregistrerObjectModel();
  EnregistrerCommunication();
  PreparerEcho();

  TKrClient* client = Creer<TKrClient>();
  const auto fin = [client](int aCode) {
    client->Free();
    LaisserFinirSuppressions();
    return aCode;
  };
  // A test tool with no version of its own: it talks to a server of any version.
  client->OnVerifierVersionServeur = [](const TypeVersion&) { return true; };
  client->DefinirAdresseIpServeur(options.value(QStringLiteral("adresse")));
  client->DefinirPortTcpServeur(options.value(QStringLiteral("port-tcp")));
  bool repondu = false;
  TypeResultatReponseLogin resultat = ConnexionRefusee;
  client->SurReponseLogin = [&](int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection, TypeResultatReponseLogin r) {
    repondu = true;
    resultat = r;
  };
  // A refused or failed connection ends the wait at once (the transport's own report is a box).
  bool echecConnexion = false;
  int32_t codeEchec = 0;
  client->DefinirSurErreurSocketTcp([&](TCommunicationTcp*, TSocketTcp*, TErrorEvent aEvenement, int32_t& aCode) {
    if (aEvenement == TErrorEvent::eeDisconnect) return;
    echecConnexion = true;
    codeEchec = aCode;
  });
  if (!client->Activer(TransportTcp)) {
    Ecrire(LoadResString(ClientTest_RS_ConnexionImpossible));
    return fin(1);
  }
  // A server that refuses closes the connection; one that stalls never gives the ident.
  if (!TournerJusqua([&] { return client->IdentConnexion() != 0 || !client->EstTcpActif() || echecConnexion; },
                     delaiMs)) {
    Ecrire(Format(LoadResString(ClientTest_RS_IdentEnRetard_D), {delai}));
    return fin(1);
  }
  // Past the connection, socket errors get the transport's own handling again.
  client->DefinirSurErreurSocketTcp(nullptr);
  if (echecConnexion) {
    Ecrire(Format(LoadResString(ClientTest_RS_ConnexionRefusee_D), {codeEchec}));
    return fin(1);
  }
  if (client->IdentConnexion() == 0) {
    Ecrire(LoadResString(ClientTest_RS_ConnexionFermee));
    return fin(1);
  }
  const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
  client->DemanderIdentification(client->IdentConnexion(), ML_ModeAdministratif,
                                 TypeLoginCrypte::De(options.value(QStringLiteral("login"))),
                                 TypeMotDePasseCrypte::De(motDePasse), vide, TypeMotDePasseCrypte::De(QString()));
  motDePasse.fill(QLatin1Char('\0'));
  if (!TournerJusqua([&] { return repondu || !client->EstTcpActif(); }, delaiMs)) {
    Ecrire(Format(LoadResString(ClientTest_RS_LoginEnRetard_D), {delai}));
    return fin(1);
  }
  if (!repondu || resultat != LoginOk) {
    Ecrire(Format(LoadResString(ClientTest_RS_LoginRefuse_D), {static_cast<int>(repondu ? resultat : ConnexionRefusee)}));
    return fin(1);
  }
  const IPtr<IInterlocuteur> interlocuteur(Creer<TInterlocuteur>(IdInterlocuteurEcho));
  const int nombre = std::max(1, options.value(QStringLiteral("nombre")).toInt());
  for (int i = 1; i <= nombre; ++i) {
    TOrdreEcho* ordre = Creer<TOrdreEcho>(QStringLiteral("écho %1").arg(i), interlocuteur.get());
    ordre->SetReponseAttendue(true);
    const QString attendu = ordre->Texte;
    ordre->Texte = attendu;
    QElapsedTimer chrono;
    chrono.start();
    IPtr<IResultat> erreur;
    // Past the deadline the connection is closed, which ends the synchronous wait.
    bool enRetard = false;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [&] {
      enRetard = true;
      client->Desactiver(MDA_Aucun, TransportTcp, true);
    });
    limite.start(delaiMs);
    try {
      client->EnvoyerOrdreReseauSynchrone(ModeEnvoiTcp, {client->IdentConnexion(), GE_Unique}, ordre, 0, erreur);
    } catch (const std::exception&) {
      erreur = IPtr<IResultat>();
      ordre->Texte.clear();
    }
    limite.stop();
    const double ms = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
    const bool revenu = !erreur && ordre->Texte == attendu && client->EstTcpActif();
    ordre->Free();
    if (!revenu) {
      Ecrire(enRetard ? Format(LoadResString(ClientTest_RS_EchoEnRetard_DD), {i, delai})
                      : Format(LoadResString(ClientTest_RS_EchoPerdu_D), {i}));
      return fin(1);
    }
    std::printf("echo %d: %.3f ms\n", i, ms);
  }
  std::fflush(stdout);
  return fin(0);
}
