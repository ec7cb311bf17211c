#!/usr/bin/env bash
# Lists the failure boxes shown past the error trap. A window shows a
# failure with ErrorTrap::show once its transaction is over, and every box
# goes through Dialogs; this lists a source that
# - calls Dialogs::warning or Dialogs::critical;
# - calls Dialogs::message (or messageWithDetails) with no button but OK and
#   an icon that is not a question's (an information box is read as below);
# - shows an information box (Dialogs::information, or message with the
#   information icon) that refuses: its text has no words of its own (it is
#   handed in whole) or reads as a refusal ("没有找到", "不能", "失败", ...);
#   news of work done ("保存成功！") is left alone;
# - makes a box of its own past Dialogs: QMessageBox::critical, warning,
#   information, question or about, a QMessageBox object (new QMessageBox,
#   QMessageBox box; box.exec()) or a QErrorMessage.
# Questions, news and the trap itself are left alone. Dialogs and ErrorTrap
# in widgets/ and everything under tests/ may do any of it. Exit status 1 on
# any call outside the files allowed below.
# Usage: check-failpath.sh [tree] (the repository when none is named).
set -euo pipefail
SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
cd "${1:-$SCRIPTS/..}"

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

list_files | ALLOWED="${ALLOWED[*]}" PYTHONPATH="$SCRIPTS" PYTHONDONTWRITEBYTECODE=1 python3 -c '
import os, re, sys
from cpptext import blank, closing

allowed = os.environ["ALLOWED"].split()
own = {"widgets/Dialogs.h", "widgets/Dialogs.cpp", "widgets/ErrorTrap.h", "widgets/ErrorTrap.cpp"}
files = sorted({l.strip() for l in sys.stdin if l.strip() and os.path.exists(l.strip())})
files = [f for f in files if not f.startswith("tests/") and f not in own]

def is_allowed(f):
    return any(f.startswith(a) if a.endswith("/") else f == a for a in allowed)

def arguments(text, start):
    # The text between the parenthesis at start and the one that closes it.
    return text[start + 1 : closing(text, start)]

question = re.compile(r"^\s*QMessageBox::Question\b")
information = re.compile(r"^\s*QMessageBox::Information\b")
other_button = re.compile(r"QMessageBox::(Yes|No|Cancel|Retry|Ignore|Abort|Save|Discard|Apply|Close|YesToAll|NoToAll|SaveAll|Help|Reset|RestoreDefaults|Open)\b")
call = re.compile(r"\bDialogs::(warning|critical|message|messageWithDetails|information)\s*\(")
own_box = re.compile(r"\bQMessageBox::(critical|warning|information|question|about|aboutQt)\s*\(|\bnew\s+QMessageBox\b"
                     r"|\bQMessageBox\s+\w+\s*[({;=]|\bQMessageBox\s*[({]|\bQErrorMessage\b")
# Words that make an information box a refusal: something missing, refused
# or failed.
refusal_words = ["没有", "没找到", "未找到", "找不到", "不能", "不可", "无法", "失败", "错误", "不存在", "不正确",
                 "有误", "已被", "请先", "请输入", "请选择"]
literal = re.compile(r"\"((?:[^\"\\\n]|\\.)*)\"")

def refuses(raw_text):
    # The text of an information box: its own words, none of them a refusal.
    words = literal.findall(raw_text)
    if not words:
        return "its text is handed in whole"
    for w in words:
        for r in refusal_words:
            if r in w:
                return "its text reads \u201c%s\u201d" % r
    return None

found, used = [], set()
for f in files:
    raw = open(f, encoding="utf-8", errors="replace").read()
    text = blank(raw)
    hits = []
    for m in call.finditer(text):
        name = m.group(1)
        why = "shows a failure"
        if name in ("message", "messageWithDetails", "information"):
            start = m.end() - 1
            args = arguments(text, start)
            raw_args = raw[start + 1 : start + 1 + len(args)]
            if name != "information" and (other_button.search(args) or question.match(args)):
                continue
            if name == "information" or information.match(args):
                told = refuses(raw_args)
                if told is None:
                    continue
                why = "shows a refusal"
        hits.append((m.start(), "Dialogs::%s %s past the error trap (ErrorTrap::show)%s"
                     % (name, why, ": " + told if why == "shows a refusal" else "")))
    for m in own_box.finditer(text):
        hits.append((m.start(), "%s makes a box past Dialogs and the error trap (ErrorTrap::show)"
                     % re.sub(r"\s+", " ", m.group(0)).rstrip("({;= ")))
    for start, what in sorted(hits):
        if is_allowed(f):
            used.update(a for a in allowed if (f.startswith(a) if a.endswith("/") else f == a))
            continue
        found.append("%s:%d: %s" % (f, text.count("\n", 0, start) + 1, what))

for a in allowed:
    if a not in used:
        print("no failure box left in %s: delete it from the allowed list of scripts/check-failpath.sh" % a)
for line in found:
    print(line)
print("check-failpath: %d failure box(es) shown past the error trap" % len(found))
sys.exit(1 if found else 0)
'
