/*
 * Configures the relay's client endpoint and turns its callbacks into state numbers for
 * IPersonnalisationRelais, messages for the user and calls on the relay's own server. The
 * constructor wires the callbacks to the methods here; the destructor unhooks them before closing
 * the link. A server connection gives state 4, the host record of that connection 5, an accepted
 * login 9 and a lost link 0. Socket errors and disconnection causes leave a pending message that
 * AfficherMessageEnAttente shows later, whereas a login refusal is shown at once.
 */
#include "relay/ModuleClientRelais.h"

#include <algorithm>
#include <cmath>

#include "communication/endpoints/ApplicationCommuneCorvane.h"
#include "communication/endpoints/I_Serveur.h"
#include "communication/endpoints/KrServeur.h"
#include "foundation/application/ApplicationCorvane.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/text/KrFormat.h"
#include "foundation/time/Horloge.h"
#include "relay/FenetresRelais.h"
#include "relay/I_InformationsConnexion.h"
#include "relay/I_ServicesRelais.h"
#include "relay/InfosServeurDonnee.h"
#include "relay/MessagesRelais.h"
#include "relay/ModuleServeurRelais.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The separator goes between the lines, with none after the last: {"a", "b"} gives a, CR LF, b.
QString Lignes(std::initializer_list<QString> lignes) {
  QStringList l;
  for (const QString& ligne : lignes) l << ligne;
  return l.join(kCrLf);
}

// Without a registered IPersonnalisationRelais the state is dropped; nothing here keeps it to send
// again later.
void DefinirEtat(int etat) {
  if (const IPtr<IPersonnalisationRelais> personnalisation = GetPersonnalisationRelais()) personnalisation->SetEtat(etat);
}

// Returns a reference to the static pointer, so the same accessor serves the reads and the
// assignment in SetClientPrimaire.
TKrClient*& ClientPrimaireGlobal() {
  static TKrClient* client = nullptr;
  return client;
}

TKrClient*& ClientSecondaireGlobal() {
  static TKrClient* client = nullptr;
  return client;
}

// Each test guards the next: a null endpoint or one without a TCP transport counts as inactive.
bool TcpActif(TKrClient* client) { return client && client->CommunicationTcp() && client->CommunicationTcp()->Actif(); }

}  // namespace

// Non-finite lengths are handled before std::clamp, which would let NaN through: plus infinity
// gives 1.0, NaN and minus infinity give 0. A finite length is clamped, so 0.25 (six hours) stays,
// 3 becomes 1 and -2 becomes 0.
double DureeSuspensionBornee(double jours) {
  if (!std::isfinite(jours)) return jours > 0 ? DureeSuspensionMaximale : 0.0;  // NaN compares false
  return std::clamp(jours, 0.0, DureeSuspensionMaximale);
}

// --- ClientBaseUtilisateur ---

void ClientBaseUtilisateur::SetClientPrimaire(TKrClient* client) { ClientPrimaireGlobal() = client; }
void ClientBaseUtilisateur::SetClientSecondaire(TKrClient* client) { ClientSecondaireGlobal() = client; }
TKrClient* ClientBaseUtilisateur::ClientPrimaire() { return ClientPrimaireGlobal(); }

// The transports are tested at each call, so the answer can change from one call to the next as
// links open and close.
TKrClient* ClientBaseUtilisateur::GetClient() {
  if (TcpActif(ClientPrimaireGlobal())) return ClientPrimaireGlobal();
  if (TcpActif(ClientSecondaireGlobal())) return ClientSecondaireGlobal();
  return nullptr;
}

// --- TModuleClientRelais ---

