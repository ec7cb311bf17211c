#!/usr/bin/env bash
# Lists the includes that break the library order: a file that includes a
# header of a library not below its own (the order is the one the
# libraries' CMakeLists.txt link), and every include circle among the files
# of one library (a unit is a header with its source: a.h and a.cpp are
# one). Tests and tools are not libraries and may include anything.
# Exit status 1 on an include up the order, and on a circle that is not
# among the known ones of scripts/include-circles.known (a circle inside
# one of those, after some of its includes went, still passes). That list
# only shrinks: an entry no circle matches any more is reported, to be
# deleted; once the file is empty every circle fails.
# Usage: check-includes.sh [tree] (the repository when none is named).
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

list_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard '*/CMakeLists.txt' '*.cpp' '*.h'
    else
        find . -mindepth 2 -maxdepth 2 \( -name CMakeLists.txt -o -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||'
    fi
}

list_files | python3 -c '
import os, re, sys
from collections import defaultdict

files = sorted({l.strip() for l in sys.stdin if l.strip() and os.path.exists(l.strip())})
known_file = "scripts/include-circles.known"

# The libraries: folders at the top whose CMakeLists.txt makes one with
# qel_add_library; what each links (PUBLIC or PRIVATE) is below it.
links = {}
for f in files:
    parts = f.split("/")
    if len(parts) != 2 or parts[1] != "CMakeLists.txt":
        continue
    text = open(f, encoding="utf-8").read()
    m = re.search(r"qel_add_library\(\s*(\w+)([^)]*)\)", text)
    if m:
        links[parts[0]] = (m.group(1), m.group(2).split())
names = {folder: name for folder, (name, _) in links.items()}
folders = {name: folder for folder, name in names.items()}
direct = {f: [folders[w] for w in words if w in folders] for f, (_, words) in links.items()}

below = {}
def closure(lib, path=()):
    if lib in below:
        return below[lib]
    if lib in path:
        sys.exit("check-includes: the libraries link in a circle: " + " -> ".join(path + (lib,)))
    seen = set()
    for d in direct[lib]:
        seen.add(d)
        seen |= closure(d, path + (lib,))
    below[lib] = seen
    return seen
for lib in direct:
    closure(lib)

headers = {}
problems = []
sources = [f for f in files if f.split("/")[0] in links and f.count("/") == 1 and f.endswith((".h", ".cpp"))]
for f in sources:
    if f.endswith(".h"):
        base = f.split("/")[1]
        if base in headers:
            problems.append("two libraries hold %s: %s and %s" % (base, headers[base], f))
        headers[base] = f

def unit(path):
    return path.rsplit(".", 1)[0]

up = []
edges = defaultdict(lambda: defaultdict(list))  # library -> (unit, unit) -> [file:line]
for f in sources:
    lib = f.split("/")[0]
    for n, line in enumerate(open(f, encoding="utf-8"), 1):
        m = re.match(r"\s*#\s*include\s*\"([^\"]+)\"", line)
        if not m or m.group(1).split("/")[-1] not in headers:
            continue
        target = headers[m.group(1).split("/")[-1]]
        other = target.split("/")[0]
        if other != lib:
            if other not in below[lib]:
                up.append("%s:%d: includes %s, but %s is not below %s" % (f, n, target, other, lib))
        elif unit(target) != unit(f):
            edges[lib][(unit(f), unit(target))].append("%s:%d" % (f, n))

# Circles: the strongly connected parts of each library'"'"'s unit graph.
circles = []
for lib in sorted(edges):
    graph = defaultdict(set)
    for a, b in edges[lib]:
        graph[a].add(b)
    index, low, stack, on, parts = {}, {}, [], set(), []
    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                parts.append(sorted(part))
    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    for part in parts:
        members = set(part)
        lines = ["circle in %s (%d units: %s):" % (lib, len(part), ", ".join(p.split("/")[1] for p in part))]
        for (a, b), where in sorted(edges[lib].items()):
            if a in members and b in members:
                lines.append("    %s -> %s  (%s)" % (a.split("/")[1], b.split("/")[1], ", ".join(where)))
        circles.append((lib, part, "\n".join(lines)))

# The circles still known: "library: unit unit ..." a line, # for notes.
known = []
if os.path.exists(known_file):
    for line in open(known_file, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line:
            lib, _, units = line.partition(":")
            known.append((lib.strip(), set(units.split())))
matched = set()
new_circles = []
for lib, part, text in circles:
    units = {p.split("/")[1] for p in part}
    hits = [i for i, (klib, kunits) in enumerate(known) if klib == lib and units <= kunits]
    matched.update(hits)
    if hits:
        print("known " + text)
    else:
        print("new " + text)
        new_circles.append(text)
for i, (lib, units) in enumerate(known):
    if i not in matched:
        print("no longer a circle, delete its line from %s: %s: %s" % (known_file, lib, " ".join(sorted(units))))

for p in problems:
    print(p)
if up:
    print("Includes up the library order:")
    for u in up:
        print("    " + u)
summary = ("check-includes: %d include(s) up the library order, %d include circle(s) inside a library (%d not known)"
           % (len(up), len(circles), len(new_circles)))
if problems or up or new_circles:
    # The last line says how to mend, as every check does.
    print(summary + "; mend them as CONTRIBUTING.md \"Includes\" says (a hook instead of an include up, "
          "the shared part moved out of a circle), then run bash scripts/check-includes.sh again")
    sys.exit(1)
print(summary)
'
