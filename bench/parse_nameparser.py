#!/usr/bin/python3
"""Compares the engine's "Name" parse definition with Debian's
python3-nameparser on 10,000 varied personal names: the rate of each (names
per second, both called from this Python process, the engine through
ctypes, timed in turns over the same names) and how far their fields
agree.

The engine is reached through its shared library with ctypes: a run-time
handle on the sample knowledge base, English (United States) loaded, each
name parsed with vq_parse. nameparser's HumanName gives title, first,
middle, last and suffix. The fields are compared after folding case and
dropping periods and commas:

  prefix  engine "Name Prefix"               nameparser title
  given   engine "Given Name" + "Middle Name"  nameparser first + middle
  family  engine "Family Name"               nameparser last
  suffix  engine "Name Suffix"               nameparser suffix

"All four fields" counts the names on which these four agree; the token
agreement is the share of the four fields of every name that agree. The
split of the given names is reported beside them:

  first   engine "Given Name"                nameparser first
  middle  engine "Middle Name"               nameparser middle

Before timing, the engine's own results of the 10,000 names are checked
against the digest in testdata/parse/name_parses.txt, made by an earlier
engine: a change that alters one token stops the benchmark
(VQ_BENCH_PARSE_WRITE=1 prints a new digest instead).

The comparison row goes to the summary file that VQ_BENCH_SUMMARY names,
as the benchmark programs write theirs.

Usage: parse_nameparser.py [libtamsl98.so] [knowledge-base root] [-v]
Defaults: build/engine/libtamsl98.so and build/samples/kb beside this
script's repository. Install the comparison library with
`apt-get install python3-nameparser`.
"""
import ctypes
import hashlib
import os
import random
import resource
import sys
import time

from nameparser import HumanName

HERE = os.path.dirname(os.path.abspath(__file__))
TOKENS = 32


class ResultToken(ctypes.Structure):
    _fields_ = [("index", ctypes.c_uint32), ("text", ctypes.c_char * 1028)]


GIVEN = """John Mary Robert Patricia Michael Jennifer William Linda David Elizabeth James Susan
Richard Jessica Joseph Sarah Thomas Karen Charles Nancy Daniel Lisa Matthew Betty Anthony Margaret
Mark Sandra Paul Ashley Steven Emily George Donna Kenneth Michelle Andrew Carol Edward Amanda
Brian Melissa Kevin Deborah Ronald Stephanie Timothy Rebecca Jason Laura Jeffrey Helen Ryan
Anna Jacob Olivia Gary Emma Nicholas Grace Eric Chloe Ludwig Ana Lucia Wei Raj Fatima Hiroshi
Siobhan Pierre Giovanni Ingrid Kofi Priya""".split()
FAMILY = """Smith Johnson Williams Brown Jones Garcia Miller Davis Rodriguez Martinez Hernandez Lopez
Gonzalez Wilson Anderson Taylor Moore Jackson Martin Lee Thompson White Harris Clark Lewis Robinson
Walker Young Allen King Wright Scott Torres Nguyen Hill Flores Green Adams Nelson Baker Hall Rivera
Campbell Mitchell Carter Roberts Patel Chen Kim Murphy Kelly Cooper Reed Cook Morgan Bell Ward
Schmidt Muller Rossi Dubois Tanaka Kowalski Ivanov Okafor Khan Singh Nakamura Fischer Bianchi""".split()
RARE_GIVEN = "Zorbek Quillan Tavish Odalys Brisan Yevara".split()
RARE_FAMILY = "Quellmark Vantriss Oakhollow Drummelow Pennycastle Threlkeld".split()
PARTICLES = ["van", "von", "de", "da", "del", "van der"]
TITLES = ["Mr.", "Mrs.", "Ms.", "Dr.", "Prof.", "Rev.", "Mr", "Dr", "Sir", "Capt."]
SUFFIXES = ["Jr.", "Sr.", "II", "III", "IV", "PhD", "MD", "Esq.", "Jr", "CPA"]
INITIALS = [c + "." for c in "ABCDEFGHJKLMNPRSTW"] + list("ABCDEJKMRT")


