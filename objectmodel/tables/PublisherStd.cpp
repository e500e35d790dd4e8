/*
 * Turns operations, object names and numbers into event paths under the API and HEBDO roots,
 * publishes them unless notifications are suspended, and reads paths back into their parts. The
 * reading functions expect the root to be gone already, since they take the operation, number or
 * table name from the first elements. A counter nests the requests that switch the API root off.
 */
#include "objectmodel/tables/PublisherStd.h"

#include <array>

namespace {
// Indexed by the ordinal of TypeOperation and searched by QuelleOperation, so the order must
// follow the enum; a shifted entry would publish an event under another one's word.
const std::array<QString, 7> KMotsOperation = {
    QStringLiteral("NotifGenerique"),      QStringLiteral("AvantCreation"),     QStringLiteral("ApresCreation"),
    QStringLiteral("AvantModification"),   QStringLiteral("ApresModification"), QStringLiteral("AvantSuppression"),
    QStringLiteral("ApresSuppression")};
const std::array<QString, 4> KMotsOuverture = {QStringLiteral("NotifAvantOuverture"),
                                               QStringLiteral("NotifApresOuverture"),
                                               QStringLiteral("NotifAvantFermeture"),
                                               QStringLiteral("NotifApresFermeture")};
const std::array<QString, 4> KMotsApiHebdo = {QStringLiteral("NotifAnnulation"), QStringLiteral("NotifApModifSubst"),
                                              QStringLiteral("NotifAvSupprSubst"),
                                              QStringLiteral("NotifApSupprSubst")};

template <size_t N>
QString Mot(const std::array<QString, N>& mots, int ordinal) {
  // An ordinal outside the array gives a null string. The sign is tested before the cast, which
  // would turn -1 into a huge index.
  return ordinal >= 0 && static_cast<size_t>(ordinal) < N ? mots[static_cast<size_t>(ordinal)] : QString();
}
}  // namespace

QString MotOperation(TypeOperation operation) { return Mot(KMotsOperation, operation); }
QString MotOperation(TypeOperationOuverture operation) { return Mot(KMotsOuverture, operation); }
QString MotOperation(TypeOperationAPIHebdo operation) { return Mot(KMotsApiHebdo, operation); }

QStringList TPublisherStd::EvenementApi(const QString& nomObjet, TypeOperation operation, uint32_t numero) {
  QStringList r{RacinesPublisher::Api, nomObjet};
  if (operation != cNotifGenerique || numero != 0) r.append(MotOperation(operation));
  if (numero != 0) r.append(QString::number(numero));
  return r;
}

QStringList TPublisherStd::EvenementApi(const QStringList& elements) {
  return QStringList{RacinesPublisher::Api} + elements;
}

void TPublisherStd::NotifierApi(const QString& nomObjet, TypeOperation operation, void* arg, uint32_t numero) {
  if (!NotificationsSuspendues()) Notifier(EvenementApi(nomObjet, operation, numero), arg);
}

QStringList TPublisherStd::EvenementApiHebdo(TypeOperationAPIHebdo operation, uint32_t numero) {
  // The word is written even for ordinal 0, which is a specific event in this enum:
  // cNotifAnnulationCours with number 0 gives HEBDO, NotifAnnulation.
  QStringList r{RacinesPublisher::Hebdo, MotOperation(operation)};
  if (numero != 0) r.append(QString::number(numero));
  return r;
}

QStringList TPublisherStd::EvenementApiHebdo(TypeOperationAPIHebdo operation, uint32_t numero1,
                                             uint32_t numero2) {
  // Both numbers are written even when 0, so the path keeps four elements.
  return {RacinesPublisher::Hebdo, MotOperation(operation), QString::number(numero1), QString::number(numero2)};
}

void TPublisherStd::NotifierApiHebdo(TypeOperationAPIHebdo operation, uint32_t numero, void* arg) {
  if (!NotificationsSuspendues()) Notifier(EvenementApiHebdo(operation, numero), arg);
}

void TPublisherStd::NotifierApiHebdo(TypeOperationAPIHebdo operation, uint32_t numero1, void* arg,
                                     uint32_t numero2) {
  if (!NotificationsSuspendues()) Notifier(EvenementApiHebdo(operation, numero1, numero2), arg);
}

int TPublisherStd::QuelleOperation(const QString& element) {
  for (size_t i = 0; i < KMotsOperation.size(); ++i)
    if (KMotsOperation[i] == element) return static_cast<int>(i);
  // An unknown word gives the same 0 as NotifGenerique, so a caller cannot tell the two apart.
  return 0;
}

uint32_t TPublisherStd::QuelArticle(const QString& element) {
  if (element.isEmpty()) return 0;
  // toUInt alone would also accept surrounding blanks or a plus sign, so the digits are checked
  // first.
  for (const QChar c : element)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
  bool ok = false;
  const uint32_t n = element.toUInt(&ok, 10);
  // Digits that exceed 32 bits clear ok: "4294967295" is read, "4294967296" gives 0.
  return ok ? n : 0;
}

uint32_t TPublisherStd::Article(const QStringList& chemin) {
  return chemin.isEmpty() ? 0 : QuelArticle(chemin.at(0));
}

int TPublisherStd::OpEtArticle(const QStringList& chemin, uint32_t& numero) {
  numero = chemin.size() >= 2 ? QuelArticle(chemin.at(1)) : 0;
  return chemin.isEmpty() ? 0 : QuelleOperation(chemin.at(0));
}

// Reads the elements CheminTable writes after XICS for a non-null table. "T", "ApresCreation",
// "12" give the name T, the number 12 and the result 2; missing elements give an empty name or 0.
int TPublisherStd::NetXiOpEtArticle(const QStringList& chemin, uint32_t& numero, QString& nomTable) {
  nomTable = chemin.isEmpty() ? QString() : chemin.at(0);
  numero = chemin.size() >= 3 ? QuelArticle(chemin.at(2)) : 0;
  return chemin.size() >= 2 ? QuelleOperation(chemin.at(1)) : 0;
}

// Fits what CheminParametreBase writes after the class name: the word, then the parameter name.
int TPublisherStd::OpEtParametre(const QStringList& chemin, QString& nom) {
  nom = chemin.size() >= 2 ? chemin.at(1) : QString();
  return chemin.isEmpty() ? 0 : QuelleOperation(chemin.at(0));
}

void TPublisherStd::InhiberAffichage() {
  if (++FCompteurInhibationAffichage == 1) ActivationEvenement({RacinesPublisher::Api}, false);
}

void TPublisherStd::DesinhiberAffichage() {
  // An unmatched release is ignored; a count of -1 would make the next inhibition reach 0 instead
  // of 1 and leave API active.
  if (FCompteurInhibationAffichage <= 0) return;
  if (--FCompteurInhibationAffichage == 0) ActivationEvenement({RacinesPublisher::Api}, true);
}
