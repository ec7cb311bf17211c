#!/usr/bin/env bash
# Configures build/ when needed and builds the targets named (all of them,
# tests included, when none is named): build.sh qinghe builds the program
# and its libraries only. scripts/program-folder.sh lays out the venue's
# program folder from build/program; each test makes a program folder of
# its own.
set -euo pipefail
cd "$(dirname "$0")/.."
GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    # The test programs compile with a precompiled header, which ccache
    # caches only with these.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
fi
mkdir -p build
# One command builds at a time: two at once wrote into the same files and
# the next build found them broken. A second one waits its turn.
if command -v flock >/dev/null 2>&1; then
    exec 9>build/.build-lock
    if ! flock -n 9; then
        echo "build: 另一个命令正在编译 $(pwd)/build，等它结束后再继续……" >&2
        flock 9
    fi
fi
# CMake writes its cache before the generator's file: a configure stopped in
# between (Ctrl-C) leaves a cache that cannot build, so the stamp written
# once it ended and the generator's file are what say it is done.
if [ ! -f build/CMakeCache.txt ] || [ ! -f build/.configured ] \
    || { [ ! -f build/build.ninja ] && [ ! -f build/Makefile ]; }; then
    rm -f build/.configured
    cmake -S . -B build "${GEN[@]}" "${LAUNCHER[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    touch build/.configured
fi
TARGETS=()
for t in "$@"; do TARGETS+=(--target "$t"); done
cmake --build build "${TARGETS[@]}" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
