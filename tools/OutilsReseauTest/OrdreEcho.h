#pragma once
// The echo order that the test data server, the test relay and the test client exchange, and
// the interlocutor it is addressed to.

#include <QString>

#include "objectmodel/orders/OrdreReseau.h"

// The interlocutor id the echo order is addressed to on the server.
inline constexpr int32_t IdInterlocuteurEcho = 77;

// An order whose text comes back unchanged.
class TOrdreEcho : public TOrdreReseau {
  KR_SERIALIZABLE(TOrdreEcho, TOrdreReseau)

 public:
  using TOrdreReseau::TOrdreReseau;
  TOrdreEcho(const QString& texte, IInterlocuteur* interlocuteur) : TOrdreReseau(interlocuteur), Texte(texte) {}
  void SerialiserRequete(IFormatter* f, TClasseFormat format) override;
  void DeserialiserRequete(IFormatter* f, TClasseFormat format) override;
  void SerialiserReponse(IFormatter* f, TClasseFormat format) override;
  void DeserialiserReponse(IFormatter* f, TClasseFormat format) override;
  QString Texte;

 protected:
  IPtr<IResultat> Traiter() override { return {}; }
};

// Registers the echo order and an interlocutor manager holding the echo interlocutor.
void PreparerEcho();
