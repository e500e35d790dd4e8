#pragma once
// The boxes the TCP transports show, apart from the transport headers (whose message records
// share a name with the message-box kinds).

#include <QString>

// A box that closes itself after 5,000 ms (written to standard error, hence to the service's
// journal, when no user interface is installed).
void AfficherErreurReseauAvecDelai(const QString& aTexte);
