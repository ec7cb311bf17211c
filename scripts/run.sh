#!/usr/bin/env bash
# Installs what building and running need (root only when a package is
# missing), builds the program alone (no tests), lays out the venue's
# program folder ${QINGHE_HOME:-~/qinghe} with its menu entry and starts the
# program from there. Takes no arguments: the program takes none.
set -euo pipefail
if [ $# -gt 0 ]; then
    echo "run: 不接受参数（程序本身也不接受参数）；程序文件夹用 QINGHE_HOME 选择，" \
        "例如 QINGHE_HOME=~/ktv bash scripts/run.sh" >&2
    exit 2
fi
# The program folder and the display are checked before anything is
# installed or built: either missing would only show once the build is over.
# The folder is checked from where the command was started (a relative
# QINGHE_HOME is taken from there) and then named as the check answered it.
QINGHE_HOME="$(bash "$(dirname "$0")/program-folder.sh" --check)"
export QINGHE_HOME
cd "$(dirname "$0")/.."
if ! bash scripts/display-check.sh; then
    echo "run: 程序没有编译，也没有启动。" >&2
    exit 1
fi
bash scripts/install-deps.sh run
bash scripts/build.sh qinghe
folder="$(bash scripts/program-folder.sh)"
cd "$folder"
exec "$folder/qinghe"
