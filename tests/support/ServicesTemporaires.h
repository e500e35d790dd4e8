#pragma once
// The systemd layer of the service installation pointed at a temporary folder for the life
// of the object: unit folder, credential folder, the service account "daemon" (present on every Debian
// system), a recording systemctl runner and a wait that only records. Restores the real ones at the end.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "platform/ExecuteurCommandes.h"

// Records every command and answers from a table: the first answer whose key is a prefix of
// the arguments joined by spaces, else success with no output.
class TExecuteurEnregistreur : public IExecuteurCommandes {
 public:
  TResultatCommande Executer(const QString& programme, const QStringList& arguments) override;
  void Repondre(const QString& prefixe, const TResultatCommande& resultat) {
    FReponses.append({prefixe, resultat});
  }
  QList<QStringList> Appels;  // program first, then its arguments

 private:
  QList<QPair<QString, TResultatCommande>> FReponses;
};

class TServicesTemporaires {
 public:
  TServicesTemporaires();
  ~TServicesTemporaires();
  TServicesTemporaires(const TServicesTemporaires&) = delete;
  TServicesTemporaires& operator=(const TServicesTemporaires&) = delete;

  [[nodiscard]] QString DossierUnites() const { return FDossier.path() + QStringLiteral("/unites"); }
  [[nodiscard]] QString DossierCredentials() const { return FDossier.path() + QStringLiteral("/credstore"); }

  std::shared_ptr<TExecuteurEnregistreur> Executeur = std::make_shared<TExecuteurEnregistreur>();
  QList<int> Attentes;  // waits asked, in milliseconds

 private:
  QTemporaryDir FDossier;
};
