// The data server's creation services of initial articles over 127.0.0.1: a client logged in to
// the test data server fetches the user base's proxies, and its initial-articles managers have
// the server create what its base lacks.
#include "bases/utilisateurs/ServicesBaseUtilisateurs.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "bases/proxies/ProxiesBaseCliente.h"
#include "bases/utilisateurs/GestionnaireAffectationsUtilisateursInitiaux.h"
#include "bases/utilisateurs/GestionnaireProfilsServeursInitiaux.h"
#include "bases/utilisateurs/GestionnaireUtilisateursInitiaux.h"
#include "bases/utilisateurs/I_ServiceUTIAffectationUtilisateur.h"
#include "bases/utilisateurs/I_ServiceUTIProfilServeur.h"
#include "bases/utilisateurs/I_ServiceUTIUtilisateur.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"
#include "communication/endpoints/InterlocuteursReseau.h"
#include "objectmodel/orders/ProxyGeneriqueServiceInvocable.h"
#include "support/ExtremitesReseau.h"
#include "support/FluxBinaire.h"
#include "support/InstanciateurBaseUTITest.h"
#include "tools/OutilsReseauTest/ServeurDonnees.h"

namespace {

TEST(ServicesBaseUtilisateurs, LesTroisServicesSontDeclares) {
  EXPECT_EQ(DeclarationServiceInvocable(IServiceUTIProfilServeur::IID), &DeclarationServiceUTIProfilServeur());
  EXPECT_EQ(DeclarationServiceInvocable(IServiceUTIUtilisateur::IID), &DeclarationServiceUTIUtilisateur());
  EXPECT_EQ(DeclarationServiceInvocable(IServiceUTIAffectationUtilisateur::IID),
            &DeclarationServiceUTIAffectationUtilisateur());
}

QByteArray Cardinal(uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }
QByteArray Chaine(const QString& s) { return Cardinal(static_cast<uint32_t>(s.toUtf8().size())) + s.toUtf8(); }
QByteArray Classe(const char* nom) { return Chaine(QString::fromLatin1(nom).toUpper()); }
QByteArray Parametre(const char* nom, const char* nomComplet, uint32_t decalage, uint8_t mode,
                     const QByteArray& serialisateur) {
  return Chaine(QString::fromLatin1(nom)) + Chaine(QString::fromLatin1(nomComplet)) + Cardinal(decalage) +
         QByteArray(1, static_cast<char>(mode)) + serialisateur;
}
QByteArray Raw(uint32_t taille) { return Classe("TSerialisateurParametreRaw") + Cardinal(taille); }
// A method's description: name, stack size (Word), result not direct, no option, parameters.
QByteArray Methode(const char* nom, uint16_t pile, const QList<QByteArray>& parametres) {
  QByteArray r = Chaine(QString::fromLatin1(nom)) + QByteArray(reinterpret_cast<const char*>(&pile), 2) +
                 QByteArray(1, '\0') + Cardinal(0) + Cardinal(static_cast<uint32_t>(parametres.size()));
  for (const QByteArray& p : parametres) r += p;
  return r;
}

// The services' descriptions as a 32-bit peer derives them from the same declarations: 4-byte
// slots from offset 12, texts by value, the login (a record wrapping its 68 bytes) by address,
// the number out by address. Written so, and read back unchanged.
TEST(ServicesBaseUtilisateurs, DescriptionsDesServicesOctetPourOctet) {
  const QByteArray texte = Classe("TSerialisateurParametreString");
  const QByteArray login =
      Classe("TSerialisateurParametreRecord") + Cardinal(68) + Cardinal(1) +
      Parametre("FValeurCryptee", "ALogin.FValeurCryptee", 0, 0,
                Classe("TSerialisateurParametreTableauTailleFixe") +
                    Parametre("Elements", "ALogin.FValeurCryptee.Elements", 0, 0, Raw(1)) + Cardinal(68));
  const struct {
    const TDeclarationServiceInvocable& declaration;
    QByteArray attendue;
  } cas[] = {
      {DeclarationServiceUTIProfilServeur(),
       Methode("CreerProfilServeur", 16,
               {Parametre("ANom", "ANom", 12, 1, texte), Parametre("APort", "APort", 16, 1, texte),
                Parametre("ANumero", "ANumero", 20, 6, Raw(4))})},
      {DeclarationServiceUTIUtilisateur(),
       Methode("CreerUtilisateur", 20,
               {Parametre("ANom", "ANom", 12, 1, texte), Parametre("ALogin", "ALogin", 16, 5, login),
                Parametre("AGenre", "AGenre", 20, 1, Raw(1)), Parametre("ANumero", "ANumero", 24, 6, Raw(4))})},
      {DeclarationServiceUTIAffectationUtilisateur(),
       Methode("CreerAffectationUtilisateur", 20,
               {Parametre("ANumeroProfil", "ANumeroProfil", 12, 1, Raw(4)),
                Parametre("ANumeroUtilisateur", "ANumeroUtilisateur", 16, 1, Raw(4)),
                Parametre("ANumeroGroupe", "ANumeroGroupe", 20, 1, Raw(4)),
                Parametre("ANumero", "ANumero", 24, 6, Raw(4))})},
  };
  for (const auto& c : cas) {
    ASSERT_EQ(c.declaration.Methodes.size(), 1u);
    TInfoMethodeServiceInvocable* methode = DecrireMethode(c.declaration.Methodes[0], nullptr);
    const QByteArray ecrite = EcrireBinaire([&](IFormatter* f) { methode->Serialiser(f, TFSComplet::Classe()); });
    methode->Free();
    EXPECT_EQ(ecrite.toHex(' ').toStdString(), c.attendue.toHex(' ').toStdString()) << c.declaration.Nom;

    auto* relue = Creer<TInfoMethodeServiceInvocable>();
    EXPECT_NO_THROW(LireBinaire(c.attendue, [&](IFormatter* f) { relue->Deserialiser(f, TFSComplet::Classe()); }))
        << c.declaration.Nom;
    const QByteArray reecriture = EcrireBinaire([&](IFormatter* f) { relue->Serialiser(f, TFSComplet::Classe()); });
    relue->Free();
    EXPECT_EQ(reecriture.toHex().toStdString(), c.attendue.toHex().toStdString()) << c.declaration.Nom;
  }
}

class ServicesBaseUtilisateursReseau : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server holds the group "Administration" and the user who logs in, no initial article.
    FGroupeServeur = CreerGroupeTest(FServeur.Base(), QStringLiteral("Administration"), GA_Admin);
    ASSERT_NE(FServeur.AjouterUtilisateur(QStringLiteral("Marie"), QStringLiteral("marie"), QStringLiteral("SECRET12"),
                                          GU_Standard),
              0u);
    FServeur.Publier();
    ASSERT_TRUE(FServeur.Demarrer(QStringLiteral("127.0.0.1"), QStringLiteral("0")));
    ASSERT_TRUE(ConnecterClient(*FClient, FServeur.Serveur()));
    TypeResultatReponseLogin login = ConnexionRefusee;
    ASSERT_TRUE(LoguerClient(*FClient, QStringLiteral("marie"), QStringLiteral("SECRET12"), login));
    ASSERT_EQ(login, LoginOk);
    // The client's base reaches the server's services through its own link (one process holds
    // both sides: the registered interlocutor of the user base is the server's).
    FCopie->CreerBase();
    const IPtr<IInterlocuteur> interlocuteur = CreerInterlocuteurServeur(
        IdentInterlocuteurBaseUtilisateurs, {IPtr<ICommuniquantReseau>(FClient.get())}, 0, nullptr);
    FCopie->NetBase()->SetFabriqueProxies([interlocuteur]() -> std::unique_ptr<TListeProxiesServicesInvocables> {
      return std::make_unique<TProxiesServicesDistantsClientUTI>(interlocuteur);
    });
  }
  // The client's copy becomes the server's whole base, merged.
  void RecopierServeur() {
    QBuffer flux;
    flux.open(QIODevice::ReadWrite);
    FServeur.Gestion()->EcrireDansFlux(&flux, false);
    FCopie->LireDepuisFlux(&flux, false);
  }
  TBaseXiUtilisateurs& Copie() const { return *FCopie->BaseXi(); }

  TEnvironnementExtremites FEnvironnement;
  TServeurDonneesTest FServeur;
  uint32_t FGroupeServeur = 0;
  TPossede<TKrClient> FClient{Creer<TKrClient>()};
  IPtr<TGestionBaseUtilisateurs> FCopie{
      Creer<TGestionBaseUtilisateurs>(IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>()), QString())};
};

