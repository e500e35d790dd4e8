#include "relay/MessagesRelais.h"

#include "foundation/application/ApplicationCorvane.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(MessagesRelais_RS_TitreJournal, "Message");

namespace {

std::function<bool()>& DetectionService() {
  static std::function<bool()> detection;
  return detection;
}

}  // namespace

bool RelaisEnService() {
  if (DetectionService()) return DetectionService()();
  return TApplicationCorvane::InstanceEnregistree() && TApplicationCorvane::InstanceApplication().EstServiceNT();
}

void DefinirDetectionServiceRelais(std::function<bool()> detection) { DetectionService() = std::move(detection); }

void JournaliserRelais(const QString& categorie, const QString& priorite, const QString& titre, const QString& texte) {
  if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(categorie, priorite, titre.isEmpty() ? LoadResString(MessagesRelais_RS_TitreJournal) : titre,
                               texte, 1);
}

void AfficherMessageRelais(const QString& texte, const QString& titre, TypeGenreMessage genre,
                           const QString& categorie, bool avecDelai, const QString& priorite) {
  const bool service = RelaisEnService();
  if (service)
    JournaliserRelais(categorie, priorite.isEmpty() ? LoadResString(I_JournalEvenements_RS_PrioriteWarning) : priorite,
                      titre, texte);
  if (service || avecDelai)
    AfficherMessageAvecDelai(texte, titre, DelaiMessageRelais, genre, BM_Ok);
  else
    (void)AfficherMessage(true, texte, titre, genre, BM_Ok);
}
