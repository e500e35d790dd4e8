#pragma once
// The service's secrets handed to the copy of the program that installs the service with
// administrator rights: never on its command line nor in its environment, but on its standard
// input, through a pipe filled before the copy starts.
//
// The stream holds each secret as its name (UTF-8, no line feed), a line feed, the decimal
// length of its value, a line feed, then the value's bytes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/ExecuteurCommandes.h"
#include "platform/ServiceSystemd.h"

// The switch that tells the copy (run with -install) to read the secrets on its standard input.
inline constexpr const char* kSwitchSecretsEntree = "SecretsEntree";

// The largest stream the pipe takes before the copy starts; bigger secrets are refused.
constexpr qsizetype SecretsEntreeMax = 16 * 1024;

[[nodiscard]] QByteArray EncoderSecrets(const QList<TSecretService>& secrets);
// False when the stream is malformed (then `secrets` is left empty).
[[nodiscard]] bool DecoderSecrets(const QByteArray& flux, QList<TSecretService>& secrets);
// Reads the standard input to its end (at most SecretsEntreeMax bytes, else false).
[[nodiscard]] bool LireEntreeStandard(QByteArray& flux);
// Wipes each value, then empties the list.
void EffacerSecrets(QList<TSecretService>& secrets);

// Runs `programme` through pkexec as LancerAvecPkexec does when it waits, its standard input
// being a pipe that holds `entree` and ends there. `entree` longer than SecretsEntreeMax: not run.
[[nodiscard]] TResultatCommande LancerAvecPkexecEntree(const QString& programme, const QStringList& arguments,
                                                       const QByteArray& entree);
