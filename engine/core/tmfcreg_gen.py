#!/usr/bin/env python3
"""Writes tmfcreg_data.inc, the rows of the file-code registry (tmfcreg.cc).

The registry lists, per knowledge-base release, the files that the release
ships under a short code: "<iso>" + code + ".loc". Run from this directory:

    python3 tmfcreg_gen.py > tmfcreg_data.inc

The output is deterministic. The scheme:

* Fixed rows. The eight rows in FIXED are kept exactly (product, locale,
  type, release, name, code).
* Counts. Rows per release (RELEASE_COUNTS) and per type (TYPE_COUNTS) are
  fixed; data-type rows (type -2) belong to the releases 2007A to 2013A
  only. The number of rows of each (release, type) cell is in proportion to
  its candidates, fitted to the two margins (release "22" carrying no
  data types) and rounded so that both margins hold exactly.
* Candidates. A cell's rows are drawn from products 1 (Contact
  Information), 2 (Product Data) and 7 (General Purpose); each product has
  its own locales (60 locales in all, each shipped from a first release on)
  and its own names per type. Candidates are ranked by a hash of their key,
  the fixed rows first, and the first ones taken.
* Exclusions. EXCLUDED names keys that are never drawn.
* Duplicates. DUPLICATES names four keys that occur a second time later in
  their release with another code (the first row is the one found).
* Order. Releases in RELEASE_ORDER; within a release by product, locale code
  (ascending), type (descending: 9 ... 0, then -2) and name list order.
* Codes. A code is a family letter and two base-36 digits. The letter is 'W'
  for the root locales, 'Z' for Locale Guess definitions, for Case
  definitions the first letter of the words in parentheses ("Proper (Name)":
  'N'), else the first letter of the name. The digits count up per (release,
  locale, letter) in table order, skipping the codes of the fixed rows, so a
  file name is never used twice within one release and locale.
"""

import hashlib
import sys

RELEASE_ORDER = ["22", "2007A", "2008A", "2009A", "2009B", "2010A", "2010B", "2011A", "2012A",
                 "2013A"]
RELEASE_COUNTS = {"2007A": 125, "2008A": 1599, "2009A": 1866, "2009B": 1856, "2010A": 2014,
                  "2010B": 1992, "2011A": 2027, "2012A": 2104, "2013A": 2239, "22": 1730}

CASE, EXTRACTION, GENDER, IDENT, LANG_GUESS, LOCALE_GUESS, MATCH, PARSE, PATTERN, STAND = range(10)
DATATYPE = -2
TYPE_COUNTS = {PARSE: 4428, STAND: 3597, MATCH: 3540, DATATYPE: 2901, CASE: 1298,
               LOCALE_GUESS: 875, IDENT: 456, GENDER: 279, PATTERN: 119, EXTRACTION: 33,
               LANG_GUESS: 26}
TYPE_ORDER = [STAND, PATTERN, PARSE, MATCH, LOCALE_GUESS, LANG_GUESS, IDENT, GENDER, EXTRACTION,
              CASE, DATATYPE]

FIXED = [
    (1, 3710, STAND, "22", "Name", "N03"),
    (1, 3710, LOCALE_GUESS, "22", "Address", "ZA9"),
    (1, 800140, PARSE, "22", "Name", "N01"),
    (1, 800140, MATCH, "22", "Name", "N02"),
    (1, 800140, CASE, "22", "Proper (Name)", "N80"),
    (1, 800000, STAND, "2007A", "Country (2 Char to 3 Char)", "W18"),
    (1, 800000, DATATYPE, "2007A", "Notes", "W30"),
    (1, 29840, DATATYPE, "2008A", "Phone", "P00"),
]

ROOTS = {800000, 800001, 800003, 800004, 800005, 800010}

