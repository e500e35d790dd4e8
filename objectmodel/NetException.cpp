#include "objectmodel/NetException.h"

void EnregistrerNetException() {
  EExceptionNet::DeclarerMetaInfoClasse();
  EExceptionLectureFichier::DeclarerMetaInfoClasse();
  EExceptionLectureStream::DeclarerMetaInfoClasse();
  EExceptionFormatFichierInconnu::DeclarerMetaInfoClasse();
  EExceptionEcritureFichier::DeclarerMetaInfoClasse();
  EExceptionEcritureFichierPhysique::DeclarerMetaInfoClasse();
  EExceptionEcritureCommande::DeclarerMetaInfoClasse();
}
