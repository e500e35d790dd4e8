/*
 * Gives a test the relay's product identity for as long as it holds the object: the constructor
 * registers it and the destructor removes both entries.
 */
#include "InformationRelaisInstallee.h"

#include "foundation/application/ApplicationCorvane.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "relay/InformationApplication.h"

TInformationRelaisInstallee::TInformationRelaisInstallee() {
  // One call with two identifiers, so a single object answers for both interfaces.
  TSingletonDictionnaireExtensions::AjouterExtension(
      {IInformationApplication::IID, IInformationApplicationVR::IID},
      IPtr<IInformationApplication>(Creer<TInformationApplicationVR>(QStringLiteral("VELIMAR"), QStringLiteral("RELAIS"),
                                                                     QStringLiteral(" Relais VELIMAR"), 3)));
}

TInformationRelaisInstallee::~TInformationRelaisInstallee() {
  TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplicationVR::IID);
  TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
}
