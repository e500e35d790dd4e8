#pragma once
// A black list that records each scored event as "name|ip|machine|echec or succes|reason".

#include <QString>
#include <QStringList>
#include <vector>

#include "communication/transport/CommunicationIp.h"

class TFauxBlackListage : public IBlackListageEvenements {
 public:
  void EnregistrerResultatEvenement(const QString& aNom, const QString& aIp, const QString& aIdent,
                                    bool aEchec, const QString& aRaison) override {
    const QString echec = aEchec ? QStringLiteral("echec") : QStringLiteral("succes");
    Lignes.push_back(QStringList({aNom, aIp, aIdent, echec, aRaison}).join(u'|'));
  }
  std::vector<QString> Lignes;
};
