#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need (haproxy: the byte
# proxy bench/relais_bench measures the relay against; cups-daemon, cups-client, libcups2-dev and
# poppler-utils: the printer tests' own scheduler and their reading of the printed PDF;
# desktop-file-utils: the launcher tests validate what they write; qt6-translations-l10n: Qt's
# own dialogs in the language module's language).
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libssl-dev zlib1g-dev libdeflate-dev libqpdf-dev qpdf
  cups-daemon cups-client libcups2-dev poppler-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  fonts-liberation2
  qt6-translations-l10n
  haproxy
  desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
