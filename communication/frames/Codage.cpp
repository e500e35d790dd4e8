/*
 * Draws random characters and numbers without favouring a value: the string builder picks a
 * position in its alphabet through the bounded draw, which takes 32 random bits per try and keeps
 * no state between calls.
 */
#include "communication/frames/Codage.h"

#include "foundation/crypto/CryptographieMS.h"

uint32_t TCustomCodage::TirerUniforme(uint32_t borne) {
  // Rejection sampling: values at or above the largest multiple of the bound are drawn again,
  // so that every remainder is equally likely.
  const uint32_t limite = UINT32_MAX - UINT32_MAX % borne;
  // For a bound of 22, limite is 4294967292, so the four values from there up are redrawn.
  for (;;) {
    uint32_t v = 0;
    TSingletonCryptographieMS::GenererAleas(&v, sizeof v);
    if (v < limite) return v % borne;
  }
}

QString TCustomCodage::GetRandomString(int ANombreCaracteres, bool ASansRepetition, bool AAvecChiffres,
                                       bool AMelangerMinEtMaj) {
  QString alphabet = QStringLiteral("ABCDEFHJKMNPQRSTUVWXYZ");
  if (AAvecChiffres) alphabet += QStringLiteral("2345789");
  if (AMelangerMinEtMaj) alphabet += QStringLiteral("abcdefhjkmnpqrstuvwxyz");
  QString r;
  if (alphabet.isEmpty() || ANombreCaracteres <= 0) return r;
  r.reserve(ANombreCaracteres);
  // Dropped when the alphabet is not longer than the request, since the redraw loop below would
  // never end once its characters ran out.
  const bool sansRepetition = ASansRepetition && alphabet.size() > ANombreCaracteres;
  while (r.size() < ANombreCaracteres) {
    QChar c;
    do {
      c = alphabet[TirerUniforme(static_cast<uint32_t>(alphabet.size()))];
    } while (sansRepetition && r.contains(c));
    r.append(c);
  }
  return r;
}
