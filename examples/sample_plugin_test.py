#!/usr/bin/python3
"""vqwfrun with the sample node plug-in as a user runs it (`make run`'s
configuration, the engine's folder on PATH, no VQEXEC_HOME):

- `-t` lists STANDARDIZE with its inputs and its output, from the type's
  own discovery;
- the sample job with its STANDARDIZE node in node processes
  (worktype="2") finds the node process vqwfnode beside vqwfrun, completes,
  and prints the nodes' status values (ROWS, FAILED);
- the sample job with a definition the knowledge base lacks fails the
  node, naming the definition, and vqwfrun exits 1.

  sample_plugin_test.py VQWFRUN CONFIG SAMPLE_JOB
"""
import os
import subprocess
import sys
import tempfile


def run(vqwfrun, args, folder):
    env = dict(os.environ)
    env.pop("VQEXEC_HOME", None)
    env["PATH"] = os.path.dirname(vqwfrun) + os.pathsep + env.get("PATH", "")
    env["TMPDIR"] = folder
    done = subprocess.run([vqwfrun] + args, cwd=folder, env=env, capture_output=True, text=True, timeout=240)
    return done.returncode, done.stdout + done.stderr


def main():
    vqwfrun, config, sample = sys.argv[1:4]
    with open(sample, encoding="utf-8") as f:
        job = f.read()
    failures = []

    def expect(what, condition, output):
        if not condition:
            failures.append("%s:\n%s" % (what, output))

    with tempfile.TemporaryDirectory() as folder:
        rc, out = run(vqwfrun, ["-c", config, "-t"], folder)
        rows = [line for line in out.splitlines() if line.startswith("| `STANDARDIZE` | Standardizes")]
        expect("-t lists STANDARDIZE with its inputs and output", rc == 0 and len(rows) == 1 and
               "`INPUT_TABLE`, `COLUMN`, `DEFINITION`, `KB`" in rows[0] and rows[0].endswith("| `OUTPUT_TABLE` |"),
               out)

        marker = 'id="standardize" type="STANDARDIZE" errbehavior="0" mapfailbehavior="0" worktype="0"'
        if marker not in job:
            raise SystemExit("the sample job has no STANDARDIZE node of work type 0")
        apart = os.path.join(folder, "apart.vjf")
        with open(apart, "w", encoding="utf-8") as f:
            f.write(job.replace(marker, marker.replace('worktype="0"', 'worktype="2"')))
        rc, out = run(vqwfrun, ["-c", config, apart], folder)
        expect("the job with its node in node processes completes", rc == 0 and "state: COMPLETED" in out, out)
        expect("the nodes' status values are printed", "status values:\n" in out and
               "  standardize(0): ROWS = 4, FAILED = 0" in out and "  standardize(1): ROWS = 4, FAILED = 0" in out,
               out)

        misspelt = os.path.join(folder, "misspelt.vjf")
        before = '<val name="DEFINITION" type="STRING" nullmacro="0"><row><col>Name</col></row></val>'
        if before not in job:
            raise SystemExit("the sample job has no DEFINITION Name")
        with open(misspelt, "w", encoding="utf-8") as f:
            f.write(job.replace(before, before.replace("Name", "Nmae")))
        rc, out = run(vqwfrun, ["-c", config, misspelt], folder)
        expect("a misspelt definition fails the run, naming it", rc == 1 and "state: ERROR" in out and
               'has no standardization definition "Nmae" (DEFINITION)' in out, out)

    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
