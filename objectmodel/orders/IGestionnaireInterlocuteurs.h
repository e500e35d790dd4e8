#pragma once
// The program-wide registry of interlocutors by integer identifier (the connection ident for
// network interlocutors). The receiving side of network orders finds through it the
// interlocutor that stands for a sending connection. Its implementation lives in the
// communication layer (TGestionnaireInterlocuteurs), registered in the extension dictionary.

#include <QList>
#include <cstdint>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "objectmodel/orders/IInterlocuteur.h"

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

// The registered interlocutor manager; null when none is registered.
inline IPtr<IGestionnaireInterlocuteurs> GetGestionnaireInterlocuteurs() {
  return GetExtensionAs<IGestionnaireInterlocuteurs>();
}
