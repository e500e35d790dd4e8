/*
 * Runs a data server over a user base it creates itself, for programs that need a real peer to log
 * in to. The endpoint asks Comptes for the accounts at each identification, so users added to the
 * base count at once, and it reports granted logins through SurLogin. Publier is a separate step
 * that puts the base's managers in the process-wide extension dictionary and offers the base's
 * services through an interlocutor. Demarrer opens the ports. The endpoint's callbacks read the
 * base, so the destructor frees the endpoint first.
 */
#include "tools/OutilsReseauTest/ServeurDonnees.h"

#include "bases/proxies/GestionDonneesAnnexesBaseXi.h"
#include "bases/proxies/ProxiesBaseCliente.h"
#include "bases/utilisateurs/GestionBaseUtilisateurs.h"
#include "bases/utilisateurs/I_ServiceUTIAffectationUtilisateur.h"
#include "bases/utilisateurs/I_ServiceUTIProfilServeur.h"
#include "bases/utilisateurs/I_ServiceUTIUtilisateur.h"
#include "bases/utilisateurs/ServicesBaseUtilisateurs.h"
#include "bases/utilisateurs/GestionUtilisateurConnecte.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"
#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "bases/utilisateurs/ReplicationBaseUtilisateurs.h"
#include "communication/security/ChargesConnexion.h"
#include "communication/endpoints/GestionnaireInterlocuteurs.h"
#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/endpoints/I_GestionUtilisateurConnecte.h"
#include "communication/endpoints/I_ReplicationBaseUtilisateurs.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "objectmodel/orders/ServiceGestionProxies.h"

#include <cstring>

KR_RESOURCESTRING(ServeurDonnees_RS_CreationRefusee_S, "La base utilisateurs refuse la création : %s");

namespace {

// The login that guests connect under. Comptes gives it to the guest accounts and the
// constructor's callback recognises guests by it, so both must use the same text.
const QString kLoginInvite = QStringLiteral("INV");

// The client type of the user base's services.
constexpr uint32_t kTypeClientBaseUtilisateurs = 16;

// The proxy service over one list: its proxies for the client type asked, with no annex-data
// manager (a client reads none without a context of its own base to bind it to).
class TServiceGestionProxiesServeur : public TObjetInterfacable, public virtual IServiceGestionProxies {
 public:
  // `liste` must outlive the service.
  explicit TServiceGestionProxiesServeur(TListeProxiesServicesInvocables& liste)
      : TObjetInterfacable(true), FListe(liste) {}
  // RecupererProxies filters the list by client type at each call, so proxies set after the
  // service was made are found too.
  KR_INTERFACES(TObjetInterfacable, IServiceGestionProxies)
  void RecupererProxies(uint32_t typeDeClient, TypeTableauProxies& proxies, IPtr<IGestionDonneesAnnexes>& gestion) override {
    proxies = FListe.TableauProxies(typeDeClient);
    gestion = nullptr;
  }

 private:
  // Not owned: OffrirServicesBase puts the service behind a proxy of this same list.
  TListeProxiesServicesInvocables& FListe;
};

// Names the list of the user base's services.
class TServiceProxiesBaseServeur : public TObjetInterfacable, public virtual IServiceProxiesBase {
 public:
  explicit TServiceProxiesBaseServeur(const TGUID& liste) : TObjetInterfacable(true), FListe(liste) {}
  KR_INTERFACES(TObjetInterfacable, IServiceProxiesBase)
  void IdentifiantListeProxies(TGUID& identifiant) override { identifiant = FListe; }

