#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the committed .clang-format
# style. Mend with: git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i
# Another clang-format major version formats differently, so the check runs
# only with the one named here. Where that one is missing, CI (CI set) fails;
# a local run says what to install and skips.
set -euo pipefail
cd "$(dirname "$0")/.."

EXPECTED_MAJOR=14

say() { echo "check-format: $*" >&2; }

major_of() {
    "$1" --version 2>/dev/null | sed -n 's/.*clang-format version \([0-9][0-9]*\)\..*/\1/p' | head -n 1
}

tool=""
found=""
for candidate in "clang-format-$EXPECTED_MAJOR" clang-format; do
    if command -v "$candidate" >/dev/null 2>&1; then
        major="$(major_of "$candidate")"
        if [ "$major" = "$EXPECTED_MAJOR" ]; then
            tool="$candidate"
            break
        fi
        found="${found:+$found, }$candidate is version ${major:-unknown}"
    fi
done

if [ -z "$tool" ]; then
    if [ -n "$found" ]; then
        say "this check needs clang-format $EXPECTED_MAJOR, but $found; another major version formats differently."
    else
        say "this check needs clang-format $EXPECTED_MAJOR, which is not installed."
    fi
    say "install it with: apt-get install clang-format-$EXPECTED_MAJOR (or: bash scripts/install-deps.sh test)"
    if [ -n "${CI:-}" ]; then
        say "failing: CI must check with clang-format $EXPECTED_MAJOR."
        exit 1
    fi
    say "the formatting was NOT checked."
    exit 0
fi

# clang-format names each line it would change; xargs's own status (123)
# says only that one of them failed, so the files are counted here.
count=0
if ! report="$(git ls-files -z '*.cpp' '*.h' | xargs -0 "$tool" --dry-run --Werror 2>&1)"; then
    printf '%s\n' "$report" >&2
    count="$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u | wc -l)"
    [ "$count" -gt 0 ] || count="some"
fi
if [ "$count" != 0 ]; then
    say "$count C++ file(s) differ from .clang-format; format them with: git ls-files '*.cpp' '*.h' | xargs $tool -i"
    exit 1
fi
echo "check-format: every C++ file follows .clang-format ($tool, version $EXPECTED_MAJOR)"
