#include "foundation/crypto/EffacementMemoire.h"

#include <openssl/crypto.h>
#include <string.h>

// glibc's explicit_bzero: the vectorised memset behind a barrier the compiler keeps (OpenSSL's
// cleanse wipes a byte at a time).
void EffacerMemoire(void* p, size_t n) {
  if (p && n > 0) explicit_bzero(p, n);
}

void EffacerTexte(QString& texte) {
  if (texte.isDetached() && !texte.isEmpty())
    EffacerMemoire(const_cast<QChar*>(texte.constData()), static_cast<size_t>(texte.size()) * sizeof(QChar));
  texte.clear();
}

bool MemoireEgaleTempsConstant(const void* a, const void* b, size_t n) {
  return n == 0 || CRYPTO_memcmp(a, b, n) == 0;
}
