# shellcheck shell=bash disable=SC2034  # the lists are used by the scripts that source this file
# Sourced by the scripts: require_packages PACKAGE... installs those of the
# Debian packages that are missing (apt-get, through sudo when not root).
require_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# What building qvrdd and the component needs (scripts/setup.sh).
build_packages=(cmake make g++ pkg-config nlohmann-json3-dev libcli11-dev libcpp-httplib-dev libasio-dev help2man)
# What the tests need besides (scripts/test.sh): GoogleTest, Google
# Benchmark, Clang for the second compiler's build, curl for the install
# tree's test, and Debian's Chromium for the browser test (driven by
# playwright-core from npm: no browser is downloaded).
test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang curl chromium)
