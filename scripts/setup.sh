#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, builds the component and the
# tools, and runs qvrdd on its defaults (every variable at 0).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake make g++ googletest libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev libcpp-httplib-dev libasio-dev pkg-config chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js and npm come with the machine; Debian's are taken where they do not.
command -v npm >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# The page of `qvrdd ui` takes its plot library, and its browser test
# playwright-core, from the npm registry (no browser download: the test
# drives Debian's Chromium).
npm ci --prefix ui/web --no-audit --no-fund >/dev/null

cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"
build/qvrdd dump
