#include "objectmodel/NetException.h"

void EnregistrerNetException() {
  EExceptionNet::DeclarerMetaInfoClasse();
  EExceptionLectureFichier::DeclarerMetaInfoClasse();
}
