// Writes the default skin (pictures in the reference colour scheme) to the file named by the
// first argument and, with a second argument, the program's pictures into that folder: each as
// "<NAME>.png" and "<NAME>.bmp" (the name upper-cased, as the resource loader looks for it) and
// "images.qrc", which lists them under the resource prefix "/images".
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

#include "ui/skin/FichierSkin.h"
#include "ui/skin/ImagesProgramme.h"
#include "ui/skin/SkinDefaut.h"

namespace {

bool EcrireImages(const QString& dossier, QTextStream& erreur) {
  if (!QDir().mkpath(dossier)) {
    erreur << "cannot create " << dossier << '\n';
    return false;
  }
  QString qrc = QStringLiteral("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/images\">\n");
  for (const TImageProgramme& image : ImagesProgramme()) {
    for (const char* format : {"png", "bmp"}) {
      const QString fichier = image.Nom.toUpper() + u'.' + QLatin1String(format);
      const QString chemin = QDir(dossier).filePath(fichier);
      QSaveFile sortie(chemin);
      if (!sortie.open(QIODevice::WriteOnly) || !image.Image.save(&sortie, format) || !sortie.commit()) {
        erreur << "cannot write " << chemin << '\n';
        return false;
      }
      qrc += QStringLiteral("  <file>%1</file>\n").arg(fichier.toHtmlEscaped());
    }
  }
  qrc += QStringLiteral("</qresource>\n</RCC>\n");
  QSaveFile liste(QDir(dossier).filePath(QStringLiteral("images.qrc")));
  if (!liste.open(QIODevice::WriteOnly) || liste.write(qrc.toUtf8()) < 0 || !liste.commit()) {
    erreur << "cannot write images.qrc\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QTextStream erreur(stderr);
  if (argc != 2 && argc != 3) {
    erreur << "usage: GenerateurSkin <skin file> [<pictures folder>]\n";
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
  if (argc == 3 && !EcrireImages(QString::fromLocal8Bit(argv[2]), erreur)) return 1;
  return 0;
}
