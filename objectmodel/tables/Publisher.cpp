/*
 * Holds subscriptions in a tree with one node per path element, and delivers a notification by
 * walking down the path, then calling back up to the root. Entries are shared between a node and
 * the snapshots under way, and their Retire mark tells a running delivery that a subscription has
 * gone. Nodes are created on demand and pruned once they hold no callback, child or deactivation.
 */
#include "objectmodel/tables/Publisher.h"

#include <algorithm>

namespace {
// The elements of the path from `niveau` on.
QStringList Suffixe(const QStringList& chemin, int niveau) { return chemin.mid(niveau); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Nodes

int TNoeudEvenement::HashContenu(const QString& element) {
  // Packs the length and three characters before the last one; missing positions count as 0.
  // "XICS" gives 0x04000000 + 0x43 + 0x4900 + 0x580000 = 0x04584943. The last character does not
  // enter, so "XICT" gives the same value and Enfant must still compare the text.
  const qsizetype l = element.size();
  const auto c = [&](qsizetype i) -> uint32_t { return i >= 0 ? element.at(i).unicode() : 0u; };
  const uint32_t h = static_cast<uint32_t>(l) * (1u << 24) + c(l - 2) + (1u << 8) * c(l - 3) + (1u << 16) * c(l - 4);
  return static_cast<int>(h);
}

TNoeudEvenement::TNoeudEvenement(TNoeudEvenement* parent, const QString& contenu)
    : FContenu(contenu),
      FParent(parent),
      FNiveau(parent != nullptr ? parent->FNiveau + 1 : 0),
      FHashContenu(HashContenu(contenu)) {}

TNoeudEvenement* TNoeudEvenement::Enfant(const QString& element) const {
  const int h = HashContenu(element);
  for (const auto& s : FSuffixes)
    if (s->FHashContenu == h && s->FContenu == element) return s.get();
  return nullptr;
}

// The path is the full one from the root: the walk starts at the element of this node's own level,
// and the elements before it are not checked.
bool TNoeudEvenement::Ajouter(const QStringList& chemin, const TypeCallbackNotification& callback) {
  TNoeudEvenement* n = this;
  for (qsizetype i = FNiveau; i < chemin.size(); ++i) {
    TNoeudEvenement* e = n->Enfant(chemin.at(i));
    if (e == nullptr) {
      n->FSuffixes.push_back(std::make_unique<TNoeudEvenement>(n, chemin.at(i)));
      e = n->FSuffixes.back().get();
    }
    n = e;
  }
  for (const auto& e : n->FCallbacks)
    if (e->Callback.Identite == callback.Identite) return false;
  n->FCallbacks.push_back(std::make_shared<TEntree>(TEntree{callback, false}));
  return true;
}

void TNoeudEvenement::AppliquerCallbacks(TPublisher* publisher, const QStringList& chemin, void* arg) const {
  // The copy shares the entries, so a callback may change FCallbacks during the loop and the
  // Retire mark is still seen.
  const TEntrees copie = FCallbacks;
  const QStringList elements = Suffixe(chemin, FNiveau);
  for (const auto& e : copie)
    if (!e->Retire) e->Callback.Appel(publisher, elements, arg);
}

void TNoeudEvenement::ViderCallbacks() {
  // Marked before being dropped, since a delivery under way may still hold these entries in its
  // snapshot.
  for (const auto& e : FCallbacks) e->Retire = true;
  FCallbacks.clear();
  for (const auto& s : FSuffixes) s->ViderCallbacks();
}

void TNoeudEvenement::Cleanup() {
  TNoeudEvenement* n = this;
  // The root has no parent and so is never removed. A deactivated node stays even when empty,
  // otherwise its counter would be lost.
  while (n->FParent != nullptr && n->FNbDesactivations == 0 && n->FCallbacks.empty() && n->FSuffixes.empty()) {
    TNoeudEvenement* parent = n->FParent;
    auto& freres = parent->FSuffixes;
    // This frees n, which is why its parent was read beforehand.
    freres.erase(std::find_if(freres.begin(), freres.end(), [n](const auto& s) { return s.get() == n; }));
    n = parent;
  }
}

// ---------------------------------------------------------------------------------------------
// Publisher

TPublisher::TPublisher() : FRacine(std::make_unique<TNoeudEvenement>(nullptr, QString())) {}
TPublisher::~TPublisher() = default;

TNoeudEvenement* TPublisher::Localiser(const QStringList& chemin) const {
  TNoeudEvenement* n = FRacine.get();
  // A node of level k has its children named by element k of the path, the root being level 0.
  while (n->FNiveau < chemin.size()) {
    TNoeudEvenement* e = n->Enfant(chemin.at(n->FNiveau));
    if (e == nullptr) break;
    n = e;
  }
  return n;
}

const TNoeudEvenement* TPublisher::Noeud(const QStringList& chemin) const {
  const TNoeudEvenement* n = Localiser(chemin);
  // Localiser may stop early on an ancestor; only a node as deep as the path is long is the one
  // asked for.
  return n->FNiveau == chemin.size() ? n : nullptr;
}

TNoeudEvenement* TPublisher::Creer(const QStringList& chemin) {
  TNoeudEvenement* n = Localiser(chemin);
  while (n->FNiveau < chemin.size()) {
    n->FSuffixes.push_back(std::make_unique<TNoeudEvenement>(n, chemin.at(n->FNiveau)));
    n = n->FSuffixes.back().get();
  }
  return n;
}

bool TPublisher::Abonner(const QStringList& chemin, const TypeCallbackNotification& callback) {
  return FRacine->Ajouter(chemin, callback);
}

bool TPublisher::Desabonner(const QStringList& chemin, const TypeCallbackNotification& callback) {
  TNoeudEvenement* n = Localiser(chemin);
  auto& liste = n->FCallbacks;
  const auto it = std::find_if(liste.begin(), liste.end(),
                               [&](const auto& e) { return e->Callback.Identite == callback.Identite; });
  if (it == liste.end()) return false;
  (*it)->Retire = true;
  // The entry can outlive this erase in a snapshot, where the mark just set stops it from being
  // called.
  liste.erase(it);
  // Comes last because it may free n, and with it the list.
  n->Cleanup();
  return true;
}

void TPublisher::ViderAbonnes() { FRacine->ViderCallbacks(); }

void TPublisher::Notifier(const QStringList& chemin, void* arg) {
  // Locate the node, every node on the way (the root included) being active.
  TNoeudEvenement* n = FRacine.get();
  for (;;) {
    // Tested before the end of the path, so the last node reached counts too. A deactivated node
    // deeper than the path has no effect.
    if (n->FNbDesactivations > 0) return;
    if (n->FNiveau >= chemin.size()) break;
    TNoeudEvenement* e = n->Enfant(chemin.at(n->FNiveau));
    if (e == nullptr) break;
    n = e;
  }
  // The snapshot, deepest node first: the calls may free nodes.
  std::vector<std::pair<int, TNoeudEvenement::TEntrees>> instantane;
  // For the path A, B, C with callbacks at the root, A and A/B, the order is A/B with (C), A with
  // (B, C), then the root with (A, B, C). The entries are copied here, so no node is touched once
  // the calls begin.
  for (; n != nullptr; n = n->FParent)
    if (!n->FCallbacks.empty()) instantane.emplace_back(n->FNiveau, n->FCallbacks);
  for (const auto& [niveau, entrees] : instantane) {
    const QStringList elements = Suffixe(chemin, niveau);
    // The mark is read just before each call, so a removal made by an earlier callback of this
    // same delivery counts.
    for (const auto& e : entrees)
      if (!e->Retire) e->Callback.Appel(this, elements, arg);
  }
}

void TPublisher::ActivationEvenement(const QStringList& chemin, bool activer) {
  // Creating the node lets a path be deactivated before anyone subscribes to it; the counter then
  // blocks later subscribers as well.
  TNoeudEvenement* n = Creer(chemin);
  if (activer) {
    // Never below 0: an activation without deactivation would make the node ignore the next one.
    if (n->FNbDesactivations > 0) --n->FNbDesactivations;
  } else {
    ++n->FNbDesactivations;
  }
  // Prunes the nodes created above when an activation leaves them empty; after a deactivation the
  // counter keeps them.
  n->Cleanup();
}
