#include "communication/frames/Chiffreurs.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <pthread.h>

#include <QtEndian>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <string_view>
#include <algorithm>
#include <array>
#include <vector>

#include "foundation/crypto/ConstantesProtocole.h"
#include "foundation/crypto/CryptographieMS.h"
#include "foundation/crypto/EffacementMemoire.h"
#include "foundation/text/KrFormat.h"

namespace {

QString MessageChiffrement(uint32_t code) {
  if (code == 0) return LoadResString(Chiffrement_RS_Echec);
  char texte[256] = {};
  ERR_error_string_n(code, texte, sizeof texte);
  return Format(LoadResString(Chiffrement_RS_EchecOperation_XS), {code, QString::fromUtf8(texte)});
}

// Raises with the library's oldest pending error, and empties its queue.
[[noreturn]] void LeverErreurBibliotheque() {
  const auto code = static_cast<uint32_t>(ERR_get_error());
  ERR_clear_error();
  throw EExceptionChiffrement(code);
}

// The MD5 of the text's UTF-8 bytes.
TypeCleAES128 CleDepuisTexte(const QString& texte) {
  QByteArray utf8 = texte.toUtf8();
  const TypeCleAES128 cle = CalculerMD5Tampon(utf8);
  EffacerMemoire(utf8.data(), static_cast<size_t>(utf8.size()));
  return cle;
}

// The key of a key text that is wiped at once.
TypeCleAES128 CleDepuisTexteEphemere(QString texte) {
  const TypeCleAES128 cle = CleDepuisTexte(texte);
  EffacerTexte(texte);
  return cle;
}

// The login key of two fields; their texts are wiped as soon as the key is made.
TypeCleAES128 CleLogin(const TypeLoginCrypte& login, const TypeLoginCrypte& loginEtendu) {
  QString l = login.LireValeur(), le = loginEtendu.LireValeur();
  const TypeCleAES128 cle = CleDepuisTexteEphemere(TChiffreurClientServeur::TexteCleLogin(l, le));
  EffacerTexte(l);
  EffacerTexte(le);
  return cle;
}

// The login-and-password key of four fields, likewise.
TypeCleAES128 CleLoginMotDePasse(const TypeLoginCrypte& login, const TypeMotDePasseCrypte& motDePasse,
                                 const TypeLoginCrypte& loginEtendu, const TypeMotDePasseCrypte& motDePasseEtendu) {
  QString l = login.LireValeur(), m = motDePasse.LireValeur(), le = loginEtendu.LireValeur(),
          me = motDePasseEtendu.LireValeur();
  const TypeCleAES128 cle =
      CleDepuisTexteEphemere(TChiffreurClientServeur::TexteCleLoginMotDePasse(l, m, le, me));
  for (QString* t : {&l, &m, &le, &me}) EffacerTexte(*t);
  return cle;
}

// A work area wiped when it goes. It borrows the thread's reusable area when that one is free
// and the size is within its ceiling (a frame is deciphered without an allocation), and has
// an area of its own otherwise (nested use, very large blocks).
class TZoneSensible {
 public:
  explicit TZoneSensible(size_t taille) : FTaille(taille) {
    TReserve& r = Reserve();
    if (!r.Occupee && taille <= PlafondReserve) {
      if (r.Octets.size() < taille) r.Octets.resize(taille);
      r.Occupee = true;
      FReserve = &r;
      FDonnees = r.Octets.data();
    } else {
      FPropres.resize(taille);
      FDonnees = FPropres.data();
    }
  }
  ~TZoneSensible() {
    EffacerMemoire(FDonnees, FTaille);
    if (FReserve) FReserve->Occupee = false;
  }
  TZoneSensible(const TZoneSensible&) = delete;
  TZoneSensible& operator=(const TZoneSensible&) = delete;
  unsigned char* data() { return FDonnees; }

 private:
  // Each user wipes what it used, so the area never holds clear data between two uses.
  struct TReserve {
    std::vector<unsigned char> Octets;
    bool Occupee = false;
  };
  static constexpr size_t PlafondReserve = 2 * 1024 * 1024;
  static TReserve& Reserve() {
    thread_local TReserve reserve;
    return reserve;
  }

