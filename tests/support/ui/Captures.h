#pragma once
// Captures of the interface tests: when VELIMAR_CAPTURES names a folder, pictures are written
// there as PNG files so that a person can look at what the tests drew.

#include <QImage>
#include <QString>

class QWidget;

// Writes the picture as "<nom>.png" in $VELIMAR_CAPTURES (the folder is created); answers the
// file's path, or an empty text when no capture folder is set or the writing failed. The name
// keeps letters, digits, '-' and '_' only.
QString EnregistrerCapture(const QImage& AImage, const QString& ANom);
// The same for what the widget shows.
QString EnregistrerCapture(QWidget& AWidget, const QString& ANom);
