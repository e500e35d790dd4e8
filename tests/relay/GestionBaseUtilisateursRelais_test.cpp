// The relay's user base as its start-up registers it: no file, an empty base of the relay's
// product and version, filled from the data server's stream.
#include "relay/GestionBaseUtilisateursRelais.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QProcess>

#include "communication/endpoints/InterlocuteursReseau.h"
#include "foundation/application/ApplicationCorvane.h"
#include "communication/endpoints/KrClient.h"
#include "communication/endpoints/GestionnaireInterlocuteurs.h"
#include "support/BoucleEvenements.h"
#include "support/ExtremitesReseau.h"

#include "bases/proxies/ContexteBaseXi.h"
#include "bases/utilisateurs/RecuperationBaseUtilisateurs.h"
#include "support/InstanciateurBaseUTITest.h"

namespace {

TEST(GestionBaseUtilisateursRelais, EnregistrementBaseVideEtChargementDesProfils) {
  EnregistrerBaseUtilisateursRelais(QStringLiteral("VELIMAR"));
  const IPtr<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs();
  ASSERT_TRUE(gestion);
  EXPECT_EQ(GetGestionBaseUtilisateurs().get(), static_cast<IGestionBaseUtilisateurs*>(gestion.get()));
  EXPECT_TRUE(GetRecuperationBaseUtilisateurs());
  ASSERT_TRUE(gestion->BaseXi());
  EXPECT_TRUE(gestion->GetNomFichier().isEmpty());
  EXPECT_EQ(gestion->BaseXi()->GenreBase(), 2);
  EXPECT_TRUE(gestion->BaseXi()->XiProfilServeur->CopierMonoProfil());
  EXPECT_EQ(TypeVersion::EnChaine(gestion->NetBase()->Version()), "3.0.1.0");
  EXPECT_EQ(gestion->NetBase()->Version().NomApplication, "VELIMAR");
  EXPECT_EQ(gestion->BaseXi()->XiUtilisateur->NbArticles(), 0u);
  EXPECT_FALSE(gestion->Ouvrir(false));

  // The data server's stream: the relay finds its single profile, supervisor and guest.
  IPtr<TGestionBaseUtilisateurs> serveur(
      Creer<TGestionBaseUtilisateurs>(IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>()), QString()));
  serveur->CreerBase();
  (void)RemplirBaseUtilisateursTest(*serveur->BaseXi());
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  serveur->EcrireDansFlux(&flux, false);
  gestion->LireDepuisFlux(&flux, false);
  TBaseXiUtilisateurs& b = *gestion->BaseXi();
  EXPECT_NE(b.XiProfilServeur->GetNumeroMonoProfil(), 0u);
  EXPECT_EQ(b.XiUtilisateur->Enregistrement(b.XiUtilisateur->NumeroSuperviseur()).NomUtilisateur, "Superviseur");
  EXPECT_EQ(b.XiUtilisateur->Enregistrement(b.XiUtilisateur->NumeroInvite()).NomUtilisateur, "Invité");

  RetirerBaseUtilisateursRelais();
  EXPECT_FALSE(GetGestionNetBaseUtilisateurs());
  EXPECT_FALSE(GetGestionBaseUtilisateurs());
  EXPECT_FALSE(GetRecuperationBaseUtilisateurs());
}