TModuleClientRelais::TModuleClientRelais() : TObjetInterfacable(false), FClient(::Creer<TClientModuleRelais>()) {
  TClientModuleRelais& c = *FClient;
  // The name and ports set here are starting values that DefinirClient replaces.
  c.DefinirPortUdpServeur(QStringLiteral("55000"));
  c.DefinirPortTcpServeur(QStringLiteral("49200"));
  c.DefinirGenreApplication(GP_Client);
  c.DefinirNomApplication(QStringLiteral("VELIMAR"));
  c.DefinirKeepSocketTcpAlive(true);
  c.DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
  c.ConnexionTcpAutomatique = false;
  // An unset or blank variable leaves the transport's broadcast address as it was.
  const QString diffusion = qEnvironmentVariable("VELIMAR_ADRESSE_DIFFUSION").trimmed();
  if (!diffusion.isEmpty()) c.CommunicationUdp()->AdresseDiffusion = diffusion;
  const QString ecoute = AdresseEcouteRelais();
  if (!ecoute.isEmpty()) c.CommunicationUdp()->AdresseLocale = ecoute;
  // The callbacks capture this without keeping the module alive. The destructor clears each of
  // them, and one added here must be cleared there too.
  c.SurActivationTcp = [this](TKrClientServeur* s) { ClientSurActivationTcp(s); };
  c.SurDesactivationTcp = [this](TKrClientServeur* s) { ClientSurDesactivationTcp(s); };
  c.SurConnexionServeur = [this](TKrClientServeur* s, int32_t i, int32_t is) { ClientConnexionServeur(s, i, is); };
  c.SurDeconnexionServeur = [this](TKrClientServeur* s, int32_t i, int32_t is) { ClientSurDeconnexionServeur(s, i, is); };
  c.DeconnexionApplicatif = [this](TKrClientServeur* s, int32_t i, uint8_t cause, double p) {
    ClientDeconnexionApplicatif(s, i, cause, p);
  };
  c.DefinirSurErreurSocketTcp([this](TCommunicationTcp* s, TSocketTcp* socket, TErrorEvent e, int32_t& code) {
    ClientSurErreurSocketTcp(s, socket, e, code);
  });
  c.OnVerifierVersionServeur = [this](const TypeVersion& v) { return ClientVerifierVersionServeur(v); };
  c.SurChangementServeursPresents = [this](TKrClient* s) { ClientSurChangementServeursPresents(s); };
  c.SurReponseLogin = [this](int32_t i, uint8_t g, uint32_t u, uint32_t e, TypeStatutConnection s,
                             TypeResultatReponseLogin r) { ClientSurReponseLogin(i, g, u, e, s, r); };
  c.RemplirHost = [this](TCommunicationIp* s, int32_t i, TypeEnvoiHostClient& h) { ClientRemplirHost(s, i, h); };
  c.SurReceptionHostServeur = [this](TCommunicationIp* s, int32_t i, const TypeEnvoiHostServeur& h) {
    return ClientSurReceptionHostServeur(s, i, h);
  };
  c.TraiterDebutRequete = [this] { ClientTraiterDebutRequete(); };
  c.TraiterFinRequete = [this] { ClientTraiterFinRequete(); };
  // From here on ClientBaseUtilisateur::GetClient can return this endpoint, once its TCP transport
  // is active.
  ClientBaseUtilisateur::SetClientPrimaire(FClient);
  c.DefinirGenreApplication(GP_Relais);
  FInfosServeurDonnee = IPtr<IInfosServeurDonnee>(::Creer<TImplInfosServeurDonnee>());
}

TModuleClientRelais::~TModuleClientRelais() {
  // Detached before the reference is dropped: another holder may keep this object alive, and a
  // later SetNomFichier would then fire through a manager that may be gone.
  if (FInfosServeurDonnee) FInfosServeurDonnee->SetGestionnaireEvenements(nullptr);
  FInfosServeurDonnee = {};
  TClientModuleRelais& c = *FClient;
  c.TraiterDebutRequete = {};
  c.TraiterFinRequete = {};
  // The endpoint's last events (its transports closing) must not reach a module being destroyed.
  c.SurActivationTcp = {};
  c.SurDesactivationTcp = {};
  c.SurConnexionServeur = {};
  c.SurDeconnexionServeur = {};
  c.DeconnexionApplicatif = {};
  c.DefinirSurErreurSocketTcp({});
  c.OnVerifierVersionServeur = {};
  c.SurChangementServeursPresents = {};
  c.SurReponseLogin = {};
  c.RemplirHost = {};
  c.SurReceptionHostServeur = {};
  // Cleared only if it is still this endpoint, so that a primary client registered since then
  // stays in place.
  if (ClientBaseUtilisateur::ClientPrimaire() == FClient) ClientBaseUtilisateur::SetClientPrimaire(nullptr);
  if (FPatience) FPatience->Masquer();
  FPatience = {};
  // The link goes with the module, even while an interlocutor still holds the endpoint (it is
  // then freed with that last reference).
  FClient->Desactiver(MDA_Aucun, 0, true);
  // The endpoint can outlive the module, so it must not keep pointing at the linked server
  // endpoint.
  FClient->ClientServeurLie = nullptr;
  FClient->Free();
}