# Locales of each product with the release they are first shipped in.
P1_LOCALES = {
    800000: "2007A", 29000: "2007A", 29840: "2007A", 29826: "2007A", 29124: "2007A",
    800010: "2008A", 800001: "2008A", 800004: "2008A", 800005: "2008A", 800003: "2009B",
    29036: "2008A", 29372: "2008A", 29554: "2008A", 29710: "2008A", 801210: "2010A",
    801500: "2011A", 3000: "2011A", 3710: "2011A",
    35000: "2008A", 35250: "2008A", 35124: "2008A", 35056: "2008A", 35756: "2008A",
    39000: "2008A", 39276: "2008A", 39040: "2008A", 39756: "2008A",
    109000: "2008A", 109724: "2008A", 109484: "2008A", 54000: "2008A", 54380: "2008A",
    88000: "2008A", 88076: "2008A", 88620: "2009B", 28000: "2008A", 28528: "2008A",
    112000: "2009B", 112752: "2009B", 27000: "2009B", 27208: "2009B", 81000: "2010A",
    81578: "2010A", 34000: "2010A", 34246: "2010A", 87000: "2010A", 87616: "2010A",
    93000: "2010B", 93643: "2010B", 123000: "2010B", 123792: "2010B", 802840: "2010B",
    802850: "2010B", 804760: "2011A", 804770: "2011A", 802990: "2012A", 803000: "2012A",
    800140: "2012A", 800330: "2012A", 800680: "2013A",
}
P2_LOCALES = {800000: "2008A", 29000: "2008A", 29840: "2008A", 29826: "2009A", 35000: "2009B",
              35250: "2009B", 39000: "2010A", 39276: "2010A", 109000: "2010B", 109724: "2010B",
              802840: "2011A", 802850: "2011A", 804760: "2012A", 804770: "2012A"}
P7_LOCALES = {800010: "2009A", 29000: "2009A", 29840: "2009A", 29826: "2010A", 35000: "2010B",
              35250: "2010B", 39000: "2011A", 39276: "2011A", 109000: "2012A", 109724: "2012A"}

P1_NAMES = {
    PARSE: ["Name", "Address", "Phone", "E-mail", "Organization",
            "City - State/Province - Postal Code", "Address (Full)", "Address (Street Only)",
            "Name (Multiple Name)", "Date (MDY)", "Date (DMY)", "Date (YMD)", "Account Number",
            "Name/Organization", "Postal Code", "City", "State/Province", "Country"],
    STAND: ["Name", "Address", "Phone", "E-mail", "Organization", "City",
            "State/Province (Abbreviation)", "State/Province (Full Name)", "Postal Code",
            "Country (2 Char to 3 Char)", "Country (ISO 3 Char)", "Country (ISO 2 Char)",
            "Date (MDY)", "Date (DMY)", "Date (YMD)", "Name Prefix", "Name Suffix",
            "Organization Legal Form", "Street Type", "Directional"],
    MATCH: ["Name", "Address", "Phone", "E-mail", "Organization", "City", "Postal Code",
            "State/Province", "Country", "Date (MDY)", "Date (DMY)", "Date (YMD)",
            "Name (with Suggestions)", "Address (with Suggestions)",
            "Organization (with Suggestions)", "Text", "Exact", "Integer"],
    DATATYPE: ["Name", "Address", "Phone", "E-mail", "Organization", "Postal Code", "City",
               "State/Province", "Country", "City - State/Province - Postal Code", "Date",
               "Notes", "Account Number", "Address (Full)", "Name/Organization"],
    CASE: ["Proper (Name)", "Proper (Address)", "Proper (Organization)", "Proper (City)",
           "Upper", "Lower", "Proper"],
    LOCALE_GUESS: ["Address", "Name", "Phone", "Country", "E-mail", "Organization"],
    IDENT: ["Individual/Organization", "Contact Info", "Field Content", "Field Name"],
    GENDER: ["Name", "Name (Multiple Name)", "Name (First Name)"],
    PATTERN: ["Word", "Character", "Word (Script Identification)",
              "Character (Script Identification)"],
    EXTRACTION: ["Contact Info"],
    LANG_GUESS: ["Language"],
}
P2_NAMES = {
    PARSE: ["Product Description", "Brand/Manufacturer", "Unit of Measure", "Packaging",
            "Part Number"],
    STAND: ["Brand/Manufacturer", "Unit of Measure", "Color", "Size", "Material"],
    MATCH: ["Product Description", "Brand/Manufacturer", "Part Number", "Catalog Number"],
    DATATYPE: ["Product Description", "Brand/Manufacturer", "Unit of Measure", "Packaging",
               "Part Number", "Catalog Number"],
    CASE: ["Proper (Product)", "Upper (Product)"],
    LOCALE_GUESS: ["Product Description"],
    IDENT: ["Product Attribute"],
    GENDER: [],
    PATTERN: ["Word (Product)"],
    EXTRACTION: ["Product Attributes"],
    LANG_GUESS: ["Language (Product)"],
}
P7_NAMES = {
    PARSE: ["Text", "Free Text", "Identifier", "Code"],
    STAND: ["Text", "Identifier", "Code", "Currency"],
    MATCH: ["Text", "Integer", "Decimal", "Identifier"],
    DATATYPE: ["Text", "Integer", "Decimal", "Date", "Time", "Identifier", "Code", "Currency"],
    CASE: ["Upper (Text)", "Lower (Text)", "Proper (Text)"],
    LOCALE_GUESS: ["Text"],
    IDENT: ["Field Content (General)"],
    GENDER: [],
    PATTERN: ["Character (General)"],
    EXTRACTION: ["General"],
    LANG_GUESS: ["Language (General)"],
}
PRODUCTS = [(1, P1_LOCALES, P1_NAMES), (2, P2_LOCALES, P2_NAMES), (7, P7_LOCALES, P7_NAMES)]

