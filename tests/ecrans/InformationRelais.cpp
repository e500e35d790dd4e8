// The relay's product information for the screens' tests, in a file of its own: its header
// cannot be included beside the toolkit's.
#include "foundation/kernel/DictionnaireExtensions.h"
#include "relay/InformationApplication.h"

void InstallerInformationRelais(bool installer) {
  if (!installer) {
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplicationVR::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
    return;
  }
  IPtr<TInformationApplicationVR> information(Creer<TInformationApplicationVR>(
      QStringLiteral("VELIMAR"), QStringLiteral("RELAIS"), QStringLiteral(" Relais VELIMAR"), 3));
  TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplicationVR::IID,
                                                     IPtr<IInformationApplicationVR>(information.get()));
  TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID,
                                                     IPtr<IInformationApplication>(information.get()));
}
