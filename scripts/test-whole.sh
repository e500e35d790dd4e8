#!/usr/bin/env bash
# Runs each test executable whole, in one process, its tests in a shuffled order and twice
# over, so that a test leaving state behind for another (or for its own second run) fails here
# (CTest runs every test in a process of its own). The seed is fixed and printed: the same
# order comes back with the command shown.
# Usage: scripts/test-whole.sh [build folder (default build)] [seed, 1 to 99999 (default 1217)]
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SEED=${2:-1217}
REPETITIONS=2
export QT_QPA_PLATFORM=offscreen

reussis=0
echoues=0
for exe in "$BUILD"/tests/*_tests "$BUILD"/tests/*/*_tests; do
  [ -x "$exe" ] || continue
  echo "== $exe --gtest_repeat=$REPETITIONS --gtest_shuffle --gtest_random_seed=$SEED"
  journal="$exe.whole.log"
  if timeout 1200 "$exe" --gtest_repeat="$REPETITIONS" --gtest_shuffle --gtest_random_seed="$SEED" >"$journal" 2>&1; then
    echo "   ok: $(grep -E '^\[  PASSED  \]' "$journal" | head -1)"
    reussis=$((reussis + 1))
  else
    echo "   FAILED (exit $?, log: $journal)"
    grep -E '^\[  FAILED  \]|Failure$|^\[ RUN      \]' "$journal" | tail -20
    tail -5 "$journal"
    echoues=$((echoues + 1))
  fi
done
if [ $((reussis + echoues)) -eq 0 ]; then
  echo "no test executable in $BUILD/tests"
  exit 1
fi
echo "executables: $reussis passed, $echoues failed"
[ "$echoues" -eq 0 ]
