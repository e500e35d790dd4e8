#pragma once
// The help character: shows the help text of an identifier in its dialog and gives the text's
// title. Registered in the extension dictionary by the application; reached through
// GetMonsieurFiche (null when none is registered).

#include <QString>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Interfaces.h"

class IMonsieurFiche : public virtual IInterface {
 public:
  KR_INTERFACE("{DA2A1438-2E27-402D-9781-EA0A61FE00FE}");
  // Shows the help of the identifier; the dialog's modal result, 0 when nothing was shown.
  virtual int AfficherFiche(const QString& AIdentifiant) = 0;
  // The title of the identifier's help text.
  virtual QString TitreFiche(const QString& AIdentifiant) = 0;
};

inline IPtr<IMonsieurFiche> GetMonsieurFiche() { return GetExtensionAs<IMonsieurFiche>(); }
