/*
 * Drives the relay from its start to a published service through a numbered state, FEtat. Avancer
 * runs the handler of the current state: 0 resets the transports, 1 waits for a server, 2
 * connects, 5 gathers credentials, 7 sends the login, 9 and 10 finish it and publish. In the other
 * states the machine waits for an event, a dialog answer or a timer. SetEtat also runs the timers
 * and the retry delay, so a state change must go through it. The last part compares program
 * versions with the data server and starts an update.
 */
#include "relay/PersonnalisationRelais.h"

#include <QDomElement>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "communication/frames/CryptageInternet.h"
#include "communication/endpoints/KrClient.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/ApplicationCorvane.h"
#include "foundation/crypto/EffacementMemoire.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/net/KrIPAddress.h"
#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "foundation/text/KrFormat.h"
#include "foundation/time/Horloge.h"
#include "foundation/xml/XMLUtils.h"
#include "platform/ServiceSystemd.h"
#include "relay/FenetresRelais.h"
#include "relay/I_GestionClient.h"
#include "relay/I_InformationApplicationVR.h"
#include "relay/I_InformationsConnexion.h"
#include "relay/MessagesRelais.h"
#include "relay/ModuleClientRelais.h"
#include "relay/ParametresLigneCommandeRelais.h"

// Null until a loader and a saver are installed; TPersonnalisationRelaisVel then loads and saves
// nothing.
TypeParametresClient CrochetChargerParametresClient = nullptr;
TypeParametresClient CrochetSauverParametresClient = nullptr;

namespace {

const QString kLoginInvite = QStringLiteral("INV");
const QString kLoginSuperviseur = QStringLiteral("SPR");

// The profile's ident, 0 for none. It is turned back into an article number at each request, so
// callers do not hold on to a number taken earlier.
uint32_t& IdentProfilCourant() {
  static uint32_t ident = 0;
  return ident;
}

// Holds "SPR" until DefinirLoginCourantRelais replaces it.
TypeLoginCrypte& LoginCourant() {
  static TypeLoginCrypte login = TypeLoginCrypte::De(kLoginSuperviseur);
  return login;
}

TKrClient* Client(IGestionClient* gestion) { return gestion ? gestion->GetClient() : nullptr; }

// Whether the state waits for the data server.
bool EtatNegociation(int etat) { return etat == 3 || etat == 4 || etat == 8; }

}  // namespace

// --- relay-wide login state ---

void DefinirProfilServeurCourant(uint32_t numeroArticle) {
  // Without a profile table the ident falls back to 0, which NumeroProfilServeurCourant answers
  // with 0 and no lookup.
  TXiProfilServeur* profils = GetXiProfilServeur();
  IdentProfilCourant() = profils ? profils->IdentDeNumero(numeroArticle) : 0;
}

uint32_t IdentProfilServeurCourant() { return IdentProfilCourant(); }

uint32_t NumeroProfilServeurCourant() {
  TXiProfilServeur* profils = GetXiProfilServeur();
  return profils && IdentProfilCourant() != 0 ? profils->NumeroDIdent(IdentProfilCourant()) : 0;
}

TypeLoginCrypte LoginCourantRelais() { return LoginCourant(); }
void DefinirLoginCourantRelais(const TypeLoginCrypte& login) { LoginCourant() = login; }

// --- TPersonnalisationRelais ---

TPersonnalisationRelais::TPersonnalisationRelais() : TObjetInterfacable(true) {
  FNegociation.SurEcheance.Add(this, &TPersonnalisationRelais::FinNegociation);
  // Etat1 and Etat5 test this flag at each turn, so the end of the delay only has to clear it.
  FReprise.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(this, [this](TMinuterie*) { FRepriseEnAttente = false; }));
  // The handler is empty on purpose: Etat1 compares the end of the suspension with the clock
  // itself, and this timer only makes something happen at that moment.
  FReveil.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(this, [](TMinuterie*) {}));
}

