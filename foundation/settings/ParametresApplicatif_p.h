#pragma once
// Private to the settings file: reading and checking a settings document.

#include <QDomDocument>
#include <QString>

// The largest settings file read (settings file and its older copies).
inline constexpr qint64 TailleMaxFichierParametres = 16 * 1024 * 1024;

enum class TResultatLectureParametres {
  Lu,         // parsed, root "ROOT"
  Absent,     // no such file
  Illisible,  // the file could not be read (I/O error, or too large)
  Corrompu,   // read, but not XML, or a root other than "ROOT"
};

// Reads the file into `document`; on failure `raison` tells why.
TResultatLectureParametres LireDocumentParametres(const QString& chemin, qint64 tailleMax,
                                                  QDomDocument& document, QString& raison);

// A new settings document: the "xml" declaration and an empty root "ROOT".
QDomDocument NouveauDocumentParametres();
