#include "ui/Registration.h"

#include <QGuiApplication>

#include "ui/boites/RoutinesMessages.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/listes/Curseurs.h"

void EnregistrerUi() {
  InitialiserJeuxCouleurs();
  InstallerRoutinesMessages();
  // The custom cursors need a GUI application (the service side has none).
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) ChargerCurseurs();
}
