#!/usr/bin/env bash
# Installs what the build needs, builds everything with warnings as errors and runs the tests.
# Usage: scripts/test.sh [--sanitize]   (build folder: build/, or build-asan/ with --sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

BUILD=build
EXTRA=()
if [ "${1:-}" = "--sanitize" ]; then
  BUILD=build-asan
  EXTRA=(-DVELIMAR_SANITIZE=ON -DVELIMAR_BENCH=OFF)
fi
JOBS=$(nproc)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-Werror "${EXTRA[@]}"
cmake --build "$BUILD" -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300
