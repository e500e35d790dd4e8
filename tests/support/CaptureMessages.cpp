#include "support/CaptureMessages.h"

#include "foundation/application/KrMessagesAvecDelai.h"

namespace {

QList<TCaptureMessagesAvecDelai::TMessage>& Captures() {
  static QList<TCaptureMessagesAvecDelai::TMessage> captures;
  return captures;
}

void Capturer(const QString& Texte, const QString&, uint32_t Delai, TypeGenreMessage, TypeBoutonsMessage, int32_t,
              bool) {
  Captures().append({Texte, Delai});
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
