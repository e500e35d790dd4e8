#pragma once
// The event journals: interfaces, kinds of entry and the categories known from the start.
//
// One entry call on IJournauxEvenements goes to every enabled journal: position 0 the HTML
// journal file, position 1 the system journal (syslog). Main thread only.

#include <QIODevice>
#include <QString>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/ResourceStrings.h"

// Kinds of entry: the kind argument is one of these texts.
KR_RESOURCESTRING(I_JournalEvenements_RS_PrioriteInfo, "Informations");
KR_RESOURCESTRING(I_JournalEvenements_RS_PrioriteWarning, "Avertissement");
KR_RESOURCESTRING(I_JournalEvenements_RS_PrioriteSuccesSecurite, "SuccesSecurite");
KR_RESOURCESTRING(I_JournalEvenements_RS_PrioriteEchecSecurite, "EchecSecurite");
KR_RESOURCESTRING(I_JournalEvenements_RS_PrioriteErreur, "Anomalie");

// Categories the system journal knows from the start, numbered 1 to 8 in this order.
KR_RESOURCESTRING(ConstJournalEvenements_RS_IdDivers, "Divers");
KR_RESOURCESTRING(ConstJournalEvenements_RS_IdBase, "Base");
KR_RESOURCESTRING(ConstJournalEvenements_RS_IdArchivage, "Archivage");
KR_RESOURCESTRING(ConstJournalEvenements_RS_IdSauvegarde, "Sauvegarde");
KR_RESOURCESTRING(ConstJournalEvenements_RS_IdAnalyse, "Analyse");
KR_RESOURCESTRING(ConstJournalEvenements_RS_IdTacheDeFond, "TacheDeFond");
KR_RESOURCESTRING(ConstJournalEvenements_RS_IdAntivirus, "AntiVirus");
KR_RESOURCESTRING(ConstJournalEvenements_RS_IdExport, "Export");

// The category every HTML journal declares at creation.
inline const QString CategorieJournalInterne = QStringLiteral("Interne");

class IJournalEvenements : public virtual IInterface {
 public:
  KR_INTERFACE("{BE4C30A3-9420-45EA-9283-8518D5A630CE}");
  virtual void AjouterEvenement(const QString& categorie, const QString& genre, const QString& titre,
                                const QString& detail, int niveau) = 0;
  virtual void DeclarerCategorie(const QString& ident, const QString& nom, const QString& description,
                                 bool obligatoire, int niveauMax, int niveau) = 0;
  // Shows the journal to the user.
  virtual void Afficher() = 0;
  // False when the category is not declared.
  virtual bool SetNiveauActivation(const QString& categorie, int niveau) = 0;
};

class IJournalEvenementsFichier : public virtual IJournalEvenements {
 public:
  KR_INTERFACE("{EA277627-289A-4434-93DA-8AB7513BAA7A}");
  // The journal file's full path.
  virtual QString GetNomFichier() = 0;
  // The open journal file, null when not open. Owned by the journal.
  virtual QIODevice* GetFlux() = 0;
  virtual int GetNombreSauvegardesMax() = 0;
  virtual void SetNombreSauvegardesMax(int nombre) = 0;
};

class IJournauxEvenements : public virtual IInterface {
 public:
  KR_INTERFACE("{1BDF5D05-4FA1-4F53-8A36-8E61D8EABA88}");
  // Creates the two journals with their default settings.
  virtual void Preparer() = 0;
  // To every enabled journal.
  virtual void AjouterEvenement(const QString& categorie, const QString& genre, const QString& titre,
                                const QString& detail, int niveau) = 0;
  // To every journal, enabled or not.
  virtual void DeclarerCategorie(const QString& ident, const QString& nom, const QString& description,
                                 bool obligatoire, int niveauMax, int niveau) = 0;
  virtual void SetNiveauActivation(const QString& categorie, int niveau) = 0;
  virtual void SetJournalActif(int position, bool actif) = 0;
  // Null when that journal is not created.
  virtual IPtr<IJournalEvenements> GetJournal(int position) = 0;
  // Empty when that journal is not a file journal.
  virtual QString GetNomFichier(int position) = 0;
  virtual QIODevice* GetFlux(int position) = 0;
  virtual void Afficher(int position) = 0;
};

inline IPtr<IJournauxEvenements> GetJournauxEvenements() { return GetExtensionAs<IJournauxEvenements>(); }
