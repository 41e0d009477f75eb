"""Runs of the real program against careless and hostile submissions: the
job queue refuses runs past its length or its bytes with 503, an input that
does not fit in a line of a runner's channel is refused at submission with
a text that names the bound, and a job name that leads out of the store
through a symbolic link runs nothing, answers no parameters and makes no
WSDL. Driven by python3-requests over REST and SOAP.

Usage: job_bounds_test.py <vqintgsvr> <testdata dir>
"""

import glob
import json
import os
import re
import shutil
import sys
import tempfile
import time
import unittest

import requests

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
import vqserver  # noqa: E402
from vqserver import b64  # noqa: E402

PROGRAM = TESTDATA = None
P = vqserver.BATCH_REST
INPUT_MAX = 1048320
WAIT = 60.0


soap = vqserver.soap_post
soap_run = vqserver.soap_run


def fault(r):
    m = re.search(r"<faultstring>([^<]*)</faultstring>", r.text)
    return m.group(1) if m else None


def rest_run(base, job, inputs):
    return requests.post(base + P + "/jobFlowDefns/" + b64(job), data=json.dumps({"inputs": inputs}),
                         headers={"Content-Type": vqserver.RUN_TYPE})


class BoundsTest(unittest.TestCase):
    def server(self, keys=()):
        return vqserver.test_server(self, PROGRAM, keys, None,
                                    [("logs_and_ends.wf", "hello.wf"), ("sleeps.wf", "slow.wf"),
                                     ("settings.wf", "settings.wf")], TESTDATA)

    def runs(self, s):
        r = requests.get(s.base + P + "/jobs")
        self.assertEqual(r.status_code, 200, r.text)
        return r.json()["items"]


class Queue(BoundsTest):
    def test_runs_past_the_queues_length_are_refused_with_503(self):
        s = self.server([("ZMSERVER/JOBS_MAX_NUM", "1"), ("ZMSERVER/JOBS_QUEUE", "yes"),
                         ("ZMSERVER/JOBS_QUEUE_MAX_NUM", "2")])
        r = soap_run(s.base, "slow.wf")
        self.assertEqual(r.status_code, 200, r.text)
        for i in range(2):
            r = rest_run(s.base, "hello.wf", {"NAME": "q%d" % i})
            self.assertEqual(r.status_code, 200, r.text)
            self.assertEqual(r.json()["items"][0]["state"], "queued")
        r = rest_run(s.base, "hello.wf", {"NAME": "one too many"})
        self.assertEqual(r.status_code, 503, r.text)
        self.assertEqual(r.json()["details"], "Job Queue Is Full")
        self.assertEqual(r.headers.get("Retry-After"), "1")
        r = soap_run(s.base, "hello.wf", [("NAME", "one too many")])
        self.assertEqual(fault(r), "Job Queue Is Full", r.text)
        # the refused runs leave nothing behind
        states = sorted(i["state"] for i in self.runs(s))
        self.assertEqual(states, ["queued", "queued", "running"])
        self.assertEqual(len(glob.glob(os.path.join(s.work_root, "*", "*_wfjob_hello.wf.log"))), 2)
        self.assertIn("ZMSERVER/JOBS_QUEUE_MAX_NUM = 2", s.log())

    def test_runs_past_the_queues_bytes_are_refused_with_503(self):
        s = self.server([("ZMSERVER/JOBS_MAX_NUM", "1"), ("ZMSERVER/JOBS_QUEUE", "yes"),
                         ("ZMSERVER/JOBS_QUEUE_MAX_BYTES", "300000")])
        self.assertEqual(soap_run(s.base, "slow.wf").status_code, 200)
        big = "b" * 100000
        for i in range(2):
            r = rest_run(s.base, "hello.wf", {"NAME": big + str(i)})
            self.assertEqual(r.status_code, 200, r.text)
        # a third input of the same size would pass the bound; a small one fits
        r = rest_run(s.base, "hello.wf", {"NAME": big * 2})
        self.assertEqual(r.status_code, 503, r.text)
        r = rest_run(s.base, "hello.wf", {"NAME": "small"})
        self.assertEqual(r.status_code, 200, r.text)
        # a dequeued run gives its bytes back
        running = [i for i in self.runs(s) if i["state"] == "running"][0]
        r = requests.put(s.base + P + "/jobs/" + running["id"] + "/state?value=cancel&kill=true")
        self.assertEqual(r.status_code, 200, r.text)
        end = time.monotonic() + WAIT
        while time.monotonic() < end and sum(i["state"] == "queued" for i in self.runs(s)) > 2:
            time.sleep(0.05)
        r = rest_run(s.base, "hello.wf", {"NAME": big})
        self.assertEqual(r.status_code, 200, r.text)


