#include "tools/OutilsReseauTest/ServeurDonnees.h"

#include "bases/utilisateurs/GestionBaseUtilisateurs.h"
#include "bases/utilisateurs/GestionUtilisateurConnecte.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"
#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "bases/utilisateurs/ReplicationBaseUtilisateurs.h"
#include "communication/ChargesConnexion.h"
#include "communication/GestionnaireInterlocuteurs.h"
#include "communication/CommunicationTcpServeur.h"
#include "communication/I_GestionUtilisateurConnecte.h"
#include "communication/I_ReplicationBaseUtilisateurs.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "objectmodel/Interlocuteur.h"

#include <cstring>

namespace {

const QString kLoginInvite = QStringLiteral("INV");

// The data server's base carries the product's name: a copy checks it when it reads the stream.
class TInstanciateurBaseServeurTest : public TInstanciateurBaseUTI {
 public:
  TInstanciateurBaseServeurTest() : TInstanciateurBaseUTI(GenreBaseUtilisateursRepliquee) {}

 protected:
  void PreparerBase(bool, TBaseXiUtilisateurs&, TNetBaseUtilisateurs& netBase) override {
    netBase.AffecterVersion(QStringLiteral("VELIMAR"), 0);
  }
};

// The server endpoint of the test data server: a guest's login request is granted as
// consultation when guests are accepted, and each login granted is told to its owner.
class TKrServeurDonneesTest : public TKrServeur {
 public:
  bool Invites = false;
  std::function<void(int32_t aIdent)> SurLoginAccorde;

 protected:
  bool DemandeLogin(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override {
    TypeDemandeLogin demande;
    if (!Invites || aTaille != sizeof demande) return Accorder(aIdent, aDonnees, aTaille);
    std::memcpy(&demande, aDonnees, sizeof demande);
    if ((static_cast<uint32_t>(demande.Statut) & 0xFF) == DemandeInvite) demande.Statut = static_cast<uint32_t>(AutoriseConsult);
    return Accorder(aIdent, reinterpret_cast<const uint8_t*>(&demande), sizeof demande);
  }

 private:
  bool Accorder(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
    const bool r = TKrServeur::DemandeLogin(aIdent, aDonnees, aTaille);
    uint32_t article = 0;
    TypeClientIP client;
    if (SurLoginAccorde && CommunicationTcpServeur()->ChercherParIdent(aIdent, article, client) && client.Logue())
      SurLoginAccorde(aIdent);
    return r;
  }
};

}  // namespace

TServeurDonneesTest::TServeurDonneesTest()
    : FGestion(Creer<TGestionBaseUtilisateurs>(
          IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseServeurTest>()), QString())),
      FServeur(Creer<TKrServeurDonneesTest>()) {
  FGestion->CreerBase();
  FServeur->SetActivationUDP(false);
  FServeur->ComptesLogin = [this] { return Comptes(); };
  static_cast<TKrServeurDonneesTest*>(FServeur)->SurLoginAccorde = [this](int32_t ident) {
    if (!SurLogin) return;
    TypeClientIP client;
    if (!FServeur->LireClient(ident, client)) return;
    // The extended login is the user the guest pair was checked against.
    QString etendu;
    TXiUtilisateur& table = *Base().XiUtilisateur;
    const QString login = client.Login.LireValeur();
    if (login == kLoginInvite) {
      for (const uint32_t numero : table.ListeNumeros()) {
        const TypeUtilisateur& u = table.Enregistrement(numero);
        if (u.Ident == client.IdentUtilisateur) etendu = u.LoginUtilisateur.LireValeur();
      }
    }
    SurLogin(login, etendu);
  };
}

