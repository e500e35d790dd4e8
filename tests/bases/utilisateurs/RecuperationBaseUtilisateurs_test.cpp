// Fetching the user base: the command goes through the loop-back interlocutor registered under
// 8, is executed on its receiving side against the registered manager, and its answer is
// applied to the manager registered at that time.
#include "bases/utilisateurs/RecuperationBaseUtilisateurs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include "communication/endpoints/InterlocuteursReseau.h"
#include "communication/endpoints/KrClient.h"
#include "support/BaseUtilisateursFactice.h"
#include "support/ExtremitesReseau.h"
#include "support/InstanciateurBaseUTITest.h"
#include "support/InterlocuteurBouclage.h"
#include "tools/OutilsReseauTest/ServeurDonnees.h"

namespace {

class RecuperationBaseUtilisateurs : public ::testing::Test {
 protected:
  void SetUp() override {
    TCommandeRecupererBaseUtilisateurs::DeclarerMetaInfoClasse();
    FInterlocuteurs->EnregistrerInterlocuteur({IdentInterlocuteurBaseUtilisateurs}, IPtr<IInterlocuteur>(FBouclage.get()));
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionnaireInterlocuteurs::IID, FInterlocuteurs);
    (void)RemplirBaseUtilisateursTest(*FServeur->BaseXi());
  }
  void TearDown() override {
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionnaireInterlocuteurs::IID);
    Publier(nullptr);
  }
  static IPtr<TGestionBaseUtilisateurs> Gestion() {
    IPtr<TGestionBaseUtilisateurs> g(
        Creer<TGestionBaseUtilisateurs>(IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>()), QString()));
    g->CreerBase();
    return g;
  }
  static void Publier(const IPtr<TGestionBaseUtilisateurs>& gestion) {
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionNetBaseUtilisateurs::IID);
    if (gestion)
      TSingletonDictionnaireExtensions::AjouterExtension(
          {IGestionBaseUtilisateurs::IID, IGestionNetBaseUtilisateurs::IID}, IPtr<IGestionNetBaseUtilisateurs>(gestion));
  }

  IPtr<TInterlocuteurBouclage> FBouclage{Creer<TInterlocuteurBouclage>(IdentInterlocuteurBaseUtilisateurs)};
  IPtr<TGestionnaireInterlocuteursTest> FInterlocuteurs{Creer<TGestionnaireInterlocuteursTest>()};
  IPtr<TGestionBaseUtilisateurs> FServeur = Gestion();
  IPtr<TGestionBaseUtilisateurs> FRelais = Gestion();
};

TEST_F(RecuperationBaseUtilisateurs, LaCommandeAllerRetourPartielleEtComplete) {
  for (const bool partiel : {true, false}) {
    Publier(FServeur);
    auto* commande =
        Creer<TCommandeRecupererBaseUtilisateurs>(TCommandeReseauBaseUtilisateurs::TLiee{}, partiel);
    const IPtr<IResultat> resultat = commande->Executer(&TComportementSynchrone::Classe());
    EXPECT_FALSE(resultat && resultat->EstErreur());
    // The request ends with the flag; the answer with the flag, then the stream as one value.
    const QByteArray requete = FBouclage->Requetes.last();
    EXPECT_TRUE(requete.contains("TCOMMANDERECUPERERBASEUTILISATEURS"));
    EXPECT_EQ(requete.back(), partiel ? '\1' : '\0');
    const QByteArray reponse = FBouclage->Reponses.last();
    const QByteArray flux = commande->Flux().data();
    ASSERT_GT(flux.size(), 300);
    EXPECT_TRUE(reponse.endsWith(flux));
    const qsizetype debut = reponse.size() - flux.size();
    EXPECT_EQ(qFromLittleEndian<int32_t>(reponse.constData() + debut - 4), flux.size());
    EXPECT_EQ(reponse.at(debut - 5), partiel ? '\1' : '\0');

    Publier(FRelais);
    EXPECT_FALSE(commande->AppliquerReponse());
    commande->Free();
    TBaseXiUtilisateurs& b = *FRelais->BaseXi();
    EXPECT_EQ(b.XiProfilServeur->NbArticles(), 1u);
    // A base without a file hands out its whole image even when asked for the partial one.
    EXPECT_EQ(b.XiUtilisateur->NbArticles(), 3u);
    EXPECT_EQ(b.XiAffectationUtilisateur->NbArticles(), 3u);
    EXPECT_NE(b.XiProfilServeur->GetNumeroMonoProfil(), 0u);
  }
}

TEST_F(RecuperationBaseUtilisateurs, LeFournisseurDuTransportClient) {
  Publier(FServeur);
  IPtr<IRecuperationBaseUtilisateurs> recuperation(Creer<TRecuperationBaseUtilisateurs>());
  // Fetched from itself: the same contents come back, merged.
  EXPECT_TRUE(recuperation->RecupererBaseUtilisateurs(false));
  EXPECT_EQ(FServeur->BaseXi()->XiUtilisateur->NbArticles(), 3u);
  // Recreating starts from an empty base: the partial image of an empty base comes back.
  EXPECT_TRUE(recuperation->RecupererBaseUtilisateurs(true));
  EXPECT_EQ(FServeur->BaseXi()->XiUtilisateur->NbArticles(), 0u);
  EXPECT_EQ(FBouclage->Requetes.last().back(), '\1');

  // Without a user base on the answering side the answer is an error, and nothing is applied.
  Publier(nullptr);
  EXPECT_FALSE(recuperation->RecupererBaseUtilisateurs(false));
  // Without an interlocutor nothing can be fetched.
  TSingletonDictionnaireExtensions::SupprimerExtension(IGestionnaireInterlocuteurs::IID);
  Publier(FRelais);
  EXPECT_FALSE(recuperation->RecupererBaseUtilisateurs(false));
}

}  // namespace

