#pragma once
// Base of owned objects that answer interface queries without being reference counted: the
// query goes through the interfaces the class declares (KR_INTERFACES), and _AddRef / _Release
// do nothing and answer -1. The owner frees the object.

#include "foundation/kernel/ObjetInterfacable.h"

class TObjIntf : public virtual IInterface {
 public:
  TObjIntf() = default;
  ~TObjIntf() override = default;
  TObjIntf(const TObjIntf&) = delete;
  TObjIntf& operator=(const TObjIntf&) = delete;

  int32_t QueryInterface(const TGUID& iid, void** obj) final {
    *obj = nullptr;
    return ObtenirInterface(iid, obj) ? S_OK_ : E_NOINTERFACE_;
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  virtual bool ObtenirInterface(const TGUID& iid, void** obj) {
    return ChercherInterfaces<IInterface>(this, iid, obj);
  }
};