// A console dialog that still waits must not answer a machine that is gone.
TPersonnalisationRelais::~TPersonnalisationRelais() { TerminerVerificationMDPConsole(); }

bool TPersonnalisationRelais::SurDisqueDistant() const {
  return TApplicationCorvane::InstanceEnregistree() && TApplicationCorvane::InstanceApplication().EstSurDisqueDistant();
}

// The wait for the data server in milliseconds, read from the settings at each call: 45 in the
// settings gives 45000. A missing section, zero or a negative number gives the default. The
// widening comes before the multiplication, so a large number of seconds does not overflow an int.
int64_t TPersonnalisationRelais::DelaiNegociation() const {
  int secondes = DelaiNegociationParDefaut;
  if (const IPtr<IPersistanceParametresApplicatif> parametres = GetPersistanceParametresApplicatif()) {
    const QDomElement racine = parametres->GetRacine();
    if (!racine.isNull()) {
      const QDomNode section = SelectionnerNoeud(racine, SectionParametres);
      if (section.isElement()) secondes = LireCardinalNoeud(section, NoeudDelaiNegociation, DelaiNegociationParDefaut);
    }
  }
  if (secondes <= 0) secondes = DelaiNegociationParDefaut;
  return static_cast<int64_t>(secondes) * 1000;
}

// The negotiation timer follows the state: entering 3, 4 or 8 from another state starts it with a
// full delay, so 3 to 4 begins a new wait, while setting the same state again lets the running one
// go on. Any other state stops it.
void TPersonnalisationRelais::SetEtat(int etat) {
  const int avant = FEtat;
  FEtat = etat;
  if (!EtatNegociation(etat))
    FNegociation.Arreter();
  else if (etat != avant)
    FNegociation.Demarrer(DelaiNegociation(), false);
  // An accepted login proves the server and the credentials good, so the next failure waits the
  // shortest delay again.
  if (etat == 9) FDelaiReprise = RepriseInitiale;
  // States 9 and above come after an accepted login, so a fall to 0 from there is a lost link.
  // From 11 a service tries again without delay, since the retry below is armed only for falls
  // from 2 to 10.
  if (avant >= 9 && etat == 0) LiaisonPerdue();
  // As a service nobody waits at the screen: a failure before the relay was in service holds
  // the next attempt back.
  if (RelaisEnService() && ((avant == 8 && etat == 5) || (etat == 0 && avant >= 2 && avant <= 10))) ArmerReprise();
}

// Runs with FEtat already at 0. Setting GetConnecte lets VerifierReconnexion leave state 1 without
// the user, and lets Etat5 skip the password dialog.
void TPersonnalisationRelais::LiaisonPerdue() {
  const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion();
  if (!connexion) return;
  AnnoncerRelais(Format(LoadResString(PersonnalisationRelais_RS_LiaisonPerdue_SS),
                        {connexion->GetAdresse(), connexion->GetPort()}));
  // Interactively a lost link opens a reconnection period, as a restart the data server
  // announces does: its presence answers bring the relay back with the same credentials.
  if (!RelaisEnService() && !connexion->GetConnecte()) connexion->SetConnecte(true);
}

// The timer takes the current delay before it is doubled: a first delay d gives waits of d, 2d, 4d
// and so on up to RepriseMaximale. SetEtat(9) brings it back to the first.
void TPersonnalisationRelais::ArmerReprise() {
  FRepriseEnAttente = true;
  FReprise.Demarrer(FDelaiReprise, false);
  FDelaiReprise = std::min(FDelaiReprise * 2, RepriseMaximale);
}

