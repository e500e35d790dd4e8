/*
 * Gives access to the user base's tables without raising. Each accessor asks the registered
 * manager for its base afresh, so no pointer is kept here that a change of base would leave stale.
 */
#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"

#include "bases/utilisateurs/BaseXiUtilisateurs.h"

namespace {
// The registered manager's base; null on any failure.
TBaseXiUtilisateurs* BaseEnregistree() noexcept {
  try {
    const IPtr<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
    // The manager's reference is released on return: the raw pointer is valid only while the
    // manager keeps that base.
    return gestion ? gestion->BaseXi() : nullptr;
  } catch (...) {
    // Under noexcept an escaping exception would end the program, so each failure becomes null
    // here.
    return nullptr;
  }
}
}  // namespace

TXiProfilServeur* GetXiProfilServeur() {
  TBaseXiUtilisateurs* base = BaseEnregistree();
  return base ? base->XiProfilServeur : nullptr;
}

TXiGroupeUtilisateurs* GetXiGroupeUtilisateurs() {
  TBaseXiUtilisateurs* base = BaseEnregistree();
  return base ? base->XiGroupeUtilisateurs : nullptr;
}

TXiUtilisateur* GetXiUtilisateur() {
  TBaseXiUtilisateurs* base = BaseEnregistree();
  return base ? base->XiUtilisateur : nullptr;
}

TXiAffectationUtilisateur* GetXiAffectationUtilisateur() {
  TBaseXiUtilisateurs* base = BaseEnregistree();
  return base ? base->XiAffectationUtilisateur : nullptr;
}

TXiTamiro* GetXiTamiro() {
  TBaseXiUtilisateurs* base = BaseEnregistree();
  return base ? base->XiTamiro : nullptr;
}
