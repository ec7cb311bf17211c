#!/usr/bin/env bash
# Installs what building and running need (root only when a package is
# missing), builds the program alone (no tests), lays out the venue's
# program folder ${QINGHE_HOME:-~/qinghe} with its menu entry and starts the
# program from there.
set -euo pipefail
# A relative QINGHE_HOME is taken from the folder the command was started in.
if [ -n "${QINGHE_HOME:-}" ]; then
    case "$QINGHE_HOME" in
        /*) ;;
        *) QINGHE_HOME="$PWD/$QINGHE_HOME" ;;
    esac
    export QINGHE_HOME
fi
cd "$(dirname "$0")/.."
# The program folder is checked before anything is installed or built.
bash scripts/program-folder.sh --check >/dev/null
bash scripts/install-deps.sh run
bash scripts/build.sh qinghe
folder="$(bash scripts/program-folder.sh)"
cd "$folder"
exec "$folder/qinghe" "$@"
