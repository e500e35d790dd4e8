// Writes the default skin (pictures in the reference colour scheme) to the file named by the
// one argument.
#include <QGuiApplication>
#include <QTextStream>

#include "ui/skin/FichierSkin.h"
#include "ui/skin/SkinDefaut.h"

int main(int argc, char** argv) {
  QTextStream erreur(stderr);
  if (argc != 2) {
    erreur << "usage: GenerateurSkin <skin file>\n";
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  try {
    TKrbsSkinData skin;
    GenererSkinDefaut(skin);
    EcrireFichierSkin(skin, QString::fromLocal8Bit(argv[1]));
  } catch (const Exception& e) {
    erreur << e.Message() << '\n';
    return 1;
  }
  return 0;
}