// The relay's user base tells the application's events manager when its tables are read: the
// data server's profiles, then its whole base merged into the live tables.
TEST(GestionBaseUtilisateursRelais, LaLectureDeLaBaseEstAnnonceeAuGestionnaireDeLApplication) {
  TApplicationCorvane* application = Creer<TApplicationCorvane>();
  application->EnregistrerInstance();
  EnregistrerBaseUtilisateursRelais(QStringLiteral("VELIMAR"));
  const IPtr<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs();
  ASSERT_TRUE(gestion);
  EXPECT_TRUE(Interroger<IInstanciateurBase>(gestion->NetBase()->Personnalisation()));
  TBaseXiUtilisateurs* tables = gestion->BaseXi();
  QStringList vus;
  application->GestionnaireEvenements().Event<TNotifOpenCloseBaseXi>().Add(TNotifOpenCloseBaseXi::TEvent::Fonction(
      &vus, [&](TBaseXi* lues, TypeOperationOuverture operation) {
        EXPECT_EQ(lues, tables);
        vus << QStringLiteral("%1:%2").arg(int(operation)).arg(tables->XiUtilisateur->NbArticles());
      }));

  IPtr<TGestionBaseUtilisateurs> serveur(
      Creer<TGestionBaseUtilisateurs>(IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>()), QString()));
  serveur->CreerBase();
  (void)RemplirBaseUtilisateursTest(*serveur->BaseXi());
  for (const bool partiel : {true, false}) {
    QBuffer flux;
    flux.open(QIODevice::ReadWrite);
    serveur->EcrireDansFlux(&flux, partiel);
    gestion->LireDepuisFlux(&flux, partiel);
  }
  // (A base without a file hands out its whole image even when asked for the partial one.)
  const QStringList attendus{QStringLiteral("%1:0").arg(int(cNotifAvantOuverture)),
                             QStringLiteral("%1:3").arg(int(cNotifApresOuverture)),
                             QStringLiteral("%1:3").arg(int(cNotifAvantOuverture)),
                             QStringLiteral("%1:3").arg(int(cNotifApresOuverture))};
  EXPECT_EQ(vus, attendus);
  // The profiles read from the data server's stream publish the live base.
  const IPtr<IInstanciateurBase> instanciateur = Interroger<IInstanciateurBase>(gestion->NetBase()->Personnalisation());
  EXPECT_EQ(instanciateur->GetBasePubliee(),
            static_cast<IInterface*>(static_cast<IBaseTrans*>(gestion->NetBase())));
  gestion->LibererBase();
  EXPECT_THROW((void)instanciateur->GetBasePubliee(), Exception);

  RetirerBaseUtilisateursRelais();
  TIdentiteMethode identite;
  identite.Objet = &vus;
  application->GestionnaireEvenements().Event<TNotifOpenCloseBaseXi>().Remove(identite);
  TApplicationCorvane::LibererInstance();
  application->Free();
}