TEST_F(ServicesBaseUtilisateursReseau, UnClientNeufFaitCreerSesArticlesInitiauxParLeServeur) {
  TBaseXiUtilisateurs& serveur = FServeur.Base();
  RecopierServeur();
  ASSERT_EQ(Copie().XiGroupeUtilisateurs->NbArticles(), 1u);
  ASSERT_TRUE(FCopie->NetBase()->ListeProxiesServices());
  for (const TGUID& service :
       {IServiceUTIProfilServeur::IID, IServiceUTIUtilisateur::IID, IServiceUTIAffectationUtilisateur::IID})
    EXPECT_TRUE(FCopie->NetBase()->ListeProxiesServices()->ProxyRecense(service)) << service.EnChaine().toStdString();

  // Initialised as new: the server creates the single profile, the supervisor and the guest,
  // and the numbers the client keeps are the server's. The assignments wait for the users to be
  // in the copy.
  Copie().CreerArticlesInitiaux(std::nullopt, false);
  const uint32_t profil = Copie().XiProfilServeur->GetNumeroMonoProfil();
  ASSERT_NE(profil, 0u);
  EXPECT_EQ(serveur.XiProfilServeur->Enregistrement(profil).Nom, "MonoProfil");
  EXPECT_EQ(serveur.XiProfilServeur->Enregistrement(profil).PortTcpEcoute, "49500");
  struct TCas {
    uint32_t Numero;
    const char* Nom;
    const char* Login;
    TypeGenreUtilisateur Genre;
  };
  for (const TCas& c : {TCas{Copie().XiUtilisateur->NumeroSuperviseur(), "Superviseur", "SPR", GU_SuperUtilisateur},
                        TCas{Copie().XiUtilisateur->NumeroInvite(), "Invité", "INV", GU_Invite}}) {
    ASSERT_TRUE(serveur.XiUtilisateur->ArticleExiste(c.Numero)) << c.Login;
    const TypeUtilisateur& u = serveur.XiUtilisateur->Enregistrement(c.Numero);
    EXPECT_EQ(u.NomUtilisateur, QString::fromUtf8(c.Nom));
    EXPECT_EQ(u.LoginUtilisateur.LireValeur(), QString::fromLatin1(c.Login));
    EXPECT_EQ(u.GenreUtilisateur, c.Genre);
  }
  EXPECT_EQ(serveur.XiUtilisateur->NumeroSuperviseur(), Copie().XiUtilisateur->NumeroSuperviseur());
  EXPECT_EQ(serveur.XiUtilisateur->NumeroInvite(), Copie().XiUtilisateur->NumeroInvite());
  EXPECT_EQ(serveur.XiAffectationUtilisateur->NbArticles(), 0u);

  // Once the copy holds the server's users, the assignments to "Administration" follow.
  RecopierServeur();
  Copie().CreerArticlesInitiaux(std::nullopt, false);
  ASSERT_EQ(serveur.XiAffectationUtilisateur->NbArticles(), 2u);
  QStringList affectes;
  for (const uint32_t n : serveur.XiAffectationUtilisateur->ListeNumeros()) {
    const TypeAffectationUtilisateur& a = serveur.XiAffectationUtilisateur->Enregistrement(n);
    EXPECT_EQ(serveur.XiProfilServeur->Enregistrement(a.NumeroProfilServeur).Nom, "MonoProfil");
    EXPECT_EQ(a.NumeroGroupeUtilisateurs, FGroupeServeur);
    affectes << serveur.XiUtilisateur->Enregistrement(a.NumeroUtilisateur).LoginUtilisateur.LireValeur();
  }
  affectes.sort();
  EXPECT_EQ(affectes, QStringList({"INV", "SPR"}));
  // Looked up again, nothing more is created.
  RecopierServeur();
  Copie().CreerArticlesInitiaux(std::nullopt, false);
  EXPECT_EQ(serveur.XiAffectationUtilisateur->NbArticles(), 2u);
  EXPECT_EQ(serveur.XiProfilServeur->NbArticles(), 1u);
  EXPECT_EQ(serveur.XiUtilisateur->NbArticles(), 3u);
}