class Inputs(BoundsTest):
    def test_an_input_too_long_for_a_runner_is_refused_at_submission(self):
        s = self.server()
        # the channel carries the input as the JSON strings "A" and "<value>"
        room = INPUT_MAX - len('"A"') - 2
        cases = [
            ("plain text one byte over", "n" * (room + 1)),
            ("text whose channel form is longer", "\u00e9" * (INPUT_MAX // 5)),
            ("a large input", "x" * (3 << 20)),
        ]
        for what, value in cases:
            with self.subTest(what=what):
                r = rest_run(s.base, "settings.wf", {"A": value})
                self.assertEqual(r.status_code, 400, r.text[:500])
                self.assertIn("%d bytes" % INPUT_MAX, r.json()["details"])
                self.assertEqual(r.json()["message"], "Failed To Run Batch Job")
        r = soap_run(s.base, "settings.wf", [("A", "n" * (2 << 20))])
        self.assertEqual(fault(r), "Job Input Too Long: an input's name and value hold at most %d bytes"
                         % INPUT_MAX, r.text[:500])
        self.assertEqual(self.runs(s), [])
        self.assertIn("more than the %d it holds" % INPUT_MAX, s.log())
        # an input at the bound runs, and the runner reads it
        r = rest_run(s.base, "settings.wf", {"A": "n" * room})
        self.assertEqual(r.status_code, 200, r.text[:500])
        jobid = r.json()["items"][0]["id"]
        end = time.monotonic() + WAIT
        while time.monotonic() < end:
            state = requests.get(s.base + P + "/jobs/" + jobid).json()["items"][0]["state"]
            if state not in ("queued", "running"):
                break
            time.sleep(0.05)
        self.assertEqual(state, "completed")
        # (the first chunk of the log holds the start of the line)
        log = requests.get(s.base + P + "/jobs/" + jobid + "/log").text
        self.assertIn("input A = " + "n" * 100000, log)


class StoreLinks(BoundsTest):
    def test_a_job_name_that_links_out_of_the_store_opens_nothing(self):
        s = self.server()
        outside = tempfile.mkdtemp(prefix="vq-outside-")
        self.addCleanup(shutil.rmtree, outside, True)
        shutil.copy(os.path.join(TESTDATA, "jobs", "logs_and_ends.wf"), os.path.join(outside, "job.wf"))
        os.symlink(os.path.join(outside, "job.wf"), os.path.join(s.batch, "plink.wf"))
        os.symlink(outside, os.path.join(s.batch, "dlink"))
        for name in ("plink.wf", "dlink/job.wf"):
            with self.subTest(name=name):
                soap_name = name.replace("/", "\\")
                r = soap_run(s.base, soap_name, [("NAME", "outside")])
                self.assertEqual(fault(r), "Job Not Found", r.text)
                r = soap(s.base, "<t:SendWorkFlowJobParamsRequest><object><objectName>%s</objectName>"
                                 "<objectType>TOLVERN</objectType></object></t:SendWorkFlowJobParamsRequest>"
                         % soap_name)
                self.assertNotIn("<inputName>NAME</inputName>", r.text)
                self.assertIsNotNone(fault(r), r.text)
                r = rest_run(s.base, name, {"NAME": "outside"})
                self.assertEqual(r.status_code, 404, r.text)
        self.assertEqual(self.runs(s), [])
        self.assertEqual(glob.glob(os.path.join(s.batch, "**", "*.wsdl"), recursive=True), [])
        self.assertEqual(glob.glob(os.path.join(outside, "**", "*.wsdl"), recursive=True), [])
        self.assertIn("path leads out of its store", s.log())
        # the job itself, inside the store, runs
        shutil.copy(os.path.join(outside, "job.wf"), os.path.join(s.batch, "inside.wf"))
        self.assertEqual(soap_run(s.base, "inside.wf", [("NAME", "in")]).status_code, 200)


if __name__ == "__main__":
    PROGRAM, TESTDATA = sys.argv[1:3]
    del sys.argv[1:3]
    unittest.main()
