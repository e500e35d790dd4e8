#include "objectmodel/Registration.h"

#include "objectmodel/ArrayOfString.h"
#include "objectmodel/CommandeModification.h"
#include "objectmodel/Erreur.h"
#include "objectmodel/FSFichierCommandes.h"
#include "objectmodel/FormateurDuree.h"
#include "objectmodel/KrIPEndPoint.h"
#include "objectmodel/ModesSerialisation.h"
#include "objectmodel/NetException.h"
#include "objectmodel/ObjetSerialisable.h"
#include "objectmodel/OrdreInvocationService.h"
#include "objectmodel/OrdreReseau.h"
#include "objectmodel/Parametres.h"
#include "objectmodel/ProxyGeneriqueServiceInvocable.h"
#include "objectmodel/RegistresTypes.h"
#include "objectmodel/SerialisateursParametres.h"
#include "objectmodel/Serializable.h"
#include "objectmodel/ServiceGestionProxies.h"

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
  EnregistrerNetException();
  EnregistrerSerializable();
  EnregistrerOrdresReseau();
  EnregistrerSerialisateursParametres();
  EnregistrerOrdreInvocationService();
  EnregistrerProxiesGeneriques();
  EnregistrerServiceGestionProxies();
  EnregistrerCommandeModification();
}
