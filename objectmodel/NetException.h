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

class EExceptionLectureStream : public EExceptionNet {
  KR_EXCEPTION_SERIALISABLE(EExceptionLectureStream, EExceptionNet)
};

class EExceptionFormatFichierInconnu : public EExceptionNet {
  KR_EXCEPTION_SERIALISABLE(EExceptionFormatFichierInconnu, EExceptionNet)
};

// Commands can only be replayed on a file of the program's own version.
class EExceptionLectureCommandesSurConversion : public EExceptionNet {
  KR_EXCEPTION_SERIALISABLE(EExceptionLectureCommandesSurConversion, EExceptionNet)
};

class EExceptionEcritureFichier : public EExceptionNet {
  KR_EXCEPTION_SERIALISABLE(EExceptionEcritureFichier, EExceptionNet)
};

class EExceptionEcritureFichierPhysique : public EExceptionEcritureFichier {
  KR_EXCEPTION_SERIALISABLE(EExceptionEcritureFichierPhysique, EExceptionEcritureFichier)
};

class EExceptionEcritureCommande : public EExceptionNet {
  KR_EXCEPTION_SERIALISABLE(EExceptionEcritureCommande, EExceptionNet)
};

// Declares the classes above.
void EnregistrerNetException();