TServeurDonneesTest::~TServeurDonneesTest() {
  FServeur->Free();
  if (FPublie) {
    TSingletonDictionnaireExtensions::SupprimerExtension(IReplicationBaseUtilisateurs::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionNetBaseUtilisateurs::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
  }
}

uint32_t TServeurDonneesTest::AjouterUtilisateur(const QString& nom, const QString& login,
                                                 const QString& motDePasse, TypeGenreUtilisateur genre) {
  TXiUtilisateur& table = *Base().XiUtilisateur;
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

void TServeurDonneesTest::AccepterInvites() {
  FInvites = true;
  static_cast<TKrServeurDonneesTest*>(FServeur)->Invites = true;
}

void TServeurDonneesTest::DefinirHost(const QString& nomFichier, const QString& identifiantBase,
                                      const TypeVersion& version) {
  FServeur->RemplirHost = [nomFichier, identifiantBase, version](TCommunicationIp*, int32_t, TypeEnvoiHostServeur& h) {
    h.NomFichier = TypeChaineCourte50Ansi::De(nomFichier);
    h.IdentifiantBase = TypeChaineCourte40Ansi::De(identifiantBase);
    h.VersionBase.DepuisTypeVersion(version);
  };
}

bool TServeurDonneesTest::AppliquerNiveauSecurite(int32_t niveau) {
  if (niveau < 1 || niveau > 4) return false;
  if (!FSecurite) FSecurite = IPtr<TParametreSecuriteClientServeur>(Creer<TParametreSecuriteClientServeur>(nullptr));
  FSecurite->NiveauSecurite = niveau;
  FSecurite->Initialiser(&FServeur->BlackListe(), &FServeur->CommunicationUdpServeur()->Limitation());
  return true;
}

void TServeurDonneesTest::Publier() {
  TSingletonDictionnaireExtensions::AjouterExtension({IGestionBaseUtilisateurs::IID, IGestionNetBaseUtilisateurs::IID},
                                                     FGestion);
  TSingletonDictionnaireExtensions::AjouterExtension(
      IGestionUtilisateurConnecte::IID,
      IPtr<IGestionUtilisateurConnecte>(Creer<TGestionUtilisateurConnecte>(IPtr<IGestionBaseUtilisateurs>(FGestion))));
  TSingletonDictionnaireExtensions::AjouterExtension(
      IReplicationBaseUtilisateurs::IID,
      IPtr<IReplicationBaseUtilisateurs>(Creer<TReplicationBaseUtilisateurs>(&Base())));
  // The fetch command is addressed to the user base's interlocutor: without it, the command
  // would be dropped unanswered.
  IPtr<IGestionnaireInterlocuteurs> interlocuteurs = GetGestionnaireInterlocuteurs();
  if (!interlocuteurs) {
    interlocuteurs = IPtr<IGestionnaireInterlocuteurs>(Creer<TGestionnaireInterlocuteurs>());
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionnaireInterlocuteurs::IID, interlocuteurs);
  }
  IPtr<IInterlocuteur> existant;
  if (!interlocuteurs->ChercherInterlocuteur(IdentInterlocuteurBaseUtilisateurs, existant) || !existant)
    interlocuteurs->EnregistrerInterlocuteur(
        {IdentInterlocuteurBaseUtilisateurs},
        IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdentInterlocuteurBaseUtilisateurs)));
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
  TXiUtilisateur& table = *Base().XiUtilisateur;
  for (const uint32_t numero : table.ListeNumeros()) {
    const TypeUtilisateur& u = table.Enregistrement(numero);
    if (u.LoginUtilisateur.LireValeur().isEmpty()) continue;
    TCompteLogin compte;
    compte.Login = u.LoginUtilisateur;
    compte.MotDePasse = u.MotDePasse;
    compte.IdentUtilisateur = u.Ident;
    comptes.push_back(compte);
    if (FInvites) {
      TCompteLogin invite;
      invite.Login = TypeLoginCrypte::De(kLoginInvite);
      invite.LoginEtendu = u.LoginUtilisateur;
      invite.MotDePasseEtendu = u.MotDePasse;
      invite.GenreUtilisateur = compte.GenreUtilisateur;
      invite.IdentUtilisateur = u.Ident;
      comptes.push_back(invite);
    }
  }
  return comptes;
}
