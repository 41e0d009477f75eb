#!/usr/bin/env python3
"""Writes the engine proxy's forwarders from the engine's public header.

The proxy exports one forwarder, proxy__vq_<name>, for every function that
libtamsl98.so exports, except the seven that the proxy's own services call
(the life cycle and the two static calls). What a forwarder looks like
follows from the engine's declaration alone, so the generator reads the
header and nothing else of the engine:

  input 1  engine/core/tamsel.h, expanded by the C preprocessor with
           VQ_BUILDING_ENGINE defined, as engine/vq_symbols.cmake reads it:
           every export then reads
             __attribute__((visibility("default"))) <result> vq_<name>(<params>);
           Comments vanish in the expansion, so nothing here depends on
           what the header says about a function.
  input 2  proxy/forwarders.list: the forwarded names in the order of their
           entries in a handle's cache of entry points, with the proxy's
           own entries ("%own NAME") and the spare ones ("%spare").

Rules, from the declaration's types:
  - the first vq_session* parameter, which must come first, becomes the
    vq_proxy* whose context resolves the function and takes the lock;
  - every later vq_session* becomes a vq_proxy* whose session is passed;
  - a result other than int makes a value-returning forwarder (0, or
    nothing for void, where an int forwarder answers -100, -700 or -1);
  - the six functions of VERSIONED own two entries (versions 1 to 9
    first) and are called without the session in a version-0 engine.

Cross-checks: a listed name that the header does not declare stops the
generator with its name; a declaration that is in no list and not one of
the seven is forwarded as well, in the next spare entry, and only running
out of spare entries stops it.

Writes, into the output folder (each file only when its text changed):
  tmproxy_forwarders.h    the forwarders' declarations (tmproxy.h includes it)
  proxy_entries.h         the cache-entry numbers, PROXY_ENTRY_<name>
  proxy_entry_names.inc   every entry's function name, sorted by name (for
                          proxy_cache_index_of)
  proxy_forwarders.cc     the forwarders' bodies
  tmproxy98.map           the linker version script of libtmproxy98.so
  fake_engine_names.h     the recording fake engine's numbers of every export
  fake_engine_exports.cc  the fake's recording exports
  fake_engine_versioned.cc  the fake's six version-dependent exports
  proxy_calls.inc         for the tests: one call of every forwarder

  gen_forwarders.py --header tamsel.h --list forwarders.list --out DIR [--cpp "cc -E"]
"""

import argparse
import os
import re
import shlex
import subprocess
import sys

# The calls the proxy makes itself; no forwarder is written for them.
OWN_CALLS = ("vq_init", "vq_init2", "vq_init_edit_mode", "vq_clone", "vq_close",
             "vq_version_get", "vq_error_is_critical")
# The functions that take no session in the version-0 engine.
VERSIONED = ("vq_supported_locale_count_get", "vq_supported_locale_code_get",
             "vq_available_locale_code_get_next", "vq_available_locale_code_get_end",
             "vq_patrn_info_init", "vq_patrn_info_free")
# The six services and the four refused exports, beside the forwarders.
SERVICES = ("vq_proxy_init", "vq_proxy_init_edit", "vq_proxy_clone", "vq_proxy_close",
            "vq_proxy_version_get", "vq_proxy_error_is_critical")
REFUSED = ("vq_init", "vq_init2", "vq_clone", "vq_close")
# Entries of a handle's cache; the context's array has this size.
ENTRY_COUNT = 2056

DECLARATION = re.compile(
    r'__attribute__\s*\(\(\s*visibility\s*\(\s*"default"\s*\)\s*\)\)\s*'
    r'([^;{}()]*?)\b(vq_[A-Za-z0-9_]+)\s*\(([^;{}]*?)\)\s*;')


class Fail(Exception):
    pass


class Param:
    def __init__(self, ctype, name):
        self.ctype = ctype
        self.name = name

    def is_session(self):
        return self.ctype.replace(" ", "") == "vq_session*"


class Declaration:
    def __init__(self, result, name, params):
        self.result = result
        self.name = name
        self.params = params


def split_param(text, position):
    """The type and name of one parameter ("const char* path")."""
    text = " ".join(text.split())
    m = re.match(r"^(.*?[\s*])([A-Za-z_][A-Za-z0-9_]*)$", text)
    if m and m.group(1).strip() not in ("", "const", "unsigned", "signed", "struct"):
        ctype = m.group(1).strip()
        name = m.group(2)
    else:
        ctype, name = text, "a%d" % position
    ctype = re.sub(r"\s*\*", "*", ctype)
    return Param(ctype, name)


