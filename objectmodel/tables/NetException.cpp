/*
 * Declares the class information of the network exceptions, each parent ahead of its descendants:
 * EExceptionNet comes first, and EExceptionEcritureFichier precedes
 * EExceptionEcritureFichierPhysique.
 */
#include "objectmodel/tables/NetException.h"

// The list is kept by hand: the macro that defines an exception in the header does not add it
// here, so a new class needs its own line, after its parent's.
void EnregistrerNetException() {
  EExceptionNet::DeclarerMetaInfoClasse();
  EExceptionDeserializationNetDonnee::DeclarerMetaInfoClasse();
  EExceptionSerializationNetDonnee::DeclarerMetaInfoClasse();
  EExceptionLectureStream::DeclarerMetaInfoClasse();
  EExceptionLectureFichier::DeclarerMetaInfoClasse();
  EExceptionFormatFichierInconnu::DeclarerMetaInfoClasse();
  EExceptionFichierManquant::DeclarerMetaInfoClasse();
  EExceptionLectureCommandesSurConversion::DeclarerMetaInfoClasse();
  EExceptionAbandonLecture::DeclarerMetaInfoClasse();
  EExceptionEcritureFichier::DeclarerMetaInfoClasse();
  EExceptionEcritureFichierPhysique::DeclarerMetaInfoClasse();
  EExceptionEcritureCommande::DeclarerMetaInfoClasse();
  EExceptionSerialisationArticle::DeclarerMetaInfoClasse();
  EExceptionDeserialisationArticle::DeclarerMetaInfoClasse();
  EExceptionVerrouillageFichier::DeclarerMetaInfoClasse();
  EExceptionControlePostLecture::DeclarerMetaInfoClasse();
  EExceptionArretServeurNecessaire::DeclarerMetaInfoClasse();
}
