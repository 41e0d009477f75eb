"""The two sample homes of the build tree, each copied to a temporary place
and started there on a free port: the plain sample keeps its jobs in the job
run history across a restart and runs its sample workflow job (the sample
node plug-in in a fork loop) as a batch and as a process job, and the
secured sample runs its sample job for its administrator over TLS only, with
the key and accounts the build made.

Usage: sample_homes_test.py <vqintgsvr> <sample home> <secured sample home>
"""

import base64
import json
import os
import re
import shutil
import sqlite3
import sys
import tempfile
import time
import unittest

import requests

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import vqserver  # noqa: E402

PROGRAM = SAMPLE = SECURE = None
WAIT = 30.0


def b64(text):
    return base64.b64encode(text.encode()).decode()


class SampleTest(unittest.TestCase):
    def home_copy(self, source):
        """A copy of a sample home on a free port; its server, not started."""
        source = os.path.abspath(source)
        tmp = tempfile.mkdtemp(prefix="vqsample-")
        self.addCleanup(shutil.rmtree, tmp, True)
        home = os.path.join(tmp, "home")
        shutil.copytree(source, home, symlinks=True)
        cfg = os.path.join(home, "etc", "zmserver.cfg")
        with open(cfg) as f:
            text = f.read()
        port = vqserver.free_loopback_port()
        text = re.sub(r"(?m)^ZMSERVER/SOAP/LISTEN_PORT = .*$", "ZMSERVER/SOAP/LISTEN_PORT = %d" % port, text)
        text = text.replace(source.rstrip("/") + "/etc/", home + "/etc/")
        with open(cfg, "w") as f:
            f.write(text)
        s = vqserver.Server(PROGRAM, home)
        self.addCleanup(s.cleanup)
        s.port = port
        return s

    def run_sample(self, base, **kw):
        """Runs greeting.wf through REST and waits for its end: the run's item."""
        r = requests.post(base + vqserver.BATCH_REST + "/jobFlowDefns/" + b64(vqserver.SAMPLE_JOB),
                          data=json.dumps({"inputs": {"NAME": "sample"}}),
                          headers={"Content-Type": vqserver.RUN_TYPE}, timeout=WAIT, **kw)
        self.assertEqual(r.status_code, 200, r.text)
        item = r.json()["items"][0]
        end = time.monotonic() + WAIT
        while item["state"] in ("queued", "running") and time.monotonic() < end:
            time.sleep(0.05)
            item = requests.get(base + vqserver.BATCH_REST + "/jobs/" + item["id"], timeout=WAIT,
                                **kw).json()["items"][0]
        self.assertEqual(item["state"], "completed")
        return item


class Samples(SampleTest):
    def test_the_sample_keeps_its_jobs_across_a_restart(self):
        s = self.home_copy(SAMPLE)
        self.assertTrue(s.start(), s.log()[-3000:])
        base = "http://127.0.0.1:%d" % s.port
        run = self.run_sample(base)
        db = sqlite3.connect(os.path.join(s.work_root, "jobrunhist2.db"))
        try:
            rows = db.execute('SELECT NAME, STATE FROM "JobRunHistory_v2"').fetchall()
        finally:
            db.close()
        self.assertEqual(rows, [(vqserver.SAMPLE_JOB, 3)])
        self.assertEqual(s.stop(), 0)
        self.assertTrue(s.start(), s.log()[-3000:])
        listed = requests.get(base + vqserver.BATCH_REST + "/jobs", timeout=WAIT).json()["items"]
        self.assertEqual([(i["id"], i["state"]) for i in listed], [(run["id"], "completed")])

    def test_the_sample_workflow_job_standardizes_as_a_batch_and_a_process_job(self):
        s = self.home_copy(SAMPLE)
        self.assertTrue(s.start(), s.log()[-3000:])
        self.assertTrue(vqserver.sample_workflow_batch(s.port), s.log()[-3000:])
        self.assertTrue(vqserver.sample_workflow_process(s.port), s.log()[-3000:])

    def test_the_secured_sample_runs_its_job_over_tls_for_its_administrator(self):
        s = self.home_copy(SECURE)
        with open(os.path.join(s.home, "etc", "sample-credentials")) as f:
            user, password = f.read().split()
        self.assertEqual(os.stat(os.path.join(s.home, "etc", "security", "server.pem")).st_mode & 0o077, 0)
        self.assertTrue(s.start(), s.log()[-3000:])
        base = "https://127.0.0.1:%d" % s.port
        cert = os.path.join(s.home, "etc", "security", "server.crt")
        # no credentials, wrong ones, and plain HTTP are all refused; plain
        # HTTP is told the address to use
        url = base + vqserver.BATCH_REST + "/jobs"
        self.assertEqual(requests.get(url, verify=cert, timeout=WAIT).status_code, 401)
        self.assertEqual(requests.get(url, verify=cert, auth=(user, password + "x"), timeout=WAIT).status_code, 401)
        plain = requests.get("http://127.0.0.1:%d/" % s.port, auth=(user, password), timeout=WAIT)
        self.assertEqual((plain.status_code, plain.text),
                         (400, "This port speaks HTTPS only: send the request to %s/ instead.\n" % base))
        # the certificate names 127.0.0.1: the client checks it
        run = self.run_sample(base, verify=cert, auth=(user, password))
        log = requests.get(url + "/" + run["id"] + "/log", verify=cert, auth=(user, password), timeout=WAIT)
        self.assertEqual(log.status_code, 200)
        self.assertIn("hello sample", log.text)
        self.assertEqual(run["userName"], user)
        self.assertNotIn(password, s.log())


if __name__ == "__main__":
    PROGRAM, SAMPLE, SECURE = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main()
