#!/usr/bin/env bash
# Configures build-asan/: clang with AddressSanitizer and UndefinedBehaviorSanitizer, the tests
# and the libFuzzer targets in one tree (the sanitized suite and the fuzzers share every object).
# Line tables only for debug information: what the sanitizers' stack traces need (functions,
# files and lines, inlined frames included), quicker to compile and link than full -g.
# Sourced by scripts/test.sh --sanitize and scripts/fuzz.sh, from the repository's root.
BUILD=build-asan
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS=-Werror -DVELIMAR_SANITIZE=ON -DVELIMAR_FUZZ=ON -DVELIMAR_BENCH=OFF
