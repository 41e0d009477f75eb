#!/usr/bin/python3
"""vqmonrun as a user meets it when something goes wrong: a task file whose
keys hold values of another kind, definitions that mean nothing, table
writes that the target refuses, another run of the task going on, and a
table that stops the run half-way. Each case runs the real program in a
fresh folder and checks its exit status, its output and, where it matters,
what the repository recorded.

  vqmonrun_test.py VQMONRUN VQREPOADM
"""
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

ORDERS = "ID,CITY,AMOUNT\n1,Paris,120\n2,Lyon,640\n3,Paris,75\n4,Nice,980\n"
TYPES = {"ID": "integer", "AMOUNT": "real"}


def task(**changes):
    spec = {"task": "T", "fields": dict(TYPES),
            "rules": [{"name": "large", "type": "ROW", "expression": "AMOUNT > 500"}]}
    spec.update(changes)
    return spec


class Folder:
    made = []

    def __init__(self, program):
        self.program = program
        self.dir = tempfile.mkdtemp(prefix="vqmonrun_test_")
        Folder.made.append(self.dir)
        self.write("orders.csv", ORDERS)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        with open(self.path(name), "w", encoding="utf-8") as f:
            f.write(text)

    def run(self, spec, table="orders.csv", raw=None):
        self.write("task.json", raw if raw is not None else json.dumps(spec))
        env = dict(os.environ, TMPDIR=self.dir, HOME=self.dir, XDG_CONFIG_HOME=self.path(".config"))
        env.pop("VQ_CONFIG_FILE", None)
        done = subprocess.run([self.program, "-f", "r.vqrepo", "task.json", table], cwd=self.dir, env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=120)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def executions(self):
        db = sqlite3.connect(self.path("r.vqrepo"))
        rows = db.execute("SELECT EX_ID, EX_DESC, EX_RESLT, EX_NROWS FROM EXEC ORDER BY EX_ID").fetchall()
        db.close()
        return rows


def check(failures, what, ok, detail):
    if not ok:
        failures.append("%s:\n%s" % (what, detail))


def wrong_kinds(program, failures):
    """Exit 2 with the key and the kind it takes, never an abort."""
    cases = [
        ('"threshold"."levels"[0]."to" must be a whole number from 0 to 100',
         task(threshold={"name": "t", "levels": [{"name": "l", "from": 0, "to": 1e10}]})),
        ('"rules"[0]."name" must be a text', task(rules=[{"name": {"x": 1}, "expression": "true"}])),
        ('"rules"[0]."weight" must be a number',
         task(rules=[{"name": "r", "expression": "true", "weight": "heavy"}])),
        ('"rules"[0]."expression" must be a text', task(rules=[{"name": "r", "expression": ["a", "b"]}])),
        ('"rules" must be a list of rules, which is missing', {"task": "T"}),
        ('"events"[0] must be an object', task(events=["large"])),
        ('"fields"."AMOUNT" must be a text', task(fields={"AMOUNT": 3})),
        ('"task" must be a text', task(task=7)),
    ]
    for said, spec in cases:
        folder = Folder(program)
        status, out, err = folder.run(spec)
        check(failures, "a task file with " + said, status == 2 and said in err and "task.json" in err,
              "status %d\n%s%s" % (status, out, err))


def meaningless_definitions(program, failures):
    """Refused at definition, naming the rule or level and the value."""
    groups = ",".join("F%d" % i for i in range(101))
    cases = [
        ('The rule "misspelt" has the type "RWO"', task(rules=[{"name": "misspelt", "type": "RWO",
                                                               "expression": "AMOUNT > 1"}])),
        ('The level "low" from 50 to 20 of the threshold "Inverted" holds no value',
         task(threshold={"name": "Inverted", "levels": [{"name": "low", "from": 50, "to": 20}]})),
        ('The rule "wide" groups by 101 fields; a rule groups by at most 100',
         task(rules=[{"name": "wide", "type": "GROUP", "groupBy": groups, "expression": "true"}])),
    ]
    for said, spec in cases:
        folder = Folder(program)
        status, out, err = folder.run(spec)
        check(failures, "a definition that means nothing: " + said,
              status == 1 and said in err and folder.executions() == [], "status %d\n%s%s" % (status, out, err))


