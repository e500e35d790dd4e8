#!/usr/bin/env bash
# Installs what the build needs, builds everything with warnings as errors and runs the tests.
# Usage: scripts/test.sh [--sanitize]
#   build/: gcc; build-asan/ with --sanitize: clang with ASan and UBSan, the fuzz targets included
#   (see scripts/configure-sanitized.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

JOBS=$(nproc)
if [ "${1:-}" = "--sanitize" ]; then
  source scripts/configure-sanitized.sh
else
  BUILD=build
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-Werror
fi
cmake --build "$BUILD" -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300
