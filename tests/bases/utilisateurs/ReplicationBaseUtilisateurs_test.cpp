// The replication of a data server's user-base changes: the change orders its base gives, and
// the orders carried over 127.0.0.1 from the test data server to a logged-in client, applied to
// the client's copy of the user base.
#include "bases/utilisateurs/ReplicationBaseUtilisateurs.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <vector>

#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "support/BaseUtilisateursFactice.h"
#include "support/BoucleEvenements.h"
#include "support/ExtremitesReseau.h"
#include "tools/OutilsReseauTest/ServeurDonnees.h"

namespace {

// An order's fields, or "aucun" when no order was given.
template <class TOrdre>
QString Decrire(TOrdreReseau* aOrdre) {
  if (!aOrdre) return QStringLiteral("aucun");
  std::unique_ptr<TOrdreReseau, TLibere<TOrdreReseau>> possede(aOrdre);
  auto* ordre = dynamic_cast<TOrdre*>(aOrdre);
  if (!ordre) return QStringLiteral("autre classe");
  return QStringLiteral("%1/%2/%3").arg(ordre->Operation()).arg(ordre->Ident()).arg(ordre->Interlocuteur()->GetIdentifiant());
}

}  // namespace

TEST(ReplicationBaseUtilisateurs, SeuleUneBaseQuiRepliqueDonneDesOrdres) {
  TServeurDonneesTest serveur;  // kind 1
  const uint32_t numero =
      serveur.AjouterUtilisateur(QStringLiteral("Marie"), QStringLiteral("marie"), QStringLiteral("x"), GU_Standard);
  const uint32_t ident = serveur.Base().XiUtilisateur->IdentDeNumero(numero);
  const std::unique_ptr<TBaseXiUtilisateurs> copie = TBaseXi::Creer<TBaseXiUtilisateurs>(false, 2);
  const std::unique_ptr<TBaseXiUtilisateurs> autreServeur = TBaseXi::Creer<TBaseXiUtilisateurs>(false, 1);
  const IPtr<TReplicationBaseUtilisateurs> replication(Creer<TReplicationBaseUtilisateurs>(&serveur.Base()));
  const IPtr<IInterlocuteur> interlocuteur(Creer<TInterlocuteur>(IdentInterlocuteurReplication));
  IInterlocuteur* i = interlocuteur.get();
  const QString ordre = QStringLiteral("%1/%2/8");
  struct TCas {
    const char* Nom;
    TXiUtilisateur* Table;
    TypeGenreModif Operation;
    uint32_t Ident;
    QString Attendu;
  };
  for (const TCas& c : {
           TCas{"création", serveur.Base().XiUtilisateur, GM_Creation, ident, ordre.arg(0).arg(ident)},
           TCas{"modification", serveur.Base().XiUtilisateur, GM_Modification, ident, ordre.arg(1).arg(ident)},
           TCas{"article absent", serveur.Base().XiUtilisateur, GM_Modification, ident + 50, "aucun"},
           TCas{"suppression d'un absent", serveur.Base().XiUtilisateur, GM_Suppression, ident + 50,
                ordre.arg(2).arg(ident + 50)},
           TCas{"copie d'un relais", copie->XiUtilisateur, GM_Creation, ident, "aucun"},
           TCas{"base d'un autre", autreServeur->XiUtilisateur, GM_Creation, ident, "aucun"},
       }) {
    EXPECT_EQ(Decrire<TOrdreModificationUtilisateur>(replication->CreerOrdreModification(c.Table, c.Operation, c.Ident, i)),
              c.Attendu)
        << c.Nom;
  }
  TOrdreReseau* modification = replication->CreerOrdreModification(serveur.Base().XiUtilisateur, GM_Modification,
                                                                   ident, i);
  ASSERT_NE(modification, nullptr);
  EXPECT_EQ(static_cast<TOrdreModificationUtilisateur*>(modification)->Utilisateur.NomUtilisateur,
            QStringLiteral("Marie"));
  modification->Free();
  // The other tables and the base-load command.
  EXPECT_EQ(Decrire<TOrdreModificationGroupeUtilisateurs>(
                replication->CreerOrdreModification(serveur.Base().XiGroupeUtilisateurs, GM_Suppression, 4, i)),
            QStringLiteral("2/4/8"));
  EXPECT_EQ(Decrire<TOrdreModificationProfilServeur>(
                replication->CreerOrdreModification(serveur.Base().XiProfilServeur, GM_Suppression, 5, i)),
            QStringLiteral("2/5/8"));
  EXPECT_EQ(Decrire<TOrdreModificationAffectationUtilisateur>(
                replication->CreerOrdreModification(serveur.Base().XiAffectationUtilisateur, GM_Suppression, 6, i)),
            QStringLiteral("2/6/8"));
  TOrdreReseau* chargement = replication->CreerCommandeChargementBase(i, 12, 1);
  auto* commande = dynamic_cast<TCommandeModificationChargementBase*>(chargement);
  ASSERT_NE(commande, nullptr);
  EXPECT_EQ(commande->IdentConnexion, 12u);
  EXPECT_EQ(commande->EtatChargement, 1u);
  chargement->Free();
}

