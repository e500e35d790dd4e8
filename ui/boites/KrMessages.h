#pragma once
// The message boxes: information (green band, waits its turn), confirmation (red band) and
// help-character (yellow band) boxes on the dialog box base, and the order in which boxes reach
// the screen.
//
// Any code may ask for a box while another is shown modally (timers, sockets and idle handlers
// keep running inside a modal loop). The boxes being shown modally are registered
// (BoitesOuvertes, most recent last; MessageEnCours tells whether there is one). An information
// box waits until no registered box is visible; the boxes that wait, and the deferred ones
// (asked without Modal), stand in one first-in first-out queue that is emptied, in order, after
// each box shown. A deferred box is kept there as its message data (at most 64 entries; an
// identical waiting text, title and kind is not queued twice) and built when its turn comes;
// a box waiting modally is kept by reference, its caller holding it. Waiting runs an event loop
// woken whenever a box hides. Main thread only.

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "ui/boites/KrBoiteDeDialogue.h"

class TKrCustomMessage;

// What a deferred box is rebuilt from when its turn comes.
struct TMessageEnAttente {
  QString Texte;
  QString Titre;
  int Genre = 0;
  // Builds the box (the queue shows it, then frees it).
  std::function<TKrCustomMessage*()> Fabrique;
};

class TKrCustomMessage : public TKrCustomBoiteDeDialogue {
 public:
  static constexpr int KBordureContenu = 6;
  static constexpr int KLargeurContour = 3;
  static constexpr size_t KMaxEnAttente = 64;

  // Shows the box: a box that waits its turn goes through the queue (not Modal: it is queued
  // and the call returns at once; the box, when it has message data, is freed now and rebuilt
  // later, otherwise it frees itself once shown); any other is shown modally at once,
  // registered. The queue is then emptied.
  void MontrerBoite(bool AModal) override;

  [[nodiscard]] bool AttendreSonTour() const { return FAttendreSonTour; }
  void SetAttendreSonTour(bool v) { FAttendreSonTour = v; }
  // The data a deferred box is rebuilt from; without it the box itself waits in the queue.
  void SetMessageEnAttente(TMessageEnAttente AMessage) { FMessage = std::move(AMessage); }
  [[nodiscard]] bool Aide() const;
  void SetAide(bool v);
  [[nodiscard]] bool BoutonFermerTitre() const;
  void SetBoutonFermerTitre(bool v);
  // An object freed with the box (for derived boxes).
  void SetObjetPossede(std::unique_ptr<QObject> AObjet) { FObjetPossede = std::move(AObjet); }

  // The band colour of the box's kind ($00BBGGRR), as applied.
  [[nodiscard]] TColor CouleurTitre() const { return FCouleurTitre; }

 protected:
  explicit TKrCustomMessage(QWidget* AOwner);
  void InitialiserMessage(TKrBDBoutons ABoutons, TKrbsSkinData* ASkinData, TClasseCadre AClasseCadre,
                          const QString& ACaption);
  virtual void AppliquerApparence();
  virtual void ChargerImageTitre() {}
  virtual void FocaliserBoutonDefaut();
  void SkinRecue(TKrbsSkinData* ASkinData) override;
  void SetCouleurTitre(TColor AColor);
  void showEvent(QShowEvent* AEvent) override;

 private:
  bool FAttendreSonTour = false;
  TColor FCouleurTitre = 0;
  TMessageEnAttente FMessage;
  std::unique_ptr<QObject> FObjetPossede;
};

class TKrMessagesInformations : public TKrCustomMessage {
 protected:
  using TKrCustomMessage::TKrCustomMessage;
  // One "&Fermer" button and the title band's close button.
  void InitialiserInformation(const QString& ACaption, TKrbsSkinData* ASkinData, TClasseCadre AClasseCadre);
  void FocaliserBoutonDefaut() override;
};

class TKrCustomInformation : public TKrMessagesInformations {
 public:
  static constexpr TColor KCouleurTitre = 0x99CC99;

 protected:
  using TKrMessagesInformations::TKrMessagesInformations;
  void AppliquerApparence() override;
  void ChargerImageTitre() override;
};

class TKrInformation : public TKrCustomInformation {
 public:
  // Caption "Information - " and the application's display name.
  explicit TKrInformation(QWidget* AOwner = nullptr, TKrbsSkinData* ASkinData = nullptr,
                          TClasseCadre AClasseCadre = nullptr);
};

class TKrcustomConfirmation : public TKrCustomMessage {
 public:
  static constexpr TColor KCouleurTitre = 0x9999CC;

 protected:
  using TKrCustomMessage::TKrCustomMessage;
  void AppliquerApparence() override;
  void ChargerImageTitre() override;
};

class TKrConfirmation : public TKrcustomConfirmation {
 public:
  // Caption "Confirmation - " and the application's display name.
  explicit TKrConfirmation(QWidget* AOwner = nullptr, TKrbsSkinData* ASkinData = nullptr,
                           TClasseCadre AClasseCadre = nullptr, TKrBDBoutons ABoutons = {KrBYes, KrBNo});
};

class TKrCustomMrFiche : public TKrMessagesInformations {
 public:
  static constexpr TColor KCouleurTitre = 0x77E4FC;

 protected:
  using TKrMessagesInformations::TKrMessagesInformations;
  void AppliquerApparence() override;
  void ChargerImageTitre() override;
};

class TKrMrFiche : public TKrCustomMrFiche {
 public:
  explicit TKrMrFiche(QWidget* AOwner = nullptr, TKrbsSkinData* ASkinData = nullptr,
                      TClasseCadre AClasseCadre = nullptr, const QString& ACaption = QString());
};

// "Information - <name>", "Confirmation - <name>" (the name: NomApplicationBoites).
[[nodiscard]] QString CaptionInformation(bool AAvecAnnee);
[[nodiscard]] QString CaptionConfirmation(bool AAvecAnnee);

// True while a box is shown modally through the registry.
[[nodiscard]] bool MessageEnCours();
// The boxes being shown modally, most recent last (destroyed ones read as null).
[[nodiscard]] std::vector<TKrCustomBoiteDeDialogue*> BoitesOuvertes();
// The number of entries waiting in the queue.
[[nodiscard]] size_t NombreBoitesEnAttente();
// Queues a deferred box as data (coalesced with an identical waiting one, dropped and journalled
// beyond 64 entries). True when it was queued.
bool MettreEnAttente(TMessageEnAttente AMessage);
// Shows the box modally while it is registered (the entry leaves also when the loop throws).
void MontrerBoiteEnregistree(TKrCustomBoiteDeDialogue& ABoite);
// Empties the queue in order.
void ViderBoitesEnAttente();
