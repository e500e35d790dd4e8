#include "ui/Registration.h"

#include <QGuiApplication>

#include "foundation/application/TexteLong.h"
#include "ui/boites/RoutinesMessages.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/listes/Curseurs.h"
#include "ui/patience/KrEcranPatience.h"

void EnregistrerUi() {
  InitialiserJeuxCouleurs();
  InstallerRoutinesMessages();
  // The custom cursors need a GUI application (the service side has none).
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) ChargerCurseurs();
  // Long texts in a wait window the user closes, where there are windows at all.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    CrochetAfficherTexteLong = &AfficherTexteLongFichePatience;
}
