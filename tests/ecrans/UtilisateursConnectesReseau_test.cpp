// The connected-users page over a server endpoint listening on 127.0.0.1 (an ephemeral port),
// with a logged-in client.
#include <gtest/gtest.h>

#include <QApplication>

#include "communication/security/XiConnexions.h"
#include "ecrans/FrameUtilisateursConnectes.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "support/BoucleEvenements.h"
#include "support/ExtremitesReseau.h"
#include "ui/boites/KrMessagesNCheckBox.h"
#include "ui/boites/ReponsesBoites.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/listes/QelStringList.h"

TEST(UtilisateursConnectesReseau, LaPageMontreLeClientEtLeDeconnecteApresConfirmation) {
  TEnvironnementExtremites environnement;
  // A server endpoint that decides logins itself (a relay's asks its data server); its change
  // of connections is published as the relay's server module publishes it.
  TPossede<TKrServeurComptes> proprietaire = CreerServeurBouclage();
  TKrServeurComptes* serveur = proprietaire.get();
  serveur->SurChangementClientsConnectes = [serveur](uint32_t, TypeGenreChangementClientsConnectes, int32_t) {
    serveur->NotifierEvenementServeur(ES_OnChangementClientsConnectes);
  };
  serveur->ComptesLogin = [] {
    std::vector<TCompteLogin> comptes(1);
    comptes[0].Login = TypeLoginCrypte::De(QStringLiteral("marie"));
    comptes[0].MotDePasse = TypeMotDePasseCrypte::De(QStringLiteral("s3cret"));
    comptes[0].IdentUtilisateur = 11;
    return comptes;
  };
  TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID, IPtr<IServeur>(serveur));
  {
    TPossede<TKrClient> client(Creer<TKrClient>());
    ASSERT_TRUE(ConnecterClient(*client, *serveur));
    TypeResultatReponseLogin resultat = ConnexionRefusee;
    ASSERT_TRUE(LoguerClient(*client, QStringLiteral("marie"), QStringLiteral("s3cret"), resultat));
    ASSERT_EQ(resultat, LoginOk);

    TFrameUtilisateursConnectesServeur page;
    page.resize(800, 400);
    page.show();
    TFrameUtilisateurConnecte& frame = *page.Liste();
    ASSERT_TRUE(TournerJusqua([&] { return frame.Table().NombreAffiches() == 1; }));
    const TypeAffUtilisateurConnecte ligne = *frame.Table().LigneAffichee(1);
    EXPECT_EQ(ligne.IdentConnexion, static_cast<uint32_t>(client->IdentConnexion()));
    EXPECT_LT(ligne.Statut, DemandeModif);

    // Delete on the selected row asks, and "&Oui" disconnects it.
    TQelStringList* liste = frame.ListeConnections()->Liste();
    liste->AjouterLigneSelection(1);
    QString question;
    QuandModale([&](TKrCustomBoiteDeDialogue& boite) {
      if (INCheckBoxable* b = NCheckBoxable(boite)) question = b->GetTexteMessage();
      Presser(boite, KrBYes);
    });
    liste->setFocus();
    QTest::keyClick(liste, Qt::Key_Delete);
    EXPECT_EQ(question, QStringLiteral("Voulez-vous vraiment déconnecter l'utilisateur '%1' ?")
                            .arg(IdentiteAffichee(ligne)));
    EXPECT_TRUE(TournerJusqua([&] { return frame.Table().NombreAffiches() == 0; }));
  }
  TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID);
}
