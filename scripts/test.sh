#!/usr/bin/env bash
# Installs what the build needs, builds everything with warnings as errors and runs the tests.
# Usage: scripts/test.sh [--sanitize]
#   build/: gcc, the whole tree (benchmarks included); build-asan/ with --sanitize: clang with ASan
#   and UBSan (see scripts/configure-sanitized.sh), only what CTest runs (the `suite` target).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/cache.sh

JOBS=$(nproc)
if [ "${1:-}" = "--sanitize" ]; then
  source scripts/configure-sanitized.sh
  CIBLE=(--target suite)
else
  BUILD=build
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-Werror
  CIBLE=()
fi
cmake --build "$BUILD" -j "$JOBS" "${CIBLE[@]}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300
