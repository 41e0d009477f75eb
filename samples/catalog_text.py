#!/usr/bin/env python3
"""Writes running text of each sample language from Debian's translated
message catalogues, for the training of the sample language guesses.

  catalog_text.py <output directory>

For each language the translations (msgstr) of the catalogues in CATALOGUES
are taken from /usr/share/locale/<code>/LC_MESSAGES; English is the original
text (msgid) of the same catalogues, as the French ones carry it. Format
directives, accelerator marks, markup and words that are not words (options,
paths, names with digits or underscores) are taken out; every remaining
piece of at least two words goes on a line of <output>/<language>.txt.
"""
import os
import re
import struct
import sys

# Catalogues of the C library, the package tools and GLib: running prose
# whose texts are not those of the manual pages.
CATALOGUES = ["libc", "dpkg", "apt", "glib20"]
LANGUAGES = [("english", None), ("french", "fr"), ("german", "de"),
             ("spanish", "es"), ("italian", "it"), ("dutch", "nl")]
ENGLISH_FROM = "fr"

DIRECTIVE = re.compile(r"%(\d+\$)?[-+ #0'I]*(\*|\d+)?(\.(\*|\d+))?(hh|h|ll|l|L|q|j|z|t)?[a-zA-Z%]|%<\w+>")
MARKUP = re.compile(r"<[^>]*>|\{[^}]*\}|\$\{?\w+\}?|\\[nt]")
WORD = re.compile(r"^[^\W\d_]+(['\u2019-][^\W\d_]+)*$")
PUNCT = ".,;:!?()\"'\u201c\u201d\u2018\u2019\u00ab\u00bb\u201e"


def entries(path):
    """The (msgid, msgstr) pairs of a .mo file, plural forms split."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 28:
        return []
    magic = struct.unpack("<I", data[:4])[0]
    end = "<" if magic == 0x950412DE else ">"
    n, orig, trans = struct.unpack(end + "III", data[8:20])
    out = []
    for i in range(n):
        olen, ooff = struct.unpack(end + "II", data[orig + 8 * i:orig + 8 * i + 8])
        tlen, toff = struct.unpack(end + "II", data[trans + 8 * i:trans + 8 * i + 8])
        msgid = data[ooff:ooff + olen].decode("utf-8", "replace")
        msgstr = data[toff:toff + tlen].decode("utf-8", "replace")
        if not msgid:
            continue  # the header
        msgid = msgid.split("\x04")[-1]
        out.append((msgid.split("\x00"), msgstr.split("\x00")))
    return out


def pieces(text):
    """The prose pieces of one message."""
    text = DIRECTIVE.sub(" ", text)
    text = MARKUP.sub(" ", text)
    text = re.sub(r"_(?=\w)|&(?=\w)", "", text)
    for part in re.split(r"[\n\t|]+", text):
        words = []
        for token in part.split():
            bare = token.strip(PUNCT)
            if bare and not WORD.match(bare):
                words = None
                break
            words.append(token)
        if words and len(words) >= 2:
            yield " ".join(words)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: catalog_text.py <output directory>")
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for key, code in LANGUAGES:
        lines = []
        seen = set()
        for name in CATALOGUES:
            path = "/usr/share/locale/%s/LC_MESSAGES/%s.mo" % (code or ENGLISH_FROM, name)
            if not os.path.exists(path):
                sys.exit("catalog_text: %s is missing (install the package that has it)" % path)
            for ids, strs in entries(path):
                for text in (ids if code is None else strs):
                    for piece in pieces(text):
                        if piece not in seen:
                            seen.add(piece)
                            lines.append(piece)
        with open(os.path.join(out_dir, key + ".txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
