#pragma once
// The user base's lock-result handler.

#include <QStringList>

#include "bases/I_GestionResultatVerrouillageFichier.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_LectureSeule_S, "Le fichier %s est en lecture seule.");
KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_EnCoursUtilisation_S, "Le fichier %s est en cours d'utilisation.");
KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_PasDeDroits_S,
                  "Vous ne possédez pas les droits permettant d'écrire le fichier %s");

// Without retry, raises EExceptionVerrouillageFichier naming the first file (without folder):
// read-only, in use, or not writable when it does not exist.
class TGestionnaireResultatVerrouillageFichierUTI : public TObjetInterfacable,
                                                    public virtual IGestionResultatVerrouillageFichier {
 public:
  TGestionnaireResultatVerrouillageFichierUTI() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IGestionResultatVerrouillageFichier)
  void TraiterEchecVerrouillage(IInterface* base, TypeModeOuvertureFichier acces, const QStringList& fichiers,
                                bool reessayer) override;
  void ChangementEtatBase(IInterface*, int) override {}
};
