#!/usr/bin/env bash
# Lists program headers that open a namespace not named after the file
# (Foo.h holds namespace Foo), so that a name says where it is declared.
# A namespace holding forward declarations only ("namespace X { struct Y; }")
# and namespaces nested in the file's own do not count; comments and texts
# are no code.
# Exit status 1 when any header is listed.
# Usage: check-namespaces.sh [tree] (the repository when none is named).
set -euo pipefail
SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
cd "${1:-$SCRIPTS/..}"

folders=(foundation services rules widgets stock settings members reports frontdesk app)
list_headers() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard "${folders[@]/%//*.h}"
    else
        for f in "${folders[@]}"; do
            if [ -d "$f" ]; then find "$f" -maxdepth 1 -name '*.h'; fi
        done | sort
    fi
}

list_headers | PYTHONPATH="$SCRIPTS" PYTHONDONTWRITEBYTECODE=1 python3 -c '
import os, re, sys
from cpptext import blank, closing

opening = re.compile(r"\bnamespace\s+([A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*)\s*\{")
forward = re.compile(r"^(?:(?:class|struct|union)|enum(?:\s+(?:class|struct))?)\s+[A-Za-z_]\w*(?:\s*:\s*[\w:\s]+)?$")

def only_forward(body):
    # True when every statement of the block declares a type ahead.
    if "{" in body or "}" in body:
        return False
    statements = [s.strip() for s in body.split(";")]
    if statements[-1]:
        return False
    return all(forward.match(re.sub(r"\s+", " ", s)) for s in statements[:-1])

listed = 0
for header in sorted({l.strip() for l in sys.stdin if l.strip() and os.path.exists(l.strip())}):
    base = os.path.splitext(os.path.basename(header))[0]
    text = blank(open(header, encoding="utf-8", errors="replace").read())
    names, at = [], 0
    while True:
        m = opening.search(text, at)
        if not m:
            break
        end = closing(text, m.end() - 1)
        name = re.sub(r"\s+", "", m.group(1))
        # A namespace of the file'"'"'s own, nested ones in it included, is
        # passed over whole.
        if name.split("::")[0] != base and not only_forward(text[m.end() : end]) and name not in names:
            names.append(name)
        at = end + 1
    for name in sorted(names):
        print("%s: namespace %s (a header holds the namespace it is named after)" % (header, name))
        listed += 1
print("check-namespaces: %d header(s) open a namespace not named after them" % listed)
sys.exit(1 if listed else 0)
'
