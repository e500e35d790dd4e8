#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with ASan and UBSan) and runs each for a bounded time.
# Fails on any crash, leak, timeout, memory excess or sanitizer report.
# Usage: scripts/fuzz.sh [seconds per target (default 60)] [target...]
#        scripts/fuzz.sh --total SECONDS [target...]   (the time shared among the targets, 10 s
#                                                      each at least)
# Build folder: build-asan/, shared with the sanitized suite (scripts/configure-sanitized.sh).
# Corpus: build-asan/corpus/<target>/ (seeds from fuzz_corpus and tests/fuzz/corpus/<target>/,
# kept between runs); crashing inputs: build-asan/artefacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/cache.sh

TOTAL=""
if [ "${1:-}" = "--total" ]; then
  TOTAL=${2:?--total needs a number of seconds}
  shift 2
  DUREE=""
else
  DUREE=${1:-60}
  shift || true
fi
JOBS=$(nproc)
source scripts/configure-sanitized.sh
cmake --build "$BUILD" -j "$JOBS" --target fuzz_targets

CIBLES=("$@")
if [ ${#CIBLES[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cpp; do CIBLES+=("$(basename "$f" .cpp)"); done
fi
if [ -n "$TOTAL" ]; then
  DUREE=$((TOTAL / ${#CIBLES[@]}))
  if [ "$DUREE" -lt 10 ]; then DUREE=10; fi
fi

export QT_QPA_PLATFORM=offscreen
# The settings target writes a file per input: in memory when possible.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ARTEFACTS="$BUILD/artefacts"
mkdir -p "$ARTEFACTS"
"$BUILD/tests/fuzz/fuzz_corpus" "$BUILD/corpus" >/dev/null

echec=0
reussis=0
echoues=0
for cible in "${CIBLES[@]}"; do
  corpus="$BUILD/corpus/$cible"
  mkdir -p "$corpus"
  if [ -d "tests/fuzz/corpus/$cible" ]; then cp -n tests/fuzz/corpus/"$cible"/* "$corpus"/ 2>/dev/null || true; fi
  journal="$BUILD/$cible.log"
  echo "== $cible: ${DUREE} s"
  if "$BUILD/tests/fuzz/$cible" "$corpus" -max_total_time="$DUREE" -rss_limit_mb=512 -timeout=10 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$ARTEFACTS/$cible-" >"$journal" 2>&1 &&
    ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$journal"; then
    execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$journal" | grep -oE '[0-9]+$' || echo "?")
    vitesse=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$journal" | grep -oE '[0-9]+$' || echo "?")
    echo "   ok: $execs executions, $vitesse/s"
    reussis=$((reussis + 1))
  else
    echo "   FAILED (log: $journal)"
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$journal" | head -20 || true
    echec=1
    echoues=$((echoues + 1))
  fi
done
echo "fuzz: $reussis passed, $echoues failed"
exit $echec
