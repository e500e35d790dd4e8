#pragma once
// TJournalEvenementsHTML: the event journal file "Journal.log", an HTML page that a web
// browser shows as a filterable, sortable table of events, in the folder
// "JournalEvenements" under the per-user data folder.
//
// The file starts with the page template and receives one line per entry. Above TailleMax
// bytes it is renamed to "Backup_dd_mm_yy__hh_mm_ss_zzz.log" (never copied: a failed
// rename leaves the journal as it is) and started again; at most NombreSauvegardesMax
// backups are kept. Several processes may write one journal: entries are appended, and a
// writer whose file was rotated or removed by another opens the new one. Every failure is
// swallowed: a journal never stops its caller. Main thread only.

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TCategorie {
 public:
  QString FIdent;
  QString FNom;  // the name shown in the journal
  QString FDescription;
  bool FObligatoire = false;
  int32_t FNiveauActivation = 0;  // entries whose level is at most this one are written
  int32_t FNiveauActivationMax = 0;
};

class TJournalEvenementsHTML : public TObjetInterfacable, public virtual IJournalEvenementsFichier {
 public:
  // Empty arguments mean: the per-user data folder, "JournalEvenements", "Journal".
  TJournalEvenementsHTML(const QString& dossier = {}, const QString& sousDossier = {},
                         const QString& nomFichier = {});
  ~TJournalEvenementsHTML() override;
  KR_INTERFACES(TObjetInterfacable, IJournalEvenements, IJournalEvenementsFichier)

  void AjouterEvenement(const QString& categorie, const QString& genre, const QString& titre,
                        const QString& detail, int niveau) override;
  void DeclarerCategorie(const QString& ident, const QString& nom, const QString& description,
                         bool obligatoire, int niveauMax, int niveau) override;
  // Copies the journal into a private temporary folder made for it and opens the copy.
  void Afficher() override;
  bool SetNiveauActivation(const QString& categorie, int niveau) override;

  QString GetNomFichier() override;
  QIODevice* GetFlux() override;
  int GetNombreSauvegardesMax() override { return FNombreSauvegardesMax; }
  void SetNombreSauvegardesMax(int nombre) override { FNombreSauvegardesMax = nombre; }

  [[nodiscard]] const QString& Dossier() const { return FDossier; }
  [[nodiscard]] qint64 TailleMax() const { return FTailleMax; }
  void DefinirTailleMax(qint64 taille) { FTailleMax = taille; }

  // A value of an entry line, as the content of a JavaScript string between double quotes, safe
  // inside a <SCRIPT> element: backslash, quotes, line breaks (CR LF as one "\n"), every other
  // control character (U+0000-U+001F, U+007F), "<", ">" and U+2028/U+2029 escaped. The page
  // inserts the values as text, never as markup.
  [[nodiscard]] static QString Echapper(const QString& texte);

 private:
  bool PreparerFichier();
  bool Ouvrir();
  void EcrireLigne(const QString& ligne);
  [[nodiscard]] QString Ligne(const QString& nomCategorie, const QString& genre, const QString& titre,
                              const QString& detail, const QDateTime& instant) const;
  void Tourner(const QDateTime& instant);
  void SupprimerSauvegardeLaPlusAncienne();

  QString FDossier;
  QString FNomFichier = QStringLiteral("Journal");
  QString FExtension = QStringLiteral(".log");
  QString FPrefixeSauvegarde = QStringLiteral("Backup");
  QString FDossierTemporaire;
  qint64 FTailleMax = 1000000;
  int FNombreSauvegardesMax = 10;
  QMap<QString, TCategorie> FCategories;
  std::unique_ptr<QFile> FFichier;  // open from the first entry to the journal's end
  QStringList FCopiesAffichees;  // private folders made by Afficher, removed at the end
};
