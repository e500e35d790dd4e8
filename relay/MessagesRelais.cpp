/*
 * Routes the relay's messages to a box, the journal or standard error. AfficherMessageRelais asks
 * RelaisEnService once, journals through JournaliserRelais when running as a service, then picks
 * the box. AnnoncerRelais opens no box and journals in both modes.
 */
#include "relay/MessagesRelais.h"

#include <cstdio>

#include "foundation/application/ApplicationCorvane.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/ResourceStrings.h"
#include "platform/TexteTerminal.h"

KR_RESOURCESTRING(MessagesRelais_RS_TitreJournal, "Message");
KR_RESOURCESTRING(MessagesRelais_RS_TitreEtat, "État du relais");

namespace {

// A function-local static is built on first use, so the replacement can be set even during static
// initialisation elsewhere.
std::function<bool()>& DetectionService() {
  static std::function<bool()> detection;
  return detection;
}

}  // namespace

bool RelaisEnService() {
  if (DetectionService()) return DetectionService()();
  // InstanceApplication is reached only once an application is registered.
  return TApplicationCorvane::InstanceEnregistree() && TApplicationCorvane::InstanceApplication().EstServiceNT();
}

void DefinirDetectionServiceRelais(std::function<bool()> detection) { DetectionService() = std::move(detection); }

void AnnoncerRelais(const QString& texte) {
  const QByteArray ligne = FinsDeLigneTerminal(texte + u'\n').toLocal8Bit();
  std::fwrite(ligne.constData(), 1, static_cast<size_t>(ligne.size()), stderr);
  std::fflush(stderr);
  JournaliserRelais(CategorieJournalBase, LoadResString(I_JournalEvenements_RS_PrioriteInfo),
                    LoadResString(MessagesRelais_RS_TitreEtat), texte);
}

void JournaliserRelais(const QString& categorie, const QString& priorite, const QString& titre, const QString& texte) {
  // An empty title becomes "Message".
  if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(categorie, priorite, titre.isEmpty() ? LoadResString(MessagesRelais_RS_TitreJournal) : titre,
                               texte, 1);
}

void AfficherMessageRelais(const QString& texte, const QString& titre, TypeGenreMessage genre,
                           const QString& categorie, bool avecDelai, const QString& priorite) {
  const bool service = RelaisEnService();
  // Journalled before the box opens, so the record does not wait for it to close.
  if (service)
    JournaliserRelais(categorie, priorite.isEmpty() ? LoadResString(I_JournalEvenements_RS_PrioriteWarning) : priorite,
                      titre, texte);
  if (service || avecDelai)
    AfficherMessageAvecDelai(texte, titre, DelaiMessageRelais, genre, BM_Ok);
  else
    (void)AfficherMessage(true, texte, titre, genre, BM_Ok);
}