def read_declarations(header, cpp):
    """Every export of the header, in its order, by expanding it."""
    include_dir = os.path.dirname(os.path.abspath(header))
    command = shlex.split(cpp) + ["-P", "-x", "c", "-DVQ_BUILDING_ENGINE", "-I", include_dir,
                                  header]
    try:
        expanded = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        raise Fail("cannot expand %s with %s: %s" % (header, cpp, e))
    declarations = []
    seen = set()
    for m in DECLARATION.finditer(expanded):
        result = " ".join(m.group(1).split())
        result = re.sub(r"\s*\*", "*", result)
        name = m.group(2)
        if name in seen:
            continue
        seen.add(name)
        text = " ".join(m.group(3).split())
        params = []
        if text not in ("", "void"):
            params = [split_param(p, i) for i, p in enumerate(text.split(","))]
        declarations.append(Declaration(result, name, params))
    if not declarations:
        raise Fail("%s declares no export" % header)
    return declarations


def read_list(path):
    """The list's entries: ("name", n), ("own", n) and ("spare", None)."""
    entries = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line == "%spare":
                entries.append(("spare", None, number))
            elif line.startswith("%own "):
                entries.append(("own", line[5:].strip(), number))
            elif re.match(r"^vq_[A-Za-z0-9_]+$", line):
                entries.append(("name", line, number))
            else:
                raise Fail("%s:%d: not an engine function name: %s" % (path, number, line))
    return entries


class Layout:
    """Which entry of the cache belongs to which function."""

    def __init__(self, declarations, entries, list_path):
        by_name = {d.name: d for d in declarations}
        self.forwarded = []     # declarations with a forwarder, in entry order
        self.entry = {}         # name -> entry (the one of versions 1 to 9)
        self.own = {}           # own call -> entry
        spares = []
        listed = set()
        missing = []
        position = 0
        for kind, name, line in entries:
            if kind == "spare":
                spares.append(position)
                position += 1
                continue
            if name in listed or name in self.own:
                raise Fail("%s:%d: %s is listed twice" % (list_path, line, name))
            if name not in by_name:
                missing.append(name)
                position += 2 if name in VERSIONED else 1
                continue
            if kind == "own":
                self.own[name] = position
                position += 1
                continue
            if name in OWN_CALLS:
                raise Fail("%s:%d: %s is a call of the proxy's own, not a forwarder"
                           % (list_path, line, name))
            listed.add(name)
            self.entry[name] = position
            self.forwarded.append(by_name[name])
            position += 2 if name in VERSIONED else 1
        if missing:
            raise Fail("listed in %s but not declared by the engine's header: %s"
                       % (list_path, ", ".join(missing)))
        if position != ENTRY_COUNT:
            raise Fail("%s lays out %d cache entries; a context has %d"
                       % (list_path, position, ENTRY_COUNT))
        extra = [d for d in declarations
                 if d.name not in listed and d.name not in OWN_CALLS]
        if len(extra) > len(spares):
            raise Fail("no spare cache entry is left for: %s"
                       % ", ".join(d.name for d in extra[len(spares):]))
        for d, spare in zip(extra, spares):
            if d.name in VERSIONED:
                raise Fail("%s is version-dependent and needs two listed entries" % d.name)
            self.entry[d.name] = spare
            self.forwarded.append(d)
            print("gen_forwarders: %s is in no list; forwarded in spare entry %d"
                  % (d.name, spare), file=sys.stderr)
        for name in OWN_CALLS:
            if name not in by_name:
                raise Fail("the engine's header does not declare %s" % name)
        for d in self.forwarded:
            check_forwardable(d)


def check_forwardable(d):
    if not d.params or not d.params[0].is_session():
        raise Fail("%s does not take the session first; no forwarder can be written" % d.name)
    for p in d.params:
        if p.ctype.replace(" ", "").startswith("vq_session**"):
            raise Fail("%s takes a vq_session**; no forwarder can be written" % d.name)
        if p.name in ("handle_", "proxy_fn_"):
            raise Fail("%s: parameter name %s clashes with the generated code" % (d.name, p.name))


def proxy_type(param):
    return "vq_proxy*" if param.is_session() else param.ctype


def signature(d):
    return ", ".join("%s %s" % (proxy_type(p), p.name) for p in d.params)


