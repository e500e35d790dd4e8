#pragma once
// Program-wide registry of interlocutors by integer identifier. It only stores references:
// it calls no operation of the interlocutors it holds. Main thread only.

#include <QHash>
#include <QList>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/IInterlocuteur.h"

class IGestionnaireInterlocuteurs : public virtual IInterface {
 public:
  KR_INTERFACE("{6AAF7AC2-78F7-4884-A0F7-A18F86661A73}");
  // Adds the interlocutor under each id, in order; an id already present raises EListError
  // (the ids before it stay registered).
  virtual void EnregistrerInterlocuteur(const QList<int32_t>& ids,
                                        const IPtr<IInterlocuteur>& interlocuteur) = 0;
  // The interlocutor of that id; false (and null) when absent.
  virtual bool ChercherInterlocuteur(int32_t id, IPtr<IInterlocuteur>& interlocuteur) = 0;
  virtual void ViderInterlocuteurs() = 0;
};

class TGestionnaireInterlocuteurs : public TObjetInterfacable, public virtual IGestionnaireInterlocuteurs {
 public:
  TGestionnaireInterlocuteurs() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IGestionnaireInterlocuteurs)

  void EnregistrerInterlocuteur(const QList<int32_t>& ids,
                                const IPtr<IInterlocuteur>& interlocuteur) override;
  bool ChercherInterlocuteur(int32_t id, IPtr<IInterlocuteur>& interlocuteur) override;
  void ViderInterlocuteurs() override;

 private:
  QHash<int32_t, IPtr<IInterlocuteur>> FInterlocuteurs;
};

// The registered interlocutor manager; null when none is registered.
inline IPtr<IGestionnaireInterlocuteurs> GetGestionnaireInterlocuteurs() {
  return GetExtensionAs<IGestionnaireInterlocuteurs>();
}
