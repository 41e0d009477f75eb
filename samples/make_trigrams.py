#!/usr/bin/env python3
"""Writes the trigram training schemes of the sample language guesses.

Each word of a language's word list (Debian's wamerican, wfrench, wngerman,
wspanish, witalian and wdutch), upper-cased, gives its trigrams; the most
frequent ones, with scaled counts, become the records of that language's
scheme in kb-src/scheme. The output is committed; run this again after a word
list changes: python3 samples/make_trigrams.py
"""
import collections
import os
import sys

LANGUAGES = [
    ("english", "English", "/usr/share/dict/american-english"),
    ("french", "French", "/usr/share/dict/french"),
    ("german", "German", "/usr/share/dict/ngerman"),
    ("spanish", "Spanish", "/usr/share/dict/spanish"),
    ("italian", "Italian", "/usr/share/dict/italian"),
    ("dutch", "Dutch", "/usr/share/dict/dutch"),
]
KEEP = 3000
# Each count is scaled by SCALE / (all trigrams of the list), rounded, and is at
# least 1: the scores then weigh how common a trigram is against how many of
# a text's trigrams the language knows at all, which suits short texts.
SCALE = 200


def trigrams(path):
    counts = collections.Counter()
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            word = line.strip()
            if not word or not word.isalpha() or word[0].isupper():
                continue
            upper = "".join(c.upper() if len(c.upper()) == 1 else c for c in word)
            if any(ord(c) > 255 for c in upper):
                continue
            for i in range(len(upper) - 2):
                counts[upper[i:i + 3]] += 1
    return counts


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def write_scheme(out_dir, key, title, counts):
    total = sum(counts.values())
    best = sorted(counts.items(), key=lambda kv: (-kv[1], kv[0]))[:KEEP]
    best = [(gram, max(1, round(count * SCALE / total))) for gram, count in best]
    best.sort(key=lambda kv: kv[0])
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE tmxml SYSTEM "tmxml.dtd">',
        "<tmxml>",
        '    <file type="scheme" version="7.0">',
        '        <property name="Vault Object Name">%s_trigrams</property>' % key,
        '        <property name="Description">The commonest %s letter trigrams, with counts</property>' % title,
        '        <property name="Locale ISO Code">ENUSA</property>',
        '        <property name="Locale Description">English (United States)</property>',
        '        <property name="Locale Code">29840</property>',
        '        <property name="std_type">phrase</property>',
        '        <property name="Case Insensitive">Yes</property>',
        '        <data length="%d">' % len(best),
    ]
    for gram, count in best:
        lines.append('            <record key="%s"><value>%d</value></record>' % (escape(gram), count))
    lines += ["        </data>", "    </file>", "</tmxml>", ""]
    with open(os.path.join(out_dir, "%s_trigrams.sch.xml" % key), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kb-src", "scheme")
    for key, title, path in LANGUAGES:
        if not os.path.exists(path):
            sys.exit("make_trigrams: %s is missing (install its word list)" % path)
        write_scheme(out_dir, key, title, trigrams(path))


if __name__ == "__main__":
    main()
