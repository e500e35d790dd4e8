#pragma once
// Tests that need a desktop of another size than the interface tests' own 1920 × 1080 one.

#include <QSize>

// Runs the calling test in a child process whose offscreen platform has one screen of that size
// (96 dpi); answers true in that child (the test goes on there), false in the parent, which
// has checked that the child passed.
//
//   TEST(X, Y) { if (!DansEcranDe(QSize(1024, 400))) return; ... }
[[nodiscard]] bool DansEcranDe(QSize ATaille);
