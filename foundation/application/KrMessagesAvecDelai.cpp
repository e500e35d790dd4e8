/*
 * Routes each message to a replaceable routine, installing a default that writes to the standard
 * error stream when the hook is still null. The entry points count the modal boxes asked for and,
 * through a scoped object, the calls in progress; BoiteMessageOuverte falls back on the second
 * count when no test of open boxes is installed. This shared state has no lock, so it belongs to
 * the main thread.
 */
#include "foundation/application/KrMessagesAvecDelai.h"

#include <cstdio>

#include "platform/TexteTerminal.h"

TypeAfficherMessage CrochetAfficherMessage = nullptr;
TypeAfficherMessageAvecDelai CrochetAfficherMessageAvecDelai = nullptr;
TypeBoiteMessageOuverte CrochetBoiteMessageOuverte = nullptr;

namespace {

// Calls of the entry points in progress (main thread only).
int gAppelsEnCours = 0;

// Scoped so that the count goes down on every way out, an exception included. It is a count and
// not a flag because a box that runs the event loop can lead to another call before the first
// returns.
struct TAppelEnCours {
  TAppelEnCours() { ++gAppelsEnCours; }
  ~TAppelEnCours() { --gAppelsEnCours; }
  // A copy would skip the counting constructor but still decrement when destroyed.
  TAppelEnCours(const TAppelEnCours&) = delete;
  TAppelEnCours& operator=(const TAppelEnCours&) = delete;
};

uint64_t gMessagesModauxDemandes = 0;

void EcrireSurErreurStandard(const QString& titre, const QString& texte) {
  QString ligne = titre.isEmpty() ? texte : titre + QStringLiteral(" : ") + texte;
  ligne += u'\n';
  const QByteArray octets = FinsDeLigneTerminal(ligne).toUtf8();
  std::fwrite(octets.constData(), 1, static_cast<size_t>(octets.size()), stderr);
  std::fflush(stderr);
}

}  // namespace

int ResultatMessageNonAffiche(TypeGenreMessage Genre) {
  return (Genre == GB_InformationOk || Genre == GB_MonsieurFiche) ? MR_Ok : MR_Yes;
}

int AfficherMessageParDefaut(bool Afficher, const QString& Texte, const QString& Titre,
                             TypeGenreMessage Genre, TypeBoutonsMessage, QObject*, int32_t, int32_t, int32_t,
                             bool) {
  if (Afficher) EcrireSurErreurStandard(Titre, Texte);
  return ResultatMessageNonAffiche(Genre);
}

void AfficherMessageAvecDelaiParDefaut(const QString& Texte, const QString& Titre, uint32_t, TypeGenreMessage,
                                       TypeBoutonsMessage, int32_t, bool) {
  EcrireSurErreurStandard(Titre, Texte);
}

int AfficherMessage(bool Afficher, const QString& Texte, const QString& Titre, TypeGenreMessage Genre,
                    TypeBoutonsMessage Boutons, QObject* Controle, int32_t Reserve1, int32_t Reserve2,
                    int32_t Reserve3, bool Modal) {
  if (!CrochetAfficherMessage) CrochetAfficherMessage = &AfficherMessageParDefaut;
  // Counted before the hook runs, so the number has already moved while the box is open. With
  // Afficher false no box is asked for and the count stays still.
  if (Afficher && Modal) ++gMessagesModauxDemandes;
  const TAppelEnCours appel;
  return CrochetAfficherMessage(Afficher, Texte, Titre, Genre, Boutons, Controle, Reserve1, Reserve2,
                                Reserve3, Modal);
}

void AfficherMessageAvecDelai(const QString& Texte, const QString& Titre, uint32_t Delai,
                              TypeGenreMessage Genre, TypeBoutonsMessage Boutons, int32_t Reserve,
                              bool Modal) {
  if (!CrochetAfficherMessageAvecDelai) CrochetAfficherMessageAvecDelai = &AfficherMessageAvecDelaiParDefaut;
  if (Modal) ++gMessagesModauxDemandes;
  const TAppelEnCours appel;
  CrochetAfficherMessageAvecDelai(Texte, Titre, Delai, Genre, Boutons, Reserve, Modal);
}

uint64_t NombreMessagesModauxDemandes() { return gMessagesModauxDemandes; }

bool BoiteMessageOuverte() {
  if (CrochetBoiteMessageOuverte) return CrochetBoiteMessageOuverte();
  return gAppelsEnCours > 0;
}
