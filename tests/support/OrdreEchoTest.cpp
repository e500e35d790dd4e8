/*
 * Notes an echo order's text before the base handles its answer or the run prefixes it.
 */
#include "support/OrdreEchoTest.h"

IPtr<IResultat> TOrdreEchoTest::TraiterReponse() {
  if (ReponsesRecues) ReponsesRecues->append(Texte);
  return TOrdreEcho::TraiterReponse();
}

IPtr<IResultat> TOrdreEchoTest::Traiter() {
  Executees.append(Texte);
  Texte = QStringLiteral("écho:") + Texte;
  return {};
}
