/*
 * Builds the paths that name parameter and table events and hands them, with an untyped argument,
 * to the inherited Notifier. Subscribing and publishing on parameters share one path builder, so
 * both sides name an event the same way. Table events first pass two filters, the simulation state
 * of the base and the set of listened tables; article changes are translated into a before or
 * after event on their way there.
 */
#include "objectmodel/tables/PublisherBaseXi.h"

#include "objectmodel/tables/ArticlesNetTable.h"
#include "objectmodel/tables/BaseXi.h"

QStringList TPublisherParametresBase::CheminParametreBase(const QString& classeParametres, TypeOperation operation,
                                                          const QString& nomParametre) {
  QStringList r{RacinesPublisher::ParamBase, classeParametres};
  // A parameter name given with operation 0 is dropped. Class "A" with cNotifAvantModification and
  // name "B" gives PARAMBASE, A, AvantModification, B.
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
  // A number with operation 0 still brings in the word NotifGenerique, so the number stays behind
  // an operation word: number 7 gives XICS, the class name, NotifGenerique, 7.
  if (operation != cNotifGenerique || numero != 0) r.append(MotOperation(operation));
  if (numero != 0) r.append(QString::number(numero));
  return r;
}

void TPublisherBaseXi::NotifierTable(TXiClientServeur_* table, TypeOperation operation, void* arg,
                                     uint32_t numero) {
  if (NotificationsSuspendues()) return;
  // Only the presence of a key counts here, not the integer stored with it.
  if (!FTablesEcoutees.contains(table) && !FTablesEcoutees.contains(nullptr)) return;
  Notifier(CheminTable(table, operation, numero), arg);
}

namespace {

// The event before or after an article operation (any other value counts as a deletion).
TypeOperation EvenementArticle(TypeOperationArticle operation, bool avant) {
  switch (operation) {
    case OA_Creation:
      return avant ? cNotifAvantCreation : cNotifApresCreation;
    case OA_Modification:
      return avant ? cNotifAvantModification : cNotifApresModification;
    case OA_Suppression:
      break;
  }
  return avant ? cNotifAvantSuppression : cNotifApresSuppression;
}

}  // namespace

void TPublisherBaseXi::NotifierAvantChangement(TXiClientServeur_* table, TypeOperationArticle operation,
                                               void* enregistrement, uint32_t numero) {
  NotifierTable(table, EvenementArticle(operation, true), enregistrement, numero);
}

void TPublisherBaseXi::NotifierApresChangement(TXiClientServeur_* table, TypeOperationArticle operation,
                                               uint32_t numero) {
  const TypeOperation evenement = EvenementArticle(operation, false);
  // The number is forced to 0 after a deletion, so the path ends at ApresSuppression whatever the
  // caller passed.
  NotifierTable(table, evenement, nullptr, evenement == cNotifApresSuppression ? 0 : numero);
}
