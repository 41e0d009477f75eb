#!/usr/bin/python3
"""Runs the worked examples of a user's guide page exactly as written.

Every fenced block marked `console` holds commands, each on a line that
starts with "$ ", and after each the lines it prints. A command is split
into words as a shell would and run without a shell from the top of the
source tree, with the build folder it names ("build/...", the folder that
`make run` uses) read as the build folder given here. The test passes when
every command prints exactly its lines.

    geo_doc_example.py PAGE BUILD_DIR
"""
import os
import shlex
import subprocess
import sys


def examples(page):
    """The (command, expected lines) pairs of the page's console blocks."""
    pairs, inside, command, lines = [], False, None, []
    with open(page, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("```"):
                if inside and command is not None:
                    pairs.append((command, lines))
                inside, command, lines = line.strip() == "```console", None, []
                continue
            if not inside:
                continue
            if line.startswith("$ "):
                if command is not None:
                    pairs.append((command, lines))
                command, lines = line[2:], []
            elif command is not None:
                lines.append(line)
    return pairs


def main():
    page, build = sys.argv[1], sys.argv[2]
    top = os.path.dirname(os.path.dirname(os.path.abspath(page)))
    pairs = examples(page)
    if not pairs:
        print(f"{page}: no console example")
        return 1
    failed = 0
    for command, expected in pairs:
        words = [os.path.join(build, w[len("build/"):]) if w.startswith("build/") else w
                 for w in shlex.split(command)]
        run = subprocess.run(words, cwd=top, capture_output=True, text=True)
        got = run.stdout.rstrip("\n").split("\n") if run.stdout else []
        if got != expected:
            failed += 1
            print(f"$ {command}\nexpected:\n" + "\n".join(expected) + "\ngot:\n" + "\n".join(got) +
                  (f"\nerrors:\n{run.stderr}" if run.stderr else ""))
    print(f"{len(pairs) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
