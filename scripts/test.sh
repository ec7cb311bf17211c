#!/usr/bin/env bash
# Installs what the tests need besides (root only when a package is
# missing), starts the print server with its PDF queue where it can (as CI
# does), builds everything and runs every test. Extra arguments go to ctest
# (e.g. -j3, -LE bench, -R '^money$'). Each test makes a program folder of
# its own in the temporary folder, never touching the venue's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/cups-setup.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
