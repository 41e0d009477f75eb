#!/usr/bin/env python3
"""Writes the export list of tamsel.h from the export table (vq_exports*.def).

Every row of the table is written out by name in its vq_exports_*.def file.
This script expands the table with the C preprocessor and spells every
export out in tamsel.h, between the two marker lines, under a contract that
starts with its name, so that a search for the name finds both; exports are
grouped by the family comment of their rows, which is copied above them.

Every row carries its own contract on the line above it, a comment that
opens with its name (`/* vq_parse: Splits ... */`) and says what the call
does, how it fails beyond the common frame and what it fills; the script
fails naming each row without one, so that tamsel.h cannot be written, nor
the test engine_header_current pass, while a row lacks its contract. The
rest of the line in tamsel.h is read from the row: the handles it runs on,
the lock it takes, the arguments refused when null and the out-parameters
it fills (pointers to numbers, texts, handles and to the records that
tamsel.h defines with a body).

Everything outside the markers is written by hand and kept as it is.

Run from the source tree (or `ninja tamsel_header` in a build folder):

    python3 engine/core/tamsel_gen.py            # rewrites tamsel.h
    python3 engine/core/tamsel_gen.py --check    # exit 1 when tamsel.h is stale

The C preprocessor is `cc -E` unless the environment names another in CPP
(for example CPP="clang -E"). The output is deterministic.
"""

import os
import re
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = os.path.join(HERE, "tamsel.h")
TABLE = os.path.join(HERE, "vq_exports.def")

BEGIN = "/* ---- Export list: written by tamsel_gen.py from vq_exports*.def; edit the rows, then run it. ---- */"
END = "/* ---- End of the export list. ---- */"

# The expansion of one row: everything between the two marks, fields split by @@.
PRELUDE = """
#include "vq_pp.h"
#define VQ_GEN_P(p) @@P p
#define VQ_EXPORT(name, mode, lock, flags, ...) \\
  @@ROW name @@ mode @@ lock @@ flags VQ_PP_FOR_EACH(VQ_GEN_P, __VA_ARGS__) @@END
#include "vq_exports.def"
"""

# Base types whose non-const pointer is written by the export.
OUT_BASES = {"char", "uint32_t", "int32_t", "uint64_t", "int64_t", "uint16_t", "int16_t",
             "uint8_t", "int", "double", "float", "size_t"}


def out_records(head):
    """Record types of the hand-written part that an export fills through a
    pointer: structs declared with a body, and pointer typedefs of them."""
    names = set(re.findall(r"typedef struct (\w+) \{", head))
    for target, alias in re.findall(r"typedef (\w+)\* ?(\w+);", head):
        if target in names:
            names.add(alias)
    return names


OUT_RECORDS = set()

# A row's own contract: a comment that opens with the export's name.
ROW_CONTRACT = re.compile(r"^vq_(\w+): (.*)$", re.S)


def norm_type(text):
    text = " ".join(text.split())
    return re.sub(r"\s*\*", "*", text)


def preprocess():
    cpp = shlex.split(os.environ.get("CPP", "cc -E"))
    out = subprocess.run(cpp + ["-x", "c", "-I", HERE, "-"], input=PRELUDE, text=True,
                         capture_output=True, cwd=HERE)
    if out.returncode != 0:
        sys.stderr.write(out.stderr)
        sys.exit(2)
    return out.stdout


def rows_of(expanded):
    """(name, mode, lock, flags, params, file, line) per row, in table order."""
    rows = []
    current_file, line_no = "", 0
    for raw in expanded.splitlines():
        mark = re.match(r'#\s*(\d+)\s+"([^"]*)"', raw)
        if mark:
            line_no, current_file = int(mark.group(1)), os.path.basename(mark.group(2))
            continue
        for chunk in raw.split("@@ROW")[1:]:
            body = chunk.split("@@END")[0]
            head, *params = body.split("@@P")
            name, mode, lock, flags = [f.strip() for f in head.split("@@")]
            plist = []
            for p in params:
                inner = p.strip()
                assert inner.startswith("(") and inner.endswith(")"), p
                fields = [f.strip() for f in inner[1:-1].split(",")]
                check, ptype, pname = fields[0], ",".join(fields[1:-1]), fields[-1]
                plist.append((check, norm_type(ptype), pname))
            rows.append((name, mode, lock, flags, plist, current_file, line_no))
        line_no += 1
    return rows


SOURCES = {}


def source_lines(path):
    if path not in SOURCES:
        with open(os.path.join(HERE, path)) as f:
            SOURCES[path] = f.read().splitlines()
    return SOURCES[path]


def comment_text(lines, end):
    """(first line, text) of the comment that ends on lines[end]."""
    start = end
    while start > 0 and "/*" not in lines[start]:
        start -= 1
    text = "\n".join(lines[start:end + 1])
    text = re.sub(r"^\s*/\*+", "", text)
    text = re.sub(r"\*+/\s*$", "", text)
    words = []
    for ln in text.splitlines():
        ln = re.sub(r"^\s*\*+ ?", "", ln).strip()
        if ln:
            words.append(ln)
    return start, " ".join(words)


