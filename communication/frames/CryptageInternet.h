#pragma once
// TCryptageInternet: a text turned into a printable, self-checking envelope that can travel
// through channels that carry text only (a web request, a URL, a command line), and back.
//
// Envelope (positions in UTF-16 code units, from 1):
//   1-32   MD5 digest, 32 hexadecimal characters
//   33-42  length of the clear text in UTF-16 code units, "%.10d"
//   43-    payload
//
//   form                          digest over     letters  payload
//   FluxCrypteString              text + key      upper    hex of AES-128-ECB (key: MD5 of the
//                                                          key text) of the UTF-8 bytes,
//                                                          zero-padded to 16
//   FluxStringToHexadecimal       text + key      upper    hex of the UTF-8 bytes of the text
//                                                          filled up to 16 characters
//   FluxServeurVersClientLeger    text + key      upper    the text, each character shifted
//   FluxCrypteStringWebService    text            lower    Base64 of the caller's AES cipher
// The URL form is "%.5d" of the length then the hex of the caller's AES cipher, without digest.
// CryptageStringService runs a hundred more cipher passes over the first form, with keys
// chained from a seed (ConstantesProtocole.h), to hand a password from one process to another.
//
// Readers accept either case, refuse a damaged or short payload and a wrong key with
// EExceptionChiffrement (code 0), and raise EConvertError for a length field that is not a
// number or a payload that is not hexadecimal; the Try variants answer the empty text for
// EExceptionChiffrement only. Random characters come from the cryptographic generator.
// Class methods only; main thread only (the cipher objects are not shared).

#include <QString>

#include "communication/frames/Chiffreurs.h"

class TCryptageInternet {
 public:
  TCryptageInternet() = delete;

  [[nodiscard]] static QString FluxCrypteString(const QString& AFluxACrypter, const QString& ACle);
  [[nodiscard]] static QString FluxDecrypteString(const QString& AFluxADecrypter, const QString& ACle);
  [[nodiscard]] static QString TryFluxDecrypteString(const QString& AFluxADecrypter, const QString& ACle);

  [[nodiscard]] static QString FluxStringToHexadecimal(const QString& AFluxACrypter, const QString& ACle);
  [[nodiscard]] static QString FluxHexadecimalToString(const QString& AFluxADecrypter, const QString& ACle);
  [[nodiscard]] static QString TryFluxHexadecimalToString(const QString& AFluxADecrypter, const QString& ACle);

  [[nodiscard]] static QString FluxServeurVersClientLeger(const QString& AFluxACrypter, const QString& ACle);
  [[nodiscard]] static QString FluxClientLegerVersServeur(const QString& AFluxADecrypter, const QString& ACle);
  [[nodiscard]] static QString TryFluxClientLegerVersServeur(const QString& AFluxADecrypter, const QString& ACle);

  // The cipher is the caller's and keeps its mode (a CBC key chains from its previous use).
  [[nodiscard]] static QString FluxCrypteStringWebService(const QString& AFluxACrypter, TChiffreurAES128& AChiffreur);
  [[nodiscard]] static QString FluxDecrypteStringWebService(const QString& AFluxADecrypter,
                                                            TChiffreurAES128& AChiffreur);
  [[nodiscard]] static QString TryFluxDecrypteStringWebService(const QString& AFluxADecrypter,
                                                               TChiffreurAES128& AChiffreur);

  // Texts of more than 99,999 code units do not fit the length field and raise
  // EExceptionChiffrement.
  [[nodiscard]] static QString ChiffrementURL(const QString& AUrlACrypter, TChiffreurAES128& AChiffreur);
  [[nodiscard]] static QString DechiffrementURL(const QString& AUrlADecrypter, TChiffreurAES128& AChiffreur);

  // ACryptage true: the text to 2 x (48 + 32 x blocks) hexadecimal characters; false: back.
  [[nodiscard]] static QString CryptageStringService(const QString& ATexte, bool ACryptage);

  [[nodiscard]] static QString CodageStringToHexadecimal(const QString& ATexte);
  [[nodiscard]] static QString CodageHexadecimalToString(const QString& ATexte);

  // ANbrCar characters from a-z, A-Z, 0-9.
  [[nodiscard]] static QString GenererAleas(int ANbrCar);
  [[nodiscard]] static QString AjouterTexteAleatoire(const QString& ADonnees);
  [[nodiscard]] static QString EnleverTexteAleatoire(const QString& ADonnees);
  [[nodiscard]] static QString CompleterAvecTexteAleatoire(const QString& ATexte);
  [[nodiscard]] static QChar CaractereAleatoire();
};