TEST_F(ServicesBaseUtilisateursReseau, UneCreationRefuseeParLeServeurDonneZeroSansException) {
  TBaseXiUtilisateurs& serveur = FServeur.Base();
  TNetBaseUtilisateurs* base = FCopie->NetBase();
  // The server already holds a profile of that name: its unique index refuses the creation.
  ASSERT_NE(CreerProfilTest(serveur, QStringLiteral("MonoProfil"), QStringLiteral("49500")), 0u);
  TGestionnaireProfilsServeursInitiauxMonoProfil profils(&Copie(), base);
  uint32_t numero = 1;
  EXPECT_NO_THROW(numero = profils.ChercherOuCreerProfil(false, QStringLiteral("MonoProfil"), QStringLiteral("49500")));
  EXPECT_EQ(numero, 0u);
  EXPECT_EQ(serveur.XiProfilServeur->NbArticles(), 1u);
  // An assignment to articles the server does not hold.
  TGestionnaireAffectationsUtilisateursInitiauxMonoProfil affectations(&Copie(), base);
  numero = 1;
  EXPECT_NO_THROW(numero = affectations.ChercherOuCreerAffectation(false, 99, FGroupeServeur, 98));
  EXPECT_EQ(numero, 0u);
  EXPECT_EQ(serveur.XiAffectationUtilisateur->NbArticles(), 0u);
  // Reloading never calls the server.
  TGestionnaireUtilisateursInitiaux utilisateurs(&Copie(), base);
  EXPECT_EQ(utilisateurs.ChercherOuCreerUtilisateur(true, QStringLiteral("Superviseur"), GU_SuperUtilisateur,
                                                    TypeLoginCrypte::De(QStringLiteral("SPR"))),
            0u);
  EXPECT_EQ(serveur.XiUtilisateur->NbArticles(), 1u);
  // A login the server already holds (its unique index refuses the user).
  ASSERT_NE(FServeur.AjouterUtilisateur(QStringLiteral("Autre"), QStringLiteral("SPR"), QStringLiteral("x"), GU_Standard),
            0u);
  numero = 1;
  EXPECT_NO_THROW(numero = utilisateurs.ChercherOuCreerUtilisateur(false, QStringLiteral("Superviseur"),
                                                                    GU_SuperUtilisateur,
                                                                    TypeLoginCrypte::De(QStringLiteral("SPR"))));
  EXPECT_EQ(numero, 0u);
  EXPECT_EQ(serveur.XiUtilisateur->NbArticles(), 2u);
}

}  // namespace
