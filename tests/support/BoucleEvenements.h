#pragma once
// Turns the event loop until a condition holds, for tests whose peers are real sockets on
// 127.0.0.1. The limit only keeps a broken test from hanging: loopback exchanges end long
// before it, and no test measures how long they take.

#include <functional>

// True once `condition` holds; false when it still does not after the safety limit.
[[nodiscard]] bool TournerJusqua(const std::function<bool()>& condition);
