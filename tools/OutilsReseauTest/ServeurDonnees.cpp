#include "tools/OutilsReseauTest/ServeurDonnees.h"

#include "bases/utilisateurs/GestionUtilisateurConnecte.h"
#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "bases/utilisateurs/ReplicationBaseUtilisateurs.h"
#include "communication/CommunicationTcpServeur.h"
#include "communication/I_GestionUtilisateurConnecte.h"
#include "communication/I_ReplicationBaseUtilisateurs.h"
#include "foundation/kernel/DictionnaireExtensions.h"

namespace {

// The manager of the server's base, for the services that reach the user base through one.
class TGestionBaseServeurTest : public TObjetInterfacable, public virtual IGestionBaseUtilisateurs {
 public:
  explicit TGestionBaseServeurTest(TBaseXiUtilisateurs* base) : TObjetInterfacable(true), FBase(base) {}
  KR_INTERFACES(TObjetInterfacable, IGestionBaseUtilisateurs)
  TBaseXiUtilisateurs* BaseXi() override { return FBase; }

 private:
  TBaseXiUtilisateurs* FBase;
};

}  // namespace

TServeurDonneesTest::TServeurDonneesTest()
    : FBase(TBaseXi::Creer<TBaseXiUtilisateurs>(false, GenreBaseUtilisateursRepliquee)),
      FServeur(Creer<TKrServeur>()) {
  FServeur->SetActivationUDP(false);
  FServeur->ComptesLogin = [this] { return Comptes(); };
}

TServeurDonneesTest::~TServeurDonneesTest() {
  FServeur->Free();
  if (FPublie) {
    TSingletonDictionnaireExtensions::SupprimerExtension(IReplicationBaseUtilisateurs::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
  }
}

uint32_t TServeurDonneesTest::AjouterUtilisateur(const QString& nom, const QString& login,
                                                 const QString& motDePasse, TypeGenreUtilisateur genre) {
  TXiUtilisateur& table = *FBase->XiUtilisateur;
  TypeUtilisateur utilisateur;
  table.InitialiserArticle(&utilisateur);
  utilisateur.Ident = table.NouvelIdent();
  utilisateur.NomUtilisateur = nom;
  utilisateur.LoginUtilisateur.AffecterValeur(login);
  utilisateur.MotDePasse.AffecterValeur(motDePasse);
  utilisateur.GenreUtilisateur = genre;
  const uint32_t numero = table.CreerArticle(utilisateur);
  if (numero != 0 && genre == GU_SuperUtilisateur) {
    table.SetNumeroSuperviseur(numero);
    table.AjouterArticleProtege(numero);
  }
  return numero;
}

void TServeurDonneesTest::Peupler(const QString& login, const QString& motDePasse) {
  (void)AjouterUtilisateur(NomSuperviseurTest, LoginSuperviseurTest, motDePasse, GU_SuperUtilisateur);
  if (!login.isEmpty() && TypeLoginCrypte::De(login).LireValeur() != TypeLoginCrypte::De(LoginSuperviseurTest).LireValeur())
    (void)AjouterUtilisateur(login, login, motDePasse, GU_Standard);
}

bool TServeurDonneesTest::AppliquerNiveauSecurite(int32_t niveau) {
  if (niveau < 1 || niveau > 4) return false;
  if (!FSecurite) FSecurite = IPtr<TParametreSecuriteClientServeur>(Creer<TParametreSecuriteClientServeur>(nullptr));
  FSecurite->NiveauSecurite = niveau;
  FSecurite->Initialiser(&FServeur->BlackListe(), &FServeur->CommunicationUdpServeur()->Limitation());
  return true;
}

void TServeurDonneesTest::Publier() {
  const IPtr<IGestionBaseUtilisateurs> gestion(Creer<TGestionBaseServeurTest>(FBase.get()));
  TSingletonDictionnaireExtensions::AjouterExtension(IGestionBaseUtilisateurs::IID, gestion);
  TSingletonDictionnaireExtensions::AjouterExtension(
      IGestionUtilisateurConnecte::IID, IPtr<IGestionUtilisateurConnecte>(Creer<TGestionUtilisateurConnecte>(gestion)));
  TSingletonDictionnaireExtensions::AjouterExtension(
      IReplicationBaseUtilisateurs::IID,
      IPtr<IReplicationBaseUtilisateurs>(Creer<TReplicationBaseUtilisateurs>(FBase.get())));
  FPublie = true;
}

bool TServeurDonneesTest::Demarrer(const QString& adresse, const QString& portTcp, const QString& portUdp) {
  FServeur->CommunicationTcp()->AdresseLocale = adresse;
  FServeur->DefinirPortTcpServeur(portTcp);
  if (!portUdp.isEmpty()) {
    FServeur->CommunicationUdp()->AdresseLocale = adresse;
    FServeur->DefinirPortUdpServeur(portUdp);
    FServeur->SetActivationUDP(true);
  }
  return FServeur->Activer() && FServeur->EstTcpActif() && (portUdp.isEmpty() || FServeur->EstUdpActif());
}

uint16_t TServeurDonneesTest::PortTcp() const { return FServeur->CommunicationTcpServeur()->PortEcoute(); }

uint16_t TServeurDonneesTest::PortUdp() const {
  return FServeur->EstUdpActif() ? FServeur->CommunicationUdpServeur()->PortLie() : 0;
}

std::vector<TCompteLogin> TServeurDonneesTest::Comptes() const {
  std::vector<TCompteLogin> comptes;
  TXiUtilisateur& table = *FBase->XiUtilisateur;
  for (const uint32_t numero : table.ListeNumeros()) {
    const TypeUtilisateur& u = table.Enregistrement(numero);
    if (u.LoginUtilisateur.LireValeur().isEmpty()) continue;
    TCompteLogin compte;
    compte.Login = u.LoginUtilisateur;
    compte.MotDePasse = u.MotDePasse;
    compte.IdentUtilisateur = u.Ident;
    comptes.push_back(compte);
  }
  return comptes;
}