def refused_table_writes(program, failures):
    """Four rows, two triggers, both writes refused: the rows and triggers
    agree, the run fails with the action, its rule, the first error and the
    count, and nothing is written."""
    folder = Folder(program)
    target = folder.path("target.db")
    db = sqlite3.connect(target)
    db.execute("CREATE TABLE BIG (ORDER_ID INTEGER)")
    db.execute("CREATE TRIGGER NO_WRITES BEFORE INSERT ON BIG BEGIN SELECT RAISE(ABORT, 'BIG is read-only'); END")
    db.commit()
    db.close()
    data = ("<tablewrite><connect>DRIVER=SQLite3;Database=%s</connect><table>BIG</table>"
            "<fields><field name='ORDER_ID'>ID</field></fields></tablewrite>" % target)
    spec = task(rules=[{"name": "large", "expression": "AMOUNT > 500", "fields": ["ID", "AMOUNT"]}],
                events=[{"rule": "large", "code": "TABLEWRITE", "data": data}])
    status, out, err = folder.run(spec)
    last = err.strip().split("\n")[-1]
    check(failures, "refused table writes fail the run", status == 1 and
          last.startswith("vqmonrun: the run failed (2 of 4 rows refused): Monitor Exec 766: Firings of event "
                          "actions that failed: 2; the first: ") and "TABLEWRITE" in last and
          "the rule large" in last and "BIG is read-only" in last, "status %d\n%s%s" % (status, out, err))
    check(failures, "refused table writes keep the rows and triggers",
          "Task T / large: rows 4, triggers 2, score 0.5" in out and "  large (ROW): 2" in out, out)
    rows = folder.executions()
    check(failures, "refused table writes are recorded", len(rows) == 1 and rows[0][3] == 4 and
          "Monitor Exec 766" in (rows[0][2] or ""), repr(rows))
    db = sqlite3.connect(target)
    written = db.execute("SELECT COUNT(*) FROM BIG").fetchone()[0]
    db.close()
    check(failures, "refused table writes write nothing", written == 0, str(written))


def own_execution(program, failures):
    """Another run of the task, newer and half-written, is there while the
    run reports: the report is the run's own."""
    folder = Folder(program)
    folder.write("newer.py", """import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], timeout=30)
task = db.execute("SELECT JB_ID FROM MJOB WHERE JB_DESC = 'T'").fetchone()[0]
tomorrow = time.time() / 86400.0 + 25569.0 + 1.0
db.execute("INSERT OR IGNORE INTO EXEC (EX_ID, JB_ID, EX_DATE, EX_DESC, EX_USER, GRP_ID)"
           " VALUES (999999, ?, ?, 'another run', 'someone', 1)", (task, tomorrow))
db.commit()
""")
    data = ("<progexec><prog>python3</prog><runmode>SYNC</runmode><cmdl_opts><opt>%s</opt><opt>%s</opt>"
            "</cmdl_opts></progexec>" % (folder.path("newer.py"), folder.path("r.vqrepo")))
    spec = task(events=[{"rule": "large", "code": "EXEC", "data": data}])
    status, out, err = folder.run(spec)
    check(failures, "the run reports its own execution", status == 0 and
          "trigger counts:\n  large (ROW): 2\n" in out, "status %d\n%s%s" % (status, out, err))
    check(failures, "another run was there", any(r[0] == 999999 for r in folder.executions()),
          repr(folder.executions()))


def cut_run(program, failures):
    """A table that stops the run half-way: the execution records why and
    the rows done, and is not left reading as a run still going."""
    folder = Folder(program)
    folder.write("cut.csv", "ID,CITY,AMOUNT\n1,Paris,120\n2,Lyon,640\n3,Nice,lots\n4,Nice,980\n")
    status, out, err = folder.run(task(), table="cut.csv")
    rows = folder.executions()
    check(failures, "a run cut half-way fails", status == 1 and "row 3: 'lots' is not a value" in err,
          "status %d\n%s%s" % (status, out, err))
    check(failures, "a run cut half-way records why and its rows", len(rows) == 1 and rows[0][3] == -1 and
          "The run was closed before it finished; rows done: 2." in (rows[0][2] or ""), repr(rows))


def gone_repository(program, failures, repoadm):
    """The repository's data source goes away before the report is read:
    the run fails saying so, and nothing is closed twice."""
    folder = Folder(program)
    os.makedirs(folder.path("ds"))
    os.makedirs(folder.path("repos"))
    folder.write("ds/gone.dsn", "[ODBC]\nDriver = SQLite3\nDatabase = %s\n" % folder.path("gone.db"))
    folder.write("ds.cfg", "DAC/DSN = %s\n" % folder.path("ds"))
    env = dict(os.environ, TMPDIR=folder.dir, HOME=folder.dir, VQ_CONFIG_FILE=folder.path("ds.cfg"))
    made = subprocess.run([repoadm, folder.path("repos"), "create-monitor", "gone", "--data-source", "gone"], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    data = ("<progexec><prog>rm</prog><runmode>SYNC</runmode><cmdl_opts><opt>-f</opt><opt>%s</opt>"
            "</cmdl_opts></progexec>" % folder.path("gone.db"))
    folder.write("task.json", json.dumps(task(events=[{"rule": "large", "code": "EXEC", "data": data}])))
    done = subprocess.run([program, "-c", "ds.cfg", "-d", "gone", "task.json", "orders.csv"], cwd=folder.dir,
                          env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=120)
    err = done.stderr.decode()
    check(failures, "a repository gone before the report", made.returncode == 0 and done.returncode == 1 and
          "does not open" in err and "AddressSanitizer" not in err,
          "status %d\n%s%s" % (done.returncode, made.stdout.decode(), err))


def main():
    program, repoadm = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = []
    try:
        for case in (wrong_kinds, meaningless_definitions, refused_table_writes, own_execution, cut_run):
            case(program, failures)
        gone_repository(program, failures, repoadm)
    finally:
        for folder in Folder.made:
            shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print(failure + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
