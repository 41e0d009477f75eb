#!/usr/bin/env python3
"""Checks that the files of a library include only what their layer may.

Every library of the tree declares its layers in its CMakeLists.txt (through
`vq_check_layers`, cmake/checks.cmake): each layer is a set of the
library's folders, stands on layers of the same library below it (ON) and
may include headers of other parts of the tree (USES: a folder, meaning the
headers directly in it, or one header by its path). A layer sees what the
layers it stands on see, all the way down; folders of one layer see each
other. The include scopes of the build catch an upward include by name when
a file compiles; this check also catches what they cannot see (a relative
path, a header no source compiles, an include of another library that the
link happens to bring) and names every offender at once.

Each quoted include of a source of a layer is looked up as the compiler
does: an include with a folder part by its path from the including file's
folder, which must stay inside the library's folder; a bare name first in
the including file's folder, then among the files of the whole tree (the
build folders, test data and fuzz corpora left out) and of the library. It
is refused when

  - it names a file of a layer that its own layer does not stand on,
  - it names a header of the tree outside the library that the layer does
    not use,
  - it names a file of neither, unless the library lists the name as
    EXTERNAL (a generated header, a dependency's header in quotes),
  - it names a path that leaves the library's folder or that the including
    file's folder does not hold.

A layer may also refuse text (REFUSE <what> <regex>): each line of its
sources that matches is named. A folder of the library that holds sources
and belongs to no layer fails the check too, so a new folder cannot slip
past it. Test sources (*_test.cc, *_fixture.h) see the whole tree and are
not checked, unless the library asks for TESTS: then they see every layer
of the library and what its layers use, nothing else.

After the library's own includes, the check plants one include upward
between each pair of its layers (a header of a layer that another does not
stand on, by its path, in that other layer's first source) and fails when
one of them would pass: so every library's check is also run on a bad tree
of its own shape.

    python3 cmake/layer_check.py <tree> <library folder>
        [EXTERNAL name...] [TESTS]
        LAYER name DIRS folder... [ON layer...] [USES path...]
                   [REFUSE what regex]...
        LAYER ...

Folders are written from the library's folder ("." is the folder itself,
never its subfolders); USES paths from the tree's root. Declared folders
that do not exist are passed over. Exits 1 naming each refusal, 2 on a
declaration it cannot read.

With --cycles instead of a library, the check reads the whole tree and fails on includes that make folders include each other,
round a cycle of any length; it names each cycle with one include of each
step. An include is followed as above; a bare name that stands for files of
several other folders is passed over, as no one of them is surely meant.
Test sources and test helpers (*_testing.h) are left out: a test may reach
anywhere.

    python3 cmake/layer_check.py <tree> --cycles

Tested by layer_check_test.py.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cc", ".h", ".c", ".cpp", ".hpp", ".inc", ".def")
SKIP_DIRS = {".git", "testdata", "corpus", "node_modules", "__pycache__"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TEST_SOURCE = re.compile(r"(_test\.cc|_fixture\.h)$")
KEYWORDS = {"LAYER", "DIRS", "ON", "USES", "REFUSE", "EXTERNAL", "TESTS"}


class DeclarationError(Exception):
    pass


class Layer:
    def __init__(self, name):
        self.name = name
        self.dirs = []      # folders, from the library's folder
        self.on = []        # layers it stands on directly
        self.uses = []      # tree paths outside the library
        self.refuse = []    # (what, compiled regex)
        self.below = set()  # every layer under it, filled by close()
        self.seen = set()   # every tree path it may use, filled by close()


class Library:
    def __init__(self, tree, root):
        self.tree = tree
        self.root = root    # from the tree's root, "/"-separated
        self.layers = []
        self.external = set()
        self.tests = False

    def layer(self, name):
        for layer in self.layers:
            if layer.name == name:
                return layer
        raise DeclarationError("no layer %s" % name)

    def close(self):
        """Fills each layer's below and seen from the layers it stands on."""
        for layer in self.layers:
            for name in layer.on:
                if name == layer.name:
                    raise DeclarationError("layer %s stands on itself" % name)
                self.layer(name)
        done = {}

        def walk(layer, path):
            if layer.name in path:
                raise DeclarationError("layers stand on each other: %s"
                                       % " -> ".join(path + [layer.name]))
            if layer.name not in done:
                below, seen = set(), set(layer.uses)
                for name in layer.on:
                    under = self.layer(name)
                    walk(under, path + [layer.name])
                    below |= {name} | under.below
                    seen |= under.seen
                layer.below, layer.seen = below, seen
                done[layer.name] = True

        for layer in self.layers:
            walk(layer, [])


