#!/usr/bin/env bash
# Installs what building and running need (root only when a package is
# missing), builds the program alone (no tests), lays out the venue's
# program folder ${QINGHE_HOME:-~/qinghe} with its menu entry and starts the
# program from there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
bash scripts/build.sh qinghe
folder="$(bash scripts/program-folder.sh)"
cd "$folder"
exec "$folder/qinghe" "$@"
