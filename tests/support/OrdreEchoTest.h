#pragma once
// An order for the endpoint tests: the process that runs it notes its text in Executees and
// sends it back prefixed with "écho:". Each answer handled is appended to the list that
// ReponsesRecues points to, when it points to one (a client sets it around its own handling).
// Its class is declared by the tests that send it (DeclarerMetaInfoClasse). Main thread only.

#include <QString>
#include <QStringList>

#include "objectmodel/OrdreReseau.h"

class TOrdreEchoTest : public TOrdreReseau {
  KR_SERIALIZABLE(TOrdreEchoTest, TOrdreReseau)

 public:
  using TOrdreReseau::TOrdreReseau;
  TOrdreEchoTest(const QString& texte, IInterlocuteur* interlocuteur) : TOrdreReseau(interlocuteur), Texte(texte) {}
  void SerialiserRequete(IFormatter* f, TClasseFormat format) override;
  void DeserialiserRequete(IFormatter* f, TClasseFormat format) override;
  void SerialiserReponse(IFormatter* f, TClasseFormat format) override;
  void DeserialiserReponse(IFormatter* f, TClasseFormat format) override;
  IPtr<IResultat> TraiterReponse() override;

  QString Texte;
  // The texts of the orders run in this process, in order (each test clears it).
  static inline QStringList Executees;
  static inline QStringList* ReponsesRecues = nullptr;

 protected:
  IPtr<IResultat> Traiter() override;
};
