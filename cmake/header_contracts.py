#!/usr/bin/env python3
"""Checks that every operation of a class-based public header has its contract.

A host that searches a public header for an operation's name must find, at
that name, what the call does, how it fails and who owns what it returns.
This check holds the headers of the workflow and monitoring libraries to
that: every pure virtual operation, every exported function and every
entry of a plain-function table (the enumerators that --entries matches)
has a comment of its own on the lines just before it, and that comment
says more than a slot number or the operation's own name. A comment at the
end of the declaration's line (the slot number, an entry's arguments) does
not count. Destructors and typedefs are not operations.

    python3 cmake/header_contracts.py [--entries REGEX] header...

Fails listing each operation without a contract, as header:line: name.
Tested by header_contracts_test.py.
"""

import re
import sys

# A contract says at least this many words besides the name and "slot".
MIN_WORDS = 3

PURE_VIRTUAL = re.compile(r"^\s*virtual\b[^;]*?\b(~?\w+)\s*\([^;]*\)[^;]*=\s*0\s*;", re.S)
FUNCTION = re.compile(r"^\s*(?!typedef\b|return\b|using\b)[A-Za-z_][\w\s\*&:<>,]*?[\s\*&](\w+)\s*\([^;{}]*\)\s*;",
                      re.S)
ENUMERATOR = re.compile(r"^\s*(\w+)\s*(?:=\s*[^,/]+)?,?\s*(?:/\*.*\*/)?\s*$")


def code_lines(lines):
    """The lines with every comment blanked out (line breaks kept), so that
    a comment over several lines leaves no words in the code."""
    text = "\n".join(lines)
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    return text.split("\n")


def comment_before(lines, first):
    """The text of the comment that stands on lines of its own just before
    lines[first], or None."""
    end = first - 1
    if end < 0 or not lines[end].rstrip().endswith("*/"):
        return None
    start = end
    while start >= 0 and "/*" not in lines[start]:
        start -= 1
    if start < 0:
        return None
    # A comment that opens after code is that code's trailing comment.
    if lines[start][: lines[start].index("/*")].strip():
        return None
    text = "\n".join(lines[start:end + 1])
    text = re.sub(r"/\*+|\*+/", " ", text)
    text = re.sub(r"(?m)^\s*\*+", " ", text)
    return " ".join(text.split())


def says_enough(text, name):
    if text is None:
        return False
    rest = re.sub(r"\b%s\b" % re.escape(name), " ", text)
    words = [w for w in re.findall(r"[A-Za-z]+", rest) if w.lower() != "slot"]
    return len(words) >= MIN_WORDS


def statements(lines):
    """(first line index, code text, brace depth, inside an enum) of each
    statement, one per declaration; comments taken off."""
    depth, enum_depths = 0, []
    pending, start = "", None
    for i, raw in enumerate(code_lines(lines)):
        code = raw.strip()
        if code.startswith("#") or not code:
            if pending:
                pending += " "
            continue
        if start is None:
            start = i
        pending += " " + code
        in_enum = bool(enum_depths) and enum_depths[-1] == depth
        # An enumerator ends at its comma, or at the line that closes the enum.
        if in_enum and (code.endswith(",") or "}" not in code):
            yield start, pending.strip(), depth, True
            pending, start = "", None
            continue
        opened = code.count("{")
        closed = code.count("}")
        if re.search(r"\benum\b", code) and opened:
            enum_depths.append(depth + 1)
        ends = code.endswith((";", "{", "}", ":")) or opened or closed
        if ends:
            if in_enum and "}" in code:
                head = pending.split("}")[0].strip()
                if head:
                    yield start, head, depth, True
            else:
                yield start, pending.strip(), depth, False
            depth += opened - closed
            while enum_depths and enum_depths[-1] > depth:
                enum_depths.pop()
            pending, start = "", None


def operations(lines, entries):
    """(line index, name) of every operation of the header."""
    found = []
    for first, code, depth, in_enum in statements(lines):
        if in_enum:
            m = ENUMERATOR.match(code)
            if entries is not None and m and entries.fullmatch(m.group(1)):
                found.append((first, m.group(1)))
            continue
        m = PURE_VIRTUAL.match(code)
        if m:
            if not m.group(1).startswith("~"):
                found.append((first, m.group(1)))
            continue
        # Exported functions stand outside every class body (an extern "C"
        # block is not one).
        if code.startswith("virtual") or code.startswith("typedef"):
            continue
        m = FUNCTION.match(code)
        if m and depth <= 1 and not in_class(lines, first):
            found.append((first, m.group(1)))
    return found


def in_class(lines, index):
    """Whether lines[index] lies inside the braces of a class, struct or union."""
    stack = []
    for code in code_lines(lines)[:index]:
        for ch in code:
            if ch == "{":
                stack.append(bool(re.search(r"\b(class|struct|union)\b", code)))
            elif ch == "}" and stack:
                stack.pop()
    return any(stack)


def check(path, entries):
    with open(path) as f:
        lines = f.read().splitlines()
    missing = []
    for first, name in operations(lines, entries):
        if not says_enough(comment_before(lines, first), name):
            missing.append("%s:%d: %s" % (path, first + 1, name))
    return missing


def main(argv):
    entries = None
    paths = []
    it = iter(argv)
    for arg in it:
        if arg == "--entries":
            entries = re.compile(next(it))
        else:
            paths.append(arg)
    if not paths:
        sys.stderr.write(__doc__)
        return 2
    missing = []
    for path in paths:
        missing += check(path, entries)
    if missing:
        sys.stderr.write("operations without a contract of their own (a comment on the lines "
                         "before them that says what they do, how they fail and who owns what "
                         "they return):\n  " + "\n  ".join(missing) + "\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
