/*
 * Turns each journal entry into one syslog message. TJournalEvenementsWindows builds the text and
 * derives an event type from the kind, then hands both to its TEventLogger, which picks the
 * facility and severity for the writer it owns. An entry from an undeclared category is still
 * written, with number 0.
 */
#include "foundation/journal/JournalEvenementsWindows.h"

#include "foundation/application/ContexteApplication.h"
#include "foundation/time/Horloge.h"

TEventLogger::TEventLogger(const QString& nomSource)
    : FNomSource(nomSource), FEcrivain(nomSource.trimmed()) {
  FEcrivain.DefinirHorloge([] { return Maintenant(); });
}

void TEventLogger::LogMessage(const QString& message, int typeEvenement, int /*categorie*/,
                              int /*identifiant*/) {
  // The types are compared as whole values, not as bit flags: 2 gives a user warning, while 6 (2 +
  // 4) matches no case and falls to default, where TypeErreur also lands, as a user error.
  switch (typeEvenement) {
    case TypeInformation:
      FEcrivain.Ecrire(TEcrivainSyslog::FaciliteUtilisateur, TEcrivainSyslog::GraviteInformation, message);
      break;
    case TypeAvertissement:
      FEcrivain.Ecrire(TEcrivainSyslog::FaciliteUtilisateur, TEcrivainSyslog::GraviteAvertissement, message);
      break;
    case TypeSuccesSecurite:
      FEcrivain.Ecrire(TEcrivainSyslog::FaciliteAuthPriv, TEcrivainSyslog::GraviteNotice, message);
      break;
    case TypeEchecSecurite:
      FEcrivain.Ecrire(TEcrivainSyslog::FaciliteAuthPriv, TEcrivainSyslog::GraviteAvertissement, message);
      break;
    default:
      FEcrivain.Ecrire(TEcrivainSyslog::FaciliteUtilisateur, TEcrivainSyslog::GraviteErreur, message);
      break;
  }
}

// This method and its four siblings take the identifier before the category, while LogMessage
// wants the category first; both are int, so a swapped pair would compile unnoticed.
void TEventLogger::EcrireMessageErreur(const QString& message, int identifiant, int categorie) {
  LogMessage(message, TypeErreur, categorie, identifiant);
}
void TEventLogger::EcrireMessageAvertissement(const QString& message, int identifiant, int categorie) {
  LogMessage(message, TypeAvertissement, categorie, identifiant);
}
void TEventLogger::EcrireMessageInformation(const QString& message, int identifiant, int categorie) {
  LogMessage(message, TypeInformation, categorie, identifiant);
}
void TEventLogger::EcrireMessageSuccesSecurite(const QString& message, int identifiant, int categorie) {
  LogMessage(message, TypeSuccesSecurite, categorie, identifiant);
}
void TEventLogger::EcrireMessageEchecSecurite(const QString& message, int identifiant, int categorie) {
  LogMessage(message, TypeEchecSecurite, categorie, identifiant);
}

TJournalEvenementsWindows::TJournalEvenementsWindows()
    : TObjetInterfacable(true), FLogger(NomExecutableApplication()) {
  const TResourceString* categories[] = {
      &ConstJournalEvenements_RS_IdDivers,    &ConstJournalEvenements_RS_IdBase,
      &ConstJournalEvenements_RS_IdArchivage, &ConstJournalEvenements_RS_IdSauvegarde,
      &ConstJournalEvenements_RS_IdAnalyse,   &ConstJournalEvenements_RS_IdTacheDeFond,
      &ConstJournalEvenements_RS_IdAntivirus, &ConstJournalEvenements_RS_IdExport};
  // Pre-increment numbers the list from 1 in the order above, which leaves 0 free for
  // NumeroCategorie to mean unknown; reordering the list renumbers the categories.
  for (const TResourceString* c : categories) FCategories.insert(LoadResString(*c), ++FNombreCategories);
}

// Kinds are matched by exact text against the resource strings, so a kind in another letter case
// becomes TypeErreur.
int TJournalEvenementsWindows::TypeEvenement(const QString& genre) {
  if (genre == LoadResString(I_JournalEvenements_RS_PrioriteInfo)) return TEventLogger::TypeInformation;
  if (genre == LoadResString(I_JournalEvenements_RS_PrioriteWarning)) return TEventLogger::TypeAvertissement;
  if (genre == LoadResString(I_JournalEvenements_RS_PrioriteSuccesSecurite))
    return TEventLogger::TypeSuccesSecurite;
  if (genre == LoadResString(I_JournalEvenements_RS_PrioriteEchecSecurite))
    return TEventLogger::TypeEchecSecurite;
  return TEventLogger::TypeErreur;
}

void TJournalEvenementsWindows::AjouterEvenement(const QString& categorie, const QString& genre,
                                                 const QString& titre, const QString& detail,
                                                 int /*niveau*/) {
  const QString message = categorie + u'\n' + titre + u'\n' + detail;
  // The number travels as the identifier, with 0 as category; LogMessage ignores both.
  FLogger.LogMessage(message, TypeEvenement(genre), 0, NumeroCategorie(categorie));
}

void TJournalEvenementsWindows::DeclarerCategorie(const QString& ident, const QString& nom, const QString&,
                                                  bool, int, int) {
  // The contains test comes before the increment, so declaring an identifier twice keeps its first
  // number and uses up none. An empty name registers nothing.
  if (!nom.isEmpty() && !FCategories.contains(ident)) FCategories.insert(ident, ++FNombreCategories);
}