  size_t FTaille;
  TReserve* FReserve = nullptr;
  std::vector<unsigned char> FPropres;
  unsigned char* FDonnees = nullptr;
};

// Bumped in a forked child, so that no pool of random bytes drawn before the fork is used on
// both sides of it.
std::atomic<uint32_t> GenerationProcessus{0};

// The IVs' random bytes, drawn from the generator 256 IVs at a time: one call to the
// generator costs about as much as ciphering a small frame whole, and a large draw hardly more.
class TReserveVecteurs {
 public:
  TReserveVecteurs() {
    static const int inscription =
        pthread_atfork(nullptr, nullptr, [] { GenerationProcessus.fetch_add(1, std::memory_order_relaxed); });
    (void)inscription;
  }
  ~TReserveVecteurs() { EffacerMemoire(FOctets, sizeof FOctets); }
  TReserveVecteurs(const TReserveVecteurs&) = delete;
  TReserveVecteurs& operator=(const TReserveVecteurs&) = delete;

  void Tirer(TypeVecteurInitialisation& vecteur) {
    const uint32_t generation = GenerationProcessus.load(std::memory_order_relaxed);
    if (FPosition + vecteur.size() > sizeof FOctets || generation != FGeneration) {
      TSingletonCryptographieMS::GenererAleas(FOctets, sizeof FOctets);
      FPosition = 0;
      FGeneration = generation;
    }
    std::memcpy(vecteur.data(), FOctets + FPosition, vecteur.size());
    FPosition += vecteur.size();
  }

 private:
  unsigned char FOctets[4096];
  size_t FPosition = sizeof FOctets;
  uint32_t FGeneration = 0;
};

// The session ciphers of the thread, keyed by the stored key text.
class TTableChiffreursSession {
 public:
  TTableChiffreursSession() = default;
  TTableChiffreursSession(const TTableChiffreursSession&) = delete;
  TTableChiffreursSession& operator=(const TTableChiffreursSession&) = delete;
  ~TTableChiffreursSession() { Vider(); }

  TChiffreurClientServeur& Chiffreur(const TypeChaineCourte60& cle) {
    const size_t utiles = OctetsUtiles(cle);
    const auto* octets = reinterpret_cast<const uint8_t*>(&cle);
    // The frames of one connection come in runs: the last key answers without a lookup.
    if (FDerniere && FDerniere->Egale(octets, utiles)) return FDerniere->Chiffreur;
    const size_t empreinte = Empreinte(octets, utiles);
    size_t i = Chercher(empreinte, octets, utiles);
    if (FCases.empty() || !FCases[i].Entree) {
      if (FNombre >= TChiffreurClientServeur::NombreMaxSessionsParThread) Vider();
      auto entree = std::make_unique<TEntree>(octets, utiles, cle.VersString());  // may raise
      if (2 * (FNombre + 1) > FCases.size()) Agrandir();
      i = Chercher(empreinte, octets, utiles);
      FCases[i] = {empreinte, std::move(entree)};
      ++FNombre;
    }
    FDerniere = FCases[i].Entree.get();
    return FDerniere->Chiffreur;
  }

  void Oublier(const TypeChaineCourte60& cle) {
    if (FCases.empty()) return;
    const size_t utiles = OctetsUtiles(cle);
    const auto* octets = reinterpret_cast<const uint8_t*>(&cle);
    size_t i = Chercher(Empreinte(octets, utiles), octets, utiles);
    if (!FCases[i].Entree) return;
    if (FDerniere == FCases[i].Entree.get()) FDerniere = nullptr;
    FCases[i] = {};  // the cipher wipes its key, the entry its text
    --FNombre;
    // The entries after it in its run move back to where a lookup finds them without a gap.
    const size_t masque = FCases.size() - 1;
    for (size_t j = (i + 1) & masque; FCases[j].Entree; j = (j + 1) & masque) {
      const size_t origine = FCases[j].Empreinte & masque;
      if (((j - origine) & masque) >= ((j - i) & masque)) {
        FCases[i] = std::move(FCases[j]);
        FCases[j] = {};
        i = j;
      }
    }
  }

  [[nodiscard]] size_t Nombre() const { return FNombre; }

