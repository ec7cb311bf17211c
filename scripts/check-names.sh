#!/usr/bin/env bash
# Lists functions of our own named in capitalised words that are not among
# the names the venue's program has always used (scripts/kept-names.txt):
# every other function is camelCase (CONTRIBUTING.md, "Names"). Constructors
# and ALL_CAPS names do not count; nor do handlers named control_Event. A
# function sharing its name with a type is still a function: only the kept
# list lets it through.
# Exit status 1 when any is listed.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v ctags-universal >/dev/null 2>&1 && ! ctags --version 2>/dev/null | grep -q Universal; then
    echo "check-names: universal-ctags is not installed (scripts/install-deps.sh test installs it)" >&2
    exit 2
fi
CTAGS=ctags
command -v ctags-universal >/dev/null 2>&1 && CTAGS=ctags-universal

kept=scripts/kept-names.txt
found=$(git ls-files '*.cpp' '*.h' |
    "$CTAGS" --output-format=json --fields=+nKs --c++-kinds=fp --language-force=c++ -L - -f - 2>/dev/null |
    python3 -c '
import json, re, sys
kept = {l.strip() for l in open(sys.argv[1], encoding="utf-8") if l.strip() and not l.startswith("#")}
for line in sys.stdin:
    t = json.loads(line)
    if t.get("_type") != "tag" or t["kind"] not in ("function", "prototype"):
        continue
    n = t["name"]
    scope = t.get("scope", "").split("::")[-1]
    if not n[0].isupper() or "_" in n or re.fullmatch(r"[A-Z0-9]+", n) or n.startswith("operator"):
        continue
    if n in kept or n == scope:
        continue
    print("%s:%s: %s" % (t["path"], t["line"], n))
' "$kept" | sort -u)

if [ -n "$found" ]; then
    echo "$found"
    echo "check-names: $(printf '%s\n' "$found" | wc -l) function(s) named in capitalised words; rename them in camelCase" \
        "(or, for a name the venue's program has always used, add it to $kept), then run bash scripts/check-names.sh again" >&2
    exit 1
fi
echo "check-names: every function of our own is camelCase or a kept name of $kept"