def comment_before(path, line):
    """The text of the last comment that ends before the given line of path,
    leaving out the contracts of single rows."""
    lines = source_lines(path)[: line - 1]
    end = len(lines) - 1
    while end >= 0:
        if lines[end].rstrip().endswith("*/"):
            start, text = comment_text(lines, end)
            if not ROW_CONTRACT.match(text):
                return text
            end = start
        end -= 1
    return ""


def own_contract(name, path, line):
    """The hand-written sentence of the row on that line, or None."""
    lines = source_lines(path)[: line - 1]
    if not lines or not lines[-1].rstrip().endswith("*/"):
        return None
    _, text = comment_text(lines, len(lines) - 1)
    m = ROW_CONTRACT.match(text)
    if not m:
        return None
    if m.group(1) != name:
        sys.stderr.write("%s:%d: the contract above row %s names vq_%s\n"
                         % (path, line - 1, name, m.group(1)))
        sys.exit(2)
    return m.group(2).strip()


def contract(row):
    name, mode, lock, flags, params, path, line = row
    parts = [own_contract(name, path, line)]
    handles = {"VQ_MODE_ANY": "Any handle", "VQ_MODE_EDIT": "Edit handles only (-501)",
               "VQ_MODE_RUNTIME": "Run-time handles only (-500)"}[mode]
    parts.append(handles + (", shared lock" if lock == "1" else ", no lock") +
                  (", keeps the previous error list" if flags == "VQ_FRAME_KEEP_ERRORS" else "") +
                  ".")
    nulls = [p[2] for p in params if p[0] == "N"]
    if nulls:
        parts.append("Null %s: -802." % ", ".join(nulls))
    # What a call that frees is handed (a record, an array of items) is not
    # filled.
    freeing = name.endswith(("_free", "_destroy"))
    outs = [] if freeing else [p[2] for p in params if is_out(p[1])]
    if outs:
        parts.append("Fills %s." % ", ".join(outs))
    return " ".join(parts)


def is_record(ptype):
    return ptype.endswith("*") and ptype[:-1] in OUT_RECORDS


def is_out(ptype):
    if ptype.startswith("const "):
        return False
    if ptype.endswith("**"):
        return True
    return ptype.endswith("*") and (ptype[:-1] in OUT_BASES or ptype[:-1] in OUT_RECORDS)


def declaration(row):
    name, _, _, _, params, _, _ = row
    args = "".join(", %s %s" % (p[1], p[2]) for p in params)
    return "VQ_API int vq_%s(vq_session* handle%s);" % (name, args)


def wrap_comment(text, width=100):
    lines, line = [], "/*"
    text = text.replace("*/", "* /")
    for w in text.split():
        if len(line) + 1 + len(w) > width - 3:
            lines.append(line)
            line = "**"
        line += " " + w
    lines.append(line + " */")
    return "\n".join(lines)


# A contract says at least this many words besides the name.
MIN_WORDS = 4


def missing_contracts(rows):
    """The rows without a hand-written contract that says what they do."""
    missing = []
    for name, _, _, _, _, path, line in rows:
        own = own_contract(name, path, line)
        if own is None or len(re.findall(r"[A-Za-z]+", own)) < MIN_WORDS:
            missing.append("%s:%d: vq_%s" % (path, line, name))
    return missing


def export_list(rows):
    missing = missing_contracts(rows)
    if missing:
        sys.stderr.write("rows without a contract of their own (a comment on the line above "
                         "the row, opening with its name, that says what it does, how it fails "
                         "beyond the common frame and what it fills):\n  "
                         + "\n  ".join(missing) + "\n")
        sys.exit(2)
    out = [BEGIN, ""]
    group = None
    for row in rows:
        key = (row[5], comment_before(row[5], row[6]))
        if key != group:
            group = key
            out.append("/* ======== %s ======== */" % row[5])
            if key[1]:
                out.append(wrap_comment(key[1]))
        out.append(wrap_comment("vq_%s: %s" % (row[0], contract(row))))
        out.append(declaration(row))
    out += ["", END]
    return "\n".join(out)


def render():
    with open(HEADER) as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        sys.stderr.write("tamsel.h has lost its export-list markers\n")
        sys.exit(2)
    head, rest = text.split(BEGIN, 1)
    _, foot = rest.split(END, 1)
    OUT_RECORDS.update(out_records(head))
    return text, head + export_list(rows_of(preprocess())) + foot


def main():
    old, new = render()
    if "--check" in sys.argv[1:]:
        if old != new:
            sys.stderr.write("engine/core/tamsel.h is not what tamsel_gen.py writes from the "
                             "export table; run: python3 engine/core/tamsel_gen.py\n")
            return 1
        return 0
    if old != new:
        with open(HEADER, "w") as f:
            f.write(new)
    return 0


if __name__ == "__main__":
    sys.exit(main())