def sample_names(count=10000, seed=20261221):
    """count distinct names of ten shapes taken in turn (a shape whose names
    run out gives repeats, which are passed over), drawn with a fixed seed."""
    rnd = random.Random(seed)
    g = lambda: rnd.choice(GIVEN)
    f = lambda: rnd.choice(FAMILY)
    shapes = [
        lambda: f"{g()} {f()}",
        lambda: f"{g()} {rnd.choice(INITIALS)} {f()}",
        lambda: f"{g()} {g()} {f()}",
        lambda: f"{rnd.choice(TITLES)} {g()} {f()}",
        lambda: f"{g()} {f()} {rnd.choice(SUFFIXES)}",
        lambda: f"{rnd.choice(TITLES)} {g()} {rnd.choice(INITIALS)} {f()} {rnd.choice(SUFFIXES)}",
        lambda: f"{g()} {rnd.choice(PARTICLES)} {f()}",
        lambda: f"{f()}, {g()}",
        lambda: f"{rnd.choice(RARE_GIVEN)} {rnd.choice(RARE_FAMILY)}",
        lambda: f"{rnd.choice(TITLES)} {f()}",
    ]
    names, seen = [], set()
    attempt = 0
    while len(names) < count:
        name = shapes[attempt % len(shapes)]()
        attempt += 1
        if name not in seen:
            seen.add(name)
            names.append(name)
    return names


def fold(text):
    return " ".join(text.replace(".", " ").replace(",", " ").upper().split())


class Engine:
    def __init__(self, library, root):
        os.environ.setdefault("VQ_MSGCAT_DIR", os.path.join(HERE, "..", "platform", "msgcat"))
        self.lib = ctypes.CDLL(library)
        self.h = ctypes.c_void_p()
        rc = self.lib.vq_init2(ctypes.byref(self.h), library.encode(), root.encode())
        if rc < 0:
            sys.exit(f"the engine does not open {root}: {rc}")
        self.lib.vq_session_encoding_set(self.h, 13)
        rc = self.lib.vq_mrl_locale_load(self.h, 29840, ctypes.c_uint32(0xFFFFFFFF))
        if rc < 0:
            sys.exit(f"English (United States) does not load: {rc}")
        self.names = self._token_names()
        # One result buffer and one count for every call, so that the loop
        # measures the parse rather than ctypes making 32 zeroed tokens for
        # each name.
        self.tokens = (ResultToken * TOKENS)()
        # A view of each slot's text, made once: reading a view's value
        # does not build a structure object per token.
        size, offset = ctypes.sizeof(ResultToken), ResultToken.text.offset
        self.texts = [(ctypes.c_char * 1028).from_buffer(self.tokens, i * size + offset)
                      for i in range(TOKENS)]
        self.count = ctypes.c_uint32()
        self.count_ref = ctypes.byref(self.count)
        # The call is bound once. Each argument is passed as an object of its
        # C type (the handle, byte strings, the token array, a reference to
        # the count), so no argument types are declared: declared ones would
        # have ctypes check and convert every argument of every call.
        self.vq_parse = self.lib.vq_parse
        self.vq_parse.restype = ctypes.c_int

    def _token_names(self):
        count = ctypes.c_uint32()
        names = (ctypes.c_char * 1028)()
        info = ctypes.c_void_p()
        self.lib.vq_parse_info_init(self.h, ctypes.byref(info))
        tokens = (ResultToken * TOKENS)()
        self.lib.vq_parse_with_info(self.h, b"Name", b"John Smith", tokens, ctypes.byref(count), info)
        out = []
        for i in range(count.value):
            self.lib.vq_parse_info_token_name_get(self.h, info, i, names)
            out.append(names.value.decode())
        self.lib.vq_parse_info_free(self.h, info)
        return out

    def parse(self, text):
        texts, names = self.texts, self.names
        rc = self.vq_parse(self.h, b"Name", text.encode(), self.tokens, self.count_ref)
        fields = {}
        for i in range(self.count.value):
            fields[names[i]] = texts[i].value.decode()
        return rc, fields


def results_agree(engine, names):
    """True when the engine's results of names (result code, then each token's
    name and text, a line per name) give the stored digest."""
    digest = hashlib.sha256()
    for name in names:
        rc, fields = engine.parse(name)
        line = f"{rc}" + "".join(f"|{k}={v}" for k, v in fields.items()) + "\n"
        digest.update(line.encode())
    got = f"{len(names)} {digest.hexdigest()}"
    if os.environ.get("VQ_BENCH_PARSE_WRITE"):
        print(got)
        return True
    stored = os.path.join(HERE, "..", "testdata", "parse", "name_parses.txt")
    with open(stored) as f:
        want = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    if want == [got]:
        return True
    print(f"parse_nameparser.py: the engine's results differ from {stored}: {got}", file=sys.stderr)
    return False


