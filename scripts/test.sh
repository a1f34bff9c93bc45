#!/usr/bin/env bash
# Builds and runs every test with warnings as errors: the normal build
# (RelWithDebInfo, GCC), then a Release build of the product with Clang
# (built and started, its tests not run again), then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. The test builds keep line
# tables only (-g1): enough for a failure's stack with files and lines, in
# under a third of the disk that full debug information takes for some 150
# test programs (about 6 GB for the two builds, more than a machine may have
# free).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
require_packages "${build_packages[@]}" "${test_packages[@]}"
# Node.js and npm come with the machine; Debian's are taken where they do not.
command -v npm >/dev/null || require_packages nodejs npm
# Only the browser test takes anything from npm (playwright-core).
npm ci --prefix ui/web --no-audit --no-fund >/dev/null
jobs=$(nproc)

cmake -S . -B build -DQVR_TESTS=ON -DQVR_BENCHMARKS=ON -DQVR_WERROR=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DQVR_TESTS=OFF \
  -DQVR_BENCHMARKS=OFF -DQVR_WERROR=ON >/dev/null
cmake --build build-clang -j"$jobs"
build-clang/qvrdd --version

cmake -S . -B build-sanitize -DQVR_SANITIZE=ON -DQVR_BENCHMARKS=OFF -DQVR_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-sanitize -j"$jobs" --output-on-failure
