"""Accepted batch jobs of the real program: every run gets a job id, a log
file and a history row of its own whatever connection it came on, and a run
the server accepted is still known after the server was killed and started
again. Driven by python3-requests over kept-alive connections (REST and
SOAP), with the history read back through sqlite3.

Usage: job_accept_test.py <vqintgsvr> <vqauthadm> <testdata dir>
"""

import base64
import glob
import json
import os
import re
import sqlite3
import sys
import threading
import time
import unittest

import requests

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
import vqserver  # noqa: E402

PROGRAM = AUTHADM = TESTDATA = None
P = "/OrvaneZenmarkBatchJob/rest"
RUN_TYPE = "application/vnd.orvane.zenmark.jobflow.metadata+json"
STOPPED = "The server stopped before the job ended."
WAIT = 60.0


b64 = vqserver.b64


def soap_run(session, base, job, name):
    body = vqserver.soap_envelope('<t:SendRunTolvernJobRequest><job>%s</job><genStats>0</genStats>'
                     '<varValue><varName>NAME</varName><varValue>%s</varValue></varValue>'
                     '</t:SendRunTolvernJobRequest>' % (job, name))
    r = session.post(base + "/", data=body, headers={"Content-Type": "text/xml; charset=utf-8"})
    assert r.status_code == 200, r.text
    return re.search(r"<jobId>([^<]*)</jobId>", r.text).group(1)


def rest_run(session, base, job, name):
    r = session.post(base + P + "/jobFlowDefns/" + b64(job),
                     data=json.dumps({"inputs": {"NAME": name}}), headers={"Content-Type": RUN_TYPE})
    assert r.status_code == 200, r.text
    return base64.b64decode(r.json()["items"][0]["id"]).decode()


def history_rows(s):
    path = os.path.join(s.work_root, "jobrunhist2.db")
    if not os.path.exists(path):
        return []
    db = sqlite3.connect(path)
    try:
        return db.execute('SELECT ZNS_STIME, RID, NAME, STATE, FTIME, LOG FROM "JobRunHistory_v2"').fetchall()
    finally:
        db.close()


class AcceptTest(unittest.TestCase):
    history = [("ZMSERVER/JOBS_KEEP_HISTORY", "yes")]

    def server(self, keys=()):
        return vqserver.test_server(self, PROGRAM, self.history + [("ZMSERVER/JOBS_QUEUE", "yes")] + list(keys),
                                    jobs=[("logs_and_ends.wf", "hello.wf"), ("sleeps.wf", "slow.wf")],
                                    testdata=TESTDATA)

    def item(self, s, jobid):
        r = requests.get(s.base + P + "/jobs/" + b64(jobid))
        self.assertEqual(r.status_code, 200, r.text)
        return r.json()["items"][0]

    def wait_state(self, s, jobid, states):
        end = time.monotonic() + WAIT
        while time.monotonic() < end:
            item = self.item(s, jobid)
            if item["state"] in states:
                return item
            time.sleep(0.05)
        self.fail("run %s never reached %s" % (jobid, states))

    def killed_with_three_runs(self):
        """A server of one slot with a completed, a running and a queued run,
        killed (kill -9) and started again: the server, the three job ids
        and the runs it lists by job id."""
        s = self.server([("ZMSERVER/JOBS_MAX_NUM", "1")])
        done = rest_run(requests, s.base, "hello.wf", "before")
        self.wait_state(s, done, ("completed",))
        running = rest_run(requests, s.base, "slow.wf", "running")
        self.wait_state(s, running, ("running",))
        queued = soap_run(requests, s.base, "hello.wf", "queued")
        self.assertEqual(self.item(s, queued)["state"], "queued")
        s.process.kill()
        s.process.wait()
        s.process = None
        self.assertTrue(s.start(), s.log()[-3000:])
        items = {base64.b64decode(i["id"]).decode(): i
                 for i in requests.get(s.base + P + "/jobs").json()["items"]}
        return s, done, running, queued, items

    def log_of(self, s, jobid):
        r = requests.get(s.base + P + "/jobs/" + b64(jobid) + "/log")
        self.assertEqual(r.status_code, 200, r.text)
        return r.text


class JobIds(AcceptTest):
    def test_runs_on_kept_alive_connections_each_get_an_id_a_log_and_a_row(self):
        s = self.server([("ZMSERVER/JOBS_MAX_NUM", "4")])
        accepted_before = s.log().count("accepted connection")
        ids = {}
        lock = threading.Lock()
        failures = []

        def submit(connection, run):
            session = requests.Session()
            try:
                for i in range(25):
                    name = "c%d-n%d" % (connection, i)
                    jobid = run(session, s.base, "hello.wf", name)
                    with lock:
                        ids.setdefault(jobid, []).append(name)
            except Exception as e:  # reported by the test thread
                failures.append(repr(e))
            finally:
                session.close()

        threads = [threading.Thread(target=submit, args=(n, run))
                   for n, run in enumerate((rest_run, rest_run, soap_run, soap_run))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])
        # four connections carried the hundred runs
        self.assertEqual(s.log().count("accepted connection") - accepted_before, 4)
        self.assertEqual(len(ids), 100, [v for v in ids.values() if len(v) > 1][:5])
        for jobid, names in ids.items():
            self.assertEqual(self.wait_state(s, jobid, ("completed", "failed"))["state"], "completed")
            log = self.log_of(s, jobid)
            self.assertEqual(re.findall(r"(?m)^hello (\S+)$", log), names, log)
        logs = glob.glob(os.path.join(s.work_root, "**", "*_wfjob_hello.wf.log"), recursive=True)
        self.assertEqual(len(logs), 100)
        rows = history_rows(s)
        self.assertEqual(len(rows), 100)
        self.assertEqual(len({(r[0], r[1]) for r in rows}), 100)
        self.assertEqual(len({r[5] for r in rows}), 100)
        # deleting one run takes its own row and log only
        gone = sorted(ids)[0]
        self.assertEqual(requests.delete(s.base + P + "/jobs/" + b64(gone)).status_code, 204)
        self.assertEqual(len(history_rows(s)), 99)
        self.assertEqual(requests.get(s.base + P + "/jobs").json()["count"], 99)
        self.assertEqual(len(glob.glob(os.path.join(s.work_root, "**", "*_wfjob_hello.wf.log"),
                                       recursive=True)), 99)


