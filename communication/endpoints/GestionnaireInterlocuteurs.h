#pragma once
// Program-wide registry of interlocutors by integer identifier (the interface is
// objectmodel/orders/IGestionnaireInterlocuteurs.h). It only stores references: it calls no operation
// of the interlocutors it holds. Main thread only.

#include <QHash>
#include <QList>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/orders/IGestionnaireInterlocuteurs.h"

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
