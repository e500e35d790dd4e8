#pragma once
// TRecuperateurConfiguration: each program version leaves a copy of its settings, named
// "<major>-<minor>.mxcfg" (minor right-aligned on two characters: "21- 0.mxcfg"), in the
// machine-wide data folder under "Corvane/<name>/<component>"; a later version whose own
// settings file is missing takes its sections from the copy of the most recent older one.
//
// The folder is shared by all users: a copy that the group or others may write, or that
// belongs to another user than the process's user or root, is ignored.

#include <QDomDocument>
#include <QString>

#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TRecuperateurConfiguration : public TObjetInterfacable, public virtual IRecuperateurConfiguration {
 public:
  TRecuperateurConfiguration() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IRecuperateurConfiguration)

  // The copies' folder; it stops after "Corvane" without an application identity.
  [[nodiscard]] virtual QString DossierConfigurations();
  // The path of this version's copy.
  [[nodiscard]] virtual QString CheminCopie();
  // The copy of the highest version strictly lower than this one's major.minor (and above
  // 0.0); false when there is none.
  virtual bool TrouverCopiePrecedente(QString& chemin);
  void Sauvegarder(const QDomDocument& document) override;
  QDomDocument ChargerConfigurationPrecedente() override;
};
