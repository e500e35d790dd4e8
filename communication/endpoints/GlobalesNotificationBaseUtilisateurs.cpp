/*
 * Passes each change of a user-base table to the handlers registered for that table's class. The
 * public functions hold no logic: the table type they name selects a list, and that list adds,
 * removes or calls. The lists are separate, so a handler of user changes hears nothing of groups.
 */
#include "communication/endpoints/GlobalesNotificationBaseUtilisateurs.h"

#include <algorithm>
#include <vector>

namespace {

template <class TTable>
class TListeNotifications {
 public:
  // Duplicates are accepted: a handler added twice is called twice per change and needs two
  // removals.
  void Ajouter(const TNotifierChangement<TTable>& notifier) { FEntrees.push_back(notifier); }
  void Enlever(const TNotifierChangement<TTable>& notifier) {
    // Equality compares the code and object pointers, so a notifier rebuilt by De with the same
    // method and object type matches.
    const auto it = std::find(FEntrees.begin(), FEntrees.end(), notifier);
    if (it != FEntrees.end()) FEntrees.erase(it);
  }
  // A handler may add or remove entries while it runs: the call walks a copy.
  void Notifier(TTable* table, TypeGenreModif operation, uint32_t ident) const {
    // If A removes B during the walk, B is still called this time, so its object must outlive the
    // walk; an entry A adds waits for the next change.
    const std::vector<TNotifierChangement<TTable>> entrees = FEntrees;
    // An exception from a handler ends the loop, and the handlers after it are not told.
    for (const auto& notifier : entrees) notifier(operation, ident, table);
  }

 private:
  std::vector<TNotifierChangement<TTable>> FEntrees;
};

template <class TTable>
TListeNotifications<TTable>& Liste() {
  // Built on first use, one per table class, so registering during another file's static
  // initialisation still finds a constructed list.
  static TListeNotifications<TTable> liste;
  return liste;
}

}  // namespace

void AjouterNotifierChangementUtilisateurs(const TypeNotifierChangementUtilisateurs& notifier) {
  Liste<TXiUtilisateur>().Ajouter(notifier);
}
void EnleverNotifierChangementUtilisateurs(const TypeNotifierChangementUtilisateurs& notifier) {
  Liste<TXiUtilisateur>().Enlever(notifier);
}
void NotifierChangementUtilisateurs(TXiUtilisateur* table, TypeGenreModif operation, uint32_t ident) {
  Liste<TXiUtilisateur>().Notifier(table, operation, ident);
}

void AjouterNotifierChangementGroupesUtilisateurs(const TypeNotifierChangementGroupesUtilisateurs& notifier) {
  Liste<TXiGroupeUtilisateurs>().Ajouter(notifier);
}
void EnleverNotifierChangementGroupesUtilisateurs(const TypeNotifierChangementGroupesUtilisateurs& notifier) {
  Liste<TXiGroupeUtilisateurs>().Enlever(notifier);
}
void NotifierChangementGroupesUtilisateurs(TXiGroupeUtilisateurs* table, TypeGenreModif operation, uint32_t ident) {
  Liste<TXiGroupeUtilisateurs>().Notifier(table, operation, ident);
}

void AjouterNotifierChangementProfilsServeurs(const TypeNotifierChangementProfilsServeurs& notifier) {
  Liste<TXiProfilServeur>().Ajouter(notifier);
}
void EnleverNotifierChangementProfilsServeurs(const TypeNotifierChangementProfilsServeurs& notifier) {
  Liste<TXiProfilServeur>().Enlever(notifier);
}
void NotifierChangementProfilsServeurs(TXiProfilServeur* table, TypeGenreModif operation, uint32_t ident) {
  Liste<TXiProfilServeur>().Notifier(table, operation, ident);
}

void AjouterNotifierChangementAffectationsUtilisateurs(
    const TypeNotifierChangementAffectationsUtilisateurs& notifier) {
  Liste<TXiAffectationUtilisateur>().Ajouter(notifier);
}
void EnleverNotifierChangementAffectationsUtilisateurs(
    const TypeNotifierChangementAffectationsUtilisateurs& notifier) {
  Liste<TXiAffectationUtilisateur>().Enlever(notifier);
}
// The table is handed on without being dereferenced, so the forward declaration of its class is
// enough here.
void NotifierChangementAffectationsUtilisateurs(TXiAffectationUtilisateur* table, TypeGenreModif operation,
                                                uint32_t ident) {
  Liste<TXiAffectationUtilisateur>().Notifier(table, operation, ident);
}
