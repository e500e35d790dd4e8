// The administrator login against the test data server (a process of its own), over 127.0.0.1:
// the relay's link logs in to the data server and fetches its user base (the real fetch of the
// client endpoint after its login); the supervisor's credentials are then checked
// by the data server (a network login) and by the administrator authentication on the fetched
// copy. Only the data server's supervisor is accepted; an empty supervisor password is accepted
// and journalled under "Sécurité" at each login.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

#include "bases/administration/AdminServeurAuthentification.h"
#include "bases/administration/DemandeConnexion.h"
#include "bases/utilisateurs/GestionBaseUtilisateurs.h"
#include "bases/utilisateurs/GestionUtilisateurConnecte.h"
#include "bases/utilisateurs/I_GestionNetBaseUtilisateurs.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"
#include "bases/utilisateurs/RecuperationBaseUtilisateurs.h"
#include "communication/endpoints/InterlocuteursReseau.h"
#include "communication/endpoints/I_RecuperationBaseUtilisateurs.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "support/BoucleEvenements.h"
#include "support/ExtremitesReseau.h"
#include "support/InstanciateurBaseUTITest.h"
#include "support/JournauxFaux.h"
#include "support/ProcessusEnfant.h"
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

// One case: the data server's users and what the administrator types.
struct TCas {
  const char* Nom;
  TypeGenreUtilisateur GenreSpr;  // the kind of the user whose login is SPR
  QString MotDePasseSpr;          // its password on the data server
  QString Saisi;                  // what the administrator types
  TypeResultatReponseLogin Reseau;
  bool Accepte;
  QStringList Securite;
};

const QString MessageVide = QStringLiteral("Avertissement: Le superviseur s'est connecté avec un mot de passe vide.");

QList<TCas> Cas() {
  return {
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
      {"mot de passe vide", GU_SuperUtilisateur, "", "", LoginOk, true, {MessageVide, MessageVide}},
  };
}

// Runs the event loop until the standard input closes.
void ServirJusquaFinEntree() {
  QEventLoop boucle;
  QSocketNotifier entree(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&entree, &QSocketNotifier::activated, &boucle, [&] {
    char tampon[64];
    if (::read(STDIN_FILENO, tampon, sizeof tampon) <= 0) boucle.quit();
  });
  boucle.exec();
}

// Connects the client to a server's TCP port on 127.0.0.1; true once its ident came.
bool ConnecterAuPort(TKrClient& client, const QString& port) {
  client.DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
  client.DefinirPortTcpServeur(port);
  if (!client.Activer(TransportTcp)) return false;
  return TournerJusqua([&] { return client.IdentConnexion() != 0; });
}

}  // namespace

// The data server of a case, in its own process (its own extension dictionary: the relay's side
// registers a user base and an interlocutor of the user base of its own). It prints its TCP
// port, then serves until its input closes.
TEST(ConnexionAdministrateurServeur, ServeurDeDonneesEnfant) {
  const QString consigne = ConsigneEnfant();
  if (consigne.isEmpty()) GTEST_SKIP() << "the child of LeSuperviseurDuServeurDeDonneesSeulEstAccepte";
  const TCas c = Cas().value(consigne.toInt());
  TEnvironnementExtremites environnement;
  TServeurDonneesTest serveur;
  bool ok = serveur.AjouterUtilisateur(QStringLiteral("Superviseur"), QStringLiteral("SPR"), c.MotDePasseSpr,
                                       c.GenreSpr) != 0;
  // Another supervisor when SPR is not one, and the relay's own account.
  if (c.GenreSpr != GU_SuperUtilisateur)
    ok = ok && serveur.AjouterUtilisateur(QStringLiteral("Direction"), QStringLiteral("DIR"),
                                          QStringLiteral("AUTRE1234"), GU_SuperUtilisateur) != 0;
  ok = ok && serveur.AjouterUtilisateur(LoginRelais, LoginRelais, MotDePasseRelais, GU_Standard) != 0;
  serveur.Publier();
  ok = ok && serveur.Demarrer(QStringLiteral("127.0.0.1"), QStringLiteral("0"));
  std::printf("port: %u\n", static_cast<unsigned>(serveur.PortTcp()));
  std::printf(ok ? "pret\n" : "echec\n");
  std::fflush(stdout);
  if (ok) ServirJusquaFinEntree();
}

