#include "objectmodel/tables/PublisherBaseXi.h"

#include "objectmodel/tables/BaseXi.h"

QStringList TPublisherParametresBase::CheminParametreBase(const QString& classeParametres, TypeOperation operation,
                                                          const QString& nomParametre) {
  QStringList r{RacinesPublisher::ParamBase, classeParametres};
  if (operation != cNotifGenerique) {
    r.append(MotOperation(operation));
    if (!nomParametre.isEmpty()) r.append(nomParametre);
  }
  return r;
}

void TPublisherParametresBase::NotifierParametreBase(const QString& classeParametres, TypeOperation operation,
                                                     void* arg, const QString& nomParametre) {
  Notifier(CheminParametreBase(classeParametres, operation, nomParametre), arg);
}

bool TPublisherParametresBase::GestionAbonnementParametreBase(bool abonner, const QString& classeParametres,
                                                              TypeOperation operation, const QString& nomParametre,
                                                              const TypeCallbackNotification& callback) {
  return AbonnerOuDesabonner(abonner, CheminParametreBase(classeParametres, operation, nomParametre), callback);
}

bool TPublisherBaseXi::NotificationsSuspendues() { return FBase != nullptr && FBase->EnSimulation(); }

QStringList TPublisherBaseXi::CheminTable(TXiClientServeur_* table, TypeOperation operation, uint32_t numero) {
  QStringList r{RacinesPublisher::Xics};
  if (table != nullptr) r.append(table->NomClasse());
  if (operation != cNotifGenerique || numero != 0) r.append(MotOperation(operation));
  if (numero != 0) r.append(QString::number(numero));
  return r;
}

void TPublisherBaseXi::NotifierTable(TXiClientServeur_* table, TypeOperation operation, void* arg,
                                     uint32_t numero) {
  if (NotificationsSuspendues()) return;
  if (!FTablesEcoutees.contains(table) && !FTablesEcoutees.contains(nullptr)) return;
  Notifier(CheminTable(table, operation, numero), arg);
}