// Until this is called, the data-server information has no manager, and a host record is stored
// without firing the change event.
void TModuleClientRelais::DefinirGestionnaireEvenements(TMulticastEventsManager* evenements) {
  FClient->GestionnaireEvenements = evenements;
  FInfosServeurDonnee->SetGestionnaireEvenements(evenements);
}

void TModuleClientRelais::DefinirClient(const QString& nom, const QString& portUdp, const QString& portTcp) {
  FClient->DefinirNomApplication(nom);
  FClient->DefinirPortsServeurInitiaux(portUdp, portTcp);
  FClient->DefinirPortUdpServeur(portUdp);
  FClient->DefinirPortTcpServeur(portTcp);
}

// While a window exists it is shown again as it is, and the texte and options of the new call are
// ignored. If the factory returns none, nothing is shown.
void TModuleClientRelais::AfficherPatience(const QString& texte, uint8_t options) {
  if (!FPatience) FPatience = FabriqueFenetresRelais().CreerPatience(texte, options);
  if (FPatience) FPatience->Afficher();
}

// Drops the window as well as hiding it, so that the next AfficherPatience builds one with its own
// text. Does nothing when there is no window, so several events may call it in turn.
void TModuleClientRelais::MasquerPatience() {
  if (FPatience) FPatience->Masquer();
  FPatience = {};
}

void TModuleClientRelais::EnregistrerParametres() {
  if (const IPtr<IPersonnalisationRelais> personnalisation = GetPersonnalisationRelais())
    personnalisation->SauverParametresClient(this);
}

// Holds a single message: a new one replaces text, title and category together, and three empty
// strings clear it.
void TModuleClientRelais::DefinirMessage(const QString& texte, const QString& titre, const QString& categorie) {
  FTexteEnAttente = texte;
  FTitreEnAttente = titre;
  FCategorieEnAttente = categorie;
}

void TModuleClientRelais::AfficherMessageEnAttente() {
  if (FTexteEnAttente.isEmpty()) return;
  // Copied and cleared before the box opens: a modal box can let further events run, and a message
  // they leave must stay pending instead of being wiped when this one closes.
  const QString texte = FTexteEnAttente;
  const QString titre = FTitreEnAttente;
  const QString categorie = FCategorieEnAttente.isEmpty() ? CategorieJournalBase : FCategorieEnAttente;
  DefinirMessage({}, {}, {});
  const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion();
  // While GetConnecte is true the box closes itself even interactively, so it does not hold up a
  // reconnection waiting for a user.
  AfficherMessageRelais(texte, titre, GB_InformationOk, categorie, connexion && connexion->GetConnecte());
}

// --- the endpoint's events ---

void TModuleClientRelais::ClientSurActivationTcp(TKrClientServeur*) {
  // ClientConnexionServeur closes this window when the server answers, ClientSurDesactivationTcp
  // when the transport stops first.
  AfficherPatience(LoadResString(ModuleClientRelais_RS_ConnexionEnCours), OptionsProgression::JaugeInfinie);
}

void TModuleClientRelais::ClientSurDesactivationTcp(TKrClientServeur*) {
  MasquerPatience();
  DefinirEtat(0);
}

void TModuleClientRelais::ClientConnexionServeur(TKrClientServeur*, int32_t, int32_t) {
  MasquerPatience();
  DefinirEtat(4);
}

