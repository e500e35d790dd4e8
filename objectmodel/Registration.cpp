/*
 * Runs the object model's registration in one call, handing over to the modules' own functions and
 * declaring TIPEndPoint and TArrayOfString directly. Nothing is tested between steps, so an
 * exception from one would leave the later ones undone. A new module's call belongs below those of
 * the modules it relies on.
 */
#include "objectmodel/Registration.h"

#include "objectmodel/values/ArrayOfString.h"
#include "objectmodel/tables/CommandeModification.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/tables/FSFichierCommandes.h"
#include "objectmodel/values/FormateurDuree.h"
#include "objectmodel/values/KrIPEndPoint.h"
#include "objectmodel/serialisation/ModesSerialisation.h"
#include "objectmodel/tables/NetException.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"
#include "objectmodel/orders/OrdreInvocationService.h"
#include "objectmodel/orders/OrdreReseau.h"
#include "objectmodel/values/Parametres.h"
#include "objectmodel/orders/ProxyGeneriqueServiceInvocable.h"
#include "objectmodel/meta/RegistresTypes.h"
#include "objectmodel/serialisation/SerialisateursParametres.h"
#include "objectmodel/serialisation/Serializable.h"
#include "objectmodel/orders/ServiceGestionProxies.h"

void EnregistrerObjectModel() {
  // One call per module, in the order the modules build on one another.
  EnregistrerObjetSerialisable();
  EnregistrerComparateursEtSerialiseurs();
  EnregistrerResultats();
  EnregistrerDurees();
  EnregistrerFSFichierCommandes();
  TIPEndPoint::DeclarerMetaInfoClasse();
  EnregistrerModesSerialisation();
  EnregistrerParametres();
  TArrayOfString::DeclarerMetaInfoClasse();
  // EExceptionNet derives from EResultat, so this call stays below EnregistrerResultats.
  EnregistrerNetException();
  EnregistrerSerializable();
  EnregistrerOrdresReseau();
  EnregistrerSerialisateursParametres();
  EnregistrerOrdreInvocationService();
  EnregistrerProxiesGeneriques();
  EnregistrerServiceGestionProxies();
  EnregistrerCommandeModification();
}