def parse(argv):
    """The library of a command line (tree, folder, declaration)."""
    if len(argv) < 2:
        raise DeclarationError("usage: layer_check.py <tree> <library folder> LAYER ...")
    tree = os.path.abspath(argv[0])
    root = os.path.normpath(argv[1]).replace(os.sep, "/")
    lib = Library(tree, root)
    layer = None
    key = None
    args = argv[2:]
    i = 0
    while i < len(args):
        word = args[i]
        if word in KEYWORDS:
            key = word
            if word == "TESTS":
                lib.tests = True
            elif word == "LAYER":
                i += 1
                if i >= len(args) or args[i] in KEYWORDS:
                    raise DeclarationError("LAYER without a name")
                if any(other.name == args[i] for other in lib.layers):
                    raise DeclarationError("layer %s declared twice" % args[i])
                layer = Layer(args[i])
                lib.layers.append(layer)
                key = "DIRS"
            elif word == "REFUSE":
                if layer is None or i + 2 >= len(args):
                    raise DeclarationError("REFUSE needs a layer, a what and a regex")
                layer.refuse.append((args[i + 1], re.compile(args[i + 2])))
                i += 2
                key = None
            elif word != "EXTERNAL" and layer is None:
                raise DeclarationError("%s before the first LAYER" % word)
        elif key == "EXTERNAL":
            lib.external.add(word)
        elif key == "DIRS":
            layer.dirs.append(os.path.normpath(word).replace(os.sep, "/"))
        elif key == "ON":
            layer.on.append(word)
        elif key == "USES":
            layer.uses.append(os.path.normpath(word).replace(os.sep, "/"))
        else:
            raise DeclarationError("%s stands where no keyword takes it" % word)
        i += 1
    if not lib.layers:
        raise DeclarationError("no LAYER declared")
    owner = {}
    for layer in lib.layers:
        for d in layer.dirs:
            if d in owner:
                raise DeclarationError("folder %s is in layers %s and %s" % (d, owner[d], layer.name))
            owner[d] = layer.name
    lib.close()
    return lib


def walk_sources(top):
    """Yields (folder, file names) of the source folders under top, sorted."""
    for folder, dirs, files in os.walk(top):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        yield folder, sorted(f for f in files if f.endswith(SOURCE_SUFFIXES))


def tree_index(lib):
    """File name -> tree paths of every source of the tree and the library."""
    index = {}
    tops = [lib.tree, os.path.join(lib.tree, lib.root)]
    seen = set()
    for top in tops:
        for folder, files in walk_sources(top):
            for f in files:
                path = os.path.relpath(os.path.join(folder, f), lib.tree).replace(os.sep, "/")
                if path not in seen:
                    seen.add(path)
                    index.setdefault(f, []).append(path)
    return index


def inside(path, folder):
    return folder == "." or path == folder or path.startswith(folder + "/")


class Rules:
    """Where the files of the tree stand for a library's layers, and which
    of them a layer may include; shared by the check and the probe."""

    def __init__(self, lib):
        self.lib = lib
        self.layer_of = {d: layer for layer in lib.layers for d in layer.dirs}

    def where(self, tree_path):
        """The layer of a tree path inside the library, or None outside it."""
        if not inside(tree_path, self.lib.root):
            return None
        rel = os.path.relpath(os.path.dirname(tree_path) or ".",
                              self.lib.root).replace(os.sep, "/")
        return self.layer_of.get(rel, "unlayered")

    def allowed(self, layer, tree_path, testing):
        """Whether a file of the layer may include the file at tree_path."""
        target = self.where(tree_path)
        if target == "unlayered":
            return False
        if target is not None:
            return testing or target is layer or target.name in layer.below
        seen = set()
        for each in (self.lib.layers if testing else [layer]):
            seen |= each.seen
        folder = os.path.dirname(tree_path)
        return tree_path in seen or folder in seen

    def describe(self, tree_path):
        target = self.where(tree_path)
        if target is None:
            return "%s, which the layer does not use" % tree_path
        if target == "unlayered":
            return "%s, in no layer" % os.path.relpath(tree_path, self.lib.root)
        return "layer %s" % target.name


