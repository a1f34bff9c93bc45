#!/usr/bin/env bash
# check_installed.sh QVRDD LIBDIR: an installed qvrdd loads its component
# from LIBDIR (not from a build tree), answers `identity`, and `qvrdd ui`
# finds its page and serves it. Used by the install tree's test and by the
# Debian package's CI step.
set -euo pipefail
qvrdd=$1
libdir=$2

fail() {
  echo "check_installed: $*" >&2
  exit 1
}

"$qvrdd" identity | grep -q '"DeviceName": "Vantorel M / QLR 2xx / V4.xx"' || fail "$qvrdd identity: no device name"
version=$("$qvrdd" --version)
grep -q "^component .* ($libdir/libQVR9A_0F_0401\.so\.[0-9]*), host interface " <<<"$version" ||
  fail "$qvrdd --version does not name the component in $libdir: $version"

out=$(mktemp)
"$qvrdd" ui --port 0 --device none >"$out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -f "$out"' EXIT
url=""
for _ in $(seq 100); do
  url=$(sed -n 's|^qvrdd ui: \(http://[^ ]*/\)$|\1|p' "$out")
  [ -n "$url" ] && break
  kill -0 $pid 2>/dev/null || fail "qvrdd ui stopped: $(cat "$out")"
  sleep 0.1
done
[ -n "$url" ] || fail "qvrdd ui printed no address: $(cat "$out")"
code=$(curl -s -o /dev/null -w '%{http_code}' "$url")
[ "$code" = 200 ] || fail "GET $url answered $code"
grep -q "page from " "$out" || fail "qvrdd ui did not say where its page is from"
echo "check_installed: $qvrdd: identity, --version and the page at $url"
