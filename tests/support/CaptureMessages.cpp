/*
 * Swaps the global message hook for a function that records each box instead of showing it. That
 * function has no object to write to, so the captures sit in one static list, emptied at both ends
 * of an object's life: keep a single object alive at a time.
 */
#include "support/CaptureMessages.h"

#include "foundation/application/KrMessagesAvecDelai.h"

namespace {

QList<TCaptureMessagesAvecDelai::TMessage>& Captures() {
  static QList<TCaptureMessagesAvecDelai::TMessage> captures;
  return captures;
}

void Capturer(const QString& Texte, const QString& Titre, uint32_t Delai, TypeGenreMessage Genre, TypeBoutonsMessage,
              int32_t, bool Modal) {
  Captures().append({Texte, Delai, Titre, Genre, Modal});
}

}  // namespace

TCaptureMessagesAvecDelai::TCaptureMessagesAvecDelai()
    : FAvant(reinterpret_cast<void*>(CrochetAfficherMessageAvecDelai)) {
  Captures().clear();
  CrochetAfficherMessageAvecDelai = &Capturer;
}

TCaptureMessagesAvecDelai::~TCaptureMessagesAvecDelai() {
  CrochetAfficherMessageAvecDelai = reinterpret_cast<TypeAfficherMessageAvecDelai>(FAvant);
  Captures().clear();
}

const QList<TCaptureMessagesAvecDelai::TMessage>& TCaptureMessagesAvecDelai::Messages() const { return Captures(); }