def check(lib, index=None):
    """The refusals of the library, one text each, in declaration order
    (index: tree_index(lib), when the caller has it already)."""
    index = index or tree_index(lib)
    lib_dir = os.path.join(lib.tree, lib.root)
    rules = Rules(lib)
    allowed, describe = rules.allowed, rules.describe
    bad = []

    # Every folder that holds sources is in a layer.
    for folder, files in walk_sources(lib_dir):
        rel = os.path.relpath(folder, lib_dir).replace(os.sep, "/")
        if files and rel not in rules.layer_of:
            bad.append("%s/: holds sources and is in no layer" % rel)

    for layer in lib.layers:
        for src in layer_sources(lib, layer):
            testing = bool(TEST_SOURCE.search(src))
            if testing and not lib.tests:
                continue
            shown = os.path.relpath(src, lib_dir).replace(os.sep, "/")
            with open(src, encoding="utf-8", errors="replace") as fh:
                lines = fh.read().splitlines()
            for line in lines:
                for what, pattern in layer.refuse:
                    if pattern.search(line):
                        bad.append("%s: %s (%s)" % (shown, line.strip(), what))
                m = INCLUDE.match(line)
                if not m:
                    continue
                why = judge(lib, index, layer, src, m.group(1), testing, allowed, describe)
                if why:
                    bad.append("%s: %s (%s)" % (shown, line.strip(), why))
    return bad


def layer_sources(lib, layer):
    """Yields the paths of the sources directly in a layer's folders, sorted
    within each folder."""
    lib_dir = os.path.join(lib.tree, lib.root)
    for d in layer.dirs:
        folder = os.path.normpath(os.path.join(lib_dir, d))
        if not os.path.isdir(folder):
            continue
        for f in sorted(os.listdir(folder)):
            src = os.path.join(folder, f)
            if f.endswith(SOURCE_SUFFIXES) and os.path.isfile(src):
                yield src


def judge(lib, index, layer, src, name, testing, allowed, describe):
    """Why the include of name in src is refused, or None."""
    here = os.path.dirname(src)
    local = os.path.normpath(os.path.join(here, name))
    lib_dir = os.path.normpath(os.path.join(lib.tree, lib.root))
    if "/" in name:
        # From the including file's folder, else from a folder of the
        # library's layers (their include scopes); the first file found is
        # the one the compiler takes.
        paths = [local] + [os.path.normpath(os.path.join(lib_dir, d, name))
                           for each in lib.layers for d in each.dirs]
        found = [p for p in paths if os.path.isfile(p)]
        first = found[0] if found else local
        if not (first == lib_dir or first.startswith(lib_dir + os.sep)):
            return "a path out of %s" % lib.root
        if not found:
            return "a path to no file of %s" % lib.root
        candidates = [os.path.relpath(first, lib.tree).replace(os.sep, "/")]
    elif os.path.isfile(local):
        candidates = [os.path.relpath(local, lib.tree).replace(os.sep, "/")]
    else:
        candidates = index.get(name, [])
        if not candidates:
            return None if name in lib.external else "names no file of the tree"
    if any(allowed(layer, c, testing) for c in candidates):
        return None
    # Name the library's own file first: that is the one the scopes hide.
    candidates.sort(key=lambda c: not inside(c, lib.root))
    return describe(candidates[0])


def first_file(lib, layer, headers):
    """The first source (or header) of a layer's folders, tests left out."""
    for path in layer_sources(lib, layer):
        if not TEST_SOURCE.search(path) and (not headers or path.endswith(".h")):
            return path
    return None


def probe(lib, judge=None, index=None):
    """The refusals the check failed to make on includes planted upward.

    For each layer with a source and each other layer it does not stand on
    that has a header, the include of that header by its path, as though
    written in the first source of the layer, must be refused. The check
    runs this on every library's own tree, so a declaration or a folder
    shape under which an upward include would pass fails the library's
    check, not only the test tree's. Returns (refusals missed, includes
    planted)."""
    judge = judge or globals()["judge"]
    index = index or tree_index(lib)
    rules = Rules(lib)

    missed, planted = [], 0
    for layer in lib.layers:
        src = first_file(lib, layer, False)
        if src is None:
            continue
        for upper in lib.layers:
            if upper is layer or upper.name in layer.below:
                continue
            header = first_file(lib, upper, True)
            if header is None:
                continue
            name = os.path.relpath(header, os.path.dirname(src)).replace(os.sep, "/")
            if "/" not in name:
                name = "./" + name
            planted += 1
            if judge(lib, index, layer, src, name, False, rules.allowed, rules.describe) is None:
                missed.append("layer %s would take \"%s\" of layer %s, which it does not stand on"
                              % (layer.name, name, upper.name))
    return missed, planted


