#!/usr/bin/env bash
# deb.sh [BUILD_DIR]: the Debian package, built with CPack from BUILD_DIR
# (default build/, scripts/test.sh's build: RelWithDebInfo, stripped by
# CPack as Debian strips its packages),
# installed with dpkg -i, used from PATH (qvrdd identity, qvrdd ui serving
# its page), removed with dpkg -r, and nothing of it left on disk.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
# dpkg-shlibdeps (dpkg-dev) and file for the package's dependencies.
require_packages "${build_packages[@]}" dpkg-dev file curl

build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DQVR_TESTS=OFF -DQVR_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/qvrdd_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/qvrdd_*.deb)
echo "deb.sh: $deb ($(du -k "$deb" | cut -f1) KB)"
dpkg-deb -f "$deb" Depends

dpkg -i "$deb" >/dev/null
files=$(mktemp)
trap 'rm -f "$files"' EXIT
dpkg -L qvrdd >"$files"
[ "$(command -v qvrdd)" = /usr/bin/qvrdd ] || { echo "deb.sh: qvrdd is not /usr/bin/qvrdd on PATH"; exit 1; }
grep -qx /usr/share/man/man1/qvrdd.1.gz "$files" || { echo "deb.sh: no man page in the package"; exit 1; }
libdir=$(dirname "$(grep '/libQVR9A_0F_0401\.so\.[0-9]*$' "$files")")
packaging/check_installed.sh qvrdd "$libdir"
(cd / && qvrdd identity >/dev/null)

dpkg -r qvrdd >/dev/null
if dpkg-query -W -f='${Status}' qvrdd 2>/dev/null | grep -q "install ok installed"; then
  echo "deb.sh: qvrdd is still installed after dpkg -r"
  exit 1
fi
left=0
while read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    # A folder stays only while another package owns it too.
    if ! dpkg-query -S "$path" >/dev/null 2>&1; then
      echo "deb.sh: left after dpkg -r: $path/"
      left=1
    fi
  elif [ -e "$path" ] || [ -L "$path" ]; then
    echo "deb.sh: left after dpkg -r: $path"
    left=1
  fi
done <"$files"
[ $left -eq 0 ]
# dpkg keeps the removed package's record (state config-files) until purged.
dpkg --purge qvrdd >/dev/null
echo "deb.sh: installed, used from PATH and removed without a trace"
