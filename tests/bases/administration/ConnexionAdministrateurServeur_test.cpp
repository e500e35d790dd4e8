// The administrator login against the test data server, over 127.0.0.1: the relay's link logs
// in to the data server and fetches its user base; the supervisor's credentials are then checked
// by the data server (a network login) and by the administrator authentication on the fetched
// copy. Only the data server's supervisor is accepted; an empty supervisor password is accepted
// and journalled under "Sécurité" at each login.
#include <gtest/gtest.h>

#include <QStringList>

#include "bases/administration/AdminServeurAuthentification.h"
#include "bases/administration/DemandeConnexion.h"
#include "bases/utilisateurs/GestionUtilisateurConnecte.h"
#include "communication/I_RecuperationBaseUtilisateurs.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "support/BaseUtilisateursFactice.h"
#include "support/ExtremitesReseau.h"
#include "support/JournauxFaux.h"
#include "tools/OutilsReseauTest/ServeurDonnees.h"

namespace {

const QString LoginRelais = QStringLiteral("relais");
const QString MotDePasseRelais = QStringLiteral("lien du relais");

// The password typed in the administrator's login dialog, at every attempt.
QString MotDePasseSaisi;

bool SaisirMotDePasse(const QString&, QString&, QString& motDePasse, bool) {
  motDePasse = MotDePasseSaisi;
  return true;
}

int IgnorerMessage(bool, const QString&, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*, int32_t,
                   int32_t, int32_t, bool) {
  return MR_Ok;
}

// Stands for the user-base stream the data server sends after the link's login: the copy is
// merged from the data server's tables, and its supervisor is the first GU_SuperUtilisateur.
class TRecuperationDepuisServeur : public TObjetInterfacable, public virtual IRecuperationBaseUtilisateurs {
 public:
  TRecuperationDepuisServeur(TBaseXiUtilisateurs& aServeur, TBaseXiUtilisateurs& aCopie)
      : TObjetInterfacable(true), FServeur(aServeur), FCopie(aCopie) {}
  KR_INTERFACES(TObjetInterfacable, IRecuperationBaseUtilisateurs)
  bool RecupererBaseUtilisateurs(bool) override {
    FCopie.MarquerNonSynchronises();
    FCopie.CopierDepuis(FServeur);
    FCopie.SupprimerNonSynchronises();
    TXiUtilisateur& utilisateurs = *FCopie.XiUtilisateur;
    for (const uint32_t numero : utilisateurs.ListeNumeros()) {
      if (utilisateurs.Enregistrement(numero).GenreUtilisateur != GU_SuperUtilisateur) continue;
      utilisateurs.SetNumeroSuperviseur(numero);
      break;
    }
    ++Recuperations;
    return true;
  }
  int Recuperations = 0;

 private:
  TBaseXiUtilisateurs& FServeur;
  TBaseXiUtilisateurs& FCopie;
};

}  // namespace

