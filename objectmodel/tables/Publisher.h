#pragma once
// Publish/subscribe over event paths. A path is a list of elements ("XICS", a table class
// name, an operation word, an article number). A callback subscribed at a path receives every
// notification of that path or of a longer one, with the elements below its node; a
// notification is delivered from the deepest subscribed node up to the root. Any node can be
// deactivated (counted): a notification passing through a deactivated node reaches nobody.
//
// Delivery works on a snapshot of the callbacks taken before the first call: a callback may
// subscribe, unsubscribe (itself or others) and so free nodes while it runs. A subscription
// added during a notification takes effect at the next one; one removed is not called again,
// even by the notification under way.
//
// Main thread only.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/kernel/MulticastEvent.h"

class TPublisher;

// A subscription: a method and its object. Two are the same when both are the same.
struct TypeCallbackNotification {
  using TFonction = std::function<void(TPublisher* ASender, const QStringList& AEvenement, void* AArg)>;
  TIdentiteMethode Identite;
  TFonction Appel;

  template <class C, class B>
  static TypeCallbackNotification Methode(C* objet,
                                          void (B::*methode)(TPublisher*, const QStringList&, void*)) {
    return {TIdentiteMethode::De(objet, methode),
            [objet, methode](TPublisher* s, const QStringList& e, void* a) { (objet->*methode)(s, e, a); }};
  }
  // A callback that is not a method, identified by the key the caller gives.
  static TypeCallbackNotification Fonction(const void* cle, TFonction f) {
    TypeCallbackNotification c;
    c.Identite.Objet = cle;
    c.Appel = std::move(f);
    return c;
  }
};

// One node of the event tree.
class TNoeudEvenement {
 public:
  TNoeudEvenement(TNoeudEvenement* parent, const QString& contenu);
  TNoeudEvenement(const TNoeudEvenement&) = delete;
  TNoeudEvenement& operator=(const TNoeudEvenement&) = delete;

  // Creates the missing nodes of the path and adds the callback at its last node; false when
  // it was there already.
  bool Ajouter(const QStringList& chemin, const TypeCallbackNotification& callback);
  // Calls the node's callbacks with the path elements from the node's level on.
  void AppliquerCallbacks(TPublisher* publisher, const QStringList& chemin, void* arg) const;
  void ViderCallbacks();
  // Removes the node from its parent when it holds nothing any more, then the parent in turn.
  // The node may be freed: the caller does not touch it afterwards.
  void Cleanup();

  [[nodiscard]] TNoeudEvenement* Enfant(const QString& element) const;
  [[nodiscard]] const QString& Contenu() const { return FContenu; }
  [[nodiscard]] int NbDesactivations() const { return FNbDesactivations; }
  [[nodiscard]] int Niveau() const { return FNiveau; }
  [[nodiscard]] TNoeudEvenement* Parent() const { return FParent; }
  [[nodiscard]] int NbSuffixes() const { return static_cast<int>(FSuffixes.size()); }
  [[nodiscard]] int NbCallbacks() const { return static_cast<int>(FCallbacks.size()); }

  // The quick-comparison value of an element.
  [[nodiscard]] static int HashContenu(const QString& element);

 private:
  friend class TPublisher;
  struct TEntree {
    TypeCallbackNotification Callback;
    bool Retire = false;
  };
  using TEntrees = std::vector<std::shared_ptr<TEntree>>;

  QString FContenu;
  int FNbDesactivations = 0;
  TNoeudEvenement* FParent;
  int FNiveau;
  int FHashContenu;
  std::vector<std::unique_ptr<TNoeudEvenement>> FSuffixes;
  TEntrees FCallbacks;
};

class TPublisher {
 public:
  TPublisher();
  virtual ~TPublisher();
  TPublisher(const TPublisher&) = delete;
  TPublisher& operator=(const TPublisher&) = delete;

  bool Abonner(const QStringList& chemin, const TypeCallbackNotification& callback);
  // The callback receives every notification.
  bool AbonnerATout(const TypeCallbackNotification& callback) { return Abonner({}, callback); }
  // Removes the callback from the deepest existing node along the path, then prunes; true when
  // a callback was removed.
  bool Desabonner(const QStringList& chemin, const TypeCallbackNotification& callback);
  bool AbonnerOuDesabonner(bool abonner, const QStringList& chemin, const TypeCallbackNotification& callback) {
    return abonner ? Abonner(chemin, callback) : Desabonner(chemin, callback);
  }
  // Removes every callback (the nodes stay).
  void ViderAbonnes();
  void Notifier(const QStringList& chemin, void* arg = nullptr);
  // Counts the path's last node down (activate) or up; the node is active at 0.
  void ActivationEvenement(const QStringList& chemin, bool activer);

  [[nodiscard]] const TNoeudEvenement& Racine() const { return *FRacine; }
  // The node of the path, null when it does not exist.
  [[nodiscard]] const TNoeudEvenement* Noeud(const QStringList& chemin) const;

 private:
  // The deepest existing node along the path.
  [[nodiscard]] TNoeudEvenement* Localiser(const QStringList& chemin) const;
  TNoeudEvenement* Creer(const QStringList& chemin);

  std::unique_ptr<TNoeudEvenement> FRacine;
};
