/*
 * Writes test pictures as PNG files into the folder an environment variable names; the widget form
 * grabs the widget and passes its image to the other.
 */
#include "support/ui/Captures.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

QString EnregistrerCapture(const QImage& AImage, const QString& ANom) {
  const QString dossier = qEnvironmentVariable("VELIMAR_CAPTURES");
  if (dossier.isEmpty() || AImage.isNull()) return {};
  QString nom;
  // Accented letters count as letters, hence the limit of 128: "boîte 1" gives "bo_te_1".
  for (const QChar c : ANom) nom += (c.isLetterOrNumber() || c == u'-' || c == u'_') && c.unicode() < 128 ? c : QChar(u'_');
  if (nom.isEmpty()) nom = QStringLiteral("capture");
  if (!QDir().mkpath(dossier)) return {};
  const QString chemin = QDir(dossier).filePath(nom + QStringLiteral(".png"));
  return AImage.save(chemin, "png") ? chemin : QString();
}

QString EnregistrerCapture(QWidget& AWidget, const QString& ANom) {
  return EnregistrerCapture(AWidget.grab().toImage(), ANom);
}
