#pragma once
// The protocol's ciphers.
//
// TChiffreurAES128 holds one AES-128 key in CBC (or ECB) mode, with its IV and its chaining
// state, and ciphers either as a final piece (PKCS#7 padding) or in whole blocks that chain
// from one call to the next.
//
// TChiffreurClientServeur ciphers the protocol's messages into self-describing blocks:
//
//   offset 0  16 bytes  IV
//          16 16 bytes  MD5 of the clear data
//          32  4 bytes  total length of the block, header included (signed, little-endian)
//          36  4 bytes  clear length (signed, little-endian)
//          40  P bytes  AES-128-CBC of the clear data with PKCS#7 padding, P = (clear | 15) + 1
//
// so that the receiver checks the sizes, the key and the integrity before it accepts the data.
// Keys and clear work areas are wiped when they are no longer needed. One object serves one
// operation at a time (the IV belongs to the key) and keeps its cipher contexts, key schedule
// made, from one operation to the next; main thread only.
//
// ChiffreurSession gives the cipher of a connection's session key, made once per key and
// thread, so that ciphering a frame derives no key and creates no context.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <openssl/types.h>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/values/ChainesCourtes.h"
#include "objectmodel/values/ChampsCryptes.h"

KR_RESOURCESTRING(Chiffrement_RS_EchecOperation_XS, "Échec de l'opération de chiffrement (0x%0:.8x) : %1:s");
KR_RESOURCESTRING(Chiffrement_RS_Echec, "Échec de l'opération de chiffrement");

// Failure of a cipher operation, with the cryptographic library's error code and its text for
// it (code 0: an inconsistency the cipher found itself).
class EExceptionChiffrement : public Exception {
 public:
  explicit EExceptionChiffrement(uint32_t code = 0);
  [[nodiscard]] uint32_t Code() const { return FCode; }
  [[nodiscard]] QString NomClasse() const override { return QStringLiteral("EExceptionChiffrement"); }

 private:
  uint32_t FCode;
};

using TypeCleAES128 = std::array<uint8_t, 16>;
using TypeVecteurInitialisation = std::array<uint8_t, 16>;

// Cipher modes, numbered as the protocol numbers them.
inline constexpr uint32_t ModeChiffrementCBC = 1;
inline constexpr uint32_t ModeChiffrementECB = 2;

class TChiffreurAES128 {
 public:
  TChiffreurAES128(const TypeCleAES128& cle, uint32_t mode);
  // Key: the MD5 of the text's UTF-8 bytes.
  TChiffreurAES128(const QString& texteCle, uint32_t mode);
  // A random key.
  explicit TChiffreurAES128(uint32_t mode);
  ~TChiffreurAES128();
  Q_DISABLE_COPY_MOVE(TChiffreurAES128)

  [[nodiscard]] TypeCleAES128 Cle() const { return FCle; }
  [[nodiscard]] uint32_t Mode() const { return FMode; }
  [[nodiscard]] TypeVecteurInitialisation VecteurInitialisation() const { return FVecteur; }
  // Sets the IV and restarts the chaining from it.
  void DefinirVecteurInitialisation(const TypeVecteurInitialisation& vecteur);
  static void GenererVecteurInitialisation(TypeVecteurInitialisation& vecteur);

  // (n | 15) + 1: the length once padded, 1 to 16 bytes more than n.
  [[nodiscard]] static int64_t TailleAvecPadding(int64_t n) { return (n | 15) + 1; }
  // Ciphers n clear bytes as a final piece into `sortie`, which takes longueurAttendue bytes;
  // longueurAttendue must be TailleAvecPadding(n).
  void Chiffrer(const void* clair, int n, int64_t longueurAttendue, void* sortie);
  [[nodiscard]] QByteArray Chiffrer(const QByteArray& clair);
  // Ciphers the text's UTF-8 bytes.
  [[nodiscard]] QByteArray Chiffrer(const QString& texte);
  // Deciphers a final piece of `longueur` bytes into `sortie` (room for `longueur` bytes);
  // false on a wrong length, a wrong key or damaged data (bad padding).
  [[nodiscard]] bool TryDechiffrer(const void* chiffre, void* sortie, int& longueurClaire, int longueur);
  [[nodiscard]] bool TryDechiffrer(const QByteArray& chiffre, QByteArray& clair);
  // As TryDechiffrer, raising EExceptionChiffrement instead of answering false.
  [[nodiscard]] int Dechiffrer(const void* chiffre, void* sortie, int longueur);
  [[nodiscard]] QByteArray Dechiffrer(const QByteArray& chiffre);
  // As TryDechiffrer, writing into a work area of longueur + 16 bytes that the caller wipes,
  // which then holds whatever the cipher produced, checked or not.
  [[nodiscard]] bool TryDechiffrerDans(const unsigned char* chiffre, int longueur, unsigned char* travail,
                                       int& longueurClaire);

  // n rounded up to a multiple of 16.
  [[nodiscard]] static int64_t TailleAvecPaddingMaison(int64_t n) { return (n + 15) / 16 * 16; }
  // In place, n a multiple of 16, no padding; the chaining continues from the previous call.
  void ChiffrerPaddingMaison(void* donnees, int n);
  void DechiffrerPaddingMaison(void* donnees, int n);

