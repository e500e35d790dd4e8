#pragma once
// For the life of the object, the message boxes asked through AfficherMessage are not shown:
// their texts are written down and each gets the next answer of the list (6, "&Oui", once the
// list is used up). The routine in force before comes back afterwards.

#include <QList>
#include <QStringList>
#include <functional>

#include "foundation/application/KrMessagesAvecDelai.h"

class TReponsesMessages {
 public:
  explicit TReponsesMessages(QList<int> reponses = {}) : FAvant(CrochetAfficherMessage) {
    Courant() = this;
    FReponses = std::move(reponses);
    CrochetAfficherMessage = [](bool, const QString& texte, const QString&, TypeGenreMessage, TypeBoutonsMessage,
                                QObject*, int32_t, int32_t, int32_t, bool) {
      TReponsesMessages* r = Courant();
      r->Textes.append(texte);
      if (r->Pendant) r->Pendant();
      return r->FReponses.isEmpty() ? 6 : r->FReponses.takeFirst();
    };
  }
  ~TReponsesMessages() {
    CrochetAfficherMessage = FAvant;
    Courant() = nullptr;
  }
  TReponsesMessages(const TReponsesMessages&) = delete;
  TReponsesMessages& operator=(const TReponsesMessages&) = delete;

  QStringList Textes;
  // Runs while each box is "open", before it answers.
  std::function<void()> Pendant;

 private:
  static TReponsesMessages*& Courant() {
    static TReponsesMessages* courant = nullptr;
    return courant;
  }
  TypeAfficherMessage FAvant;
  QList<int> FReponses;
};