namespace {

// The fetch command sent by a client endpoint to the user base's interlocutor of its server;
// its stream read into a new copy (with the flag given); the copy's user logins, sorted, and
// its profile names.
struct TCopieRecuperee {
  QString Logins;
  QString Profils;
};

TCopieRecuperee RecupererPar(TKrClient& client, bool partiel) {
  auto* commande = Creer<TCommandeRecupererBaseUtilisateurs>();
  commande->SetInterlocuteur(CreerInterlocuteurServeur(IdentInterlocuteurBaseUtilisateurs,
                                                       {IPtr<ICommuniquantReseau>(&client)}, 0, nullptr));
  commande->SetReponseAttendueParDefaut(true);
  commande->Partiel = partiel;
  const IPtr<IResultat> resultat = commande->Executer(&TComportementSynchrone::Classe());
  EXPECT_FALSE(resultat && resultat->EstErreur()) << (resultat ? resultat->GetTexte() : QString()).toStdString();
  const IPtr<IResultat> traite = commande->ResultatTraiter();
  EXPECT_FALSE(traite && traite->EstErreur()) << (traite ? traite->GetTexte() : QString()).toStdString();

  const IPtr<TGestionBaseUtilisateurs> copie(
      Creer<TGestionBaseUtilisateurs>(IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>()), QString()));
  copie->CreerBase();
  copie->LireDepuisFlux(&commande->Flux(), partiel);
  commande->Free();
  QStringList logins;
  TXiUtilisateur& utilisateurs = *copie->BaseXi()->XiUtilisateur;
  for (const uint32_t numero : utilisateurs.ListeNumeros())
    logins << utilisateurs.Enregistrement(numero).LoginUtilisateur.LireValeur();
  logins.sort();
  QStringList profils;
  TXiProfilServeur& tableProfils = *copie->BaseXi()->XiProfilServeur;
  for (const uint32_t numero : tableProfils.ListeNumeros()) profils << tableProfils.Enregistrement(numero).Nom;
  profils.sort();
  return {logins.join(u','), profils.join(u',')};
}

}  // namespace

// Over 127.0.0.1: a client logged in to the test data server sends the fetch command to the
// user base's interlocutor there; the server's manager answers the stream. The whole base
// gives a copy holding the server's supervisor and the user who logged in. The partial image
// of a base kept in a file carries its parameters and its server profiles only: the copy has
// the profile and no user; a base without a file has nothing to cut, and gives its whole image.
TEST(RecuperationBaseUtilisateursReseau, UnClientLogueRecupereLaBaseDuServeurDeDonnees) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  struct TCas {
    bool Fichier;
    bool Partiel;
    const char* Logins;
  };
  for (const TCas& cas : {TCas{false, false, "MARIE,SPR"}, TCas{false, true, "MARIE,SPR"},
                          TCas{true, false, "MARIE,SPR"}, TCas{true, true, ""}}) {
    SCOPED_TRACE(testing::Message() << "fichier " << cas.Fichier << " partiel " << cas.Partiel);
    TEnvironnementExtremites environnement;
    TServeurDonneesTest serveur;
    serveur.Peupler(QStringLiteral("marie"), QStringLiteral("SECRET12"));
    ASSERT_NE(CreerProfilTest(serveur.Base(), QStringLiteral("Lycée"), QStringLiteral("49500")), 0u);
    if (cas.Fichier) {
      const QString nom = dossier.filePath(QStringLiteral("profils-%1.profils").arg(cas.Partiel));
      serveur.Gestion()->SetNomFichier(nom);
      ASSERT_TRUE(serveur.Gestion()->Ouvrir(true));
      ASSERT_TRUE(QFileInfo::exists(nom)) << QDir(dossier.path()).entryList().join(u',').toStdString();
    }
    serveur.Publier();
    ASSERT_TRUE(serveur.Demarrer(QStringLiteral("127.0.0.1"), QStringLiteral("0")));
    TPossede<TKrClient> client(Creer<TKrClient>());
    ASSERT_TRUE(ConnecterClient(*client, serveur.Serveur()));
    TypeResultatReponseLogin login = ConnexionRefusee;
    ASSERT_TRUE(LoguerClient(*client, QStringLiteral("marie"), QStringLiteral("SECRET12"), login));
    ASSERT_EQ(login, LoginOk);
    const TCopieRecuperee copie = RecupererPar(*client, cas.Partiel);
    EXPECT_EQ(copie.Logins.toStdString(), cas.Logins);
    EXPECT_EQ(copie.Profils, QStringLiteral("Lycée"));
    // The server's base is what it was.
    EXPECT_EQ(serveur.Base().XiUtilisateur->NbArticles(), 2u);
  }
}
