#pragma once
// The publishers of a base: its parameter changes under "PARAMBASE" and its table changes under
// "XICS". Nothing is published while the base is in simulation.

#include <QHash>
#include <QString>
#include <cstdint>

#include "objectmodel/tables/PublisherStd.h"

class TBaseXi;
class TXiClientServeur_;
enum TypeOperationArticle : uint8_t;

class TPublisherParametresBase : public TPublisherStd {
 public:
  // "PARAMBASE", the parameters' class name, then, when the operation is not 0, its word
  // followed by the parameter name when one is given.
  [[nodiscard]] static QStringList CheminParametreBase(const QString& classeParametres, TypeOperation operation,
                                                       const QString& nomParametre);
  void NotifierParametreBase(const QString& classeParametres, TypeOperation operation, void* arg,
                             const QString& nomParametre);
  bool GestionAbonnementParametreBase(bool abonner, const QString& classeParametres, TypeOperation operation,
                                      const QString& nomParametre, const TypeCallbackNotification& callback);
};

class TPublisherBaseXi : public TPublisherParametresBase {
 public:
  // `base` must outlive the publisher (the base owns it).
  explicit TPublisherBaseXi(TBaseXi* base) : FBase(base) {}

  // The base is in simulation.
  bool NotificationsSuspendues() override;
  // Publishes "XICS", the table's class name, the operation word (when the operation or the
  // number is not 0) and the number (when not 0); only for a listened table (or when null, every
  // table, is listened), never in simulation.
  void NotifierTable(TXiClientServeur_* table, TypeOperation operation, void* arg, uint32_t numero);
  [[nodiscard]] static QStringList CheminTable(TXiClientServeur_* table, TypeOperation operation, uint32_t numero);
  // The announcements around a change of one article of `table` (creation, modification or
  // deletion): before it, with the record (null for a deletion) and the article's number (0 for
  // a creation); after it, with the resulting number (0 after a deletion).
  void NotifierAvantChangement(TXiClientServeur_* table, TypeOperationArticle operation, void* enregistrement,
                               uint32_t numero);
  void NotifierApresChangement(TXiClientServeur_* table, TypeOperationArticle operation, uint32_t numero);

  // The listened tables (null stands for every table); empty at creation.
  [[nodiscard]] QHash<TXiClientServeur_*, int>& TablesEcoutees() { return FTablesEcoutees; }

 private:
  TBaseXi* FBase;
  QHash<TXiClientServeur_*, int> FTablesEcoutees;
};
