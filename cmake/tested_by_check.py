#!/usr/bin/env python3
"""Checks that every "Tested by" of the source tree names files that exist.

A source file or README says which tests hold it with a sentence that
opens with those two words and names the test files, by their names beside
it or by their paths (`fuzz/fuzz_chop.cc`). Every file name of that sentence (up to its full stop) must name a file:
beside the file that says it, or by its path from that folder or from the
root of the tree. Fails listing each name that names nothing.

    python3 cmake/tested_by_check.py <source root> [folder ...]

Without folders the whole tree is read, build folders (build*), test data
and fuzz corpora left out.
"""

import os
import re
import sys

SUFFIXES = (".cc", ".h", ".c", ".py", ".sh", ".cmake")
SKIP_DIRS = {".git", "corpus", "testdata", "node_modules"}
NAME = re.compile(r"`?((?:\.\./|[\w.-]+/)*[\w.-]+\.(?:cc|h|c|py|sh|cmake))`?")
# The sentence: from "Tested by" to the first full stop that ends it.
SENTENCE = re.compile(r"Tested\s+by\s+(.*?)(?:\.(?=\s|$|\*/)|$)", re.S)


def comment_text(text):
    """The text with comment leaders taken off, so sentences run across lines."""
    lines = []
    for ln in text.splitlines():
        ln = re.sub(r"^\s*(?:/\*+|\*\*?|//+|#+)\s?", "", ln)
        lines.append(ln)
    return "\n".join(lines)


def names_of(text):
    for m in SENTENCE.finditer(comment_text(text)):
        sentence = m.group(1)
        # A sentence that runs past a blank line has lost its full stop.
        sentence = sentence.split("\n\n")[0]
        for n in NAME.finditer(sentence):
            yield n.group(1)


def exists(root, folder, name):
    return any(os.path.isfile(os.path.normpath(os.path.join(base, name)))
               for base in (folder, root))


def main(argv):
    root = os.path.abspath(argv[1])
    folders = argv[2:] or ["."]
    bad = []
    for top in folders:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
            for f in sorted(files):
                if not (f.endswith(SUFFIXES) or f.endswith(".md") or f == "CMakeLists.txt"):
                    continue
                path = os.path.join(folder, f)
                try:
                    with open(path, encoding="utf-8") as fh:
                        text = fh.read()
                except (UnicodeDecodeError, OSError):
                    continue
                if "Tested by" not in text:
                    continue
                for name in names_of(text):
                    if not exists(root, folder, name):
                        bad.append("%s: %s" % (os.path.relpath(path, root), name))
    if bad:
        sys.stderr.write("\"Tested by\" names files that do not exist:\n  " +
                         "\n  ".join(bad) + "\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
