#pragma once
// Read access to the user base: the manager that owns it is published in the extension
// dictionary under IGestionBaseUtilisateurs, and every other part of the program reaches the
// user tables through it. The table accessors never raise: any failure gives null.

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Interfaces.h"

class TBaseXiUtilisateurs;
class TXiProfilServeur;
class TXiGroupeUtilisateurs;
class TXiUtilisateur;
class TXiAffectationUtilisateur;
class TXiTamiro;

class IGestionBaseUtilisateurs : public virtual IInterface {
 public:
  KR_INTERFACE("{56456DC1-F35D-45B6-9B82-E6DA9D29EDFE}");
  // The tables of the user base (owned by the manager); null when there is none.
  [[nodiscard]] virtual TBaseXiUtilisateurs* BaseXi() = 0;
};

// The registered manager; null when none is.
[[nodiscard]] inline IPtr<IGestionBaseUtilisateurs> GetGestionBaseUtilisateurs() {
  return GetExtensionAs<IGestionBaseUtilisateurs>();
}

// A table of the registered manager's base; null without manager or base.
[[nodiscard]] TXiProfilServeur* GetXiProfilServeur();
[[nodiscard]] TXiGroupeUtilisateurs* GetXiGroupeUtilisateurs();
[[nodiscard]] TXiUtilisateur* GetXiUtilisateur();
[[nodiscard]] TXiAffectationUtilisateur* GetXiAffectationUtilisateur();
[[nodiscard]] TXiTamiro* GetXiTamiro();
