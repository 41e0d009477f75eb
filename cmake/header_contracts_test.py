#!/usr/bin/env python3
"""Tests of header_contracts.py on the headers of testdata/header_contracts.

good.h has an operation of every kind (pure virtuals over one and two
lines, table entries, an export) with its contract: the check must find
each of them and pass the header. bad.h has one fault of each kind: the
check must fail it naming exactly the operations at fault.

    python3 cmake/header_contracts_test.py <source root>
"""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import header_contracts  # noqa: E402

ENTRIES = r"WIDGET_(?!ENTRIES$)\w+"

# (fixture, operations the check must find, operations it must report)
CASES = [
    ("good.h", ["getName", "setName", "WIDGET_CREATE", "WIDGET_RELEASE", "createWidget"], []),
    ("bad.h",
     ["getName", "setName", "getSize", "clear", "resize", "reshape", "WIDGET_CREATE",
      "WIDGET_RELEASE", "createWidget", "cloneWidget", "destroyWidget"],
     # a slot number, the own name, only a trailing comment, a blank line
     # between, nothing above a two-line declaration, an entry with only
     # its trailing comment, an export without a comment, an export with
     # only its name
     ["getName", "setName", "getSize", "clear", "reshape", "WIDGET_CREATE", "cloneWidget",
      "destroyWidget"]),
]


def main(root):
    failures = []
    for fixture, found, reported in CASES:
        path = os.path.join(root, "testdata", "header_contracts", fixture)
        with open(path) as f:
            lines = f.read().splitlines()
        names = [n for _, n in header_contracts.operations(lines, re.compile(ENTRIES))]
        if names != found:
            failures.append("%s: found %s, expected %s" % (fixture, names, found))
        run = subprocess.run([sys.executable, os.path.join(HERE, "header_contracts.py"),
                              "--entries", ENTRIES, path], capture_output=True, text=True)
        got = re.findall(r":\d+: (\w+)$", run.stderr, re.M)
        if got != reported or run.returncode != (1 if reported else 0):
            failures.append("%s: exit %d reporting %s, expected exit %d reporting %s"
                            % (fixture, run.returncode, got, 1 if reported else 0, reported))
    for f in failures:
        sys.stderr.write(f + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(HERE)))
