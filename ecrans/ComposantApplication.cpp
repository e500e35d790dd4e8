/*
 * Asks the registered product information at each call and keeps nothing between calls.
 */
#include "ecrans/ComposantApplication.h"

#include "foundation/application/ApplicationCorvane.h"

bool ApplicationEstLeRelais() {
  const IPtr<IInformationApplication> information = GetInformationApplication();
  return information && information->GetComposant() == u"RELAIS";
}