void TPersonnalisationRelais::FinNegociation(TMinuterie*) {
  // The state may have moved on before the timer's event is handled; an answer that did arrive
  // must not be cut off.
  if (!EtatNegociation(FEtat)) return;
  JournaliserRelais(CategorieJournalBase, LoadResString(I_JournalEvenements_RS_PrioriteWarning),
                    LoadResString(PersonnalisationRelais_RS_ServeurMuet),
                    Format(LoadResString(PersonnalisationRelais_RS_ServeurMuetDetail_D),
                           {static_cast<int>(DelaiNegociation() / 1000)}));
  // Closing the transport can itself bring the state back to 0 through its event, which is why the
  // state is tested again afterwards.
  if (TKrClient* client = Client(FGestionClient)) client->Desactiver(MDA_Silencieux, 0, true);
  // A transport that was not active sends no event.
  if (EtatNegociation(FEtat)) SetEtat(0);
}

void TPersonnalisationRelais::VerifierReconnexion() {
  // Only state 1 is idle enough to be moved; in a later state a connection is already under way
  // and a jump to 2 would start it over.
  if (FEtat != 1) return;
  const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion();
  if (connexion && connexion->ConnexionValide(true, 0.2, 30)) SetEtat(2);
}

void TPersonnalisationRelais::AfficherEcransConnexion() {
  if (FFenetrePrincipale) {
    // The window is restored before it is hidden, so that it does not come back minimised at the
    // next Afficher.
    FFenetrePrincipale->RestaurerApplication();
    FFenetrePrincipale->Masquer();
  }
  if (FEcranClient) FEcranClient->Afficher();
  EtatVerificationMDP(TypeEtatVerificationMDP::Masque);
}

void TPersonnalisationRelais::AfficherFenetrePrincipale(bool saisie) {
  if (FFenetrePrincipale) {
    FFenetrePrincipale->AutoriserSaisie(saisie);
    FFenetrePrincipale->Afficher();
  }
  if (FEcranClient) FEcranClient->Masquer();
}

// One turn of the machine. termine becomes false when a handler has work to follow, and otherwise
// keeps the value the caller gave; Etat1 and Etat5 decide for themselves because they may only be
// waiting.
void TPersonnalisationRelais::Avancer(bool& termine) {
  // An open message box holds the machine where it is, so no screen changes beneath it. State 0 is
  // let through: a lost link must still close the transports.
  if (FEtat != 0 && BoiteMessageOuverte()) return;
  switch (FEtat) {
    case 0:
      termine = false;
      Etat0();
      break;
    case 1: Etat1(termine); break;
    case 2:
      termine = false;
      Etat2();
      break;
    case 5: Etat5(termine); break;
    case 7:
      termine = false;
      Etat7();
      break;
    case 9:
      termine = false;
      Etat9();
      break;
    case 10:
      termine = false;
      Etat10();
      break;
    default: break;  // waiting for an event
  }
}

void TPersonnalisationRelais::Etat0() {
  AfficherEcransConnexion();
  // The state changes before the transports are touched, so an event they raise finds the machine
  // in 1 and not still in 0.
  SetEtat(1);
  if (FGestionClient) FGestionClient->AfficherMessageEnAttente();
  TKrClient* client = Client(FGestionClient);
  if (!client) return;
  // Whatever was left of the previous connection is closed first; the mode may also have changed
  // since. A mode other than 0 or 1 leaves both transports closed.
  client->Desactiver(MDA_Silencieux, 0, false);
  try {
    switch (client->GetModeConnexionTcp()) {
      case 0: (void)client->Activer(TransportUdp); break;
      case 1: (void)client->Activer(TransportTcp); break;
      default: break;
    }
  } catch (const std::exception& e) {
    // A port that cannot be bound: presence is not heard, a server may still be entered.
    JournaliserRelais(CategorieJournalBase, LoadResString(I_JournalEvenements_RS_PrioriteWarning), QString(),
                      QString::fromUtf8(e.what()));
  }
}