 private:
  struct TEntree {
    std::array<uint8_t, sizeof(TypeChaineCourte60)> Cle{};
    size_t Utiles;
    TChiffreurClientServeur Chiffreur;
    TEntree(const uint8_t* aOctets, size_t aUtiles, const QString& aTexte) : Utiles(aUtiles), Chiffreur(aTexte) {
      std::memcpy(Cle.data(), aOctets, aUtiles);
    }
    ~TEntree() { EffacerMemoire(Cle.data(), Cle.size()); }
    [[nodiscard]] bool Egale(const uint8_t* aOctets, size_t aUtiles) const {
      return Utiles == aUtiles && std::memcmp(Cle.data(), aOctets, aUtiles) == 0;
    }
  };
  // Open addressing with linear probing over a power-of-two number of cells, at most half
  // full: a lookup reads one or two cells and the key of the entry it finds, not a chain of
  // nodes.
  struct TCase {
    size_t Empreinte = 0;
    std::unique_ptr<TEntree> Entree;  // null: empty
  };

  // The stored length and the characters within it: equal texts give equal keys (a length
  // beyond the capacity keeps every byte, and the cipher's creation refuses it).
  static size_t OctetsUtiles(const TypeChaineCourte60& cle) {
    const uint16_t longueur = cle.FLongueur;
    return longueur <= TypeChaineCourte60::Capacite ? 2 + 2 * size_t{longueur} : sizeof cle;
  }
  static size_t Empreinte(const uint8_t* aOctets, size_t aUtiles) {
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(aOctets), aUtiles));
  }

  // The cell of the key, or the empty cell where it would go.
  [[nodiscard]] size_t Chercher(size_t aEmpreinte, const uint8_t* aOctets, size_t aUtiles) const {
    if (FCases.empty()) return 0;
    const size_t masque = FCases.size() - 1;
    size_t i = aEmpreinte & masque;
    while (FCases[i].Entree &&
           (FCases[i].Empreinte != aEmpreinte || !FCases[i].Entree->Egale(aOctets, aUtiles)))
      i = (i + 1) & masque;
    return i;
  }

  void Agrandir() {
    std::vector<TCase> anciennes(std::max<size_t>(64, 2 * FCases.size()));
    anciennes.swap(FCases);
    const size_t masque = FCases.size() - 1;
    for (TCase& c : anciennes) {
      if (!c.Entree) continue;
      size_t i = c.Empreinte & masque;
      while (FCases[i].Entree) i = (i + 1) & masque;
      FCases[i] = std::move(c);
    }
  }

  void Vider() {  // the ciphers wipe their keys, the entries their texts
    FDerniere = nullptr;
    FCases.clear();
    FNombre = 0;
  }

  std::vector<TCase> FCases;
  size_t FNombre = 0;
  TEntree* FDerniere = nullptr;  // in FCases
};

}  // namespace

void TChiffreurAES128::TLibererContexte::operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }

EExceptionChiffrement::EExceptionChiffrement(uint32_t code)
    : Exception(MessageChiffrement(code)), FCode(code) {}

// ---------------------------------------------------------------------------------------------
// TChiffreurAES128

TChiffreurAES128::TChiffreurAES128(const TypeCleAES128& cle, uint32_t mode) : FCle(cle), FMode(mode) {}

TChiffreurAES128::TChiffreurAES128(const QString& texteCle, uint32_t mode)
    : FCle(CleDepuisTexte(texteCle)), FMode(mode) {}

TChiffreurAES128::TChiffreurAES128(uint32_t mode) : FMode(mode) {
  TSingletonCryptographieMS::GenererAleas(FCle.data(), FCle.size());
}

TChiffreurAES128::~TChiffreurAES128() {  // the contexts wipe their key schedules when freed
  EffacerMemoire(FCle.data(), FCle.size());
  EffacerMemoire(FChainage.data(), FChainage.size());
}

void TChiffreurAES128::DefinirVecteurInitialisation(const TypeVecteurInitialisation& vecteur) {
  FVecteur = vecteur;
  FChainage = vecteur;
}

void TChiffreurAES128::GenererVecteurInitialisation(TypeVecteurInitialisation& vecteur) {
  thread_local TReserveVecteurs reserve;
  reserve.Tirer(vecteur);
}

