"""C++ source text for the check scripts: comments and literals blanked."""
import re


def blank(text):
    # Comments and string or character literals become spaces, lines and
    # offsets kept, so a name in a comment or a text is not code.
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


def closing(text, start):
    # The offset of the bracket that closes the one at start (len(text) when
    # none does).
    opener = text[start]
    closer = {"(": ")", "{": "}", "[": "]"}[opener]
    depth = 0
    for j in range(start, len(text)):
        if text[j] == opener:
            depth += 1
        elif text[j] == closer:
            depth -= 1
            if depth == 0:
                return j
    return len(text)