TEST(ConnexionAdministrateurServeur, LeSuperviseurDuServeurDeDonneesSeulEstAccepte) {
  const QList<TCas> cas = Cas();
  const TypeAfficherMessage avantMessage = CrochetAfficherMessage;
  const TypeSaisirConnexion avantSaisie = CrochetSaisirConnexion;
  const TypeDemanderConnexion avantDemande = CrochetDemanderConnexion;
  const auto restaurer = qScopeGuard([&] {
    CrochetAfficherMessage = avantMessage;
    CrochetSaisirConnexion = avantSaisie;
    CrochetDemanderConnexion = avantDemande;
  });
  CrochetAfficherMessage = &IgnorerMessage;
  CrochetSaisirConnexion = &SaisirMotDePasse;
  CrochetDemanderConnexion = nullptr;
  for (qsizetype i = 0; i < cas.size(); ++i) {
    const TCas& c = cas[i];
    SCOPED_TRACE(c.Nom);
    TProcessusEnfant donnees(QStringLiteral("ConnexionAdministrateurServeur.ServeurDeDonneesEnfant"), QString::number(i));
    // The data server ends by its input closing, never killed: it removes its temporary folder.
    const auto terminer = qScopeGuard([&] { donnees.Terminer(); });
    ASSERT_TRUE(donnees.Pret()) << donnees.Sortie().toStdString();
    const QByteArray sortie = donnees.Sortie();
    const qsizetype debut = sortie.indexOf("port: ") + 6;
    const QString port = QString::fromLatin1(sortie.mid(debut, sortie.indexOf('\n', debut) - debut));

    TEnvironnementExtremites environnement;
    TJournauxFauxInstalles journaux;
    // The relay's side: its copy of the user base (kind 2), its connected user, and the fetch of
    // the user base its link runs after its login, through the user base's interlocutor bound
    // to the link.
    const IPtr<TGestionBaseUtilisateurs> copie(
        Creer<TGestionBaseUtilisateurs>(IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>()), QString()));
    copie->CreerBase();
    TSingletonDictionnaireExtensions::AjouterExtension({IGestionBaseUtilisateurs::IID, IGestionNetBaseUtilisateurs::IID},
                                                       IPtr<IGestionNetBaseUtilisateurs>(copie.get()));
    const IPtr<TGestionUtilisateurConnecte> connecte(
        Creer<TGestionUtilisateurConnecte>(IPtr<IGestionBaseUtilisateurs>(copie.get())));
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                       IPtr<IGestionUtilisateurConnecte>(connecte.get()));
    TSingletonDictionnaireExtensions::AjouterExtension(
        IRecuperationBaseUtilisateurs::IID, IPtr<IRecuperationBaseUtilisateurs>(Creer<TRecuperationBaseUtilisateurs>()));
    TPossede<TKrClient> lien(Creer<TKrClient>());
    environnement.Gestionnaire->EnregistrerInterlocuteur(
        {IdentInterlocuteurBaseUtilisateurs},
        CreerInterlocuteurServeur(IdentInterlocuteurBaseUtilisateurs, {IPtr<ICommuniquantReseau>(lien.get())}, 0,
                                  nullptr));
    const auto retirer = qScopeGuard([&] {
      environnement.Gestionnaire->ViderInterlocuteurs();
      lien.reset();
      TSingletonDictionnaireExtensions::SupprimerExtension(IRecuperationBaseUtilisateurs::IID);
      TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
      TSingletonDictionnaireExtensions::SupprimerExtension(IGestionNetBaseUtilisateurs::IID);
    });

    // The link logs in and fetches the user base before its login is reported.
    ASSERT_TRUE(ConnecterAuPort(*lien, port));
    TypeResultatReponseLogin resultat = ConnexionRefusee;
    ASSERT_TRUE(LoguerClient(*lien, LoginRelais, MotDePasseRelais, resultat));
    ASSERT_EQ(resultat, LoginOk);
    TXiUtilisateur& utilisateurs = *copie->BaseXi()->XiUtilisateur;
    const uint32_t spr = utilisateurs.ChercherParLogin(TypeLoginCrypte::De(QStringLiteral("SPR")));
    ASSERT_NE(spr, 0u);
    EXPECT_NE(utilisateurs.ChercherParLogin(TypeLoginCrypte::De(LoginRelais)), 0u);
    // (Every login in this process fetches the copy anew: its tables are not kept, its idents are.)
    const uint32_t identSpr = utilisateurs.IdentDeNumero(spr);

    // The data server's own check of the typed credentials.
    TPossede<TKrClient> administrateur(Creer<TKrClient>());
    ASSERT_TRUE(ConnecterAuPort(*administrateur, port));
    ASSERT_TRUE(LoguerClient(*administrateur, QStringLiteral("SPR"), c.Saisi, resultat));
    EXPECT_EQ(resultat, c.Reseau);
    administrateur.reset();

    // The administrator authentication on the fetched copy, twice (each login is journalled).
    const IPtr<TAdminServeurAuthentification> admin(Creer<TAdminServeurAuthentification>());
    MotDePasseSaisi = c.Saisi;
    connecte->Reinitialiser();
    EXPECT_EQ(admin->ConnecterAdministrateur(), c.Accepte);
    EXPECT_EQ(connecte->GetIdentUtilisateur(), c.Accepte ? identSpr : 0u);
    EXPECT_EQ(connecte->EstSuperUtilisateur(), c.Accepte);
    EXPECT_EQ(admin->ConnecterAdministrateur(), c.Accepte);
    QStringList securite;
    for (const auto& e : journaux->Entrees)
      if (e.Categorie == QStringLiteral("Sécurité") && e.Titre == QStringLiteral("Connexion de l'administrateur"))
        securite << e.Genre + QStringLiteral(": ") + e.Detail;
    const QStringList attendu = c.GenreSpr == GU_SuperUtilisateur ? c.Securite : c.Securite + c.Securite;
    EXPECT_EQ(securite, attendu);
  }
}
