#!/usr/bin/env bash
# Installs what the build needs, builds everything with warnings as errors and runs the tests;
# fails too when they wrote under /var/lib/Corvane or in the home folder's settings or data.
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
# The tests write in temporary folders only: nothing of the machine-wide data folder nor of the
# home folder's settings and data may be newer than the run's start once it is over.
debut=$(mktemp)
trap 'rm -f "$debut"' EXIT
code=0
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300 || code=$?
ecrits=$(find /var/lib/Corvane "$HOME/.config" "$HOME/.local/share" -newer "$debut" 2>/dev/null || true)
if [ -n "$ecrits" ]; then
  echo "The tests wrote outside their temporary folders:"
  echo "$ecrits"
  [ "$code" -ne 0 ] || code=1
fi
exit "$code"
