/*
 * Declares the meta-information of the network exceptions, each parent before its descendants:
 * EExceptionNet comes first, and EExceptionEcritureFichier precedes
 * EExceptionEcritureFichierPhysique.
 */
#include "objectmodel/NetException.h"

void EnregistrerNetException() {
  EExceptionNet::DeclarerMetaInfoClasse();
  EExceptionLectureFichier::DeclarerMetaInfoClasse();
  EExceptionLectureStream::DeclarerMetaInfoClasse();
  EExceptionFormatFichierInconnu::DeclarerMetaInfoClasse();
  EExceptionLectureCommandesSurConversion::DeclarerMetaInfoClasse();
  EExceptionEcritureFichier::DeclarerMetaInfoClasse();
  EExceptionEcritureFichierPhysique::DeclarerMetaInfoClasse();
  EExceptionEcritureCommande::DeclarerMetaInfoClasse();
}
