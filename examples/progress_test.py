#!/usr/bin/python3
"""vqwfrun and vqmonrun write a progress line to standard error about once
a second while they run, when standard error is a terminal, and nothing
extra when it is not: a job of 8000 fork-loop branches and a task over
400,000 rows, each run once on a pseudo-terminal and once on a pipe. A run
that ends within two seconds is not asked for a line.

  progress_test.py VQWFRUN VQMONRUN
"""
import json
import os
import pty
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

LOOP = """<?xml version="1.0" encoding="UTF-8"?>
<velquordocument class="wfjob" version="1">
  <job id="loop" newnodecounter="0">
    <vardefset><vardef name="COUNT" type="STRING" scope="OUTPUT"/></vardefset>
    <node id="loop" type="FORKLOOP" istoplevel="1">
      <valset><val name="BRANCH_COUNT" type="STRING"><row><col>8000</col></row></val></valset>
      <children><child id="count"/></children>
    </node>
    <node id="count" type="JOBVARIABLE">
      <valset>
        <val name="NAME" type="STRING"><row><col>COUNT</col></row></val>
        <val name="OPERATION" type="STRING"><row><col>ADD</col></row></val>
        <val name="PARAMETER" type="STRING"><row><col>1</col></row></val>
      </valset>
    </node>
  </job>
</velquordocument>
"""

TASK = {
    "task": "Progress",
    "fields": {"ID": "integer", "AMOUNT": "integer"},
    "rules": [{"name": "never", "type": "ROW", "expression": "AMOUNT > 5000"}],
    "events": [{"rule": "never", "code": "TOLVCONF",
                "data": "<tolvconf><pair><key>SEEN</key><value>%%ID%%</value></pair></tolvconf>"}],
}


def run(command, cwd, terminal):
    """(stdout, stderr, seconds, status) of a run whose stderr is a
    pseudo-terminal or a pipe."""
    start = time.monotonic()
    if not terminal:
        done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240)
        return done.stdout.decode(), done.stderr.decode(), time.monotonic() - start, done.returncode
    master, slave = pty.openpty()
    child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    err = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal's other side closed
            break
        if not chunk:
            break
        err += chunk
    out = child.stdout.read()
    child.wait(timeout=240)
    os.close(master)
    return out.decode(), err.decode().replace("\r", ""), time.monotonic() - start, child.returncode


def check(name, command, cwd, pattern, failures):
    for terminal in (True, False):
        out, err, seconds, status = run(command, cwd, terminal)
        lines = [line for line in err.splitlines() if re.match(pattern, line)]
        where = "%s on %s" % (name, "a terminal" if terminal else "a pipe")
        if status != 0:
            failures.append("%s: status %d\n%s%s" % (where, status, out, err))
        elif not terminal and err:
            failures.append("%s: wrote to standard error:\n%s" % (where, err))
        elif terminal and seconds >= 2 and not lines:
            failures.append("%s: no progress line in %.1f s:\n%s" % (where, seconds, err))
        elif terminal and len(lines) > seconds + 1:
            failures.append("%s: %d progress lines in %.1f s" % (where, len(lines), seconds))
        elif terminal and len(lines) != len(err.splitlines()):
            failures.append("%s: other lines on standard error:\n%s" % (where, err))


def main():
    vqwfrun, vqmonrun = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    home = tempfile.mkdtemp(prefix="vq_progress_")
    failures = []
    try:
        os.environ["TMPDIR"] = home
        os.environ.pop("VQ_CONFIG_FILE", None)
        with open(os.path.join(home, "loop.vjf"), "w") as f:
            f.write(LOOP)
        check("vqwfrun", [vqwfrun, "loop.vjf"], home, r"^vqwfrun: \d+ nodes done$", failures)
        random.seed(7)
        with open(os.path.join(home, "rows.csv"), "w") as f:
            f.write("ID,AMOUNT\n")
            for i in range(400000):
                f.write("%d,%d\n" % (i, random.randint(0, 1000)))
        with open(os.path.join(home, "task.json"), "w") as f:
            json.dump(TASK, f)
        check("vqmonrun", [vqmonrun, "-f", "rows.vqrepo", "task.json", "rows.csv"], home,
              r"^vqmonrun: \d+ rows done$", failures)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