EVP_CIPHER_CTX* TChiffreurAES128::Contexte(TSens sens) {
  const int i = sens == TSens::Chiffrer ? 0 : 1;
  auto& contexte = FContextes[i];
  const int chiffrer = sens == TSens::Chiffrer ? 1 : 0;
  if (FMode != ModeChiffrementECB) {
    if (!contexte) {
      // The key schedule is made here once, and the operation never ends.
      std::unique_ptr<EVP_CIPHER_CTX, TLibererContexte> nouveau(EVP_CIPHER_CTX_new());
      if (!nouveau ||
          EVP_CipherInit_ex(nouveau.get(), EVP_aes_128_cbc(), nullptr, FCle.data(), FChainage.data(), chiffrer) != 1 ||
          EVP_CIPHER_CTX_set_padding(nouveau.get(), 0) != 1)
        LeverErreurBibliotheque();
      contexte = std::move(nouveau);
      FEtats[i] = FChainage;
    }
    return contexte.get();
  }
  if (!contexte) {
    // The key schedule is made here once; later operations only start again.
    FRemplissages[i] = -1;
    contexte.reset(EVP_CIPHER_CTX_new());
    if (!contexte) LeverErreurBibliotheque();
    if (EVP_CipherInit_ex(contexte.get(), EVP_aes_128_ecb(), nullptr, FCle.data(), nullptr, chiffrer) != 1)
      LeverErreurBibliotheque();
  } else if (EVP_CipherInit_ex(contexte.get(), nullptr, nullptr, nullptr, nullptr, chiffrer) != 1) {
    LeverErreurBibliotheque();
  }
  return contexte.get();
}

// CBC runs as one cipher operation per direction for the object's life, padding off, so that
// a frame costs no new start of the context (setting an IV costs OpenSSL more than ciphering a
// small frame). The context chains from the last block it handled (FEtats); the piece must
// chain from FChainage: the first clear block is corrected by the XOR of the two, before the
// cipher for encipherment, after it for decipherment, which gives the bytes a context started
// from FChainage gives. The padding of a final piece is PKCS #7, added and checked here as
// OpenSSL adds and checks it.
bool TChiffreurAES128::ExecuterCBC(TSens sens, bool final, const unsigned char* entree, int n,
                                   unsigned char* sortie, int& ecrit) {
  ecrit = 0;
  EVP_CIPHER_CTX* ctx = Contexte(sens);
  TypeVecteurInitialisation& etat = FEtats[sens == TSens::Chiffrer ? 0 : 1];
  TypeVecteurInitialisation correction;
  for (size_t k = 0; k < correction.size(); ++k) correction[k] = FChainage[k] ^ etat[k];
  const auto corriger = [&](unsigned char* bloc) {
    for (size_t k = 0; k < correction.size(); ++k) bloc[k] ^= correction[k];
  };
  int partiel = 0;
  if (sens == TSens::Chiffrer) {
    if (n < 0 || (!final && n % 16 != 0)) throw EExceptionChiffrement(0);
    const int remplissage = final ? 16 - n % 16 : 0;
    const int total = n + remplissage;
    if (n > 0 && sortie != entree) std::memmove(sortie, entree, static_cast<size_t>(n));
    std::memset(sortie + n, remplissage, static_cast<size_t>(remplissage));
    if (total == 0) return true;
    corriger(sortie);
    if (EVP_CipherUpdate(ctx, sortie, &partiel, sortie, total) != 1 || partiel != total) LeverErreurBibliotheque();
    std::memcpy(etat.data(), sortie + total - 16, 16);
    FChainage = final ? FVecteur : etat;
    ecrit = total;
    return true;
  }
  if (n < 0 || n % 16 != 0 || (final && n == 0)) {
    if (!final) throw EExceptionChiffrement(0);
    FChainage = FVecteur;
    return false;
  }
  if (n == 0) return true;
  TypeVecteurInitialisation dernier;  // read before an in-place pass changes it
  std::memcpy(dernier.data(), entree + n - 16, 16);
  if (EVP_CipherUpdate(ctx, sortie, &partiel, entree, n) != 1 || partiel != n) LeverErreurBibliotheque();
  corriger(sortie);
  etat = dernier;
  if (!final) {
    FChainage = etat;
    ecrit = n;
    return true;
  }
  FChainage = FVecteur;
  // 1 to 16 bytes, each holding their count: a wrong key or altered data otherwise.
  const int remplissage = sortie[n - 1];
  bool bon = remplissage >= 1 && remplissage <= 16;
  for (int j = 1; bon && j <= remplissage; ++j) bon = sortie[n - j] == remplissage;
  if (!bon) return false;
  ecrit = n - remplissage;
  return true;
}