void TPersonnalisationRelais::Etat1(bool& termine) {
  const bool service = RelaisEnService();
  // termine is left alone here, so a service waiting for its retry does not keep asking for
  // another turn.
  if (service && FRepriseEnAttente) return;
  if (FGestionClient) {
    // During a suspension neither a service nor a user's earlier choice goes further.
    // Interactively the flag remembers to connect once it ends.
    const TDateTime fin = FGestionClient->GetFinSuspension();
    const TDateTime maintenant = MaintenantDateTime();
    if (fin > maintenant) {
      if (!service) FReprendreApresSuspension = true;
      // The end came bounded from the wire; a clock set back still waits a day at most.
      const double reste = std::min(fin - maintenant, DureeSuspensionMaximale);
      // Dates count in days, hence the factor: 0.25 day gives 21600000 ms. Rounding up keeps the
      // timer from firing just before the end, and a timer already running is not pushed back by
      // each turn.
      if (!FReveil.Active()) FReveil.Demarrer(static_cast<int64_t>(std::ceil(reste * 86400000.0)), false);
      return;
    }
  }
  // The exchange reads and clears the flag together, so one suspension gives one automatic
  // connection and not one at each return to state 1.
  if (!service) {
    // The user chooses the server, except after a suspension: its end asks again.
    if (!std::exchange(FReprendreApresSuspension, false)) return;
    SetEtat(2);
    termine = false;
    return;
  }
  const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion();
  const QStringList parametres = ParametresPositionnelsRelais();
  // Exactly two positional parameters are taken as address and port; with any other count the
  // stored ones serve.
  if (connexion && parametres.size() == 2) {
    connexion->SetAdresse(parametres[0]);
    connexion->SetPort(parametres[1]);
  }
  SetEtat(2);
  termine = false;
}

void TPersonnalisationRelais::Etat2() {
  // State 3 is set before anything is tried: it starts the negotiation timer, and a return to 0
  // from here arms a service's retry through SetEtat.
  SetEtat(3);
  AfficherEcransConnexion();
  const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion();
  TKrClient* client = Client(FGestionClient);
  if (!connexion || !client) {
    SetEtat(0);
    return;
  }
  // Within a reconnection period the attempt itself counts as activity.
  if (connexion->GetConnecte()) connexion->MarquerActivite();
  // The address comes from a person (a screen, the command line, a shortcut): a dotted one is
  // decimal, never the octal reading the resolver gives to leading zeros, and one that is not
  // four decimal parts is not tried.
  const std::optional<QString> hote = TIPAddress::HoteSaisi(connexion->GetAdresse());
  if (!hote) {
    SetEtat(0);
    // A service would otherwise try the same stored address again at the next turn.
    if (RelaisEnService()) ArmerReprise();
    AfficherMessageRelais(Format(LoadResString(PersonnalisationRelais_RS_AdresseRefusee_S), {connexion->GetAdresse()}),
                          QString(), GB_Information, CategorieJournalBase);
    return;
  }
  // The call may move the state before it returns, so the test below acts only when the state is
  // still 3 and no TCP connection is open.
  client->ConnecterServeur(*hote, connexion->GetPort(), connexion->GetVersion());
  // An address or a port that cannot even be tried: back to the start.
  if (FEtat == 3 && !client->EstTcpActif()) SetEtat(0);
}

// Reads the service's encrypted password and places it with the "SPR" login in the connection
// data. False sends the caller back to state 0. An absent, empty or undecipherable secret is
// journalled, without its content.
bool TPersonnalisationRelais::CredentialsService() {
  QString motDePasse;
  bool lu = false;
  if (std::optional<QByteArray> secret = LireCredentialService(SecretServiceMotDePasse)) {
    QString chiffre = QString::fromUtf8(secret->trimmed());
    // The clear and encrypted copies held here are wiped as soon as they have served, also when
    // decryption throws, since the exception is caught before the wipe of chiffre.
    EffacerMemoire(secret->data(), static_cast<size_t>(secret->size()));
    try {
      if (!chiffre.isEmpty()) {
        motDePasse = TCryptageInternet::CryptageStringService(chiffre, false);
        lu = true;
      }
    } catch (const std::exception&) {
      lu = false;
    }
    EffacerTexte(chiffre);
  }
  if (!lu) {
    JournaliserRelais(CategorieJournalSecurite, LoadResString(I_JournalEvenements_RS_PrioriteErreur),
                      LoadResString(PersonnalisationRelais_RS_SecretIllisible),
                      LoadResString(PersonnalisationRelais_RS_SecretIllisibleDetail));
    return false;
  }
  const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion();
  if (connexion) {
    connexion->SetLogin(TypeLoginCrypte::De(kLoginInvite));
    connexion->SetMotDePasse(TypeMotDePasseCrypte::De(QString()));
    connexion->SetLoginEtendu(TypeLoginCrypte::De(kLoginSuperviseur));
    connexion->SetMotDePasseEtendu(TypeMotDePasseCrypte::De(motDePasse));
  }
  EffacerTexte(motDePasse);
  return connexion != nullptr;
}

