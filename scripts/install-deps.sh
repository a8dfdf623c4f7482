#!/usr/bin/env bash
# Installs, through apt-get, every Debian 12 package that building, running, testing and
# packaging Plotwick needs and that the machine lacks. Does nothing when all are there.
# Prints one line per phase; apt's own output is kept in a log and shown only on failure.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format-14
    # llvm-symbolizer, which turns sanitizer and fuzzer reports into files and lines
    llvm-14
    fonts-ipafont-gothic qt6-translations-l10n
    xvfb xauth xdotool openbox x11-utils imagemagick
    # the real-window test reads the window's texts as a screen reader does: a session bus,
    # the accessibility bus and registry, and Python's bindings of the accessibility library
    dbus-daemon dbus-bin at-spi2-core gir1.2-atspi-2.0 python3-gi
    # the boxes' places are tried under two more window managers, each with a panel
    fluxbox icewm
    # the boxes ask the X11 window manager for their frame before they are mapped
    libxcb1-dev
    gerbv libpng-dev
    # MD5 of the Gerber file's own signature, and the tests' independent one (OpenSSL's)
    nettle-dev libssl-dev
    # the final flushes of a file and its folder, waited for while the window answers
    liburing-dev
    # the decoding libraries of every picture format the converter and the window read
    libjpeg62-turbo-dev libtiff-dev libwebp-dev libgif-dev librsvg2-dev libcairo2-dev
    libnetpbm-dev
    # the Debian package (dpkg-shlibdeps, and file, through which CPack finds the programs
    # whose libraries it asks about), and the checks of the desktop entry and manual page
    dpkg-dev file desktop-file-utils man-db
    # the independent checks of the goldens and the manual page
    python3
    # the locale sources from which a test builds an EUC-JP locale of its own
    locales
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp "${TMPDIR:-/tmp}/plotwick-install-deps.XXXXXX.log")

# Runs one phase with its output in the log; on failure shows the log and stops.
phase() {
    local title=$1
    shift
    echo "== $title"
    if ! "$@" >>"$log" 2>&1; then
        echo "== failed: $title; apt-get said:" >&2
        cat "$log" >&2
        exit 1
    fi
}

phase "updating the package lists" $sudo apt-get update
phase "installing ${#missing[@]} Debian packages (the first time: some minutes)" \
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
rm -f "$log"
echo "== packages installed"
