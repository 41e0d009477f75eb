#!/usr/bin/python3
"""Runs a page of the user's guide with its PostgreSQL examples (the blocks
marked needs=postgresql) on the tests' throw-away PostgreSQL server: a fresh
database of it is the page's, given to the commands as a user gives psql
and psqlODBC theirs (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD), and
dropped at the end. The page must hold such blocks.

  vqmonrun_docs_postgresql.py STATE TEST_DOCS BUILD PAGE

STATE is the folder that platform/testing/postgresql_server.sh start left.
"""
import os
import re
import subprocess
import sys


def dsn_values(path):
    """The key = value lines of the server's DSN file."""
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.lstrip().startswith((";", "#", "[")):
                key, value = line.split("=", 1)
                values[key.strip()] = value.strip()
    return values


def main():
    state, test_docs, build, page = sys.argv[1:5]
    with open(page, encoding="utf-8") as f:
        if not re.search(r"^```\S+.*\sneeds=postgresql", f.read(), re.M):
            print("%s has no block marked needs=postgresql" % page)
            return 1
    server = dsn_values(os.path.join(state, "postgresql.dsn"))
    env = dict(os.environ, PGHOST=server["Servername"], PGPORT=server["Port"], PGUSER=server["Username"],
               PGPASSWORD=server["Password"], VQ_DOCS_POSTGRESQL="1")
    database = "vqdocs_%d" % os.getpid()
    admin = dict(env, PGDATABASE="postgres")
    subprocess.run(["psql", "-q", "-c", 'CREATE DATABASE "%s"' % database], env=admin, check=True)
    try:
        env["PGDATABASE"] = database
        return subprocess.run([sys.executable, test_docs, "--build", build, page], env=env).returncode
    finally:
        subprocess.run(["psql", "-q", "-c", 'DROP DATABASE IF EXISTS "%s" WITH (FORCE)' % database], env=admin)


if __name__ == "__main__":
    sys.exit(main())