// Reached once credentials are needed, and again from 8 when a login fails. State 6 then waits for
// the dialog, unless a service or a reconnection already has its credentials and goes straight to
// 7.
void TPersonnalisationRelais::Etat5(bool& termine) {
  if (RelaisEnService() && FRepriseEnAttente) return;
  SetEtat(6);
  termine = false;
  TKrClient* client = Client(FGestionClient);
  if (RelaisEnService()) {
    // The secret is read again at each attempt, so a replaced one serves without a restart. On
    // failure the fall from 6 to 0 arms the retry.
    if (!CredentialsService()) {
      SetEtat(0);
      return;
    }
    if (client) client->StatutDemande = DemandeInvite;
    SetEtat(7);
    return;
  }
  AfficherFenetrePrincipale(false);
  const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion();
  if (connexion && connexion->GetConnecte()) {
    // A reconnection: the credentials of the previous login serve again.
    connexion->SetConnecte(false);
    SetEtat(7);
    return;
  }
  // The dialog is given this object: LireInfos fills it in, then Verifier leads to 7 or Annuler to
  // 0.
  if (FDialogueDisponible) DemanderVerificationMDP(this);
}

void TPersonnalisationRelais::Etat7() {
  AfficherFenetrePrincipale(false);
  // The dialog stays on screen, greyed, while the login runs.
  if (!RelaisEnService()) EtatVerificationMDP(TypeEtatVerificationMDP::Grise);
  if (TApplicationCorvane::InstanceEnregistree()) TApplicationCorvane::InstanceApplication().PreparerServiceNT();
  // State 8 comes before the request, so its answer finds the machine waiting and a silent server
  // is caught by the negotiation timer.
  SetEtat(8);
  TKrClient* client = Client(FGestionClient);
  const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion();
  if (!client || !connexion) {
    SetEtat(0);
    return;
  }
  client->StatutDemande = DemandeInvite;
  client->DemanderIdentification(client->IdentConnexion(), ML_ModeAdministratif, connexion->GetLogin(),
                                 connexion->GetMotDePasse(), connexion->GetLoginEtendu(),
                                 connexion->GetMotDePasseEtendu());
}

void TPersonnalisationRelais::Etat9() {
  AfficherFenetrePrincipale(true);
  EtatVerificationMDP(TypeEtatVerificationMDP::Masque);
  if (const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion())
    AnnoncerRelais(Format(LoadResString(PersonnalisationRelais_RS_Connecte_SS),
                          {connexion->GetAdresse(), connexion->GetPort()}));
  // The user base was fetched with the login: the relay works under its single profile.
  if (TXiProfilServeur* profils = GetXiProfilServeur()) DefinirProfilServeurCourant(profils->GetNumeroMonoProfil());
  const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion();
  // A false flag skips the publication for this login only: it is set back to true, and the next
  // login publishes.
  if (!connexion || connexion->GetPublierApresLogin()) {
    SetEtat(10);
  } else {
    SetEtat(11);
    connexion->SetPublierApresLogin(true);
  }
}