class Restart(AcceptTest):
    def test_accepted_runs_are_failed_after_a_kill_and_a_restart(self):
        s, done, running, queued, items = self.killed_with_three_runs()
        self.assertEqual(set(items), {done, running, queued})
        self.assertEqual(items[done]["state"], "completed")
        for jobid in (running, queued):
            self.assertEqual(items[jobid]["state"], "failed")
            self.assertNotEqual(items[jobid]["stopTimeStamp"], "")
            self.assertEqual(self.item(s, jobid)["state"], "failed")
            log = self.log_of(s, jobid)
            self.assertIn(STOPPED, log)
            self.assertTrue(log.rstrip().endswith("[ROOT]Setting Execution State: ERROR"), log)
        self.assertIn("hello before", self.log_of(s, done))
        self.assertNotIn(STOPPED, self.log_of(s, done))
        # the rows say so too, and a second restart leaves them as they are
        states = {r[1]: r[3] for r in history_rows(s)}
        self.assertEqual(sorted(states.values()), [3, 4, 4])
        s.stop()
        self.assertTrue(s.start(), s.log()[-3000:])
        self.assertEqual(self.log_of(s, running).count(STOPPED), 1)
        self.assertEqual(len(history_rows(s)), 3)
        # a failed run is deleted like any finished one
        self.assertEqual(requests.delete(s.base + P + "/jobs/" + b64(queued)).status_code, 204)
        self.assertEqual(len(history_rows(s)), 2)

    def test_a_canceled_queued_run_ends_canceled_with_its_row(self):
        s = self.server([("ZMSERVER/JOBS_MAX_NUM", "1")])
        running = rest_run(requests, s.base, "slow.wf", "running")
        self.wait_state(s, running, ("running",))
        queued = soap_run(requests, s.base, "hello.wf", "queued")
        self.assertEqual(self.item(s, queued)["state"], "queued")
        # canceled while it waits: it never runs, and ends as canceled
        r = requests.put(s.base + P + "/jobs/" + b64(queued) + "/state?value=cancel")
        self.assertEqual(r.status_code, 200, r.text)
        item = self.item(s, queued)
        self.assertEqual(item["state"], "canceled")
        self.assertNotEqual(item["stopTimeStamp"], "")
        self.assertEqual([l["rel"] for l in item["links"]], ["jobFlow", "log", "self", "delete"])
        log = self.log_of(s, queued)
        self.assertIn("The job was canceled before it started.", log)
        self.assertTrue(log.rstrip().endswith("[ROOT]Setting Execution State: CANCELED"), log)
        self.assertNotIn("hello queued", log)
        r = requests.put(s.base + P + "/jobs/" + b64(running) + "/state?value=cancel&kill=true")
        self.assertEqual(r.status_code, 200, r.text)
        self.wait_state(s, running, ("canceled", "failed"))
        rows = history_rows(s)
        self.assertEqual(sorted(r[3] for r in rows), [5, 5], rows)
        self.assertEqual(self.item(s, queued)["state"], "canceled")
        # a second cancel finds a finished run
        r = requests.put(s.base + P + "/jobs/" + b64(queued) + "/state?value=cancel")
        self.assertEqual(r.status_code, 404, r.text)
        s.process.kill()
        s.process.wait()
        s.process = None
        self.assertTrue(s.start(), s.log()[-3000:])
        items = requests.get(s.base + P + "/jobs").json()["items"]
        self.assertEqual(sorted(i["state"] for i in items), ["canceled", "canceled"])


class RestartWithoutHistory(AcceptTest):
    history = []

    def test_accepted_runs_are_failed_after_a_kill_without_a_kept_history(self):
        s, done, running, queued, items = self.killed_with_three_runs()
        # a finished run is not kept without the history; the others failed
        self.assertEqual(set(items), {running, queued})
        self.assertEqual(requests.get(s.base + P + "/jobs/" + b64(done)).status_code, 404)
        for jobid in (running, queued):
            self.assertEqual(items[jobid]["state"], "failed")
            log = self.log_of(s, jobid)
            self.assertIn(STOPPED, log)
            self.assertTrue(log.rstrip().endswith("[ROOT]Setting Execution State: ERROR"), log)
        # their rows went with their end; a second restart has nothing to tell
        self.assertEqual(history_rows(s), [])
        s.stop()
        self.assertTrue(s.start(), s.log()[-3000:])
        self.assertEqual(requests.get(s.base + P + "/jobs").json()["count"], 0)
        # a run that ends leaves no row
        again = rest_run(requests, s.base, "hello.wf", "again")
        self.wait_state(s, again, ("completed",))
        self.assertEqual(history_rows(s), [])


if __name__ == "__main__":
    PROGRAM, AUTHADM, TESTDATA = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main()