bool TChiffreurAES128::Executer(TSens sens, bool final, const unsigned char* entree, int n,
                                unsigned char* sortie, int& ecrit) {
  if (FMode != ModeChiffrementECB) return ExecuterCBC(sens, final, entree, n, sortie, ecrit);
  EVP_CIPHER_CTX* ctx = Contexte(sens);
  // ECB: no chaining. The padding setting survives a new start; it is changed only when the
  // kind of piece changes.
  int8_t& remplissage = FRemplissages[sens == TSens::Chiffrer ? 0 : 1];
  if (remplissage != (final ? 1 : 0)) {
    if (EVP_CIPHER_CTX_set_padding(ctx, final ? 1 : 0) != 1) LeverErreurBibliotheque();
    remplissage = final ? 1 : 0;
  }
  int partiel = 0, fin = 0;
  if (EVP_CipherUpdate(ctx, sortie, &partiel, entree, n) != 1) LeverErreurBibliotheque();
  if (EVP_CipherFinal_ex(ctx, sortie + partiel, &fin) != 1) {
    if (sens == TSens::Dechiffrer && final) {
      ERR_clear_error();  // bad padding: a wrong key or altered data
      return false;
    }
    LeverErreurBibliotheque();
  }
  ecrit = partiel + fin;
  return true;
}

void TChiffreurAES128::Chiffrer(const void* clair, int n, int64_t longueurAttendue, void* sortie) {
  if (n < 0 || longueurAttendue != TailleAvecPadding(n) || longueurAttendue > INT_MAX)
    throw EExceptionChiffrement(0);
  // A padded final piece comes out at exactly its padded length, so the cipher writes into
  // `sortie` itself.
  int ecrit = 0;
  Executer(TSens::Chiffrer, true, static_cast<const unsigned char*>(clair), n, static_cast<unsigned char*>(sortie),
           ecrit);
  if (ecrit != longueurAttendue) throw EExceptionChiffrement(0);
}

QByteArray TChiffreurAES128::Chiffrer(const QByteArray& clair) {
  if (clair.size() > INT_MAX - 16) throw EExceptionChiffrement(0);
  const int n = static_cast<int>(clair.size());
  QByteArray r(static_cast<qsizetype>(TailleAvecPadding(n)), Qt::Uninitialized);
  Chiffrer(clair.constData(), n, r.size(), r.data());
  return r;
}

QByteArray TChiffreurAES128::Chiffrer(const QString& texte) {
  QByteArray utf8 = texte.toUtf8();
  QByteArray r = Chiffrer(utf8);
  EffacerMemoire(utf8.data(), static_cast<size_t>(utf8.size()));
  return r;
}

bool TChiffreurAES128::TryDechiffrer(const void* chiffre, void* sortie, int& longueurClaire, int longueur) {
  longueurClaire = 0;
  if (longueur <= 0 || longueur % 16 != 0 || longueur > INT_MAX - 16) return false;
  TZoneSensible travail(static_cast<size_t>(longueur) + 16);
  int ecrit = 0;
  if (!TryDechiffrerDans(static_cast<const unsigned char*>(chiffre), longueur, travail.data(), ecrit)) return false;
  std::memcpy(sortie, travail.data(), static_cast<size_t>(ecrit));
  longueurClaire = ecrit;
  return true;
}

bool TChiffreurAES128::TryDechiffrerDans(const unsigned char* chiffre, int longueur, unsigned char* travail,
                                         int& longueurClaire) {
  longueurClaire = 0;
  if (longueur <= 0 || longueur % 16 != 0 || longueur > INT_MAX - 16) return false;
  return Executer(TSens::Dechiffrer, true, chiffre, longueur, travail, longueurClaire);
}

bool TChiffreurAES128::TryDechiffrer(const QByteArray& chiffre, QByteArray& clair) {
  if (chiffre.size() > INT_MAX - 16) return false;
  QByteArray r(chiffre.size(), Qt::Uninitialized);
  int n = 0;
  if (!TryDechiffrer(chiffre.constData(), r.data(), n, static_cast<int>(chiffre.size()))) {
    EffacerMemoire(r.data(), static_cast<size_t>(r.size()));
    return false;
  }
  r.truncate(n);
  clair = r;
  return true;
}