void TPersonnalisationRelais::Etat10() {
  // State 11 is set first, so a failed publication leaves the relay logged in and Avancer does not
  // run this step again at each turn.
  SetEtat(11);
  AfficherFenetrePrincipale(true);
  EtatVerificationMDP(TypeEtatVerificationMDP::Masque);
  const IPtr<IAdministrationGestionPublication> publication = GetAdministrationGestionPublication();
  if (!publication) return;
  QString echec;
  try {
    // Both exception families are turned into text here; the outcome is then decided from that
    // text alone.
    publication->Activer();
  } catch (const Exception& e) {
    echec = e.Message();
  } catch (const std::exception& e) {
    echec = QString::fromUtf8(e.what());
  }
  if (echec.isEmpty()) {
    AnnoncerRelais(publication->GetActivationUDP()
                       ? Format(LoadResString(PersonnalisationRelais_RS_EcouteUdp_SS),
                                {publication->GetPortTcp(), publication->GetPortUdp()})
                       : Format(LoadResString(PersonnalisationRelais_RS_Ecoute_S), {publication->GetPortTcp()}));
    return;
  }
  AfficherMessageRelais(echec, QString(), GB_InformationOk, CategorieJournalBase);
  // Interactively the relay stays logged in and the administrator may start the publication
  // again; a service that cannot listen is of no use: it ends with a failure status, and its
  // manager starts it again after its delay.
  if (RelaisEnService() && TApplicationCorvane::InstanceEnregistree()) {
    JournaliserRelais(CategorieJournalBase, LoadResString(I_JournalEvenements_RS_PrioriteErreur),
                      LoadResString(PersonnalisationRelais_RS_PublicationImpossible), echec);
    TApplicationCorvane::InstanceApplication().ArreterEnEchec();
  }
}

void TPersonnalisationRelais::LireInfos(QString& titre, QString& nomUtilisateur, bool& nomModifiable) {
  titre.clear();
  nomUtilisateur = kLoginSuperviseur;
  nomModifiable = false;
}

// The typed name and password go into the extended login, while the plain one stays "INV" with an
// empty password, as in CredentialsService.
void TPersonnalisationRelais::Verifier(const QString& nomUtilisateur, const QString& motDePasse) {
  if (const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion()) {
    connexion->SetLogin(TypeLoginCrypte::De(kLoginInvite));
    connexion->SetMotDePasse(TypeMotDePasseCrypte::De(QString()));
    connexion->SetLoginEtendu(TypeLoginCrypte::De(nomUtilisateur));
    connexion->SetMotDePasseEtendu(TypeMotDePasseCrypte::De(motDePasse));
  }
  SetEtat(7);
}

void TPersonnalisationRelais::Annuler() { SetEtat(0); }

// The flag goes down first, so a later pass through Etat5 opens no new dialog while the current
// one is being closed.
void TPersonnalisationRelais::LibererDialogueMotDePasse() {
  FDialogueDisponible = false;
  TerminerVerificationMDPConsole();
  EtatVerificationMDP(TypeEtatVerificationMDP::Libere);
}

// --- TPersonnalisationRelaisVel ---

namespace {
// Shared by the program and copied by each TPersonnalisationRelaisVel when it is built: installing
// another updater later does not change existing objects.
TypeMajAuto& MajAutoInstallee() {
  static TypeMajAuto majAuto;
  return majAuto;
}
}  // namespace

void DefinirMajAutoParDefaut(TypeMajAuto majAuto) { MajAutoInstallee() = std::move(majAuto); }

TypeMajAuto MajAutoParDefaut() {
  if (MajAutoInstallee()) return MajAutoInstallee();
  // With no updater installed the end is still reported, as VerifierVersionServeur clears
  // FMajEnCours only from there.
  return [](bool, bool, const TypeVersion&, TypeMajOptionsRecherche, const std::function<void(bool)>& fin) {
    if (fin) fin(false);
  };
}

