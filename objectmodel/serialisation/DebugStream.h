#pragma once
// A byte stream of texts for debugging: each text is written as its UTF-8 byte count
// (32-bit little-endian) followed by the bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>

class TDebugStream {
 public:
  void AjouterChaine(const QString& chaine);
  [[nodiscard]] const QByteArray& Octets() const { return FOctets; }
  // The complete texts at the start of a buffer: stops at a negative count or at an entry that
  // would run past the end.
  [[nodiscard]] static QStringList Decoder(const char* adresse, qsizetype taille);

 private:
  QByteArray FOctets;
};
