#!/usr/bin/env bash
# Lists program headers that open a namespace not named after the file
# (Foo.h holds namespace Foo), so that a name says where it is declared.
# Forward declarations ("namespace X { struct Y; }") and namespaces nested in
# the file's own do not count.
# Exit status 1 when any header is listed.
# Usage: check-namespaces.sh [tree] (the repository when none is named).
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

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

status=0
listed=0
for header in $(list_headers); do
    base=$(basename "$header" .h)
    # A namespace opened on a line of its own, its block not closed on the next
    # line but one (a forward declaration is "namespace X {", one line, "}").
    # A namespace nested in the file's own (closed by "} // namespace Base")
    # belongs to it and is not listed.
    names=$(awk -v base="$base" '
        $0 ~ "^namespace " base " *\\{ *$" { inside = 1; next }
        inside && $0 ~ "^} // namespace " base " *$" { inside = 0; next }
        inside { next }
        /^namespace [A-Za-z_][A-Za-z0-9_]* *\{ *$/ { name = $2; start = NR; next }
        name != "" && NR == start + 1 { first = $0; next }
        name != "" && NR == start + 2 {
            if (!($0 ~ /^} *$/ && first ~ /^(class|struct|enum) [^{]*; *$/)) print name
            name = ""
        }' "$header" | sort -u)
    for ns in $names; do
        if [ "$ns" != "$base" ]; then
            echo "$header: namespace $ns (a header holds the namespace it is named after)"
            status=1
            listed=$((listed + 1))
        fi
    done
done
echo "check-namespaces: $listed header(s) open a namespace not named after them"
exit $status
