/*
 * Turns a failed file lock into an exception whose message depends on the state of the first file
 * on disk.
 */
#include "bases/utilisateurs/GestionnaireResultatVerrouillageFichierUTI.h"

#include <QFileInfo>

#include "foundation/text/KrFormat.h"
#include "objectmodel/tables/NetException.h"
#include "objectmodel/values/Erreur.h"

void TGestionnaireResultatVerrouillageFichierUTI::TraiterEchecVerrouillage(IInterface*, TypeModeOuvertureFichier,
                                                                           const QStringList& fichiers,
                                                                           bool reessayer) {
  if (reessayer) return;
  // For an empty list, value(0) gives an empty name, which then counts as a file that does not
  // exist.
  const QFileInfo info(fichiers.value(0));
  QString message;
  // A single write bit, be it the owner's, the group's or the others', rules out read-only: a file
  // with mode 0644 is reported as in use.
  if (!info.exists())
    message = LoadResString(GestionBaseUtilisateurs_RS_PasDeDroits_S);
  else if (!(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
    message = LoadResString(GestionBaseUtilisateurs_RS_LectureSeule_S);
  else
    message = LoadResString(GestionBaseUtilisateurs_RS_EnCoursUtilisation_S);
  throw EExceptionVerrouillageFichier(IPtr<IResultat>(::Creer<TErreur>(Format(message, {info.fileName()}))));
}