// ClientSurDesactivationTcp reports state 0 as well, so a single loss of the link can report it
// twice.
void TModuleClientRelais::ClientSurDeconnexionServeur(TKrClientServeur*, int32_t, int32_t) { DefinirEtat(0); }

void TModuleClientRelais::ClientSurChangementServeursPresents(TKrClient*) {
  if (const IPtr<IPersonnalisationRelais> personnalisation = GetPersonnalisationRelais())
    personnalisation->VerifierReconnexion();
}

// With no IPersonnalisationRelais registered the answer is false whatever the version.
bool TModuleClientRelais::ClientVerifierVersionServeur(const TypeVersion& versionServeur) {
  const IPtr<IPersonnalisationRelais> personnalisation = GetPersonnalisationRelais();
  return personnalisation && personnalisation->VerifierVersionServeur(versionServeur, FMiseAJourEnCours);
}

void TModuleClientRelais::ClientRemplirHost(TCommunicationIp*, int32_t identConnexion, TypeEnvoiHostClient& host) {
  // The cast gives null when no endpoint is linked or when it is not a TKrServeur. That case and
  // an ident LireClient does not find both return before the record is touched.
  auto* serveur = dynamic_cast<TKrServeur*>(FClient->ClientServeurLie);
  TypeClientIP client;
  if (!serveur || !serveur->LireClient(identConnexion, client)) return;
  host.Genre = static_cast<uint8_t>(client.GenreClient);
  host.Host = TypeChaineCourte31Ansi::De(client.Host);
}

bool TModuleClientRelais::ClientSurReceptionHostServeur(TCommunicationIp* sender, int32_t identConnexion,
                                                        const TypeEnvoiHostServeur& host) {
  // Only a record received over TCP for this endpoint's own connection is stored. One from another
  // transport or with another ident returns true as well, but changes neither the base information
  // nor the state.
  if (!dynamic_cast<TCommunicationTcp*>(sender) || identConnexion != FClient->IdentConnexion()) return true;
  // The identifier first: the change event fired by the name lets its subscribers copy both.
  FInfosServeurDonnee->SetIdentifiantBase(host.IdentifiantBase.VersString());
  FInfosServeurDonnee->SetNomFichier(host.NomFichier.VersString());
  // Set after both values, so that whatever state 5 starts finds them stored.
  DefinirEtat(5);
  return true;
}

// LoginOk is the one result that returns early, with state 9. The others end in state 5, including
// a result without a text of its own, for which no box opens.
void TModuleClientRelais::ClientSurReponseLogin(int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection,
                                                TypeResultatReponseLogin resultat) {
  QString texte;
  QString titre;
  switch (resultat) {
    case LoginOk:
      DefinirEtat(9);
      return;
    // Both results share one text, so the user is not told whether the identifier or the password
    // was wrong.
    case MotDePasseIncorrect:
    case LoginInconnu:
      titre = LoadResString(ModuleClientRelais_RS_AccesImpossible);
      texte = Lignes({LoadResString(ModuleClientRelais_RS_IdentifiantIncorrect),
                      LoadResString(ModuleClientRelais_RS_VeuillezRecommencer)});
      break;
    // The title stays empty here and for ConnexionRefusee; the journal entry then takes its
    // default title.
    case ConnexionInternetInterdite:
      texte = LoadResString(ModuleClientRelais_RS_InternetInterdit);
      break;
    case ConnexionRefusee:
      texte = LoadResString(ModuleClientRelais_RS_ConnexionRefusee);
      break;
    default:
      break;
  }
  // Interactively this box waits for the user, so state 5 is set only after it has been closed.
  if (!texte.isEmpty())
    AfficherMessageRelais(texte, titre, GB_Information, CategorieJournalSecurite, false,
                          LoadResString(I_JournalEvenements_RS_PrioriteEchecSecurite));
  // Interactively the password dialog comes back; as a service the same credentials are tried
  // again, later.
  DefinirEtat(5);
}

