/*
 * Puts recording substitutes behind the static settings of TServicesSystemd, so that commands and
 * waits end up in lists instead of taking place.
 */
#include "support/ServicesTemporaires.h"

#include "platform/ServiceSystemd.h"

TResultatCommande TExecuteurEnregistreur::Executer(const QString& programme, const QStringList& arguments) {
  Appels.append(QStringList{programme} + arguments);
  const QString ligne = arguments.join(QLatin1Char(' '));
  // Answers are tried in the order they were added, so a short prefix added first hides a longer
  // one: "start" also answers "start a.service".
  for (const auto& [prefixe, resultat] : FReponses)
    if (ligne.startsWith(prefixe)) return resultat;
  TResultatCommande r;
  r.Lance = true;
  r.CodeSortie = 0;
  return r;
}

TServicesTemporaires::TServicesTemporaires() {
  TServicesSystemd::DefinirDossierUnites(DossierUnites());
  TServicesSystemd::DefinirDossierCredentials(DossierCredentials());
  TServicesSystemd::DefinirUtilisateur(QStringLiteral("daemon"));
  TServicesSystemd::DefinirExecuteur(Executeur);
  TServicesSystemd::DefinirAttente([this](int ms) { Attentes.append(ms); });
}

TServicesTemporaires::~TServicesTemporaires() {
  TServicesSystemd::DefinirDossierUnites({});
  TServicesSystemd::DefinirDossierCredentials({});
  TServicesSystemd::DefinirUtilisateur({});
  TServicesSystemd::DefinirExecuteur(nullptr);
  // The wait callback captures this object, so it is removed before Attentes is destroyed.
  TServicesSystemd::DefinirAttente({});
}
