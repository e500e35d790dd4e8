#pragma once
// Changes of the user base told to whoever registered for them: four process-wide lists of
// handlers, one per table (users, groups, server profiles, assignments). The user base's change
// orders call them once a change is applied; the endpoints register themselves when they are
// created and remove themselves when they are destroyed.
//
// A handler is a method and its object (TNotifierChangement::De<&C::Methode>(objet)); the lists
// call them in registration order and do not own the objects, which must be removed before
// they go. Main thread only.

#include <cstdint>

class TXiUtilisateur;
class TXiGroupeUtilisateurs;
class TXiProfilServeur;
class TXiAffectationUtilisateur;

enum TypeGenreModif : uint8_t {
  GM_Creation = 0,
  GM_Modification = 1,
  GM_Suppression = 2,
};

// A handler of the changes of table class TTable: called with (operation, ident of the changed
// article, table).
template <class TTable>
struct TNotifierChangement {
  using TCode = void (*)(void* objet, TypeGenreModif operation, uint32_t ident, TTable* table);
  TCode Code = nullptr;
  void* Objet = nullptr;

  void operator()(TypeGenreModif operation, uint32_t ident, TTable* table) const {
    Code(Objet, operation, ident, table);
  }
  bool operator==(const TNotifierChangement&) const = default;

  // The method M of the object (a `void (C::*)(TypeGenreModif, uint32_t, TTable*)`).
  template <auto M, class C>
  static TNotifierChangement De(C* objet) {
    return {[](void* o, TypeGenreModif operation, uint32_t ident, TTable* table) {
              (static_cast<C*>(o)->*M)(operation, ident, table);
            },
            objet};
  }
};

using TypeNotifierChangementUtilisateurs = TNotifierChangement<TXiUtilisateur>;
using TypeNotifierChangementGroupesUtilisateurs = TNotifierChangement<TXiGroupeUtilisateurs>;
using TypeNotifierChangementProfilsServeurs = TNotifierChangement<TXiProfilServeur>;
using TypeNotifierChangementAffectationsUtilisateurs = TNotifierChangement<TXiAffectationUtilisateur>;

// Ajouter… appends a handler. Enlever… removes the first entry with the same method and the
// same object (another object's entry for the same method stays); nothing when none matches.
// Notifier… calls every handler registered when it starts, in list order.
void AjouterNotifierChangementUtilisateurs(const TypeNotifierChangementUtilisateurs& notifier);
void EnleverNotifierChangementUtilisateurs(const TypeNotifierChangementUtilisateurs& notifier);
void NotifierChangementUtilisateurs(TXiUtilisateur* table, TypeGenreModif operation, uint32_t ident);

void AjouterNotifierChangementGroupesUtilisateurs(const TypeNotifierChangementGroupesUtilisateurs& notifier);
void EnleverNotifierChangementGroupesUtilisateurs(const TypeNotifierChangementGroupesUtilisateurs& notifier);
void NotifierChangementGroupesUtilisateurs(TXiGroupeUtilisateurs* table, TypeGenreModif operation, uint32_t ident);

void AjouterNotifierChangementProfilsServeurs(const TypeNotifierChangementProfilsServeurs& notifier);
void EnleverNotifierChangementProfilsServeurs(const TypeNotifierChangementProfilsServeurs& notifier);
void NotifierChangementProfilsServeurs(TXiProfilServeur* table, TypeGenreModif operation, uint32_t ident);

void AjouterNotifierChangementAffectationsUtilisateurs(const TypeNotifierChangementAffectationsUtilisateurs& notifier);
void EnleverNotifierChangementAffectationsUtilisateurs(const TypeNotifierChangementAffectationsUtilisateurs& notifier);
void NotifierChangementAffectationsUtilisateurs(TXiAffectationUtilisateur* table, TypeGenreModif operation,
                                                uint32_t ident);
