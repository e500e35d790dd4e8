#include "ui/Registration.h"

#include <QGuiApplication>

#include "ui/graphics/JeuxCouleurs.h"
#include "ui/listes/Curseurs.h"

void EnregistrerUi() {
  InitialiserJeuxCouleurs();
  // The custom cursors need a GUI application (the service side has none).
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) ChargerCurseurs();
}
