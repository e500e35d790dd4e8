#include "bases/Registration.h"

#include "bases/ParametresBase.h"
#include "bases/ResultatsBase.h"
#include "bases/proxies/ProxiesBaseCliente.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"

void EnregistrerBases() {
  EnregistrerResultatsBase();
  EnregistrerParametresBase();
  EnregistrerOrdresBaseUtilisateurs();
  EnregistrerProxiesBases();
}
