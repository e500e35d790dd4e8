#pragma once
// The relay's command-line parameters that are not switches: the application reads them at start,
// the connection state machine before each connection as a service.

#include <QStringList>

// The parameters of the command line that are not switches, in order.
[[nodiscard]] QStringList ParametresPositionnelsRelais();
