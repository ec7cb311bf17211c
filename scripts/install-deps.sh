#!/usr/bin/env bash
# Installs every Debian package the program, its build and its tests need.
# Safe to run again: apt-get only brings what is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config lld clang-format
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6printsupport6
    qt6-charts-dev libqt6opengl6-dev libgl-dev libsqlite3-dev sqlite3
    libxlsxwriter-dev libfreexl-dev
    fonts-wqy-microhei qt6-translations-l10n
    poppler-utils unzip xdg-utils
    cups printer-driver-cups-pdf
    libssl-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "install-deps: these packages are missing: ${missing[*]}" >&2
            echo "install-deps: run this script as root (or install sudo) to add them." >&2
            exit 1
        fi
        SUDO=(sudo)
    fi
    # sudo drops the environment, so the front end is passed on the command line.
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
