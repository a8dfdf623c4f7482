#!/usr/bin/env bash
# scripts/try-package.sh BUILD_DIR: makes the Debian package from a build tree configured
# with -DCMAKE_INSTALL_PREFIX=/usr and built, and tries it: unpacked into a root of its own,
# its plotwick-convert runs (its version, and the sample picture converted in a folder of its
# own, compared with the expected file). Where no Plotwick is installed on the machine, the
# package is also installed with apt-get, tried the same way and removed again; a Plotwick the
# user installed (the package, or programs put into /usr by hand) is never installed over
# nor removed: that step is skipped with a message, and apt-get only checks that the
# package's dependencies can be met.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: try-package.sh BUILD_DIR}
root=$PWD
# shellcheck source=scripts/plotwick-installed.sh
. scripts/plotwick-installed.sh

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
installed_here=false
cleanup() {
    if $installed_here; then
        $sudo apt-get remove -y -qq plotwick >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Converts the sample with the plotwick-convert at $1 and compares it with the expected file.
try_converter() {
    local convert=$1 folder
    "$convert" --version
    folder=$(mktemp -d "$work/try.XXXXXX")
    cp examples/plotwick-logo.bmp "$folder/"
    (cd "$folder" && "$convert" plotwick-logo.bmp)
    cmp "$folder/plotwick-logo.grb" tests/data/golden/plotwick-logo.grb
}

# The package in a root of its own: nothing of the machine is touched.
dpkg-deb -x "$deb" "$work/root"
try_converter "$work/root/usr/bin/plotwick-convert"
echo "the package's plotwick-convert, unpacked into a root of its own, wrote the sample as expected"

if found=$(plotwick_installed_elsewhere ""); then
    echo "not installing the package: Plotwick is installed on this machine already ($found);" \
        "it is left as it is"
    $sudo apt-get install -s -qq --no-install-recommends "$root/$deb" >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log" >&2; exit 1; }
    echo "apt-get can meet the package's dependencies"
    exit 0
fi

installed_here=true
$sudo apt-get install -y -qq --no-install-recommends "$root/$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
[ "$(command -v plotwick-convert)" = /usr/bin/plotwick-convert ] ||
    { echo "plotwick-convert is not installed in /usr/bin" >&2; exit 1; }
try_converter /usr/bin/plotwick-convert
echo "installed plotwick-convert wrote the sample as expected"