int TChiffreurAES128::Dechiffrer(const void* chiffre, void* sortie, int longueur) {
  int n = 0;
  if (!TryDechiffrer(chiffre, sortie, n, longueur)) throw EExceptionChiffrement(0);
  return n;
}

QByteArray TChiffreurAES128::Dechiffrer(const QByteArray& chiffre) {
  QByteArray r;
  if (!TryDechiffrer(chiffre, r)) throw EExceptionChiffrement(0);
  return r;
}

void TChiffreurAES128::BlocsEntiers(TSens sens, void* donnees, int n) {
  if (n < 0 || n % 16 != 0 || n > INT_MAX - 16) throw EExceptionChiffrement(0);
  if (n == 0) return;
  TZoneSensible travail(static_cast<size_t>(n) + 16);
  int ecrit = 0;
  Executer(sens, false, static_cast<const unsigned char*>(donnees), n, travail.data(), ecrit);
  if (ecrit != n) throw EExceptionChiffrement(0);
  std::memcpy(donnees, travail.data(), static_cast<size_t>(n));
}

void TChiffreurAES128::ChiffrerPaddingMaison(void* donnees, int n) {
  BlocsEntiers(TSens::Chiffrer, donnees, n);
}

void TChiffreurAES128::DechiffrerPaddingMaison(void* donnees, int n) {
  BlocsEntiers(TSens::Dechiffrer, donnees, n);
}

// ---------------------------------------------------------------------------------------------
// TChiffreurClientServeur

TChiffreurClientServeur::TChiffreurClientServeur(const QString& texteCle)
    : FChiffreur(texteCle, ModeChiffrementCBC) {}

TChiffreurClientServeur::TChiffreurClientServeur(const TypeLoginCrypte& login, const TypeLoginCrypte& loginEtendu)
    : FChiffreur(CleLogin(login, loginEtendu), ModeChiffrementCBC) {}

TChiffreurClientServeur::TChiffreurClientServeur(const TypeLoginCrypte& login, const TypeMotDePasseCrypte& motDePasse,
                                                 const TypeLoginCrypte& loginEtendu,
                                                 const TypeMotDePasseCrypte& motDePasseEtendu)
    : FChiffreur(CleLoginMotDePasse(login, motDePasse, loginEtendu, motDePasseEtendu), ModeChiffrementCBC) {}

QString TChiffreurClientServeur::TexteCleLogin(const QString& login, const QString& loginEtendu) {
  const TConstantesProtocole& c = ConstantesProtocole();
  return c.CleMarqueur + login + c.CleSeparateur + loginEtendu + c.CleMarqueur;
}

QString TChiffreurClientServeur::TexteCleLoginMotDePasse(const QString& login, const QString& motDePasse,
                                                         const QString& loginEtendu,
                                                         const QString& motDePasseEtendu) {
  const TConstantesProtocole& c = ConstantesProtocole();
  return c.CleMarqueur + login + c.CleSeparateurMotDePasse + motDePasse + c.CleSeparateur + loginEtendu +
         c.CleSeparateurMotDePasse + motDePasseEtendu + c.CleMarqueur;
}

int TChiffreurClientServeur::TailleApresDechiffrement(const void* bloc, int64_t longueur) {
  if (longueur < TailleEntete) throw EExceptionChiffrement(0);
  const auto* p = static_cast<const unsigned char*>(bloc);
  const int32_t total = qFromLittleEndian<int32_t>(p + 32);
  const int32_t clair = qFromLittleEndian<int32_t>(p + 36);
  // A negative clear length is refused: (-1 | 15) + 1 + 40 would pass for a 40-byte block.
  if (clair < 0 || total != longueur || TailleApresChiffrement(clair) != longueur)
    throw EExceptionChiffrement(0);
  return clair;
}