// FContexteMaj lives as long as this object and stands for it in the posted update: its
// destruction cancels a call still queued and empties the QPointer held by the end callback.
TPersonnalisationRelaisVel::TPersonnalisationRelaisVel()
    : MajAuto(MajAutoParDefaut()), FContexteMaj(std::make_unique<QObject>()) {}

void TPersonnalisationRelaisVel::AfficherAPropos() { FabriqueFenetresRelais().AfficherAPropos(4); }

QString TPersonnalisationRelaisVel::TitreFenetre() {
  const IPtr<IInformationApplicationVR> information = GetInformationApplicationVR();
  return information ? information->TitreProduitCourant(true, 4, false) : QString();
}

void TPersonnalisationRelaisVel::ChargerParametresClient(IGestionClient* gestionClient) {
  if (CrochetChargerParametresClient) CrochetChargerParametresClient(gestionClient);
}

void TPersonnalisationRelaisVel::SauverParametresClient(IGestionClient* gestionClient) {
  if (CrochetSauverParametresClient) CrochetSauverParametresClient(gestionClient);
}

bool TPersonnalisationRelaisVel::VerifierVersionServeur(const TypeVersion& versionServeur, bool& miseAJourEnCours) {
  const IPtr<IInformationApplication> information = GetInformationApplication();
  if (!information) return false;
  const TypeVersion propre = information->GetVersion();
  const bool troisEgaux = TypeVersion::Egal(TypeVersion::Tronquer(propre, 3), TypeVersion::Tronquer(versionServeur, 3));
  if (troisEgaux && TypeVersion::InferieurOuEgal(versionServeur, propre)) return true;
  // A program run from a remote disk does not update itself: a newer fourth number is accepted,
  // any other difference refused without a message.
  if (SurDisqueDistant()) return troisEgaux;
  const bool deuxEgaux = TypeVersion::Egal(TypeVersion::Tronquer(propre, 2), TypeVersion::Tronquer(versionServeur, 2));
  if (TypeVersion::Inferieur(versionServeur, propre) || !deuxEgaux) {
    QString client;
    QString serveur;
    information->GetVersionFormatee(propre, 4, client, QString());
    information->GetVersionFormatee(versionServeur, 4, serveur, QString());
    AfficherMessageRelais(QStringList{Format(LoadResString(PersonnalisationRelais_RS_VersionClient_S), {client}),
                                      Format(LoadResString(PersonnalisationRelais_RS_VersionServeur_S), {serveur}),
                                      LoadResString(PersonnalisationRelais_RS_VersionsIncompatibles)}
                              .join(QStringLiteral("\r\n")),
                          QString(), GB_Information, CategorieJournalBase);
    return false;
  }
  // One update at a time: a second check during it refuses the login instead of starting another.
  if (miseAJourEnCours || FMajEnCours) return false;
  // The update makes requests and may show a form: it starts from the event loop once this
  // decoding has returned, and tells its end from there.
  FMajEnCours = true;
  QPointer<QObject> contexte = FContexteMaj.get();
  // The version is captured by value, since the caller's reference may be gone when the event loop
  // runs this.
  QTimer::singleShot(0, FContexteMaj.get(), [this, contexte, versionServeur] {
    const auto fin = [this, contexte](bool installeurLance) {
      // Tested before any member is touched: the updater may report its end after this object was
      // destroyed.
      if (contexte == nullptr) return;  // this object is gone
      FMajEnCours = false;
      // The program ends only when an installer was launched; otherwise clearing the flag lets a
      // later check try the update again.
      if (installeurLance && TApplicationBibliotheque::Existe()) TApplicationBibliotheque::Instance().Terminate();
    };
    if (!MajAuto) return fin(false);
    try {
      MajAuto(true, true, versionServeur, 1u << MajOR_VersionExacte, fin);
    } catch (...) {
      // Without this an updater that throws would leave the flag set, and later checks needing an
      // update would be refused with none started.
      FMajEnCours = false;
      throw;
    }
  });
  // The answer does not wait for the update: with the first three numbers equal the login proceeds
  // meanwhile.
  return troisEgaux;
}
