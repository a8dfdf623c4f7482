#!/usr/bin/env bash
# scripts/try-package.sh BUILD_DIR: makes the Debian package from a build tree configured
# with -DCMAKE_INSTALL_PREFIX=/usr and built, installs it with apt-get, runs the installed
# plotwick-convert (its version, and the sample picture converted in a folder of its own,
# compared with the expected file), and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: try-package.sh BUILD_DIR}
root=$PWD

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
if [ "$prefix" != /usr ]; then
    echo "$build is built for $prefix; a package needs -DCMAKE_INSTALL_PREFIX=/usr" >&2
    exit 1
fi

rm -f "$build"/plotwick_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/plotwick_*.deb)
echo "made $deb"

work=$(mktemp -d)
cleanup() {
    $sudo apt-get remove -y -qq plotwick >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

$sudo apt-get install -y -qq --no-install-recommends "$root/$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
[ "$(command -v plotwick-convert)" = /usr/bin/plotwick-convert ] ||
    { echo "plotwick-convert is not installed in /usr/bin" >&2; exit 1; }
/usr/bin/plotwick-convert --version
cp examples/plotwick-logo.bmp "$work/"
(cd "$work" && /usr/bin/plotwick-convert plotwick-logo.bmp)
cmp "$work/plotwick-logo.grb" tests/data/golden/plotwick-logo.grb
echo "installed plotwick-convert wrote the sample as expected"