 private:
  // A copy of the list's network identifier, not a link to the list itself.
  TGUID FListe;
};

// Turns the article number 0, which the tables return when they refuse a creation, into an
// exception naming what was refused.
[[noreturn]] void RefuserCreation(const QString& quoi) {
  throw Exception(Format(LoadResString(ServeurDonnees_RS_CreationRefusee_S), {quoi}));
}

// The creations of initial articles, in the server's base.
class TServicesBaseServeur : public TObjetInterfacable,
                             public virtual IServiceUTIProfilServeur,
                             public virtual IServiceUTIUtilisateur,
                             public virtual IServiceUTIAffectationUtilisateur {
 public:
  // `serveur` must outlive the services.
  explicit TServicesBaseServeur(TServeurDonneesTest& serveur) : TObjetInterfacable(true), FServeur(serveur) {}
  KR_INTERFACES(TObjetInterfacable, IServiceUTIProfilServeur, IServiceUTIUtilisateur, IServiceUTIAffectationUtilisateur)

  void CreerProfilServeur(const QString& nom, const QString& port, uint32_t& numero) override {
    TXiProfilServeur& table = *FServeur.Base().XiProfilServeur;
    TypeProfilServeur profil;
    // The article is initialised before its fields are filled, so that the initial values do not
    // replace them.
    table.InitialiserArticle(&profil);
    profil.Ident = table.NouvelIdent();
    profil.Nom = nom;
    profil.PortTcpEcoute = port;
    // The caller receives the number of the article in the table, which is a different value from
    // the Ident set above.
    numero = table.CreerArticle(profil);
    if (numero == 0) RefuserCreation(nom);
  }
  void CreerUtilisateur(const QString& nom, const TypeLoginCrypte& login, TypeGenreUtilisateur genre,
                        uint32_t& numero) override {
    // AjouterUtilisateur takes the login as text and encodes it again, hence the reading of its
    // value here.
    numero = FServeur.AjouterUtilisateur(nom, login.LireValeur(), QString(), genre);
    if (numero == 0) RefuserCreation(nom);
    // The guest is recorded in the table and protected here, because AjouterUtilisateur does this
    // only for the supervisor.
    if (genre == GU_Invite) {
      TXiUtilisateur& table = *FServeur.Base().XiUtilisateur;
      table.SetNumeroInvite(numero);
      table.AjouterArticleProtege(numero);
    }
  }
  void CreerAffectationUtilisateur(uint32_t numeroProfil, uint32_t numeroUtilisateur, uint32_t numeroGroupe,
                                   uint32_t& numero) override {
    TBaseXiUtilisateurs& base = FServeur.Base();
    TXiAffectationUtilisateur& table = *base.XiAffectationUtilisateur;
    // Names the three references in the error message: profile 1, user 4 and group 2 give "1/4/2".
    const QString quoi = QStringLiteral("%1/%2/%3").arg(numeroProfil).arg(numeroUtilisateur).arg(numeroGroupe);
    // All three articles must exist before the assignment is created, so it cannot point to a
    // missing one.
    if (!base.XiProfilServeur->ArticleExiste(numeroProfil) || !base.XiUtilisateur->ArticleExiste(numeroUtilisateur) ||
        !base.XiGroupeUtilisateurs->ArticleExiste(numeroGroupe))
      RefuserCreation(quoi);
    TypeAffectationUtilisateur affectation;
    table.InitialiserArticle(&affectation);
    affectation.Ident = table.NouvelIdent();
    affectation.NumeroProfilServeur = numeroProfil;
    affectation.NumeroUtilisateur = numeroUtilisateur;
    affectation.NumeroGroupeUtilisateurs = numeroGroupe;
    numero = table.CreerArticle(affectation);
    if (numero == 0) RefuserCreation(quoi);
  }

 private:
  TServeurDonneesTest& FServeur;
};

// A serving proxy of the declared service over `implementation`, for the client types given.
IPtr<IProxyServiceInvocable> ProxyServant(const TDeclarationServiceInvocable& declaration, IInterface* implementation,
                                          uint32_t typesClient) {
  IPtr<TProxyAutoServiceInvocable> proxy(Creer<TProxyAutoServiceInvocable>(declaration));
  // The raw pointer is wrapped in a reference at once, so callers can pass an object they have
  // just created.
  proxy->SetImplementation(IPtr<IInterface>(implementation));
  proxy->SetTypesClient(typesClient);
  return IPtr<IProxyServiceInvocable>(proxy.get());
}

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
// consultation when guests are accepted, and each login granted is told to its owner. The
// departure notice of a connection behind an intermediary (a relay's remote client that left)
// drops its record, as a relay's server endpoint does for its own children; the notice of a
// direct connection is followed by its close.
class TKrServeurDonneesTest : public TKrServeurComptes {
 public:
  // Off until AccepterInvites sets it, together with the server's own flag.
  bool Invites = false;
  std::function<void(int32_t aIdent)> SurLoginAccorde;

