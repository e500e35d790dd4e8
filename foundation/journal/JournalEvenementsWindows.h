#pragma once
// TJournalEvenementsWindows: the system journal. On Linux its entries go to syslog through
// TEventLogger: "Informations" as info, "Avertissement" as warning, security successes and
// failures to the authpriv facility (notice and warning), anything else as an error. The
// message is the category identifier, the title and the detail, one per line. Categories
// are numbered (1 to 8 known from the start, then 9 onwards as they are declared); syslog
// has no place for the number, so it is kept for the record only.

#include <QMap>
#include <QString>

#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "platform/EcrivainSyslog.h"

class TEventLogger {
 public:
  // Event types of the journal's entries.
  enum : int {
    TypeErreur = 1,
    TypeAvertissement = 2,
    TypeInformation = 4,
    TypeSuccesSecurite = 8,
    TypeEchecSecurite = 16
  };

  explicit TEventLogger(const QString& nomSource);
  TEventLogger(const TEventLogger&) = delete;
  TEventLogger& operator=(const TEventLogger&) = delete;

  void LogMessage(const QString& message, int typeEvenement, int categorie, int identifiant);
  void EcrireMessageErreur(const QString& message, int identifiant, int categorie);
  void EcrireMessageAvertissement(const QString& message, int identifiant, int categorie);
  void EcrireMessageInformation(const QString& message, int identifiant, int categorie);
  void EcrireMessageSuccesSecurite(const QString& message, int identifiant, int categorie);
  void EcrireMessageEchecSecurite(const QString& message, int identifiant, int categorie);

  [[nodiscard]] const QString& NomSource() const { return FNomSource; }
  TEcrivainSyslog& Ecrivain() { return FEcrivain; }

 private:
  QString FNomSource;
  TEcrivainSyslog FEcrivain;
};

class TJournalEvenementsWindows : public TObjetInterfacable, public virtual IJournalEvenements {
 public:
  TJournalEvenementsWindows();
  KR_INTERFACES(TObjetInterfacable, IJournalEvenements)

  // The level is not used: every entry is written.
  void AjouterEvenement(const QString& categorie, const QString& genre, const QString& titre,
                        const QString& detail, int niveau) override;
  void DeclarerCategorie(const QString& ident, const QString& nom, const QString& description,
                         bool obligatoire, int niveauMax, int niveau) override;
  // The system journal has no viewer of ours (journalctl shows it): does nothing.
  void Afficher() override {}
  bool SetNiveauActivation(const QString&, int) override { return true; }

  // The category's number, 0 for a category the journal does not know.
  [[nodiscard]] int NumeroCategorie(const QString& categorie) const {
    return static_cast<int>(FCategories.value(categorie));
  }
  // The event type an entry of that kind gets.
  [[nodiscard]] static int TypeEvenement(const QString& genre);
  TEventLogger& Logger() { return FLogger; }

 private:
  QMap<QString, quint32> FCategories;
  quint32 FNombreCategories = 0;
  TEventLogger FLogger;
};
