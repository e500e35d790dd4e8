/*
 * Declares the bases library to the program by running eight registration routines in a fixed
 * sequence, from results and parameters to proxies and user-base services. It keeps no state and
 * returns no outcome.
 */
#include "bases/Registration.h"

#include "bases/CommandeModificationArticle.h"
#include "bases/NetXi.h"
#include "bases/ParametresBase.h"
#include "bases/ResultatsBase.h"
#include "bases/proxies/ProxiesBaseCliente.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"
#include "bases/utilisateurs/RecuperationBaseUtilisateurs.h"
#include "bases/utilisateurs/ServicesBaseUtilisateurs.h"

void EnregistrerBases() {
  EnregistrerResultatsBase();
  EnregistrerParametresBase();
  EnregistrerNetXi();
  EnregistrerCommandesModificationBase();
  EnregistrerOrdresBaseUtilisateurs();
  EnregistrerRecuperationBaseUtilisateurs();
  EnregistrerProxiesBases();
  EnregistrerServicesBaseUtilisateurs();
}