// A change of the data server's base reaches the copy of a logged-in client; the copy's own
// changes (a relay's base) go nowhere.
TEST(ReplicationBaseUtilisateurs, LesChangementsDuServeurDeDonneesAtteignentLaCopieDUnClientLogue) {
  TEnvironnementExtremites environnement;
  environnement.Gestionnaire->EnregistrerInterlocuteur(
      {IdentInterlocuteurReplication}, IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdentInterlocuteurReplication)));
  TBaseUtilisateursInstallee copie;  // the client's copy, kind 2, registered
  TServeurDonneesTest serveur;
  serveur.Peupler(QString(), QStringLiteral("SECRET12"));
  TSingletonDictionnaireExtensions::AjouterExtension(
      IReplicationBaseUtilisateurs::IID,
      IPtr<IReplicationBaseUtilisateurs>(Creer<TReplicationBaseUtilisateurs>(&serveur.Base())));
  // Removed even when an assertion ends the test early: left behind, it would refer to this
  // server's base once gone and make the next server's publication fail.
  const auto retirer =
      qScopeGuard([] { TSingletonDictionnaireExtensions::SupprimerExtension(IReplicationBaseUtilisateurs::IID); });
  ASSERT_TRUE(serveur.Demarrer(QStringLiteral("127.0.0.1"), QStringLiteral("0")));
  std::vector<std::pair<TypeGenreModif, uint32_t>> changementsServeur;
  serveur.Serveur().SurChangementUtilisateurs = [&](TypeGenreModif o, uint32_t i) {
    changementsServeur.emplace_back(o, i);
  };

  TPossede<TKrClient> client(Creer<TKrClient>());
  ASSERT_TRUE(ConnecterClient(*client, serveur.Serveur()));
  TypeResultatReponseLogin resultat = ConnexionRefusee;
  ASSERT_TRUE(LoguerClient(*client, LoginSuperviseurTest, QStringLiteral("SECRET12"), resultat));
  ASSERT_EQ(resultat, LoginOk);

  TXiUtilisateur& source = *serveur.Base().XiUtilisateur;
  TXiUtilisateur& cible = *copie.Base().XiUtilisateur;
  const uint32_t numero =
      serveur.AjouterUtilisateur(QStringLiteral("Marie"), QStringLiteral("marie"), QStringLiteral("x"), GU_Standard);
  const uint32_t ident = source.IdentDeNumero(numero);
  const auto nomDansCopie = [&]() -> QString {
    const uint32_t n = cible.NumeroDIdent(ident);
    return n == 0 ? QStringLiteral("absent") : cible.Enregistrement(n).NomUtilisateur;
  };

  NotifierChangementUtilisateurs(&source, GM_Creation, ident);
  ASSERT_TRUE(TournerJusqua([&] { return nomDansCopie() == QStringLiteral("Marie"); }));
  EXPECT_EQ(cible.Enregistrement(cible.NumeroDIdent(ident)).LoginUtilisateur.LireValeur(),
            source.Enregistrement(numero).LoginUtilisateur.LireValeur());

  TypeUtilisateur u = source.Enregistrement(numero);
  u.NomUtilisateur = QStringLiteral("Marie Curie");
  ASSERT_TRUE(source.ModifierArticle(numero, u));
  NotifierChangementUtilisateurs(&source, GM_Modification, ident);
  ASSERT_TRUE(TournerJusqua([&] { return nomDansCopie() == QStringLiteral("Marie Curie"); }));

  // A change the copy tells its handlers is not replicated (it would come back as one more
  // applied modification, which the counts below would show).
  TypeUtilisateur local = cible.Enregistrement(cible.NumeroDIdent(ident));
  local.NomUtilisateur = QStringLiteral("Locale");
  ASSERT_TRUE(cible.ModifierArticle(cible.NumeroDIdent(ident), local));
  NotifierChangementUtilisateurs(&cible, GM_Modification, ident);

  ASSERT_TRUE(source.SupprimerArticle(numero));
  NotifierChangementUtilisateurs(&source, GM_Suppression, ident);
  ASSERT_TRUE(TournerJusqua([&] { return nomDansCopie() == QStringLiteral("absent"); }));
  EXPECT_EQ(source.ChercherParLogin(TypeLoginCrypte::De(QStringLiteral("marie"))), 0u);

  // The server's events: its own three changes, the copy's applied ones and the copy's local one
  // (one process holds both sides, so every change reaches every endpoint).
  const auto compte = [&](TypeGenreModif o) {
    return std::count(changementsServeur.begin(), changementsServeur.end(), std::make_pair(o, ident));
  };
  EXPECT_EQ(compte(GM_Creation), 2);
  EXPECT_EQ(compte(GM_Modification), 3);
  EXPECT_EQ(compte(GM_Suppression), 2);
  client.reset();
}
