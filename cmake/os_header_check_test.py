#!/usr/bin/env python3
"""Tests of os_header_check.py on the tree of testdata/os_header_check.

The tree breaks the rule in each way once (see its README): the check must
name exactly those includes and the stale line of its list, pass the
platform, the tests and the listed exceptions, and stop with exit 2 on a
list it cannot read.

    python3 cmake/os_header_check_test.py <source root>
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = "testdata/os_header_check"

REFUSED = [
    "lib/kept.cc: #include <poll.h> (an OS header outside platform/)",
    "lib/plain.cc: #include <unistd.h> (an OS header outside platform/)",
    "lib/plain.cc: #include <sys/stat.h> (an OS header outside platform/)",
    "lib/plain.h: #include <pthread.h> (an OS header outside platform/)",
    "lib/gone.cc: listed as allowed (line 5) but includes none of unistd.h",
]

# (what, list text, text the refusal must hold)
LIST_CASES = [
    ("a line without its reason", "lib/kept.cc sys/socket.h\n", "no ' -- ' before the reason"),
    ("a line without headers", "lib/kept.cc -- why\n", "needs a path, headers and a reason"),
]


def run(root, allowed):
    return subprocess.run([sys.executable, os.path.join(HERE, "os_header_check.py"),
                           os.path.join(root, TREE), allowed], capture_output=True, text=True)


def main(root):
    failures = []
    got = run(root, os.path.join(root, TREE, "allowed.txt"))
    refused = [line[2:] for line in got.stderr.splitlines() if line.startswith("  ")]
    if got.returncode != 1 or refused != REFUSED:
        failures.append("exit %d, refused\n  %s\nexpected\n  %s"
                        % (got.returncode, "\n  ".join(refused) or got.stderr, "\n  ".join(REFUSED)))
    for what, text, expected in LIST_CASES:
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as fh:
            fh.write(text)
        try:
            got = run(root, fh.name)
        finally:
            os.unlink(fh.name)
        if got.returncode != 2 or expected not in got.stderr:
            failures.append("%s: exit %d, %r" % (what, got.returncode, got.stderr))
    for f in failures:
        sys.stderr.write(f + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(HERE)))
