#pragma once
// TNetNotifiantReseau: the notifier of a base. It queues the commands of committed
// transactions and sends them to the connected peers asynchronously, one by one or grouped
// into one composite order; when more than `Seuil` wait, a group of `NbNotifications` + 1 goes
// at once. While the base is in network processing nothing else is sent until it ends.
//
// Ownership: the notifier owns the queued commands. Main thread only.

#include <cstdint>
#include <deque>

#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/tables/CommandeModification.h"
#include "objectmodel/orders/IInterlocuteur.h"

KR_RESOURCESTRING(NotifiantReseau_RS_TempsNotification_DD,
                  "Temps passé à notifier les clients de %d modifications : %d ms");
KR_RESOURCESTRING(NotifiantReseau_RS_SansInterlocuteur_D,
                  "Notification de %d modifications abandonnée : aucun interlocuteur");

using TListeCommandes = QList<IPtr<TCommandeModification>>;

// Frees the commands of the list (an owned command with Free()) and empties it.
void LibererCommandes(TListeCommandes& commandes);

class TNetNotifiantReseau {
 public:
  // A `nbNotifications` above `seuil` is refused (stays 0).
  TNetNotifiantReseau(int seuil, int32_t autorisationsSpeciales, int nbNotifications);
  virtual ~TNetNotifiantReseau();
  TNetNotifiantReseau(const TNetNotifiantReseau&) = delete;
  TNetNotifiantReseau& operator=(const TNetNotifiantReseau&) = delete;

  // Above 0; a value below NbNotifications lowers it.
  void SetSeuil(int valeur);
  [[nodiscard]] int Seuil() const { return FSeuil; }
  // Above 0 and not above Seuil.
  void SetNbNotifications(int valeur);
  [[nodiscard]] int NbNotifications() const { return FNbNotifications; }

  // Takes over the commands (the list is emptied).
  void AjouterCommandesModif(TListeCommandes& commandes);
  void CommencerTraitementReseau();
  void TerminerTraitementReseau();
  [[nodiscard]] int EnAttente() const { return static_cast<int>(FBuffer.size()); }

 protected:
  // Sends one order asynchronously (the composite and single commands alike).
  virtual void Envoyer(TOrdreReseau* ordre);
  // The interlocutor of the composites: the one under id 1 in the interlocutor manager.
  virtual IPtr<IInterlocuteur> InterlocuteurNotifications();

 private:
  void Notifier(int n);
  void TracerEtRemettreAZero();
  int32_t FAutorisationsSpeciales;
  std::deque<IPtr<TCommandeModification>> FBuffer;
  int FSeuil = 0;
  int FNbNotifications = 0;
  bool FTraitementReseauEnCours = false;
  int FNbModifications = 0;
  int64_t FTempsNotification = 0;
};
