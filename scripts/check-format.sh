#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the committed .clang-format
# style. Mend with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
    echo "check-format: clang-format is not installed" >&2
    exit 1
fi
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
echo "check-format: every C++ file follows .clang-format"
