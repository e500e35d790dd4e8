#pragma once
// The process's limit on open descriptors. Every connection a server holds takes one; the
// usual soft limit (1,024) would stop a relay near a thousand clients although the hard limit
// (often 524,288, or systemd's LimitNOFILE=) allows far more. A server raises its soft limit
// to the hard limit once, at start.

#include <cstdint>

// Raises the soft limit to the hard limit; the soft limit in force afterwards (0 when the
// system does not tell).
uint64_t RelerverLimiteDescripteurs();
