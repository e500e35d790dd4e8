/*
 * Runs a data object's complete-format writing and reading, turning the refusal exception of each
 * direction into a returned result, where null means success.
 */
#include "bases/DonneeNetFichier.h"

#include "objectmodel/tables/NetException.h"

IPtr<IResultat> TDonneeNetFichier::EcrireDonnee(IFormatter* formatter) {
  try {
    FDonnee->Serialiser(formatter, TFSComplet::Classe());
  } catch (const EExceptionSerializationNetDonnee& e) {
    return e.Resultat();
  }
  return {};
}

IPtr<IResultat> TDonneeNetFichier::LireDonnee(IFormatter* formatter) {
  try {
    FDonnee->Deserialiser(formatter, TFSComplet::Classe());
  } catch (const EExceptionDeserializationNetDonnee& e) {
    return e.Resultat();
  }
  return {};
}
