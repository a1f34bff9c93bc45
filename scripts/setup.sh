#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build qvrdd and the
# component, builds them with the page and the man page into build/ (what
# `cmake --install build` installs, and nothing else) and
# shows what a person sees first: the component, the simulated device and
# its basic setup. The tests are scripts/test.sh's.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
require_packages "${build_packages[@]}"

cmake -S . -B build -DQVR_TESTS=OFF -DQVR_BENCHMARKS=OFF >/dev/null
cmake --build build -j"$(nproc)"
build/qvrdd overview
