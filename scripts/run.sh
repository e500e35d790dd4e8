#!/usr/bin/env bash
# Installs what the build needs, builds the relay and runs it with the given arguments.
# Usage: scripts/run.sh [arguments of RelaisVELIMAR...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target RelaisVELIMAR
exec ./build/relay/RelaisVELIMAR "$@"
