#!/usr/bin/env bash
# Runs each test executable whole, in one process, its tests in a shuffled order and twice
# over, so that a test leaving state behind for another (or for its own second run) fails here
# (CTest runs every test in a process of its own). The seed is fixed and printed: the same
# order comes back with the command shown.
# Usage: scripts/test-whole.sh [build folder (default build)] [seed, 1 to 99999 (default 1217)]
# (REPETITIONS in the environment: how many times over, 2 by default)
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SEED=${2:-1217}
REPETITIONS=${REPETITIONS:-2}
export QT_QPA_PLATFORM=offscreen

# The executables run side by side, as many at once as there are processors (most of their
# time is spent waiting on sockets and timers); each one's report is printed whole, in order.
JOBS=$(nproc)

lancer() {
  local exe=$1
  timeout 1200 "$exe" --gtest_repeat="$REPETITIONS" --gtest_shuffle --gtest_random_seed="$SEED" \
    >"$exe.whole.log" 2>&1
  echo $? >"$exe.whole.rc"
}

executables=()
for exe in "$BUILD"/tests/*_tests "$BUILD"/tests/*/*_tests; do
  [ -x "$exe" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
  lancer "$exe" &
  executables+=("$exe")
done
wait

reussis=0
echoues=0
for exe in "${executables[@]}"; do
  echo "== $exe --gtest_repeat=$REPETITIONS --gtest_shuffle --gtest_random_seed=$SEED"
  journal="$exe.whole.log"
  code=$(cat "$exe.whole.rc" 2>/dev/null || echo 1)
  if [ "$code" -eq 0 ]; then
    echo "   ok: $(grep -E '^\[  PASSED  \]' "$journal" | head -1)"
    reussis=$((reussis + 1))
  else
    echo "   FAILED (exit $code, log: $journal)"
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
