#!/usr/bin/env bash
# Lists program headers that open a namespace not named after the file
# (Foo.h holds namespace Foo), so that a name says where it is declared.
# Forward declarations ("namespace X { struct Y; }") and namespaces nested in
# the file's own do not count.
# Exit status 1 when any header is listed.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
for header in $(git ls-files 'foundation/*.h' 'services/*.h' 'widgets/*.h' 'stock/*.h' 'settings/*.h' 'members/*.h' \
    'reports/*.h' 'frontdesk/*.h' 'app/*.h'); do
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
            echo "$header: namespace $ns"
            status=1
        fi
    done
done
exit $status
