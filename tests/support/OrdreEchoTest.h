#pragma once
// An order for the endpoint tests: the test programs' echo order (its text travels both ways),
// whose run notes its text in Executees and sends it back prefixed with "écho:". Each answer
// handled is appended to the list that ReponsesRecues points to, when it points to one (a
// client sets it around its own handling). Its class is declared by the tests that send it
// (DeclarerMetaInfoClasse). Main thread only.

#include <QString>
#include <QStringList>

#include "tools/OutilsReseauTest/OrdreEcho.h"

class TOrdreEchoTest : public TOrdreEcho {
  KR_SERIALIZABLE(TOrdreEchoTest, TOrdreEcho)

 public:
  using TOrdreEcho::TOrdreEcho;
  IPtr<IResultat> TraiterReponse() override;

  // The texts of the orders run in this process, in order (each test clears it).
  static inline QStringList Executees;
  static inline QStringList* ReponsesRecues = nullptr;

 protected:
  IPtr<IResultat> Traiter() override;
};
