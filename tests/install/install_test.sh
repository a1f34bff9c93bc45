#!/usr/bin/env bash
# install_test.sh BUILD_DIR CXX: `cmake --install` into a temporary prefix
# gives a tree that works on its own: the installed qvrdd finds its
# component and its page (and refuses to serve without the page), and a
# C++ host finds the component with find_package and with pkg-config.
set -euo pipefail
build=$1
cxx=$2
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(find "$prefix" -name libQVR9A_0F_0401.so -printf '%h\n')
[ -n "$libdir" ] || { echo "no component library installed under $prefix"; exit 1; }
"$here/../../packaging/check_installed.sh" "$prefix/bin/qvrdd" "$libdir"

# Without its page, qvrdd ui refuses and names where it looked.
mv "$prefix/share/qvrdd/web" "$prefix/share/qvrdd/web-moved"
if out=$("$prefix/bin/qvrdd" ui --port 0 --device none 2>&1); then
  echo "qvrdd ui started without its page: $out"
  exit 1
fi
grep -q "the page of qvrdd ui is neither in .* nor in $prefix/share/qvrdd/web " <<<"$out" ||
  { echo "qvrdd ui without its page said: $out"; exit 1; }

# A C++ host: find_package and the imported target.
cmake -S "$here/host" -B "$prefix/host-build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$prefix/host-build" >/dev/null
"$prefix/host-build/qvr_install_host" | grep -q "^Vantorel M / QLR 2xx / V4.xx, host interface 1$"

# The same host through pkg-config.
flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs QVR9A_0F_0401)
# shellcheck disable=SC2086  # the flags are words
"$cxx" -o "$prefix/pc-host" "$here/host/host.cpp" $flags
LD_LIBRARY_PATH="$libdir" "$prefix/pc-host" | grep -q "^Vantorel M / QLR 2xx / V4.xx, host interface 1$"
echo "install tree: qvrdd, its page, find_package and pkg-config hosts work from $prefix"
