/*
 * Queues modification commands and sends them to the peers in arrival order, singly or packed in a
 * composite order. AjouterCommandesModif fills FBuffer and Notifier drains it, fully when given 0,
 * or partly when the queue grows past FSeuil. Outside network processing, an addition ends with a
 * full drain and a trace. Between CommencerTraitementReseau and TerminerTraitementReseau the
 * commands wait below the threshold, while the count and time build up until the end call drains,
 * traces and resets them.
 */
#include "bases/NotifiantReseau.h"

#include "foundation/time/Horloge.h"
#include "foundation/trace/Trace.h"
#include "objectmodel/orders/ComportementsCS.h"
#include "objectmodel/orders/IGestionnaireInterlocuteurs.h"

void LibererCommandes(TListeCommandes& commandes) {
  const TListeCommandes liste = std::exchange(commandes, {});
  for (const IPtr<TCommandeModification>& c : liste)
    c->Free();  // with the list's reference held: freed when the list lets it go
}

TNetNotifiantReseau::TNetNotifiantReseau(int seuil, int32_t autorisationsSpeciales, int nbNotifications)
    : FAutorisationsSpeciales(autorisationsSpeciales) {
  // The threshold goes first: SetNbNotifications checks its value against FSeuil, which is still 0
  // here and would refuse any value.
  SetSeuil(seuil);
  SetNbNotifications(nbNotifications);
}

TNetNotifiantReseau::~TNetNotifiantReseau() {
  for (const IPtr<TCommandeModification>& c : FBuffer) c->Free();
}

void TNetNotifiantReseau::SetSeuil(int valeur) {
  if (valeur <= 0) return;
  FSeuil = valeur;
  if (FNbNotifications > FSeuil) FNbNotifications = FSeuil;
}

void TNetNotifiantReseau::SetNbNotifications(int valeur) {
  if (valeur > 0 && valeur <= FSeuil) FNbNotifications = valeur;
}

void TNetNotifiantReseau::AjouterCommandesModif(TListeCommandes& commandes) {
  // Swapped out first, so the caller's list is already empty while the commands are being sent.
  const TListeCommandes liste = std::exchange(commandes, {});
  if (!FTraitementReseauEnCours) {
    FNbModifications = 0;
    FTempsNotification = 0;
  }
  for (const IPtr<TCommandeModification>& c : liste) {
    FBuffer.push_back(c);
    // With FSeuil 10 and FNbNotifications 4, the eleventh command makes Notifier(4) send five and
    // leaves six waiting. If FNbNotifications is still 0, the whole queue goes instead.
    if (static_cast<int>(FBuffer.size()) > FSeuil) Notifier(FNbNotifications);
  }
  if (!FTraitementReseauEnCours) {
    Notifier(0);
    TracerEtRemettreAZero();
  }
}

void TNetNotifiantReseau::CommencerTraitementReseau() {
  FTraitementReseauEnCours = true;
  FNbModifications = 0;
  FTempsNotification = 0;
}

void TNetNotifiantReseau::TerminerTraitementReseau() {
  Notifier(0);
  FTraitementReseauEnCours = false;
  TracerEtRemettreAZero();
}

void TNetNotifiantReseau::Envoyer(TOrdreReseau* ordre) {
  (void)ordre->Executer(&TComportementAsynchrone::Classe(), FAutorisationsSpeciales);
}

IPtr<IInterlocuteur> TNetNotifiantReseau::InterlocuteurNotifications() {
  IPtr<IInterlocuteur> interlocuteur;
  // Without a manager, or when the search fills nothing in, the result stays null, which Notifier
  // takes as having no peer.
  if (const IPtr<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs())
    (void)gestionnaire->ChercherInterlocuteur(1, interlocuteur);
  return interlocuteur;
}

// Sends the whole queue for 0, the front command alone and without a composite for 1, and up to n
// + 1 commands for a larger n.
void TNetNotifiantReseau::Notifier(int n) {
  const int64_t debut = MillisecondesEcoulees();
  if (n == 1) {
    if (!FBuffer.empty()) {
      const IPtr<TCommandeModification> c = FBuffer.front();
      FBuffer.pop_front();
      ++FNbModifications;
      c->Free();  // freed when `c` lets it go, sent or not
      Envoyer(c.get());
    }
  } else if (!FBuffer.empty()) {
    const IPtr<IInterlocuteur> interlocuteur = InterlocuteurNotifications();
    if (!interlocuteur) {
      // No peer to tell: the queue is dropped, and said so in the trace.
      Traceur::TracerChaine(TraceurGlobal(), LoadResString(NotifiantReseau_RS_SansInterlocuteur_D),
                            {static_cast<int>(FBuffer.size())});
      for (const IPtr<TCommandeModification>& c : FBuffer) c->Free();
      // Dropped commands are not added to FNbModifications, so the closing trace counts only those
      // handed to Envoyer.
      FBuffer.clear();
    } else {
      // The composite frees its sub-orders with Free(); `deplaces` holds them until it is gone.
      TListeCommandes deplaces;
      IPtr<TCommandeReseauComposee> composee(Creer<TCommandeReseauComposee>(false, interlocuteur.get()));
      while (!FBuffer.empty() && (n == 0 || deplaces.size() < n + 1)) {
        deplaces.append(FBuffer.front());
        FBuffer.pop_front();
        composee->Ajouter(deplaces.last().get());
        ++FNbModifications;
      }
      composee->Free();  // freed with `composee`, sent or not
      Envoyer(composee.get());
    }
  }
  FTempsNotification += MillisecondesEcoulees() - debut;
}

void TNetNotifiantReseau::TracerEtRemettreAZero() {
  Traceur::TracerChaine(TraceurGlobal(), LoadResString(NotifiantReseau_RS_TempsNotification_DD),
                        {FNbModifications, static_cast<qint64>(FTempsNotification)});
  FNbModifications = 0;
  FTempsNotification = 0;
}
