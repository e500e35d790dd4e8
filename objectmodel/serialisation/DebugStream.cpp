/*
 * Packs texts end to end with no total count or separator, so decoding must start at the first
 * byte of an entry.
 */
#include "objectmodel/serialisation/DebugStream.h"

#include <QtEndian>

void TDebugStream::AjouterChaine(const QString& chaine) {
  const QByteArray utf8 = chaine.toUtf8();
  char compte[4];
  qToLittleEndian<qint32>(static_cast<qint32>(utf8.size()), compte);
  FOctets.append(compte, 4);
  FOctets.append(utf8);
}

QStringList TDebugStream::Decoder(const char* adresse, qsizetype taille) {
  QStringList textes;
  qsizetype position = 0;
  while (adresse != nullptr && taille - position >= 4) {
    const qint32 n = qFromLittleEndian<qint32>(adresse + position);
    // Subtracting avoids overflow: with 10 bytes and position 0, a count of 7 exceeds the 6 left
    // and stops.
    if (n < 0 || n > taille - position - 4) break;
    textes.append(QString::fromUtf8(adresse + position + 4, n));
    position += 4 + n;
  }
  return textes;
}