 protected:
  void DeconnexionApplicatifRecue(TCommunicationTcp* aSender, int32_t aIdent, uint8_t aCause, double aParam) override {
    TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
    uint32_t article = 0;
    TypeClientIP client;
    // A direct connection is its own parent. Connection 12 with parent 3 lies behind a relay and
    // loses its record here; connection 3 with parent 3 goes straight to the base class, which is
    // called in both cases.
    if (tcp && tcp->ChercherParIdent(aIdent, article, client) && client.IdentConnexionParent != client.IdentConnexion) {
      client = {};
      tcp->ClientNumeroDeconnecte(article, true);
    }
    TKrServeurComptes::DeconnexionApplicatifRecue(aSender, aIdent, aCause, aParam);
  }

  bool DemandeLogin(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override {
    TypeDemandeLogin demande;
    // A request of another size is passed on untouched, and the base class decides whether it can
    // be read.
    if (!Invites || aTaille != sizeof demande) return Accorder(aIdent, aDonnees, aTaille);
    // The received bytes are constant and may not be aligned for the structure, so the status is
    // changed in a copy.
    std::memcpy(&demande, aDonnees, sizeof demande);
    // Only the low byte identifies a guest's request, but the whole field is replaced. This comes
    // before the base class's check, which grants logged-in statuses only.
    if ((static_cast<uint32_t>(demande.Statut) & 0xFF) == DemandeInvite) demande.Statut = static_cast<uint32_t>(AutoriseConsult);
    return Accorder(aIdent, reinterpret_cast<const uint8_t*>(&demande), sizeof demande);
  }

 private:
  bool Accorder(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
    // The base class returns true for a refusal as well as for a grant, so the result cannot tell
    // them apart. The client record is read again instead, and the owner is told only if it shows
    // a logged-in connection.
    const bool r = TKrServeurComptes::DemandeLogin(aIdent, aDonnees, aTaille);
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
  // The base must exist before anything calls Base(), as the callbacks set below do when they run.
  FGestion->CreerBase();
  // A relay's presence requests name the product: answered as a data server answers them.
  FServeur->DefinirNomApplication(QStringLiteral("VELIMAR"));
  FServeur->SetActivationUDP(false);
  // A callback rather than a fixed list: the accounts are rebuilt from the base at each
  // identification request.
  FServeur->ComptesLogin = [this] { return Comptes(); };
  // The cast holds because the initialiser list creates FServeur as a TKrServeurDonneesTest;
  // AccepterInvites relies on the same fact.
  static_cast<TKrServeurDonneesTest*>(FServeur)->SurLoginAccorde = [this](int32_t ident) {
    // SurLogin is looked up when a login is granted, so the owner may set it at any time after
    // construction.
    if (!SurLogin) return;
    TypeClientIP client;
    if (!FServeur->LireClient(ident, client)) return;
    // The extended login is the user the guest pair was checked against.
    QString etendu;
    TXiUtilisateur& table = *Base().XiUtilisateur;
    const QString login = client.Login.LireValeur();
    // A guest's record holds the common guest login, so the user is found again by ident. A guest
    // checked against user ABC is reported as "INV" and "ABC", while ABC's own login is reported
    // with an empty second text.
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
  // The interlocutor holds only the address of the list, so it must let go of it before the list
  // is destroyed with this object.
  if (FInterlocuteurServices) FInterlocuteurServices->RetirerListeProxies(FListeServicesBase.get());
  // Freed while the base is still there, because the endpoint's callbacks use it.
  FServeur->Free();
  // Undoes Publier, last extension first, and only if it ran: a server that never published leaves
  // the dictionary's entries as they are.
  if (FPublie) {
    TSingletonDictionnaireExtensions::SupprimerExtension(IReplicationBaseUtilisateurs::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionNetBaseUtilisateurs::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
  }
  // A manager Publier had to create goes with this server.
  if (FGestionnaireInterlocuteursCree) TSingletonDictionnaireExtensions::SupprimerExtension(IGestionnaireInterlocuteurs::IID);
}

uint32_t TServeurDonneesTest::AjouterUtilisateur(const QString& nom, const QString& login,
                                                 const QString& motDePasse, TypeGenreUtilisateur genre) {
  TXiUtilisateur& table = *Base().XiUtilisateur;
  TypeUtilisateur utilisateur;
  table.InitialiserArticle(&utilisateur);
  // Ident is stored in the article and later sent as the user's ident at login; the value returned
  // to the caller is the article's number, or 0 if the table refuses it.
  utilisateur.Ident = table.NouvelIdent();
  utilisateur.NomUtilisateur = nom;
  utilisateur.LoginUtilisateur.AffecterValeur(login);
  utilisateur.MotDePasse.AffecterValeur(motDePasse);
  utilisateur.GenreUtilisateur = genre;
  const uint32_t numero = table.CreerArticle(utilisateur);
  // The table has to know which article is the supervisor, and that article is protected. Neither
  // is done when the creation failed.
  if (numero != 0 && genre == GU_SuperUtilisateur) {
    table.SetNumeroSuperviseur(numero);
    table.AjouterArticleProtege(numero);
  }
  return numero;
}

void TServeurDonneesTest::Peupler(const QString& login, const QString& motDePasse) {
  (void)AjouterUtilisateur(NomSuperviseurTest, LoginSuperviseurTest, motDePasse, GU_SuperUtilisateur);
  // The logins are compared in their stored form, so two spellings that are stored alike count as
  // the same user and the supervisor is not added twice. An empty login leaves the supervisor as
  // the only user added.
  if (!login.isEmpty() && TypeLoginCrypte::De(login).LireValeur() != TypeLoginCrypte::De(LoginSuperviseurTest).LireValeur())
    (void)AjouterUtilisateur(login, login, motDePasse, GU_Standard);
}

void TServeurDonneesTest::AccepterInvites() {
  // Both flags are needed: this one makes Comptes list the guest accounts, so guests can identify
  // and authenticate, and the endpoint's one turns their login request into consultation.
  FInvites = true;
  static_cast<TKrServeurDonneesTest*>(FServeur)->Invites = true;
}

void TServeurDonneesTest::DefinirHost(const QString& nomFichier, const QString& identifiantBase,
                                      const TypeVersion& version) {
  // The values are captured by copy because the endpoint calls this long after the caller's
  // arguments are gone. Only these three fields of the host record are filled here.
  FServeur->RemplirHost = [nomFichier, identifiantBase, version](TCommunicationIp*, int32_t, TypeEnvoiHostServeur& h) {
    h.NomFichier = TypeChaineCourte50Ansi::De(nomFichier);
    h.IdentifiantBase = TypeChaineCourte40Ansi::De(identifiantBase);
    h.VersionBase.DepuisTypeVersion(version);
  };
}

bool TServeurDonneesTest::AppliquerNiveauSecurite(int32_t niveau) {
  // Levels run from 1 to 4; any other value returns false and leaves the current settings alone.
  if (niveau < 1 || niveau > 4) return false;
  // Created on first use and kept, so a later change of level reuses the same object and applies
  // it again to the black list and the UDP limitation.
  if (!FSecurite) FSecurite = IPtr<TParametreSecuriteClientServeur>(Creer<TParametreSecuriteClientServeur>(nullptr));
  FSecurite->NiveauSecurite = niveau;
  FSecurite->Initialiser(&FServeur->BlackListe(), &FServeur->CommunicationUdpServeur()->Limitation());
  return true;
}

void TServeurDonneesTest::Publier() {
  // One object is published under two interfaces, and the destructor removes each of them
  // separately.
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
    // Remembered so that the destructor withdraws only a manager created here; one that was
    // already published stays for its other users.
    FGestionnaireInterlocuteursCree = true;
  }
  IPtr<IInterlocuteur> existant;
  // An interlocutor already registered under this id is kept, since it may carry proxy lists of
  // its own.
  if (!interlocuteurs->ChercherInterlocuteur(IdentInterlocuteurBaseUtilisateurs, existant) || !existant)
    interlocuteurs->EnregistrerInterlocuteur(
        {IdentInterlocuteurBaseUtilisateurs},
        IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdentInterlocuteurBaseUtilisateurs)));
  // Looked up again so that the services go on the interlocutor the manager really holds, whether
  // it was found or has just been registered.
  existant = nullptr;
  if (interlocuteurs->ChercherInterlocuteur(IdentInterlocuteurBaseUtilisateurs, existant) && existant)
    OffrirServicesBase(existant);
  FPublie = true;
}

void TServeurDonneesTest::OffrirServicesBase(const IPtr<IInterlocuteur>& interlocuteur) {
  auto* recepteur = dynamic_cast<TInterlocuteur*>(interlocuteur.get());
  // Proxy lists exist only on TInterlocuteur, so another implementation is left without services.
  // The second test makes a repeated call harmless to the list already offered.
  if (!recepteur || FListeServicesBase) return;
  // The default list: the proxy service over it, and the service that names the base's list.
  if (!recepteur->ListeProxiesParDefaut())
    recepteur->SetListeProxiesParDefaut(std::make_unique<TListeProxiesServicesInvocables>());
  // Two lists work together: the default one tells a client which list belongs to the base,
  // through its network identifier, and the base's list then gives out the actual services.
  TListeProxiesServicesInvocables& defaut = *recepteur->ListeProxiesParDefaut();
  FListeServicesBase = std::make_unique<TListeProxiesServicesInvocables>();
  TListeProxiesServicesInvocables& liste = *FListeServicesBase;
  // A proxy service already present on the default list is kept. The service naming the base's
  // list is set in any case, so it designates this server's list.
  if (!defaut.ProxyRecense(IServiceGestionProxies::IID))
    defaut.SetProxy(IServiceGestionProxies::IID,
                    ProxyServant(DeclarationServiceGestionProxies(),
                                 static_cast<IServiceGestionProxies*>(Creer<TServiceGestionProxiesServeur>(defaut)), 0));
  defaut.SetProxy(IServiceProxiesBase::IID,
                  ProxyServant(DeclarationServiceProxiesBase(),
                               static_cast<IServiceProxiesBase*>(
                                   Creer<TServiceProxiesBaseServeur>(liste.IdentifiantReseau())),
                               0xFFFFFFFF));
  // The base's list: its calls in transactions of the base, its services for clients of type 16.
  liste.SetGestionDonneesAnnexes(IPtr<IGestionDonneesAnnexes>(Creer<TGestionDonneesAnnexesBaseXi>(&Base())));
  // This second proxy service reads the base's list, where the one above reads the default list.
  liste.SetProxy(IServiceGestionProxies::IID,
                 ProxyServant(DeclarationServiceGestionProxies(),
                              static_cast<IServiceGestionProxies*>(Creer<TServiceGestionProxiesServeur>(liste)), 0));
  // One object implements the three creation services. This reference keeps it alive while the
  // proxies are built, and each cast below selects the interface that its declaration describes.
  const IPtr<TServicesBaseServeur> services(Creer<TServicesBaseServeur>(*this));
  liste.SetProxy(IServiceUTIProfilServeur::IID,
                 ProxyServant(DeclarationServiceUTIProfilServeur(), static_cast<IServiceUTIProfilServeur*>(services.get()),
                              kTypeClientBaseUtilisateurs));
  liste.SetProxy(IServiceUTIUtilisateur::IID,
                 ProxyServant(DeclarationServiceUTIUtilisateur(), static_cast<IServiceUTIUtilisateur*>(services.get()),
                              kTypeClientBaseUtilisateurs));
  liste.SetProxy(IServiceUTIAffectationUtilisateur::IID,
                 ProxyServant(DeclarationServiceUTIAffectationUtilisateur(),
                              static_cast<IServiceUTIAffectationUtilisateur*>(services.get()), kTypeClientBaseUtilisateurs));
  // The interlocutor gets the address while FListeServicesBase keeps ownership, which is why the
  // destructor has to withdraw the list.
  recepteur->AjouterListeProxies(&liste);
  // Set only once the list is attached, so the destructor withdraws nothing that was not added.
  FInterlocuteurServices = interlocuteur;
}

bool TServeurDonneesTest::Demarrer(const QString& adresse, const QString& portTcp, const QString& portUdp) {
  // Addresses and ports are set before Activer, which opens the sockets with them.
  FServeur->CommunicationTcp()->AdresseLocale = adresse;
  FServeur->DefinirPortTcpServeur(portTcp);
  // An empty UDP port leaves UDP off, as the constructor set it.
  if (!portUdp.isEmpty()) {
    FServeur->CommunicationUdp()->AdresseLocale = adresse;
    FServeur->DefinirPortUdpServeur(portUdp);
    FServeur->SetActivationUDP(true);
  }
  // The state of each transport is checked as well as the result of Activer, and UDP counts only
  // if a port was asked for.
  return FServeur->Activer() && FServeur->EstTcpActif() && (portUdp.isEmpty() || FServeur->EstUdpActif());
}

// Read from the endpoint and not from the text given to Demarrer, so it is the port really
// listened on.
uint16_t TServeurDonneesTest::PortTcp() const { return FServeur->CommunicationTcpServeur()->PortEcoute(); }

uint16_t TServeurDonneesTest::PortUdp() const {
  // 0 means that UDP is not active.
  return FServeur->EstUdpActif() ? FServeur->CommunicationUdpServeur()->PortLie() : 0;
}

std::vector<TCompteLogin> TServeurDonneesTest::Comptes() const {
  std::vector<TCompteLogin> comptes;
  TXiUtilisateur& table = *Base().XiUtilisateur;
  for (const uint32_t numero : table.ListeNumeros()) {
    const TypeUtilisateur& u = table.Enregistrement(numero);
    // A user without a login cannot connect and gives no account. With guests accepted, each other
    // user gives two: of three users with one lacking a login, four accounts result.
    if (u.LoginUtilisateur.LireValeur().isEmpty()) continue;
    TCompteLogin compte;
    compte.Login = u.LoginUtilisateur;
    compte.MotDePasse = u.MotDePasse;
    compte.IdentUtilisateur = u.Ident;
    comptes.push_back(compte);
    if (FInvites) {
      TCompteLogin invite;
      invite.Login = TypeLoginCrypte::De(kLoginInvite);
      // The guest account pairs the common guest login with this user's login and password as the
      // extended pair. The extended login is part of the identification key, which is how a
      // guest's request is matched to one particular user.
      invite.LoginEtendu = u.LoginUtilisateur;
      invite.MotDePasseEtendu = u.MotDePasse;
      invite.GenreUtilisateur = compte.GenreUtilisateur;
      invite.IdentUtilisateur = u.Ident;
      comptes.push_back(invite);
    }
  }
  return comptes;
}
