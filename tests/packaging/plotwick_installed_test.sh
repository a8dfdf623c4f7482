#!/usr/bin/env bash
# The package step's check for a Plotwick the user installed, on made-up roots: nothing, the
# package recorded by dpkg, a package that was removed, programs put into /usr by hand.
set -euo pipefail
. "$1/scripts/plotwick-installed.sh"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/updates" "$root/usr/bin"
: >"$root/var/lib/dpkg/status"
fail() { echo "FAIL: $*" >&2; exit 1; }

! plotwick_installed_elsewhere "$root" >/dev/null || fail "an empty root holds a Plotwick"

status() {
    printf 'Package: plotwick\nStatus: %s\nArchitecture: amd64\nVersion: 0.1.0\n\n' "$1" \
        >"$root/var/lib/dpkg/status"
}
status "install ok installed"
[ "$(plotwick_installed_elsewhere "$root")" = "the package plotwick is installed" ] ||
    fail "the installed package is not seen"
status "deinstall ok config-files"
! plotwick_installed_elsewhere "$root" >/dev/null || fail "a removed package counts as installed"

: >"$root/var/lib/dpkg/status"
touch "$root/usr/bin/Plotwick"
[ "$(plotwick_installed_elsewhere "$root")" = "/usr/bin/Plotwick is there" ] ||
    fail "a program installed by hand is not seen"
echo "ok"
