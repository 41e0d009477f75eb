#!/usr/bin/env python3
"""Tests of layer_check.py on the library of testdata/layer_check.

The library breaks each rule once (see its README): the check must name
exactly those includes and lines, with the reason, pass every allowed
include, and check the tests only when asked. A declaration it cannot read
(layers standing on each other, on a layer nobody declared, a folder in two
layers) stops it with exit 2 before it reads a file. The includes the
check plants upward in every library it checks are all refused on the test
library, and all named as missed by a judge that lets everything through.
On the tree of testdata/layer_check/cycle, --cycles names each ring of
folders that include each other, and nothing that only goes one way, comes
from a test, or names a header of two folders.

    python3 cmake/layer_check_test.py <source root>
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LIB = "testdata/layer_check/lib"

DECLARATION = [
    "EXTERNAL", "generated.h",
    "LAYER", "base", "DIRS", "base", "USES", "platform/base/syscore.h",
    "LAYER", "mid", "DIRS", "mid", "mid2", "ON", "base", "USES", "platform", "platform/base",
    "LAYER", "top", "DIRS", ".", "ON", "mid", "REFUSE", "calls exit", r"\bexit\(",
]

REFUSED = [
    "stray/: holds sources and is in no layer",
    'base/up.cc: #include "m.h" (layer mid)',
    'base/up.cc: #include "../mid/m.h" (layer mid)',
    'base/up.cc: #include "sysfileio.h" (platform/base/sysfileio.h, which the layer does not use)',
    'base/up.cc: #include "nowhere.h" (names no file of the tree)',
    'base/up.cc: #include "../../../../platform/syscore.h" (a path out of %s)' % LIB,
    'base/up.cc: #include "mid/m.h" (layer mid)',
    'mid2/m2.h: #include "top.h" (layer top)',
    'mid2/m2.h: #include "wlp_wire.h" (platform/wirelaunch/wlp_wire.h, which the layer does not use)',
    "top.cc: exit(1); (calls exit)",
]

# Checked, a test sees every layer and what the layers use, nothing else.
REFUSED_WITH_TESTS = REFUSED[:7] + [
    'base/up_test.cc: #include "wlp_wire.h" (platform/wirelaunch/wlp_wire.h, which the layer does not use)',
] + REFUSED[7:]

# (what, declaration, exit code, text the refusal must hold)
DECLARATION_CASES = [
    ("layers standing on each other",
     ["LAYER", "a", "DIRS", "base", "ON", "b", "LAYER", "b", "DIRS", "mid", "ON", "a"],
     2, "layers stand on each other"),
    ("a layer on an undeclared one", ["LAYER", "a", "DIRS", "base", "ON", "nobody"], 2, "no layer nobody"),
    ("a folder in two layers", ["LAYER", "a", "DIRS", "base", "LAYER", "b", "DIRS", "base"],
     2, "folder base is in layers a and b"),
    ("nothing declared", ["EXTERNAL", "x.h"], 2, "no LAYER declared"),
]


def run(root, declaration):
    return subprocess.run([sys.executable, os.path.join(HERE, "layer_check.py"), root, LIB]
                          + declaration, capture_output=True, text=True)


def refusals(stderr):
    return [line[2:] for line in stderr.splitlines() if line.startswith("  ")]


def differ(what, got, expected):
    """The failure text of lines named where others were expected."""
    return "%s named\n  %s\nexpected\n  %s" % (what, "\n  ".join(got), "\n  ".join(expected))


# The includes planted upward in the test library: each layer toward each
# layer it does not stand on (the stray folder is in no layer).
PLANTED = [
    'layer base would take "../mid/m.h" of layer mid, which it does not stand on',
    'layer base would take "../top.h" of layer top, which it does not stand on',
    'layer mid would take "../top.h" of layer top, which it does not stand on',
]


CYCLE_TREE = "testdata/layer_check/cycle"
CYCLES = [
    'a -> b -> c -> a: a/a.h: #include "../b/b.h"; b/b.h: #include "c.h"; c/c.h: #include "../a/a.h"',
    'h -> i -> h: h/h.h: #include "../i/i.h"; i/i.cc: #include "../h/h.h"',
]


def cycle_failures(root):
    got = subprocess.run([sys.executable, os.path.join(HERE, "layer_check.py"),
                          os.path.join(root, CYCLE_TREE), "--cycles"], capture_output=True, text=True)
    if got.returncode != 1 or refusals(got.stderr) != CYCLES:
        return [differ("--cycles: exit %d, %s;" % (got.returncode, got.stderr), refusals(got.stderr), CYCLES)]
    return []


def probe_failures(root):
    sys.path.insert(0, HERE)
    import layer_check
    lib = layer_check.parse([root, LIB] + DECLARATION)
    failures = []
    missed, planted = layer_check.probe(lib)
    if missed or planted != len(PLANTED):
        failures.append("probe: planted %d, missed %r" % (planted, missed))
    missed, planted = layer_check.probe(lib, judge=lambda *args: None)
    if missed != PLANTED:
        failures.append(differ("probe with a judge that refuses nothing", missed, PLANTED))
    return failures


def main(root):
    failures = probe_failures(root) + cycle_failures(root)
    for declaration, expected in ((DECLARATION, REFUSED), (["TESTS"] + DECLARATION, REFUSED_WITH_TESTS)):
        got = run(root, declaration)
        if got.returncode != 1 or refusals(got.stderr) != expected:
            failures.append(differ("%s: exit %d, %s;" % (declaration[0], got.returncode, got.stderr),
                                   refusals(got.stderr), expected))
    for what, declaration, code, text in DECLARATION_CASES:
        got = run(root, declaration)
        if got.returncode != code or text not in got.stderr:
            failures.append("%s: exit %d, %r" % (what, got.returncode, got.stderr))
    for f in failures:
        sys.stderr.write(f + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(HERE)))
