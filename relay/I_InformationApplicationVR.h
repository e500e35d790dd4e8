#pragma once
// The product's identity beyond the framework's (IInformationApplication): the product titles
// shown in window captions, the about box and version messages. Registered by the application
// object under both GUIDs, the framework's and this one.

#include <QString>

#include "foundation/application/ApplicationCorvane.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Version.h"

class IInformationApplicationVR : public virtual IInformationApplication {
 public:
  KR_INTERFACE("{A3501A7B-BC06-41E6-AFD8-C06756BEDA5F}");
  // The product's title for a version: see TInformationApplicationVR::TitreProduit.
  [[nodiscard]] virtual QString TitreProduit(const TypeVersion& version, bool avecRelais, int nbNumeros,
                                             bool avecEdition) = 0;
  // TitreProduit of the program's own version.
  [[nodiscard]] virtual QString TitreProduitCourant(bool avecRelais, int nbNumeros, bool avecEdition) = 0;
  // The year text of a version.
  [[nodiscard]] virtual QString AnneeVersion(const TypeVersion& version) = 0;
};

inline IPtr<IInformationApplicationVR> GetInformationApplicationVR() {
  return GetExtensionAs<IInformationApplicationVR>();
}
