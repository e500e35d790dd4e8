/*
 * Gives the echo order its wire form: each of the four methods lets the base class write or read
 * its part first, then handles Texte, so writer and reader must keep that same order. PreparerEcho
 * makes the process able to receive the order.
 */
#include "tools/OutilsReseauTest/OrdreEcho.h"

#include "communication/endpoints/GestionnaireInterlocuteurs.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "objectmodel/orders/Interlocuteur.h"

void TOrdreEcho::SerialiserRequete(IFormatter* f, TClasseFormat format) {
  TOrdreReseau::SerialiserRequete(f, format);
  f->EcrireString(Texte);
}

void TOrdreEcho::DeserialiserRequete(IFormatter* f, TClasseFormat format) {
  TOrdreReseau::DeserialiserRequete(f, format);
  f->LireString(Texte);
}

void TOrdreEcho::SerialiserReponse(IFormatter* f, TClasseFormat format) {
  TOrdreReseau::SerialiserReponse(f, format);
  f->EcrireString(Texte);
}

void TOrdreEcho::DeserialiserReponse(IFormatter* f, TClasseFormat format) {
  TOrdreReseau::DeserialiserReponse(f, format);
  f->LireString(Texte);
}

void PreparerEcho() {
  TOrdreEcho::DeclarerMetaInfoClasse();
  IPtr<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs();
  // A manager that is already published is kept, with whatever interlocutors it holds; one is
  // created and published only when there is none.
  if (!gestionnaire) {
    gestionnaire = IPtr<IGestionnaireInterlocuteurs>(Creer<TGestionnaireInterlocuteurs>());
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionnaireInterlocuteurs::IID, gestionnaire);
  }
  gestionnaire->EnregistrerInterlocuteur({IdInterlocuteurEcho},
                                         IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdInterlocuteurEcho)));
}