// The relay's registrations over 127.0.0.1: once the test data server (its own process) has
// granted the login, the relay's base holds that server's supervisor and the user who logged
// in, fetched by the commands the client transport sends after its login (the profiles, then
// the whole base), and is offered through the data server's interlocutor.
TEST(GestionBaseUtilisateursRelais, LaBaseDuServeurDeDonneesArriveApresLeLogin) {
  QProcess serveur;
  serveur.start(QStringLiteral(VELIMAR_SERVEUR_DONNEES),
                {QStringLiteral("--mot-de-passe"), QStringLiteral("-"), QStringLiteral("--login"), QStringLiteral("marie"),
                 QStringLiteral("--adresse"), QStringLiteral("127.0.0.1")});
  ASSERT_TRUE(serveur.waitForStarted());
  serveur.write("SECRET12\n");
  serveur.closeWriteChannel();
  QByteArray sortie;
  ASSERT_TRUE(TournerJusqua([&] {
    sortie += serveur.readAllStandardOutput();
    return sortie.contains('\n');
  }));
  ASSERT_TRUE(sortie.startsWith("PortTcp: ")) << sortie.constData();
  const QString port = QString::fromLatin1(sortie.mid(9, sortie.indexOf('\n') - 9)).trimmed();

  const IPtr<IGestionnaireInterlocuteurs> interlocuteurs(Creer<TGestionnaireInterlocuteurs>());
  TSingletonDictionnaireExtensions::AjouterExtension(IGestionnaireInterlocuteurs::IID, interlocuteurs);
  EnregistrerBaseUtilisateursRelais(QStringLiteral("VELIMAR"));
  {
    TPossede<TKrClient> client(Creer<TKrClient>());
    interlocuteurs->EnregistrerInterlocuteur(
        {IdentInterlocuteurBaseUtilisateurs},
        CreerInterlocuteurServeur(IdentInterlocuteurBaseUtilisateurs, {IPtr<ICommuniquantReseau>(client.get())}, 0,
                                  nullptr));
    client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
    client->DefinirPortTcpServeur(port);
    ASSERT_TRUE(client->Activer(TransportTcp));
    ASSERT_TRUE(TournerJusqua([&] { return client->IdentConnexion() != 0; }));
    TypeResultatReponseLogin resultat = ConnexionRefusee;
    ASSERT_TRUE(LoguerClient(*client, QStringLiteral("marie"), QStringLiteral("SECRET12"), resultat));
    ASSERT_EQ(resultat, LoginOk);
    IPtr<IInterlocuteur> interlocuteur;
    interlocuteurs->ChercherInterlocuteur(IdentInterlocuteurBaseUtilisateurs, interlocuteur);
    ASSERT_TRUE(interlocuteur);
    // While the base is published, the calls through the data server's interlocutor find its
    // base of tables and its tables by name.
    const auto publiee = [&] {
      const IPtr<IContexteSerialisation> contexte =
          Interroger<IContexteSerialisation>(interlocuteur->GetGestionDonneesAnnexes());
      if (!contexte) return false;
      const IPtr<IAccesBaseXi> acces = Interroger<IAccesBaseXi>(contexte->Objet(NomContexteBaseXi));
      TBaseXiUtilisateurs* tables = GetGestionNetBaseUtilisateurs()->BaseXi();
      const IPtr<INetXi> utilisateurs = Interroger<INetXi>(contexte->Objet(QStringLiteral("Utilisateur")));
      return acces && acces->BaseXi() == tables && utilisateurs &&
             utilisateurs->XiClientServeur() == static_cast<TXiClientServeur_*>(tables->XiUtilisateur);
    };
    // Reported once the fetch is over: the profiles read into a base made anew, which lacked
    // the single profile and the guest (the data server created them at the relay's request),
    // then the whole base merged, which brought them. The profiles read published the base;
    // the merge kept it published.
    EXPECT_TRUE(publiee());
    TBaseXiUtilisateurs& copie = *GetGestionNetBaseUtilisateurs()->BaseXi();
    QStringList logins;
    for (const uint32_t numero : copie.XiUtilisateur->ListeNumeros())
      logins << copie.XiUtilisateur->Enregistrement(numero).LoginUtilisateur.LireValeur();
    logins.sort();
    EXPECT_EQ(logins, (QStringList{QStringLiteral("INV"), QStringLiteral("MARIE"), QStringLiteral("SPR")}));
    TypeProfilServeur profil;
    profil.Nom = QStringLiteral("MonoProfil");
    EXPECT_NE(copie.XiProfilServeur->IndexNom()->ChercherNumero(profil), 0u);
    EXPECT_NE(copie.XiProfilServeur->GetNumeroMonoProfil(), 0u);
    const uint32_t invite = copie.XiUtilisateur->NumeroInvite();
    ASSERT_NE(invite, 0u);
    EXPECT_EQ(copie.XiUtilisateur->Enregistrement(invite).LoginUtilisateur.LireValeur(), "INV");

    const IPtr<IRecuperationBaseUtilisateurs> recuperation = GetRecuperationBaseUtilisateurs();

    // A base freed is withdrawn, a new one is not published before it is read, and the next
    // fetch publishes the new base in place of the one it frees.
    GetGestionNetBaseUtilisateurs()->LibererBase();
    EXPECT_FALSE(interlocuteur->GetGestionDonneesAnnexes());
    GetGestionNetBaseUtilisateurs()->CreerBase();
    EXPECT_FALSE(interlocuteur->GetGestionDonneesAnnexes());
    ASSERT_TRUE(recuperation->RecupererBaseUtilisateurs(true));
    EXPECT_TRUE(publiee());
    const IPtr<IGestionDonneesAnnexes> premiere = interlocuteur->GetGestionDonneesAnnexes();
    ASSERT_TRUE(recuperation->RecupererBaseUtilisateurs(true));
    EXPECT_TRUE(publiee());
    EXPECT_NE(interlocuteur->GetGestionDonneesAnnexes(), premiere);
    ASSERT_TRUE(recuperation->RecupererBaseUtilisateurs(false));
    EXPECT_TRUE(publiee());
    // The manager of a base that is gone reaches no base any more.
    EXPECT_FALSE(Interroger<IAccesBaseXi>(
                     Interroger<IContexteSerialisation>(premiere)->Objet(NomContexteBaseXi))
                     ->BaseXi());
    interlocuteurs->ViderInterlocuteurs();
  }
  RetirerBaseUtilisateursRelais();
  TSingletonDictionnaireExtensions::SupprimerExtension(IGestionnaireInterlocuteurs::IID);
  serveur.kill();
  serveur.waitForFinished();
}

}  // namespace