HEAD = "/* Generated by proxy/gen_forwarders.py from engine/core/tamsel.h and\n" \
       "** proxy/forwarders.list; do not edit. */\n"


def write_declarations(layout):
    out = [HEAD, "#ifndef TMPROXY_FORWARDERS_H", "#define TMPROXY_FORWARDERS_H", ""]
    for d in layout.forwarded:
        out.append("VQ_PROXY_API %s proxy__%s(%s);" % (d.result, d.name, signature(d)))
    out += ["", "#endif /* TMPROXY_FORWARDERS_H */", ""]
    return "\n".join(out)


def write_entries(layout):
    out = [HEAD, "#ifndef PROXY_ENTRIES_H", "#define PROXY_ENTRIES_H", "",
           "/* Entries of a context's cache of engine entry points. */",
           "enum {"]
    for name, e in sorted(layout.own.items(), key=lambda x: x[1]):
        out.append("  PROXY_ENTRY_%s = %d," % (name, e))
    for d in layout.forwarded:
        out.append("  PROXY_ENTRY_%s = %d," % (d.name, layout.entry[d.name]))
        if d.name in VERSIONED:
            out.append("  PROXY_ENTRY_%s_V0 = %d," % (d.name, layout.entry[d.name] + 1))
    out += ["  PROXY_ENTRY_COUNT = %d" % ENTRY_COUNT, "};", "",
            "#endif /* PROXY_ENTRIES_H */", ""]
    return "\n".join(out)


def write_entry_names(layout):
    """The names with an entry of their own, sorted by name, as rows of
    {name, entry}; a version-dependent function's row gives its first
    entry."""
    rows = dict(layout.own)
    rows.update(layout.entry)
    out = [HEAD]
    out += ['{"%s", %d},' % (name, rows[name]) for name in sorted(rows)]
    out.append("")
    return "\n".join(out)


def write_bodies(layout):
    out = [HEAD, '#include "proxy_forward.h"', "", 'extern "C" {', ""]
    for d in layout.forwarded:
        args = ", ".join(p.name for p in d.params[1:])
        first = d.params[0].name
        kind = "PROXY_CODE" if d.result == "int" else "PROXY_VALUE"
        if d.name in VERSIONED:
            call = ("proxy_forward_versioned<decltype(&%s), %s>(%s, PROXY_ENTRY_%s, "
                    'PROXY_ENTRY_%s_V0, "%s"' % (d.name, kind, first, d.name, d.name, d.name))
        else:
            call = ('proxy_forward<decltype(&%s), %s>(%s, PROXY_ENTRY_%s, "%s"'
                    % (d.name, kind, first, d.name, d.name))
        call += (", " + args if args else "") + ")"
        out.append("VQ_PROXY_API %s proxy__%s(%s) {" % (d.result, d.name, signature(d)))
        out.append("  return %s;" % call)
        out.append("}")
        out.append("")
    out += ['}  // extern "C"', ""]
    return "\n".join(out)


def write_map(layout):
    names = list(SERVICES) + list(REFUSED) + ["proxy__" + d.name for d in layout.forwarded]
    out = ["/* Generated by proxy/gen_forwarders.py; do not edit. */", "{", "  global:"]
    out += ["    %s;" % n for n in names]
    out += ["  local:", "    *;", "};", ""]
    return "\n".join(out)


def write_fake_names(declarations):
    out = [HEAD, "#ifndef FAKE_ENGINE_NAMES_H", "#define FAKE_ENGINE_NAMES_H", "",
           "/* Numbers of the engine's exports in the recording fake engine. */", "enum {"]
    for i, d in enumerate(declarations):
        out.append("  FAKE_%s = %d," % (d.name, i))
    out += ["  FAKE_COUNT = %d" % len(declarations), "};", "",
            "/* The export of each number. */",
            "extern const char* const fake_names[FAKE_COUNT];", "",
            "#endif /* FAKE_ENGINE_NAMES_H */", ""]
    return "\n".join(out)


def fake_body(d, params):
    """One recording export of the fake engine."""
    sig = ", ".join("%s %s" % (p.ctype, p.name) for p in params) or "void"
    bits = ", ".join("fake_bits(%s)" % p.name for p in params)
    lines = ['FAKE_EXPORT %s %s(%s) {' % (d.result, d.name, sig)]
    if params:
        lines.append("  const uint64_t args[] = {%s};" % bits)
        record = "fake_called(FAKE_%s, args, %d)" % (d.name, len(params))
    else:
        record = "fake_called(FAKE_%s, nullptr, 0)" % d.name
    if d.result == "void":
        lines.append("  %s;" % record)
    else:
        lines.append("  return static_cast<%s>(%s);" % (d.result, record))
    lines.append("}")
    return "\n".join(lines)