// Closes what failed, then leaves a pending message chosen by the event. eeSend skips the closing:
// the socket is left as it is and only the message is recorded.
void TModuleClientRelais::ClientSurErreurSocketTcp(TCommunicationTcp*, TSocketTcp* socket, TErrorEvent evenement,
                                                   int32_t& codeErreur) {
  // The socket goes; a connection that never opened leaves nothing to close, so the transport
  // ends as a closed connection would end it.
  if (evenement != TErrorEvent::eeSend) {
    if (socket && socket->Connecte())
      socket->Fermer();
    else if (FClient->CommunicationTcp()->Actif())
      FClient->CommunicationTcp()->Desactiver(MDA_Aucun, true);
  }
  const QString verifierReseau = Lignes({LoadResString(ModuleClientRelais_RS_Verifiez),
                                         LoadResString(ModuleClientRelais_RS_FonctionnementReseau),
                                         LoadResString(ModuleClientRelais_RS_FonctionnementServeur)});
  // GetConnecte stays true across a lost link, so it tells a reconnection attempt from a first
  // one. In eeConnect the former gets a short notice without the error number, the latter the
  // number and a list of things to check.
  const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion();
  switch (evenement) {
    case TErrorEvent::eeConnect:
      if (connexion && connexion->GetConnecte())
        DefinirMessage(LoadResString(ModuleClientRelais_RS_PasEncoreAccessible),
                       LoadResString(ModuleClientRelais_RS_ReconnexionAutomatique), CategorieJournalBase);
      else
        DefinirMessage(Lignes({Format(LoadResString(ModuleClientRelais_RS_Introuvable_D), {codeErreur}),
                               LoadResString(ModuleClientRelais_RS_Verifiez),
                               LoadResString(ModuleClientRelais_RS_ParametresConnexion),
                               LoadResString(ModuleClientRelais_RS_EtatServeur),
                               LoadResString(ModuleClientRelais_RS_ConfigurationReseau)}),
                       LoadResString(ModuleClientRelais_RS_ConnexionImpossible), CategorieJournalBase);
      break;
    case TErrorEvent::eeLookup:
      DefinirMessage(Lignes({Format(LoadResString(ModuleClientRelais_RS_AdresseInconnue_D), {codeErreur}),
                             LoadResString(ModuleClientRelais_RS_Verifiez),
                             LoadResString(ModuleClientRelais_RS_ParametresSaisis)}),
                     LoadResString(ModuleClientRelais_RS_ConnexionImpossible), CategorieJournalBase);
      break;
    case TErrorEvent::eeSend:
    case TErrorEvent::eeReceive:
    case TErrorEvent::eeDisconnect:
      // With codeErreur 104 the text starts "Le serveur n'est plus accessible (erreur n° 104)."
      // and the three lines of verifierReseau follow.
      DefinirMessage(Format(LoadResString(ModuleClientRelais_RS_PlusAccessible_D), {codeErreur}) + kCrLf + verifierReseau,
                     LoadResString(ModuleClientRelais_RS_ConnexionInterrompue), CategorieJournalBase);
      break;
    default:
      // Any other event gets the same text as a broken link, under a more general title.
      DefinirMessage(Format(LoadResString(ModuleClientRelais_RS_PlusAccessible_D), {codeErreur}) + kCrLf + verifierReseau,
                     LoadResString(ModuleClientRelais_RS_ErreurReseau), CategorieJournalBase);
      break;
  }
  // Reset last, because the messages above quote the code; the reference hands the 0 back to the
  // caller.
  codeErreur = 0;
}

