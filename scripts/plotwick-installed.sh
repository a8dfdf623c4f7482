# Sourced by scripts/try-package.sh. plotwick_installed_elsewhere ROOT says (status 0, and
# what it found on standard output) whether a Plotwick the user installed lives under ROOT
# ("" for this machine): the Debian package, or the programs put into the prefix by hand
# (cmake --install). Trying the package by installing it over that and removing it after
# would lose it.
plotwick_installed_elsewhere() {
    local root=$1
    local status
    status=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' plotwick 2>/dev/null) ||
        status=""
    if [ "${status##* }" = installed ]; then
        echo "the package plotwick is installed"
        return 0
    fi
    local program
    for program in /usr/bin/plotwick-convert /usr/bin/Plotwick; do
        if [ -e "$root$program" ]; then
            echo "$program is there"
            return 0
        fi
    done
    return 1
}
