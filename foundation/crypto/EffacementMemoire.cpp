#include "foundation/crypto/EffacementMemoire.h"

#include <openssl/crypto.h>

void EffacerMemoire(void* p, size_t n) {
  if (p && n > 0) OPENSSL_cleanse(p, n);
}

void EffacerTexte(QString& texte) {
  if (texte.isDetached() && !texte.isEmpty())
    EffacerMemoire(const_cast<QChar*>(texte.constData()), static_cast<size_t>(texte.size()) * sizeof(QChar));
  texte.clear();
}

bool MemoireEgaleTempsConstant(const void* a, const void* b, size_t n) {
  return n == 0 || CRYPTO_memcmp(a, b, n) == 0;
}
