#pragma once
// The standard publisher: the roots and operation words every publisher of the system shares,
// the "API" and "HEBDO" event families (silenced while NotificationsSuspendues answers true),
// the parsing of the paths the callbacks receive, and the display inhibition of "API".

#include <QString>
#include <QStringList>
#include <cstdint>

#include "objectmodel/tables/Publisher.h"

// Roots.
namespace RacinesPublisher {
inline const QString Application = QStringLiteral("APPLICATION");
inline const QString Base = QStringLiteral("BASE");
inline const QString Xics = QStringLiteral("XICS");
inline const QString ParamBase = QStringLiteral("PARAMBASE");
inline const QString Api = QStringLiteral("API");
inline const QString Hebdo = QStringLiteral("HEBDO");
inline const QString Ressource = QStringLiteral("RESSOURCE");
}  // namespace RacinesPublisher

enum TypeOperation : int {
  cNotifGenerique,
  cNotifAvantCreation,
  cNotifApresCreation,
  cNotifAvantModification,
  cNotifApresModification,
  cNotifAvantSuppression,
  cNotifApresSuppression,
};
enum TypeOperationOuverture : int {
  cNotifAvantOuverture,
  cNotifApresOuverture,
  cNotifAvantFermeture,
  cNotifApresFermeture,
};
enum TypeOperationAPIHebdo : int {
  cNotifAnnulationCours,
  cNotifApresModifSubstitut,
  cNotifAvantSupprSubstitut,
  cNotifApresSupprSubstitut,
};

// The word of each value (the element at its ordinal).
[[nodiscard]] QString MotOperation(TypeOperation operation);
[[nodiscard]] QString MotOperation(TypeOperationOuverture operation);
[[nodiscard]] QString MotOperation(TypeOperationAPIHebdo operation);

class TPublisherStd : public TPublisher {
 public:
  // While true, the "API" and "HEBDO" notifiers publish nothing.
  [[nodiscard]] virtual bool NotificationsSuspendues() = 0;

  // "API", the object name, the operation word when the operation or the number is not 0, the
  // number when it is not 0.
  [[nodiscard]] static QStringList EvenementApi(const QString& nomObjet, TypeOperation operation, uint32_t numero);
  [[nodiscard]] static QStringList EvenementApi(const QStringList& elements);
  void NotifierApi(const QString& nomObjet, TypeOperation operation, void* arg, uint32_t numero);
  // "HEBDO", the word, the number when it is not 0.
  [[nodiscard]] static QStringList EvenementApiHebdo(TypeOperationAPIHebdo operation, uint32_t numero);
  // "HEBDO", the word and both numbers.
  [[nodiscard]] static QStringList EvenementApiHebdo(TypeOperationAPIHebdo operation, uint32_t numero1,
                                                     uint32_t numero2);
  void NotifierApiHebdo(TypeOperationAPIHebdo operation, uint32_t numero, void* arg);
  void NotifierApiHebdo(TypeOperationAPIHebdo operation, uint32_t numero1, void* arg, uint32_t numero2);

  // The ordinal of the TypeOperation word equal to the element (exactly), 0 when none.
  [[nodiscard]] static int QuelleOperation(const QString& element);
  // The element as a decimal integer, 0 when it is not one.
  [[nodiscard]] static uint32_t QuelArticle(const QString& element);
  [[nodiscard]] static uint32_t Article(const QStringList& chemin);
  [[nodiscard]] static int OpEtArticle(const QStringList& chemin, uint32_t& numero);
  [[nodiscard]] static int NetXiOpEtArticle(const QStringList& chemin, uint32_t& numero, QString& nomTable);
  [[nodiscard]] static int OpEtParametre(const QStringList& chemin, QString& nom);

  // Counted; the first inhibition deactivates "API", the last release reactivates it.
  void InhiberAffichage();
  void DesinhiberAffichage();
  void BloquerApi() { ++FCompteurBlocageApi; }
  void DebloquerApi() {
    if (FCompteurBlocageApi > 0) --FCompteurBlocageApi;
  }
  [[nodiscard]] bool GetBlocageApi() const { return FCompteurBlocageApi > 0; }

 private:
  int FCompteurInhibationAffichage = 0;
  int FCompteurBlocageApi = 0;
};
