#pragma once
// Whether the running application is the relay, from the product information, in a file of its
// own: the product information's header cannot be included beside the toolkit's (both name a
// TNotifyEvent).

// True when the registered product information's component code is "RELAIS"; false without
// product information.
[[nodiscard]] bool ApplicationEstLeRelais();
