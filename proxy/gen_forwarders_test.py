#!/usr/bin/env python3
"""Runs gen_forwarders.py on edited copies of the engine's header: a
declaration added to the header is forwarded in the first spare cache
entry (1290) with nothing under proxy/ changed; one more than the spare
entries hold stops the generator naming it; a listed declaration removed
stops it naming that one.

  gen_forwarders_test.py <proxy folder> <tamsel.h> <preprocessor> <work folder>
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys


def digest(folder):
    h = hashlib.sha256()
    for root, _, files in sorted(os.walk(folder)):
        for name in sorted(files):
            with open(os.path.join(root, name), "rb") as f:
                h.update(name.encode() + f.read())
    return h.hexdigest()


def generate(proxy, header, cpp, out):
    return subprocess.run([sys.executable, os.path.join(proxy, "gen_forwarders.py"),
                           "--header", header, "--list", os.path.join(proxy, "forwarders.list"),
                           "--out", out, "--cpp", cpp], capture_output=True, text=True)


def edited_header(source, work, name, added=(), removed=()):
    with open(source) as f:
        text = f.read()
    for fn in removed:
        text, n = re.subn(r"^VQ_API [^\n]*\b%s\([^\n]*\n" % fn, "", text, flags=re.M)
        assert n == 1, "no declaration of %s to remove" % fn
    anchor = "VQ_API int vq_close(vq_session* handle);\n"
    assert anchor in text, "the header has no vq_close declaration"
    extra = "".join("VQ_API int %s(vq_session* handle, uint32_t value);\n" % fn for fn in added)
    text = text.replace(anchor, anchor + extra, 1)
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "tamsel.h")
    with open(path, "w") as f:
        f.write(text)
    return path


def main():
    proxy, header, cpp, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    before = digest(proxy)
    failures = []

    # An added declaration: forwarded in entry 1290.
    h = edited_header(header, work, "added", added=["vq_probe_added"])
    out = os.path.join(work, "added-out")
    r = generate(proxy, h, cpp, out)
    if r.returncode != 0:
        failures.append("the added declaration stopped the generator: " + r.stderr)
    else:
        entries = open(os.path.join(out, "proxy_entries.h")).read()
        if "PROXY_ENTRY_vq_probe_added = 1290," not in entries:
            failures.append("vq_probe_added is not in entry 1290")
        bodies = open(os.path.join(out, "proxy_forwarders.cc")).read()
        if "proxy__vq_probe_added(vq_proxy* handle, uint32_t value)" not in bodies:
            failures.append("no forwarder for vq_probe_added")
        if '{"vq_probe_added", 1290},' not in open(os.path.join(out, "proxy_entry_names.inc")).read():
            failures.append("vq_probe_added is not among the entry names at 1290")
        if "    proxy__vq_probe_added;" not in open(os.path.join(out, "tmproxy98.map")).read():
            failures.append("vq_probe_added is not exported")
        if "vq_probe_added" not in r.stderr:
            failures.append("the generator did not say it forwarded vq_probe_added")

    # Eight added declarations: seven spare entries, the eighth is named.
    added = ["vq_probe_extra_%d" % i for i in range(8)]
    h = edited_header(header, work, "overflow", added=added)
    r = generate(proxy, h, cpp, os.path.join(work, "overflow-out"))
    if r.returncode == 0 or "vq_probe_extra_7" not in r.stderr or "vq_probe_extra_6" in \
            r.stderr.split("no spare")[-1]:
        failures.append("running out of spare entries was not reported with the name: "
                        + r.stderr)

    # A listed declaration removed: stops the generator with its name.
    h = edited_header(header, work, "removed", removed=["vq_chop_string"])
    r = generate(proxy, h, cpp, os.path.join(work, "removed-out"))
    if r.returncode == 0 or "vq_chop_string" not in r.stderr:
        failures.append("removing vq_chop_string did not stop the generator: " + r.stderr)

    if digest(proxy) != before:
        failures.append("a file under proxy/ changed")
    shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