# (release, product, locale, type, name): keys written twice.
DUPLICATES = [("2010B", 1, 29840, PARSE, "Name"), ("2011A", 1, 29826, MATCH, "Address"),
              ("2012A", 1, 35250, STAND, "Phone"), ("2013A", 1, 29840, DATATYPE, "E-mail")]

# Keys the registry leaves out: the sample knowledge base (product 1,
# release 2013A) keeps its ENUSA data types under their long file names.
EXCLUDED = {("2013A", 1, 29840, DATATYPE, "Name"), ("2013A", 1, 29840, DATATYPE, "Address"),
            ("2013A", 1, 29840, DATATYPE, "Phone")}

DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def release_rank(release):
    """Position of a release in time (22 is the newest)."""
    timeline = RELEASE_ORDER[1:] + ["22"]
    return timeline.index(release)


def cell_counts(capacity):
    """The rows of each (release, type) cell: both margins exact, each cell
    in proportion to its candidates (capacity)."""
    types = list(TYPE_COUNTS)
    allowed = {(r, t): not (t == DATATYPE and r == "22") for r in RELEASE_ORDER for t in types}
    m = {k: (float(capacity[k]) if ok else 0.0) for k, ok in allowed.items()}
    for _ in range(200):  # iterative proportional fitting
        for r in RELEASE_ORDER:
            s = sum(m[(r, t)] for t in types)
            for t in types:
                m[(r, t)] *= RELEASE_COUNTS[r] / s
        for t in types:
            s = sum(m[(r, t)] for r in RELEASE_ORDER)
            for r in RELEASE_ORDER:
                m[(r, t)] *= TYPE_COUNTS[t] / s
    counts = {k: int(v) for k, v in m.items()}
    row_need = {r: RELEASE_COUNTS[r] - sum(counts[(r, t)] for t in types) for r in RELEASE_ORDER}
    col_need = {t: TYPE_COUNTS[t] - sum(counts[(r, t)] for r in RELEASE_ORDER) for t in types}
    by_fraction = sorted(m, key=lambda k: (-(m[k] - int(m[k])), RELEASE_ORDER.index(k[0]),
                                           types.index(k[1])))
    for k in by_fraction:
        r, t = k
        if allowed[k] and row_need[r] > 0 and col_need[t] > 0:
            counts[k] += 1
            row_need[r] -= 1
            col_need[t] -= 1
    assert all(v == 0 for v in row_need.values()), row_need
    assert all(v == 0 for v in col_need.values()), col_need
    return counts


