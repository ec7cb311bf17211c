#!/usr/bin/env bash
# Installs what the tests need besides (root only when a package is
# missing), starts the print server with its PDF queue where it can (as CI
# does), builds everything and runs every test. Extra arguments go to ctest
# (e.g. -j3, -LE bench, -R '^money$'). Each test makes a program folder of
# its own in the temporary folder, never touching the venue's.
# One Ctrl-C ends the whole run at once: CTest alone would end only the
# tests running at that moment and go on with the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/cups-setup.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# The tests' temporary folders go into one of this run's own, removed at its
# end, so that a test ended half-way leaves none of its own behind. Open to
# all, as the temporary folder is: a test run by root checks some scripts as
# another user.
run_tmp="$(mktemp -d "${TMPDIR:-/tmp}/qinghe-tests.XXXXXX")"
chmod 1777 "$run_tmp"
trap 'rm -rf "$run_tmp"' EXIT
export TMPDIR="$run_tmp"
cd build
# CTest and its tests run in a session of their own, which the terminal's
# Ctrl-C does not reach; this script gets it and ends them all.
setsid env --default-signal=INT ctest --output-on-failure -j "$(nproc)" "$@" &
tests=$!
interrupted() {
    trap '' INT TERM HUP
    kill -TERM -- "-$tests" 2>/dev/null || true
    # Half a second, not more: a test program that gets TERM spends seconds
    # printing its stack, and what it leaves is in the run's folder, removed
    # below.
    for _ in $(seq 5); do
        kill -0 -- "-$tests" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- "-$tests" 2>/dev/null || true
    wait "$tests" 2>/dev/null || true
    rm -rf "$run_tmp"
    echo "test: 已中断：全部测试都已停止，测试的临时文件夹已删除。" >&2
    exit 130
}
trap interrupted INT TERM HUP
status=0
wait "$tests" || status=$?
exit "$status"