def write_fake_exports(declarations):
    out = [HEAD, '#include "fake_engine_impl.h"', "",
           "const char* const fake_names[FAKE_COUNT] = {"]
    out += ['    "%s",' % d.name for d in declarations]
    out += ["};", "", 'extern "C" {', ""]
    for d in declarations:
        if d.name in OWN_CALLS or d.name in VERSIONED:
            continue
        out.append(fake_body(d, d.params))
        out.append("")
    out += ['}  // extern "C"', ""]
    return "\n".join(out)


def write_fake_versioned(declarations):
    by_name = {d.name: d for d in declarations}
    out = [HEAD, "/* Built twice: with FAKE_VERSION0 set, these exports take no session,",
           "** as in the version-0 engine. */",
           "#if FAKE_VERSION0"]
    out += ["#define %s fake_with_session_%s" % (n, n) for n in VERSIONED if n in by_name]
    out += ["#endif", '#include "fake_engine_impl.h"', "#if FAKE_VERSION0"]
    out += ["#undef %s" % n for n in VERSIONED if n in by_name]
    out += ["#endif", "", 'extern "C" {', ""]
    for n in VERSIONED:
        if n not in by_name:
            continue
        d = by_name[n]
        out += ["#if FAKE_VERSION0", fake_body(d, d.params[1:]), "#else",
                fake_body(d, d.params), "#endif", ""]
    out += ['}  // extern "C"', ""]
    return "\n".join(out)


def write_calls(layout):
    """A table for the tests: for every forwarder, a call with made-up
    arguments and the argument bits the engine should receive."""
    out = [HEAD, "/* Included by the forwarding tests inside their namespace; see",
           "** proxy_calls.h for proxy_call_case and proxy_call_args. */",
           "const proxy_call_case proxy_call_cases[] = {"]
    for i, d in enumerate(layout.forwarded):
        body = ["auto& e = *expect;"]
        body.append("e.first(p, %s);" % ("true" if d.name in VERSIONED else "false"))
        names = []
        for k, p in enumerate(d.params[1:], 1):
            if p.is_session():
                body.append("e.second(q);")
                names.append("q")
            else:
                body.append("auto v%d = e.value<%s>(%d);" % (k, p.ctype, k))
                names.append("v%d" % k)
        call = "proxy__%s(%s)" % (d.name, ", ".join(["p"] + names))
        if d.result == "void":
            body.append("%s; return 0;" % call)
        else:
            body.append("return fake_result_bits(%s);" % call)
        kind = "PROXY_RESULT_VOID" if d.result == "void" else (
            "PROXY_RESULT_INT" if d.result == "int" else "PROXY_RESULT_VALUE")
        out.append('    {"%s", FAKE_%s, %s, %s,' % (d.name, d.name, kind,
                                                    "true" if d.name in VERSIONED else "false"))
        out.append("     [](vq_proxy* p, [[maybe_unused]] vq_proxy* q, proxy_call_args* expect) -> int64_t {")
        out.append("       " + " ".join(body))
        out.append("     }},")
    out += ["};", ""]
    return "\n".join(out)


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path) as f:
            if f.read() == text:
                return
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--header", required=True)
    ap.add_argument("--list", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--cpp", default=os.environ.get("CPP", "cc -E"))
    a = ap.parse_args()
    try:
        declarations = read_declarations(a.header, a.cpp)
        layout = Layout(declarations, read_list(a.list), a.list)
    except Fail as e:
        print("gen_forwarders: %s" % e, file=sys.stderr)
        return 1
    os.makedirs(a.out, exist_ok=True)
    outputs = {
        "tmproxy_forwarders.h": write_declarations(layout),
        "proxy_entries.h": write_entries(layout),
        "proxy_entry_names.inc": write_entry_names(layout),
        "proxy_forwarders.cc": write_bodies(layout),
        "tmproxy98.map": write_map(layout),
        "fake_engine_names.h": write_fake_names(declarations),
        "fake_engine_exports.cc": write_fake_exports(declarations),
        "fake_engine_versioned.cc": write_fake_versioned(declarations),
        "proxy_calls.inc": write_calls(layout),
    }
    for name, text in outputs.items():
        write_if_changed(os.path.join(a.out, name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