def rates(engine, names, rounds=5):
    """Names per second of the engine and of nameparser, the median of
    rounds taken in turns."""
    def timed(work):
        start = time.perf_counter()
        for name in names:
            work(name)
        return len(names) / (time.perf_counter() - start)
    ours, theirs = [], []
    for _ in range(rounds):
        ours.append(timed(engine.parse))
        theirs.append(timed(HumanName))
    return sorted(ours)[rounds // 2], sorted(theirs)[rounds // 2]


def report(operation, engine_rate, peer, peer_rate, goal):
    ratio = engine_rate / peer_rate if peer_rate else 0.0
    print(f"{operation:44s} engine {engine_rate:12.0f}/s  {peer:28s} {peer_rate:12.0f}/s  "
          f"ratio {ratio:.2f}x (goal {goal:.2f}x)")
    summary = os.environ.get("VQ_BENCH_SUMMARY")
    if summary:
        with open(summary, "a") as f:
            f.write(f"{operation}\t{engine_rate:.0f}\t{peer}\t{peer_rate:.0f}\t{ratio:.2f}x\t{goal:.2f}x\n")


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    verbose = "-v" in sys.argv[1:]
    library = args[0] if args else os.path.join(HERE, "..", "build", "engine", "libtamsl98.so")
    root = args[1] if len(args) > 1 else os.path.join(HERE, "..", "build", "samples", "kb")
    engine = Engine(os.path.abspath(library), os.path.abspath(root))
    fields = ["prefix", "given", "family", "suffix"]
    split = ["first", "middle"]
    agree = {k: 0 for k in fields + split}
    whole = 0
    no_solution = 0
    names = sample_names()
    if not results_agree(engine, names):
        sys.exit(1)
    print(f"{len(names)} names: the engine's results agree with the stored digest")
    # VQ_BENCH_CHECK (make bench-check, which CI runs): the check alone.
    if os.environ.get("VQ_BENCH_CHECK", "0") not in ("", "0"):
        return
    for name in names:
        rc, t = engine.parse(name)
        if rc == 101 or rc == 102:
            no_solution += 1
        ours = {
            "prefix": fold(t.get("Name Prefix", "")),
            "given": fold(t.get("Given Name", "") + " " + t.get("Middle Name", "")),
            "family": fold(t.get("Family Name", "")),
            "suffix": fold(t.get("Name Suffix", "")),
        }
        hn = HumanName(name)
        theirs = {
            "prefix": fold(hn.title),
            "given": fold(hn.first + " " + hn.middle),
            "family": fold(hn.last),
            "suffix": fold(hn.suffix),
        }
        ours["first"] = fold(t.get("Given Name", ""))
        ours["middle"] = fold(t.get("Middle Name", ""))
        theirs["first"] = fold(hn.first)
        theirs["middle"] = fold(hn.middle)
        for k in split:
            if ours[k] == theirs[k]:
                agree[k] += 1
        same = [k for k in fields if ours[k] == theirs[k]]
        for k in same:
            agree[k] += 1
        if len(same) == len(fields):
            whole += 1
        elif verbose:
            print(f"{name!r}: engine {ours} nameparser {theirs} (rc {rc})")
    n = len(names)
    print(f"{n} names; engine found no parse for {no_solution} (no-solution rules used)")
    for k in fields:
        print(f"  {k:7s} agreement {agree[k]:5d}/{n} ({100.0 * agree[k] / n:.1f}%)")
    print(f"  all four fields agree on {whole}/{n} ({100.0 * whole / n:.1f}%)")
    for k in split:
        print(f"  {k:7s} agreement {agree[k]:3d}/{n} ({100.0 * agree[k] / n:.1f}%)")
    tokens = 100.0 * sum(agree[k] for k in fields) / (len(fields) * n)
    print(f"  token agreement {tokens:.1f}% (goal at least 95%)")
    ours, theirs = rates(engine, names)
    report("name parse, 10k names", ours, "python3-nameparser", theirs, 5.0)
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print(f"parse_nameparser.py: peak resident memory {peak:.1f} MiB")


if __name__ == "__main__":
    main()