void TModuleClientRelais::ClientDeconnexionApplicatif(TKrClientServeur*, int32_t identConnexion, uint8_t cause,
                                                      double parametre) {
  // Done before the ident test, so it happens whichever connection the event names.
  FabriqueFenetresRelais().TerminerSaisieDynamique();
  const int32_t propre = FClient->IdentConnexion();
  // Drops a cause meant for another connection, an ident of 0 on either side counting as a match.
  // With propre 7, idents 7 and 0 pass and 9 is dropped; with propre 0 each ident passes.
  if (identConnexion != propre && identConnexion != 0 && propre != 0) return;
  switch (cause) {
    case MDA_DeconnexionParAdministrateur:
    case MDA_ArretFonctionServeur:
      // Only the text is replaced: the pending title stays, and the category is filled in only
      // when there is none.
      FTexteEnAttente = LoadResString(ModuleClientRelais_RS_InterrompueParAdministrateur);
      if (FCategorieEnAttente.isEmpty()) FCategorieEnAttente = CategorieJournalBase;
      break;
    case MDA_AdresseIpInterdite:
      DefinirMessage(LoadResString(ModuleClientRelais_RS_AdresseIpInterdite),
                     LoadResString(ModuleClientRelais_RS_AccesInterdit), CategorieJournalSecurite);
      break;
    case MDA_AdresseIpInterditeACeTypeDeClient: {
      // Without application information the second %s is filled with an empty name. With the name
      // "X" the text reads "Vous n'êtes pas autorisé à lancer Relais X depuis cette machine."
      const IPtr<IInformationApplication> information = GetInformationApplication();
      FTexteEnAttente = Format(LoadResString(ModuleClientRelais_RS_TypeClientInterdit_SS),
                               {LoadResString(ModuleClientRelais_RS_Relais), information ? information->GetNom() : QString()});
      FCategorieEnAttente = CategorieJournalSecurite;
      break;
    }
    case MDA_AdresseIpBlacklistee:
      // TDateTime counts days, so the bounded length is added as it is: 0.5 ends the suspension
      // twelve hours from now. The bound keeps a NaN or a huge parameter out of the date that
      // GetFinSuspension returns.
      FFinSuspension = MaintenantDateTime() + DureeSuspensionBornee(parametre);
      DefinirMessage(Lignes({LoadResString(ModuleClientRelais_RS_TropDIdentifications),
                             LoadResString(ModuleClientRelais_RS_AccesSuspenduTexte),
                             LoadResString(ModuleClientRelais_RS_VeuillezPatienter)}),
                     LoadResString(ModuleClientRelais_RS_AccesSuspendu), CategorieJournalSecurite);
      break;
    case MDA_DeconnexionParAdministrateurAvantRedemarrage: {
      FTexteEnAttente = LoadResString(ModuleClientRelais_RS_AvantRemiseEnService);
      if (FCategorieEnAttente.isEmpty()) FCategorieEnAttente = CategorieJournalBase;
      if (const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion()) {
        // SetConnecte(true) opens a reconnection period starting now, so here only an interactive
        // relay gets one; as a service the flag becomes false.
        connexion->SetConnecte(!RelaisEnService());
        const IPtr<IAdministrationGestionPublication> publication = GetAdministrationGestionPublication();
        // A publication the administrator had stopped must not start again by itself after the
        // reconnection's login. As a service GetConnecte is false here, and the publication
        // setting is left alone.
        if (connexion->GetConnecte() && publication && publication->GetArreteParAdministrateur())
          connexion->SetPublierApresLogin(false);
      }
      // The relay's own server stops with the same cause. This comes after the connection flags
      // are set, so that anything its deactivation triggers reads their new values.
      if (const IPtr<IServeur> serveur = GetServeur()) serveur->Desactiver(cause, 0, true);
      break;
    }
    // Other causes leave the pending message as it was.
    default:
      break;
  }
}

// Reports the request's start only when the registered application is a
// TApplicationCommuneCorvane. The pointer form of dynamic_cast gives null for another class, and
// the event is then ignored, as it is when no application is registered.
void TModuleClientRelais::ClientTraiterDebutRequete() {
  if (!TApplicationCorvane::InstanceEnregistree()) return;
  if (auto* application = dynamic_cast<TApplicationCommuneCorvane*>(&TApplicationCorvane::InstanceApplication()))
    (void)application->DebutRequete();
}

// Makes the same tests as ClientTraiterDebutRequete, so that each DebutRequete can be matched by a
// FinRequete. A condition changed in one must be changed in the other.
void TModuleClientRelais::ClientTraiterFinRequete() {
  if (!TApplicationCorvane::InstanceEnregistree()) return;
  if (auto* application = dynamic_cast<TApplicationCommuneCorvane*>(&TApplicationCorvane::InstanceApplication()))
    (void)application->FinRequete();
}