 private:
  enum class TSens { Chiffrer, Dechiffrer };
  // Runs the cipher over `n` bytes from the current chaining state; false when a final
  // decipherment finds bad padding. `sortie` has room for n + 16 bytes, or exactly the padded
  // length for a final encipherment (which writes no more).
  bool Executer(TSens sens, bool final, const unsigned char* entree, int n, unsigned char* sortie,
                int& ecrit);
  bool ExecuterCBC(TSens sens, bool final, const unsigned char* entree, int n, unsigned char* sortie, int& ecrit);
  void BlocsEntiers(TSens sens, void* donnees, int n);
  // The context of a direction: ECB started again for each operation; CBC started once (see
  // ExecuterCBC).
  EVP_CIPHER_CTX* Contexte(TSens sens);

  struct TLibererContexte {
    void operator()(EVP_CIPHER_CTX* c) const;
  };

  TypeCleAES128 FCle{};
  uint32_t FMode;
  TypeVecteurInitialisation FVecteur{};   // the IV as set
  TypeVecteurInitialisation FChainage{};  // where the next operation starts
  std::unique_ptr<EVP_CIPHER_CTX, TLibererContexte> FContextes[2];  // ciphering, deciphering; made at first use
  int8_t FRemplissages[2] = {-1, -1};  // the padding each context has (-1 unknown)
  TypeVecteurInitialisation FEtats[2]{};  // CBC: the last ciphered block each context handled
};

class TChiffreurClientServeur {
 public:
  static constexpr int TailleEntete = 40;
  // The session keys whose ciphers a thread keeps (ChiffreurSession); past that number the
  // thread's table is emptied and starts again.
  static constexpr size_t NombreMaxSessionsParThread = 4096;

  // The key of a text (the session key of a connection).
  explicit TChiffreurClientServeur(const QString& texteCle);
  // The login key (identification challenge): marker, login, separator, extended login, marker.
  // The fields are read back as texts only to build the key text, and those texts are wiped
  // at once.
  TChiffreurClientServeur(const TypeLoginCrypte& login, const TypeLoginCrypte& loginEtendu);
  // The login-and-password key (authentication block, session key): marker, login, password
  // separator, password, separator, extended login, password separator, extended password,
  // marker.
  TChiffreurClientServeur(const TypeLoginCrypte& login, const TypeMotDePasseCrypte& motDePasse,
                          const TypeLoginCrypte& loginEtendu, const TypeMotDePasseCrypte& motDePasseEtendu);
  Q_DISABLE_COPY_MOVE(TChiffreurClientServeur)

  // The key texts of the decoded fields, with the marker and separators in force
  // (ConstantesProtocole.h).
  [[nodiscard]] static QString TexteCleLogin(const QString& login, const QString& loginEtendu);
  [[nodiscard]] static QString TexteCleLoginMotDePasse(const QString& login, const QString& motDePasse,
                                                       const QString& loginEtendu,
                                                       const QString& motDePasseEtendu);

  [[nodiscard]] static int64_t TailleApresChiffrement(int64_t n) {
    return TChiffreurAES128::TailleAvecPadding(n) + TailleEntete;
  }
  // The clear length a block of `longueur` bytes announces; raises EExceptionChiffrement when
  // its header does not agree with its length.
  [[nodiscard]] static int TailleApresDechiffrement(const void* bloc, int64_t longueur);
  [[nodiscard]] static int TailleApresDechiffrement(const QByteArray& bloc) {
    return TailleApresDechiffrement(bloc.constData(), bloc.size());
  }

  // Ciphers n clear bytes into `sortie`, which takes longueurAttendue =
  // TailleApresChiffrement(n) bytes.
  void Chiffrer(const void* clair, int n, int64_t longueurAttendue, void* sortie);
  [[nodiscard]] QByteArray Chiffrer(const QByteArray& clair);
  // Deciphers a block into `sortie` (room for longueurClaireAttendue bytes). A header that
  // disagrees with the length or with the expected clear length raises; a wrong key or
  // altered data answers false and leaves `sortie` untouched.
  [[nodiscard]] bool TryDechiffrer(const void* bloc, int longueur, int longueurClaireAttendue, void* sortie);
  [[nodiscard]] bool TryDechiffrer(const QByteArray& bloc, QByteArray& clair);
  // Deciphers a block and, once its MD5 matched, hands the clear data to `lecteur` where it
  // lies (a work area wiped afterwards, so nothing copies it out unless `lecteur` does).
  // Raises as above; answers false without calling `lecteur` on a wrong key or altered data.
  [[nodiscard]] bool TryDechiffrer(const void* bloc, int longueur,
                                   const std::function<void(const char* aClair, int aTaille)>& lecteur);
  void Dechiffrer(const void* bloc, int longueur, int longueurClaireAttendue, void* sortie);
  [[nodiscard]] QByteArray Dechiffrer(const QByteArray& bloc);

  // Where the IVs come from (random by default); tests fix them.
  using TGenerateurVecteur = std::function<void(TypeVecteurInitialisation&)>;
  void DefinirGenerateurVecteur(TGenerateurVecteur generateur) { FGenerateurVecteur = std::move(generateur); }

 private:
  TChiffreurAES128 FChiffreur;
  TGenerateurVecteur FGenerateurVecteur;
};

// The calling thread's cipher of a session key, stored as the flow records keep it: made (key
// derived, then contexts) at the first use of that key on the thread, kept for the next frames.
// The reference stays valid until the thread's next call to ChiffreurSession. Raises, as the
// constructor from a text, when the stored length exceeds the capacity.
[[nodiscard]] TChiffreurClientServeur& ChiffreurSession(const TypeChaineCourte60& cle);
// Drops the calling thread's cipher of a session key and wipes its key (a connection that
// ended or changed keys); nothing when the thread has none.
void OublierChiffreurSession(const TypeChaineCourte60& cle);
// The session ciphers the calling thread keeps.
[[nodiscard]] size_t NombreChiffreursSession();
