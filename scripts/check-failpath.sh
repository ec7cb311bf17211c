#!/usr/bin/env bash
# Lists the failure boxes shown past the error trap: a source that calls
# Dialogs::warning or Dialogs::critical, or Dialogs::message (or
# messageWithDetails) with a warning, critical or plain icon and no button
# but OK. A window shows a failure with ErrorTrap::show once its transaction
# is over; questions, information boxes and the trap itself are left alone.
# Dialogs and ErrorTrap in widgets/ and everything under tests/ may call
# them. Exit status 1 on any call outside the files allowed below.
# Usage: check-failpath.sh [tree] (the repository when none is named).
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Files still being moved to the error trap, allowed for now. An entry
# ending in / allows a whole folder. This list only shrinks: an entry with
# no call left is reported, to be deleted; empty, every call fails.
# --- temporarily allowed: begin ---
ALLOWED=(
)
# --- temporarily allowed: end ---

list_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard '*.cpp' '*.h'
    else
        find . -mindepth 2 \( -name '*.cpp' -o -name '*.h' \) -not -path './build*' -not -path './.*' | sed 's|^\./||'
    fi
}

list_files | ALLOWED="${ALLOWED[*]}" python3 -c '
import os, re, sys

allowed = os.environ["ALLOWED"].split()
own = {"widgets/Dialogs.h", "widgets/Dialogs.cpp", "widgets/ErrorTrap.h", "widgets/ErrorTrap.cpp"}
files = sorted({l.strip() for l in sys.stdin if l.strip() and os.path.exists(l.strip())})
files = [f for f in files if not f.startswith("tests/") and f not in own]

def is_allowed(f):
    return any(f.startswith(a) if a.endswith("/") else f == a for a in allowed)

def blank(text):
    # Comments and string literals become spaces, lines kept, so a call
    # named in a comment or a text is not one.
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "\"" or (c == "\x27" and not text[i - 1 : i].isalnum()):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)

def arguments(text, start):
    # The text between the parenthesis at start and the one that closes it.
    depth = 0
    for j in range(start, len(text)):
        if text[j] == "(":
            depth += 1
        elif text[j] == ")":
            depth -= 1
            if depth == 0:
                return text[start + 1 : j]
    return text[start + 1 :]

failing_icon = re.compile(r"^\s*QMessageBox::(Warning|Critical|NoIcon)\b")
other_button = re.compile(r"QMessageBox::(Yes|No|Cancel|Retry|Ignore|Abort|Save|Discard|Apply|Close|YesToAll|NoToAll|SaveAll|Help|Reset|RestoreDefaults|Open)\b")
call = re.compile(r"\bDialogs::(warning|critical|message|messageWithDetails)\s*\(")

found, used = [], set()
for f in files:
    text = blank(open(f, encoding="utf-8", errors="replace").read())
    for m in call.finditer(text):
        name = m.group(1)
        if name in ("message", "messageWithDetails"):
            args = arguments(text, m.end() - 1)
            if not failing_icon.match(args) or other_button.search(args):
                continue
        line = text.count("\n", 0, m.start()) + 1
        if is_allowed(f):
            used.update(a for a in allowed if (f.startswith(a) if a.endswith("/") else f == a))
            continue
        found.append("%s:%d: Dialogs::%s shows a failure past the error trap (ErrorTrap::show)" % (f, line, name))

for a in allowed:
    if a not in used:
        print("no failure box left in %s: delete it from the allowed list of scripts/check-failpath.sh" % a)
for line in found:
    print(line)
print("check-failpath: %d failure box(es) shown past the error trap" % len(found))
sys.exit(1 if found else 0)
'
