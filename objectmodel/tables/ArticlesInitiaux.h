#pragma once
// Managers of a table's initial articles: a base calls them when it creates (or reloads) the
// articles every new base holds.

#include <cstdint>

#include "foundation/kernel/ObjetInterfacable.h"

class IGestionnaireArticlesInitiaux : public virtual IInterface {
 public:
  KR_INTERFACE("{33E56BCF-ECEB-4121-A218-BF88F4489639}");
  virtual void DebutArticlesInitiaux(bool rechargement) = 0;
  virtual void CreerArticlesInitiaux(bool rechargement) = 0;
  // `nbArticlesAvant`: the number of articles the table held before the two calls above.
  virtual void FinArticlesInitiaux(uint32_t nbArticlesAvant) = 0;
};

// Does nothing at each step; managers derive from it.
class TGestionnaireArticlesInitiaux : public TObjetInterfacable, public virtual IGestionnaireArticlesInitiaux {
 public:
  TGestionnaireArticlesInitiaux() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IGestionnaireArticlesInitiaux)
  void DebutArticlesInitiaux(bool) override {}
  void CreerArticlesInitiaux(bool) override {}
  void FinArticlesInitiaux(uint32_t) override {}
};
