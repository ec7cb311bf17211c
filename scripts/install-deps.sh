#!/usr/bin/env bash
# Installs the Debian packages that are missing, in two sets:
#   install-deps.sh run    what building and running the program need
#   install-deps.sh test   the run set and what the tests and CI need besides
# Root (sudo) is asked for only when a package of the set is missing, because
# apt-get needs it to install; with everything present nothing is asked.
set -euo pipefail

RUN_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6printsupport6
    qt6-charts-dev libqt6opengl6-dev libgl-dev libsqlite3-dev
    libxlsxwriter-dev libfreexl-dev libssl-dev
    # Print jobs go to CUPS through its client library, which tells whether
    # the queue took them.
    libcups2-dev
    # Chinese texts in the windows and in Qt's own dialogs.
    fonts-wqy-microhei qt6-translations-l10n
    # Opens an exported list with the desktop's program for it.
    xdg-utils
)

# lld links the 100+ test programs several times faster; the program alone
# links in seconds with the default linker. The formatting check wants the
# clang-format major version that scripts/check-format.sh names.
TEST_PACKAGES=(
    lld clang-format-14
    # scripts/check-names.sh reads the functions through universal-ctags.
    universal-ctags
    poppler-utils unzip sqlite3
    # The real-printing test prints through a cups-pdf queue (scripts/cups-setup.sh).
    cups printer-driver-cups-pdf
)

set_name="${1:-}"
case "$set_name" in
    run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
    test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "install-deps: no dpkg here; install the equivalents of: ${PACKAGES[*]}" >&2
    exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing the missing packages: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: installing packages needs root; run as root or install sudo, or install them yourself:" >&2
        echo "    apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "install-deps: apt-get needs root for that; sudo asks for your password."
    SUDO=(sudo)
fi
# sudo drops the environment, so the front end is passed on the command line.
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
