#!/usr/bin/env bash
# Configures build/ when needed and builds the targets named (all of them,
# tests included, when none is named): build.sh qinghe builds the program
# and its libraries only. Its program folder build/program is the one the
# tests use; scripts/program-folder.sh lays out the venue's own.
set -euo pipefail
cd "$(dirname "$0")/.."
GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build "${GEN[@]}" "${LAUNCHER[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
TARGETS=()
for t in "$@"; do TARGETS+=(--target "$t"); done
cmake --build build "${TARGETS[@]}" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