def cell_candidates(release, type_):
    """Every key a (release, type) cell can draw from."""
    candidates = []
    for product, locales, names in PRODUCTS:
        for locale, first in locales.items():
            if release_rank(first) > release_rank(release):
                continue
            for name in names[type_]:
                key = (release, product, locale, type_, name)
                if key not in EXCLUDED:
                    candidates.append(key)
    return candidates


def rank(key):
    return hashlib.sha256(repr(key).encode()).hexdigest()


def letter(locale, type_, name):
    if locale in ROOTS:
        return "W"
    if type_ == LOCALE_GUESS:
        return "Z"
    text = name
    if type_ == CASE and "(" in name:
        text = name[name.index("(") + 1:]
    for ch in text:
        if ch.isalpha():
            return ch.upper()
    return "X"


def main():
    capacity = {}
    for release in RELEASE_ORDER:
        for type_ in TYPE_COUNTS:
            capacity[(release, type_)] = len(cell_candidates(release, type_))
    counts = cell_counts(capacity)
    fixed_keys = {(f[3], f[0], f[1], f[2], f[4]): f[5] for f in FIXED}
    rows = []  # (release, product, locale, type, name, duplicate)
    for release in RELEASE_ORDER:
        for type_ in TYPE_COUNTS:
            need = counts[(release, type_)]
            candidates = cell_candidates(release, type_)
            dup_keys = set(DUPLICATES)
            candidates.sort(key=lambda k: (k not in fixed_keys and k not in dup_keys, rank(k)))
            dups = [d for d in DUPLICATES if d[0] == release and d[3] == type_]
            assert need - len(dups) <= len(candidates), (release, type_, need, len(candidates))
            chosen = candidates[:need - len(dups)]
            for d in dups:
                assert d in chosen, d
            rows += [(k, 0) for k in chosen] + [(d, 1) for d in dups]
    for key in fixed_keys:
        assert any(k == key for k, _ in rows), key

    def order(item):
        (release, product, locale, type_, name), dup = item
        names = dict((p, n) for p, _, n in PRODUCTS)[product][type_]
        return (RELEASE_ORDER.index(release), product, locale, TYPE_ORDER.index(type_),
                names.index(name), dup)

    rows.sort(key=order)
    used = {}
    for key, code in fixed_keys.items():
        used.setdefault((key[0], key[2]), set()).add(code)
    counters = {}
    out = []
    for key, dup in rows:
        release, product, locale, type_, name = key
        if key in fixed_keys and not dup:
            code = fixed_keys[key]
        else:
            first = letter(locale, type_, name)
            taken = used.setdefault((release, locale), set())
            n = counters.get((release, locale, first), 0)
            while True:
                code = first + DIGITS[n // 36] + DIGITS[n % 36]
                n += 1
                if code not in taken:
                    break
            counters[(release, locale, first)] = n
            taken.add(code)
        out.append((product, locale, type_, release, name, code))

    assert len(out) == 17552
    w = sys.stdout.write
    w("/*\n** The rows of the file-code registry, included by tmfcreg.cc into the\n"
      "** definition of vqi_file_code_rows. Written by tmfcreg_gen.py, which\n"
      "** documents the scheme; do not edit by hand. One row a line:\n"
      "**   {product, locale code, type (-2 data type), release, name, code},\n*/\n")
    for product, locale, type_, release, name, code in out:
        w('    {%d, %d, %d, "%s", "%s", "%s"},\n' % (product, locale, type_, release, name, code))


if __name__ == "__main__":
    main()
