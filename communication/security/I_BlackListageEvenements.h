#pragma once
// What a transport needs of the black list: scoring an event for an address and machine. The
// transports (communication/transport/) call it; the black list of a server endpoint
// (BlackListageClientServeur.h, through IBlackListageServeur) answers it.

#include <QString>

#include "foundation/kernel/ResourceStrings.h"

// The event a transport scores for a frame it refuses (its name is kept for the translations).
KR_RESOURCESTRING(CommunicationIp_RS_EvenementEchangeDonnees, "EchangeDonnées");

class IBlackListageEvenements {
 public:
  virtual ~IBlackListageEvenements() = default;
  virtual void EnregistrerResultatEvenement(const QString& aNomEvenement, const QString& aIp,
                                            const QString& aIdentifiantMachine, bool aEchec,
                                            const QString& aRaison) = 0;
};
