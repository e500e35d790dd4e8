#pragma once
// Network-data exceptions: EExceptionNet carries the operation's result (EResultat); the
// layers that read, write and replicate bases raise its descendants. Each travels to a peer
// under its class name.

#include "objectmodel/orders/IArretServeurNecessaire.h"
#include "objectmodel/values/Resultat.h"

class EExceptionNet : public EResultat {
  KR_EXCEPTION_SERIALISABLE(EExceptionNet, EResultat)
};

#define KR_EXCEPTION_NET(Classe_, Parent_) \
  class Classe_ : public Parent_ {         \
    KR_EXCEPTION_SERIALISABLE(Classe_, Parent_) \
  };

KR_EXCEPTION_NET(EExceptionDeserializationNetDonnee, EExceptionNet)
KR_EXCEPTION_NET(EExceptionSerializationNetDonnee, EExceptionNet)
KR_EXCEPTION_NET(EExceptionLectureStream, EExceptionNet)
KR_EXCEPTION_NET(EExceptionLectureFichier, EExceptionNet)
KR_EXCEPTION_NET(EExceptionFormatFichierInconnu, EExceptionNet)
KR_EXCEPTION_NET(EExceptionFichierManquant, EExceptionNet)
KR_EXCEPTION_NET(EExceptionLectureCommandesSurConversion, EExceptionNet)
KR_EXCEPTION_NET(EExceptionEcritureFichier, EExceptionNet)
KR_EXCEPTION_NET(EExceptionEcritureFichierPhysique, EExceptionEcritureFichier)
KR_EXCEPTION_NET(EExceptionEcritureCommande, EExceptionNet)
KR_EXCEPTION_NET(EExceptionSerialisationArticle, EExceptionNet)
KR_EXCEPTION_NET(EExceptionDeserialisationArticle, EExceptionNet)
KR_EXCEPTION_NET(EExceptionVerrouillageFichier, EExceptionNet)
KR_EXCEPTION_NET(EExceptionControlePostLecture, EExceptionNet)
#undef KR_EXCEPTION_NET

// Why a reading was given up (the causes the file reader distinguishes come with it).
enum TypeCauseAbandonLecture : int { ErreurInconnue = 9 };

class EExceptionAbandonLecture : public EExceptionNet {
  KR_EXCEPTION_SERIALISABLE(EExceptionAbandonLecture, EExceptionNet)

 public:
  EExceptionAbandonLecture(TypeCauseAbandonLecture cause, IPtr<IResultat> erreur)
      : EExceptionNet(std::move(erreur)), FCause(cause) {}
  [[nodiscard]] TypeCauseAbandonLecture Cause() const { return FCause; }
  [[nodiscard]] const QString& Titre() const { return FTitre; }
  void DefinirTitre(const QString& titre) { FTitre = titre; }

 private:
  TypeCauseAbandonLecture FCause = ErreurInconnue;
  QString FTitre;
};

// After it the server must stop.
class EExceptionArretServeurNecessaire : public EExceptionNet, public virtual IArretServeurNecessaire {
  KR_EXCEPTION_SERIALISABLE(EExceptionArretServeurNecessaire, EExceptionNet)

 public:
  KR_INTERFACES(EExceptionNet, IArretServeurNecessaire)
};

// Declares the classes above.
void EnregistrerNetException();
