#pragma once
// What the test data server and the test client share: the echo order, the interlocutor it is
// addressed to, the reading of a password from a file or standard input, and the turning of the
// event loop until a condition holds.

#include <QString>
#include <functional>

#include "objectmodel/OrdreReseau.h"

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
// The first line of the file, or of standard input for "-" (an empty line is an empty
// password); false when it cannot be read or holds no line.
bool LireMotDePasse(const QString& aSource, QString& aMotDePasse);
// Turns the event loop until the condition holds; false after `aLimiteMs` without it.
bool TournerJusqua(const std::function<bool()>& aCondition, int aLimiteMs = 30000);

// Turns the event loop a few times so sockets and objects whose deletion was queued are freed
// before the program ends.
void LaisserFinirSuppressions();
