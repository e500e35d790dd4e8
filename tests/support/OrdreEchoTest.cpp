#include "support/OrdreEchoTest.h"

void TOrdreEchoTest::SerialiserRequete(IFormatter* f, TClasseFormat format) {
  TOrdreReseau::SerialiserRequete(f, format);
  f->EcrireString(Texte);
}

void TOrdreEchoTest::DeserialiserRequete(IFormatter* f, TClasseFormat format) {
  TOrdreReseau::DeserialiserRequete(f, format);
  f->LireString(Texte);
}

void TOrdreEchoTest::SerialiserReponse(IFormatter* f, TClasseFormat format) {
  TOrdreReseau::SerialiserReponse(f, format);
  f->EcrireString(Texte);
}

void TOrdreEchoTest::DeserialiserReponse(IFormatter* f, TClasseFormat format) {
  TOrdreReseau::DeserialiserReponse(f, format);
  f->LireString(Texte);
}

IPtr<IResultat> TOrdreEchoTest::TraiterReponse() {
  if (ReponsesRecues) ReponsesRecues->append(Texte);
  return TOrdreReseau::TraiterReponse();
}

IPtr<IResultat> TOrdreEchoTest::Traiter() {
  Executees.append(Texte);
  Texte = QStringLiteral("écho:") + Texte;
  return {};
}