void TChiffreurClientServeur::Chiffrer(const void* clair, int n, int64_t longueurAttendue, void* sortie) {
  if (n < 0 || longueurAttendue != TailleApresChiffrement(n) || longueurAttendue > INT32_MAX)
    throw EExceptionChiffrement(0);
  TypeVecteurInitialisation iv;
  if (FGenerateurVecteur)
    FGenerateurVecteur(iv);
  else
    TChiffreurAES128::GenererVecteurInitialisation(iv);
  auto* p = static_cast<unsigned char*>(sortie);
  const TypeDigestMD5 digest = CalculerMD5Tampon(clair, n);
  std::memcpy(p, iv.data(), 16);
  std::memcpy(p + 16, digest.data(), 16);
  qToLittleEndian<int32_t>(static_cast<int32_t>(longueurAttendue), p + 32);
  qToLittleEndian<int32_t>(n, p + 36);
  FChiffreur.DefinirVecteurInitialisation(iv);
  FChiffreur.Chiffrer(clair, n, TChiffreurAES128::TailleAvecPadding(n), p + TailleEntete);
}

QByteArray TChiffreurClientServeur::Chiffrer(const QByteArray& clair) {
  if (clair.size() > INT32_MAX - 64) throw EExceptionChiffrement(0);
  const int n = static_cast<int>(clair.size());
  QByteArray r(static_cast<qsizetype>(TailleApresChiffrement(n)), Qt::Uninitialized);
  Chiffrer(clair.constData(), n, r.size(), r.data());
  return r;
}

bool TChiffreurClientServeur::TryDechiffrer(const void* bloc, int longueur, int longueurClaireAttendue,
                                            void* sortie) {
  if (TailleApresDechiffrement(bloc, longueur) != longueurClaireAttendue) throw EExceptionChiffrement(0);
  // `sortie` receives only data whose MD5 matched.
  return TryDechiffrer(bloc, longueur, [sortie](const char* clair, int n) {
    std::memcpy(sortie, clair, static_cast<size_t>(n));
  });
}

bool TChiffreurClientServeur::TryDechiffrer(const void* bloc, int longueur,
                                            const std::function<void(const char*, int)>& lecteur) {
  const int attendu = TailleApresDechiffrement(bloc, longueur);
  const auto* p = static_cast<const unsigned char*>(bloc);
  TypeVecteurInitialisation iv;
  std::memcpy(iv.data(), p, 16);
  FChiffreur.DefinirVecteurInitialisation(iv);
  const int chiffre = longueur - TailleEntete;
  TZoneSensible travail(static_cast<size_t>(chiffre) + 16);
  int n = 0;
  if (!FChiffreur.TryDechiffrerDans(p + TailleEntete, chiffre, travail.data(), n) || n != attendu) return false;
  const TypeDigestMD5 digest = CalculerMD5Tampon(travail.data(), n);
  if (!MemoireEgaleTempsConstant(digest.data(), p + 16, 16)) return false;
  lecteur(reinterpret_cast<const char*>(travail.data()), n);
  return true;
}

bool TChiffreurClientServeur::TryDechiffrer(const QByteArray& bloc, QByteArray& clair) {
  if (bloc.size() > INT32_MAX) throw EExceptionChiffrement(0);
  const int n = TailleApresDechiffrement(bloc);
  QByteArray r(n, Qt::Uninitialized);
  if (!TryDechiffrer(bloc.constData(), static_cast<int>(bloc.size()), n, r.data())) return false;
  clair = r;
  return true;
}

void TChiffreurClientServeur::Dechiffrer(const void* bloc, int longueur, int longueurClaireAttendue,
                                         void* sortie) {
  if (!TryDechiffrer(bloc, longueur, longueurClaireAttendue, sortie)) throw EExceptionChiffrement(0);
}

QByteArray TChiffreurClientServeur::Dechiffrer(const QByteArray& bloc) {
  QByteArray r;
  if (!TryDechiffrer(bloc, r)) throw EExceptionChiffrement(0);
  return r;
}

namespace {

TTableChiffreursSession& TableSessions() {
  thread_local TTableChiffreursSession table;
  return table;
}

}  // namespace

TChiffreurClientServeur& ChiffreurSession(const TypeChaineCourte60& cle) { return TableSessions().Chiffreur(cle); }

void OublierChiffreurSession(const TypeChaineCourte60& cle) { TableSessions().Oublier(cle); }

size_t NombreChiffreursSession() { return TableSessions().Nombre(); }
