#include "bases/Registration.h"

#include "bases/proxies/ProxiesBaseCliente.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"

void EnregistrerBases() {
  EnregistrerOrdresBaseUtilisateurs();
  EnregistrerProxiesBases();
}
