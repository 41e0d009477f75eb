#!/usr/bin/env python3
"""Checks that only platform/ includes operating-system headers.

The house rule: what a file needs of the operating system comes through a
small header of the platform layer (platform/os/ and the rest of
platform/), so a file outside platform/ includes no header of the system's
own interface (<unistd.h>, <sys/...>, <poll.h>, <dlfcn.h>, <pthread.h>,
sockets, ...). The C and C++ standard headers (<stdio.h>, <stdlib.h>,
<errno.h>, <time.h>, <cstdio>, <thread>, <filesystem>, ...) are not the
system's and stay allowed everywhere.

The exceptions stand in one list (cmake/os_headers_allowed.txt), one line
each: a glob of tree paths, the headers it may include ("*" for any), and
after " -- " why. A line naming one file (no "*" or "?" in its path) must
still match a file that includes one of its headers, so the list does not
outlive what it excuses.

    python3 cmake/os_header_check.py <tree> [allowed list]

The tree is read whole, as the layer check reads it (its walk_sources:
build folders (build*), .git and test data left out). Exits 1 naming each
include outside the rule and each stale line, 2 on a list it cannot read.

Tested by os_header_check_test.py.
"""

import fnmatch
import os
import re
import sys

from layer_check import walk_sources

OS_HEADER = re.compile(
    r"^\s*#\s*include\s*<((?:sys|arpa|netinet|net|linux)/[^>]+|"
    r"(?:unistd|poll|fcntl|signal|dlfcn|pthread|netdb|dirent|termios|syslog|pwd|grp|"
    r"spawn|sched|semaphore|ifaddrs|link|utime|glob|fnmatch|wordexp|ftw|libgen|"
    r"mqueue|aio|execinfo|ucontext)\.h)>")
OWN_FOLDER = "platform"


class ListError(Exception):
    pass


def read_allowed(path):
    """[(glob, headers or None for any, reason, line number)] of the list."""
    rules = []
    with open(path, encoding="utf-8") as fh:
        for number, line in enumerate(fh, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            if " -- " not in text:
                raise ListError("%s:%d: no ' -- ' before the reason" % (path, number))
            head, reason = text.split(" -- ", 1)
            words = head.split()
            if len(words) < 2 or not reason.strip():
                raise ListError("%s:%d: needs a path, headers and a reason" % (path, number))
            headers = None if words[1:] == ["*"] else set(words[1:])
            rules.append((words[0], headers, reason.strip(), number))
    return rules


def sources(tree):
    """Tree paths ('/'-separated) of every source outside platform/, sorted:
    the sources the layer check reads."""
    for folder, files in walk_sources(tree):
        rel = os.path.relpath(folder, tree).replace(os.sep, "/")
        if rel == OWN_FOLDER or rel.startswith(OWN_FOLDER + "/"):
            continue
        for f in files:
            yield f if rel == "." else rel + "/" + f


def check(tree, rules):
    bad = []
    used = set()
    for path in sources(tree):
        with open(os.path.join(tree, path), encoding="utf-8", errors="replace") as fh:
            for line in fh:
                m = OS_HEADER.match(line)
                if not m:
                    continue
                header = m.group(1)
                rule = next((r for r in rules if fnmatch.fnmatchcase(path, r[0])
                             and (r[1] is None or header in r[1])), None)
                if rule is None:
                    bad.append("%s: #include <%s> (an OS header outside platform/)" % (path, header))
                else:
                    used.add(rule[3])
    for glob, headers, _, number in rules:
        if not any(c in glob for c in "*?[") and number not in used:
            bad.append("%s: listed as allowed (line %d) but includes none of %s"
                       % (glob, number, ", ".join(sorted(headers)) if headers else "them"))
    return bad


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: os_header_check.py <tree> [allowed list]\n")
        return 2
    tree = os.path.abspath(argv[1])
    allowed = argv[2] if len(argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                         "os_headers_allowed.txt")
    try:
        rules = read_allowed(allowed)
    except (ListError, OSError) as e:
        sys.stderr.write("os_header_check.py: %s\n" % e)
        return 2
    bad = check(tree, rules)
    if bad:
        sys.stderr.write("OS headers outside platform/:\n  %s\n" % "\n  ".join(bad))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
