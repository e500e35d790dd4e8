#pragma once
// Network-data exceptions: EExceptionNet carries the operation's result (EResultat); the
// layers that read, write and replicate bases raise its descendants.

#include "objectmodel/Resultat.h"

class EExceptionNet : public EResultat {
  KR_EXCEPTION_SERIALISABLE(EExceptionNet, EResultat)
};

class EExceptionLectureFichier : public EExceptionNet {
  KR_EXCEPTION_SERIALISABLE(EExceptionLectureFichier, EExceptionNet)
};

// Declares the classes above.
void EnregistrerNetException();