TEST(ConnexionAdministrateurServeur, LeSuperviseurDuServeurDeDonneesSeulEstAccepte) {
  struct TCas {
    const char* Nom;
    TypeGenreUtilisateur GenreSpr;  // the kind of the user whose login is SPR
    QString MotDePasseSpr;          // its password on the data server
    QString Saisi;                  // what the administrator types
    TypeResultatReponseLogin Reseau;
    bool Accepte;
    QStringList Securite;
  };
  const QString vide = QStringLiteral("Avertissement: Le superviseur s'est connecté avec un mot de passe vide.");
  const QList<TCas> cas = {
      {"superviseur", GU_SuperUtilisateur, "SECRET12", "secret12", LoginOk, true, {}},
      {"mauvais mot de passe", GU_SuperUtilisateur, "SECRET12", "SECRET13", MotDePasseIncorrect, false, {}},
      {"SPR sans être superviseur",
       GU_Standard,
       "SECRET12",
       "SECRET12",
       LoginOk,
       false,
       {"Avertissement: Connexion de l'administrateur refusée : l'utilisateur \"Superviseur\" n'est pas le "
        "superviseur."}},
      {"mot de passe vide", GU_SuperUtilisateur, "", "", LoginOk, true, {vide, vide}},
  };
  const TypeAfficherMessage avantMessage = CrochetAfficherMessage;
  const TypeSaisirConnexion avantSaisie = CrochetSaisirConnexion;
  const TypeDemanderConnexion avantDemande = CrochetDemanderConnexion;
  CrochetAfficherMessage = &IgnorerMessage;
  CrochetSaisirConnexion = &SaisirMotDePasse;
  CrochetDemanderConnexion = nullptr;
  for (const TCas& c : cas) {
    TEnvironnementExtremites environnement;
    TJournauxFauxInstalles journaux;
    // The relay's side: its copy of the user base (kind 2) and its connected user.
    TBaseUtilisateursInstallee copie;
    const IPtr<TGestionUtilisateurConnecte> connecte(
        Creer<TGestionUtilisateurConnecte>(IPtr<IGestionBaseUtilisateurs>(copie.Gestion.get())));
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                       IPtr<IGestionUtilisateurConnecte>(connecte.get()));
    // The data server: SPR as the case says, another supervisor when SPR is not one, and the
    // relay's own account.
    TServeurDonneesTest serveur;
    const uint32_t spr = serveur.AjouterUtilisateur(QStringLiteral("Superviseur"), QStringLiteral("SPR"),
                                                    c.MotDePasseSpr, c.GenreSpr);
    ASSERT_NE(spr, 0u) << c.Nom;
    if (c.GenreSpr != GU_SuperUtilisateur) {
      ASSERT_NE(serveur.AjouterUtilisateur(QStringLiteral("Direction"), QStringLiteral("DIR"),
                                           QStringLiteral("AUTRE1234"), GU_SuperUtilisateur),
                0u);
    }
    ASSERT_NE(serveur.AjouterUtilisateur(LoginRelais, LoginRelais, MotDePasseRelais, GU_Standard), 0u);
    ASSERT_TRUE(serveur.Demarrer(QStringLiteral("127.0.0.1"), QStringLiteral("0")));
    const IPtr<TRecuperationDepuisServeur> recuperation(
        Creer<TRecuperationDepuisServeur>(serveur.Base(), copie.Base()));
    TSingletonDictionnaireExtensions::AjouterExtension(IRecuperationBaseUtilisateurs::IID,
                                                       IPtr<IRecuperationBaseUtilisateurs>(recuperation.get()));

    // The link logs in and fetches the user base.
    TPossede<TKrClient> lien(Creer<TKrClient>());
    ASSERT_TRUE(ConnecterClient(*lien, serveur.Serveur())) << c.Nom;
    TypeResultatReponseLogin resultat = ConnexionRefusee;
    ASSERT_TRUE(LoguerClient(*lien, LoginRelais, MotDePasseRelais, resultat)) << c.Nom;
    ASSERT_EQ(resultat, LoginOk) << c.Nom;
    EXPECT_EQ(recuperation->Recuperations, 1) << c.Nom;
    ASSERT_NE(copie.Base().XiUtilisateur->ChercherParLogin(TypeLoginCrypte::De(QStringLiteral("SPR"))), 0u);

    // The data server's own check of the typed credentials.
    TPossede<TKrClient> administrateur(Creer<TKrClient>());
    ASSERT_TRUE(ConnecterClient(*administrateur, serveur.Serveur())) << c.Nom;
    ASSERT_TRUE(LoguerClient(*administrateur, QStringLiteral("SPR"), c.Saisi, resultat)) << c.Nom;
    EXPECT_EQ(resultat, c.Reseau) << c.Nom;

    // The administrator authentication on the fetched copy, twice (each login is journalled).
    const IPtr<TAdminServeurAuthentification> admin(Creer<TAdminServeurAuthentification>());
    MotDePasseSaisi = c.Saisi;
    connecte->Reinitialiser();
    EXPECT_EQ(admin->ConnecterAdministrateur(), c.Accepte) << c.Nom;
    EXPECT_EQ(connecte->GetIdentUtilisateur(),
              c.Accepte ? serveur.Base().XiUtilisateur->IdentDeNumero(spr) : 0u)
        << c.Nom;
    EXPECT_EQ(connecte->EstSuperUtilisateur(), c.Accepte) << c.Nom;
    EXPECT_EQ(admin->ConnecterAdministrateur(), c.Accepte) << c.Nom;
    QStringList securite;
    for (const auto& e : journaux->Entrees)
      if (e.Categorie == QStringLiteral("Sécurité") && e.Titre == QStringLiteral("Connexion de l'administrateur"))
        securite << e.Genre + QStringLiteral(": ") + e.Detail;
    const QStringList attendu = c.GenreSpr == GU_SuperUtilisateur ? c.Securite : c.Securite + c.Securite;
    EXPECT_EQ(securite, attendu) << c.Nom;

    lien.reset();
    administrateur.reset();
    TSingletonDictionnaireExtensions::SupprimerExtension(IRecuperationBaseUtilisateurs::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
  }
  CrochetAfficherMessage = avantMessage;
  CrochetSaisirConnexion = avantSaisie;
  CrochetDemanderConnexion = avantDemande;
}
