/*
 * Names the program for the boxes, looking up the application information on each call, so one
 * registered later is used from then on.
 */
#include "ui/boites/ContexteBoites.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/application/ApplicationCorvane.h"

QString NomApplicationBoites(bool AAvecAnnee) {
  if (IPtr<IInformationApplication> info = GetInformationApplication())
    return AAvecAnnee ? info->GetNomEtAnnee() : info->GetNomAffichage();
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
