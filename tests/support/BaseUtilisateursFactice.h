#pragma once
// A user base for tests: a manager holding a fresh TBaseXiUtilisateurs, published in the
// extension dictionary for the life of the object, and helpers that create articles.

#include <memory>

#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TGestionBaseUtilisateursFactice : public TObjetInterfacable, public virtual IGestionBaseUtilisateurs {
 public:
  TGestionBaseUtilisateursFactice();
  KR_INTERFACES(TObjetInterfacable, IGestionBaseUtilisateurs)
  TBaseXiUtilisateurs* BaseXi() override;

  std::unique_ptr<TBaseXiUtilisateurs> Base;
  // BaseXi raises instead of answering.
  bool Lever = false;
};

// Publishes a manager with an empty base (kind 2) while it lives.
class TBaseUtilisateursInstallee {
 public:
  TBaseUtilisateursInstallee();
  ~TBaseUtilisateursInstallee();
  TBaseUtilisateursInstallee(const TBaseUtilisateursInstallee&) = delete;
  TBaseUtilisateursInstallee& operator=(const TBaseUtilisateursInstallee&) = delete;

  [[nodiscard]] TBaseXiUtilisateurs& Base() const { return *Gestion->Base; }
  IPtr<TGestionBaseUtilisateursFactice> Gestion;
};

// Article creation with a new ident; each answers the article number (0 when refused).
uint32_t CreerUtilisateurTest(TBaseXiUtilisateurs& base, const QString& nom, const QString& login,
                              const QString& motDePasse, TypeGenreUtilisateur genre = GU_Standard);
uint32_t CreerGroupeTest(TBaseXiUtilisateurs& base, const QString& nom, TypeGenreAutorisation niveau);
uint32_t CreerProfilTest(TBaseXiUtilisateurs& base, const QString& nom, const QString& port);
uint32_t CreerAffectationTest(TBaseXiUtilisateurs& base, uint32_t profil, uint32_t groupe, uint32_t utilisateur);