TEST_HELPER = re.compile(r"(_test\.cc|_fixture\.h|_testing\.h)$")


def folder_cycles(tree):
    """The cycles of folders of the tree that include each other: one text
    each, naming an include of each step, in a stable order."""
    tree = os.path.abspath(tree)
    index = {}
    for folder, files in walk_sources(tree):
        for f in files:
            index.setdefault(f, []).append(os.path.join(folder, f))
    edges = {}  # folder -> {folder: "file: include"}
    for paths in index.values():
        for src in paths:
            if TEST_HELPER.search(src):
                continue
            here = os.path.dirname(src)
            with open(src, encoding="utf-8", errors="replace") as fh:
                for line in fh:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    name = m.group(1)
                    local = os.path.normpath(os.path.join(here, name))
                    if os.path.isfile(local):
                        target = local
                    else:
                        found = {os.path.dirname(c) for c in index.get(os.path.basename(name), [])
                                 if c.endswith(os.sep + name) or "/" not in name}
                        if len(found) != 1:
                            continue
                        target = os.path.join(found.pop(), os.path.basename(name))
                    there = os.path.dirname(target)
                    if there != here:
                        step = "%s: #include \"%s\"" % (os.path.relpath(src, tree), name)
                        edges.setdefault(here, {}).setdefault(there, step)
    # Strongly connected folders (Tarjan's method, without recursion).
    order, low, stack, on, groups = {}, {}, [], set(), []
    for root in sorted(edges):
        if root in order:
            continue
        work = [(root, iter(sorted(edges.get(root, {}))))]
        order[root] = low[root] = len(order)
        stack.append(root)
        on.add(root)
        while work:
            node, nexts = work[-1]
            for nxt in nexts:
                if nxt not in order:
                    order[nxt] = low[nxt] = len(order)
                    stack.append(nxt)
                    on.add(nxt)
                    work.append((nxt, iter(sorted(edges.get(nxt, {})))))
                    break
                if nxt in on:
                    low[node] = min(low[node], order[nxt])
            else:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == order[node]:
                    group = []
                    while True:
                        each = stack.pop()
                        on.discard(each)
                        group.append(each)
                        if each == node:
                            break
                    if len(group) > 1:
                        groups.append(sorted(group))
    texts = []
    for group in sorted(groups):
        # One cycle through the group, from its first folder, by the
        # shortest steps inside it.
        members = set(group)
        first = group[0]
        back = {first: None}
        queue = [first]
        path = None
        while queue and path is None:
            node = queue.pop(0)
            for nxt in sorted(edges.get(node, {})):
                if nxt not in members:
                    continue
                if nxt == first:
                    path = [node]
                    while back[path[-1]] is not None:
                        path.append(back[path[-1]])
                    path.reverse()
                    break
                if nxt not in back:
                    back[nxt] = node
                    queue.append(nxt)
        ring = path + [first]
        steps = [edges[a][b] for a, b in zip(ring, ring[1:])]
        texts.append("%s: %s" % (" -> ".join(os.path.relpath(f, tree) for f in ring),
                                 "; ".join(steps)))
    return texts


def main(argv):
    if len(argv) == 3 and argv[2] == "--cycles":
        cycles = folder_cycles(argv[1])
        if cycles:
            sys.stderr.write("folders that include each other:\n  %s\n" % "\n  ".join(cycles))
            return 1
        return 0
    try:
        lib = parse(argv[1:])
    except DeclarationError as e:
        sys.stderr.write("layer_check.py: %s\n" % e)
        return 2
    index = tree_index(lib)
    bad = check(lib, index) + probe(lib, index=index)[0]
    if bad:
        sys.stderr.write("includes of %s outside their layer:\n  %s\n" % (lib.root, "\n  ".join(bad)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
