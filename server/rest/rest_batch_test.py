"""The batch-job resources of the real program against its real job manager,
history and runners, driven by curl -i and python3-requests: status
collections and filters, logs, cancel and kill, deleting one run or every
run in a state, and runs started through REST itself.

Usage: rest_batch_test.py <vqintgsvr> <vqauthadm> <testdata dir>
"""

import base64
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
sys.path.insert(0, HERE)
import vqserver  # noqa: E402
from rest_port_test import curl  # noqa: E402

PROGRAM = AUTHADM = TESTDATA = None
P = "/OrvaneZenmarkBatchJob/rest"
DEFNS = P + "/jobFlowDefns"
ERROR_TYPE = "application/vnd.orvane.error+json"
RUN_TYPE = "application/vnd.orvane.zenmark.jobflow.metadata+json"
SCHEMA_NS = "urn:velquor:zenmark:tolvxsd"
ADMIN = ("admin", "pw1")
BOB = ("bob", "pw2")
WAIT = 30.0


def b64(text):
    return base64.b64encode(text.encode()).decode()


def soap_run(base, job, variables=(), auth=None):
    """RunTolvernJob over SOAP: the new run's job id."""
    values = "".join("<varValue><varName>%s</varName><varValue>%s</varValue></varValue>" % v
                     for v in variables)
    body = ('<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope '
            'xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:t="%s">'
            '<SOAP-ENV:Body><t:SendRunTolvernJobRequest><job>%s</job><genStats>0</genStats>%s'
            '</t:SendRunTolvernJobRequest></SOAP-ENV:Body></SOAP-ENV:Envelope>'
            % (SCHEMA_NS, job, values))
    r = requests.post(base + "/", data=body, auth=auth,
                      headers={"Content-Type": "text/xml; charset=utf-8"})
    assert r.status_code == 200, r.text
    start = r.text.index("<jobId>") + 7
    return r.text[start:r.text.index("</jobId>")]


class BatchTest(unittest.TestCase):
    def server(self, keys=(), secure=False):
        s = vqserver.Server(PROGRAM, keys=[])
        self.addCleanup(s.cleanup)
        extra = vqserver.make_accounts(AUTHADM, s.home) if secure else []
        s.write_config([("ZMSERVER/SOAP/LISTEN_PORT", str(vqserver.free_loopback_port()))]
                       + extra + list(keys))
        self.assertTrue(s.start(), s.log()[-3000:])
        s.base = "http://127.0.0.1:%d" % s.soap_port
        s.batch = os.path.join(s.home, "var", "batch_jobs")
        return s

    def job(self, s, fixture, name):
        shutil.copy(os.path.join(TESTDATA, "jobs", fixture), os.path.join(s.batch, name))

    def runs(self, s, query="", auth=None):
        r = requests.get(s.base + P + "/jobs" + query, auth=auth)
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(r.headers["Content-Type"], "application/json")
        return r.json()

    def item(self, s, jobid, auth=None):
        doc = self.runs(s, "/" + b64(jobid), auth)
        self.assertEqual(doc["count"], 1)
        return doc["items"][0]

    def wait_state(self, s, jobid, states, auth=None):
        end = time.monotonic() + WAIT
        while time.monotonic() < end:
            item = self.item(s, jobid, auth)
            if item["state"] in states:
                return item
            time.sleep(0.05)
        self.fail("run %s never reached %s" % (jobid, states))

    def assertError(self, r, status, message, code=None):
        self.assertEqual(r.status_code, status, r.text)
        self.assertEqual(r.headers["Content-Type"], ERROR_TYPE)
        body = r.json()
        self.assertEqual(body["httpStatusCode"], status)
        self.assertEqual(body["errorCode"], status if code is None else code)
        self.assertEqual(body.get("message"), message)
        return body


class Status(BatchTest):
    def test_collections_filters_logs_and_deletes(self):
        s = self.server()
        self.job(s, "logs_and_ends.wf", "hello.wf")
        os.makedirs(os.path.join(s.batch, "sub"))
        self.job(s, "logs_and_ends.wf", os.path.join("sub", "other.wf"))
        first = soap_run(s.base, "hello.wf", [("NAME", "you")])
        second = soap_run(s.base, "sub\\other.wf", [("NAME", "me")])
        for jobid in (first, second):
            self.wait_state(s, jobid, ("completed",))
        doc = self.runs(s)
        self.assertEqual(doc["count"], 2)
        self.assertEqual({i["id"] for i in doc["items"]}, {b64(first), b64(second)})
        item = self.item(s, first)
        self.assertEqual(item["name"], "hello.wf")
        self.assertEqual(item["userName"], first.rsplit(":", 1)[1])
        self.assertEqual(item["jobFlowId"], b64("hello.wf"))
        self.assertRegex(item["startTimeStamp"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$")
        self.assertRegex(item["stopTimeStamp"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$")
        self.assertGreaterEqual(item["duration"], 0)
        self.assertEqual([l["rel"] for l in item["links"]], ["jobFlow", "log", "self", "delete"])
        other = self.item(s, second)
        self.assertEqual(other["name"], "sub/other.wf")
        self.assertEqual(other["jobFlowId"], b64("sub\\other.wf"))
        # the filters
        self.assertEqual([i["id"] for i in self.runs(s, "?name=hello.wf")["items"]], [b64(first)])
        self.assertEqual(self.runs(s, "?name=hello.wf&user=x")["count"], 0)
        self.assertEqual(self.runs(s, "?state=completed")["count"], 2)
        paused = self.runs(s, "?state=paused")
        self.assertEqual((paused["count"], paused["items"]), (0, []))
        self.assertEqual(self.runs(s, "?state=")["count"], 0)
        flow = requests.get(s.base + DEFNS + "/" + b64("sub\\other.wf") + "/jobs").json()
        self.assertEqual([i["id"] for i in flow["items"]], [b64(second)])
        self.assertEqual(flow["items"][0]["links"][0]["href"],
                         s.base + DEFNS + "/" + b64("sub\\other.wf"))
        self.assertEqual(flow["items"][0]["links"][2]["href"], s.base + P + "/jobs/" + b64(second))
        # the log, through curl -i
        status, headers, body = curl(s.base + P + "/jobs/" + b64(first) + "/log")
        self.assertEqual(status, 200)
        self.assertEqual(headers["content-type"], "text/plain")
        self.assertIn("hello you", body)
        self.assertNotIn("hello me", body)
        # bad ids
        self.assertError(requests.get(s.base + P + "/jobs/" + b64(first).rstrip("=")), 404,
                         "Invalid Job ID", -1)
        # delete one run: the run, its log and its history row go
        r = requests.delete(s.base + P + "/jobs/" + b64(first))
        self.assertEqual((r.status_code, r.text), (204, ""))
        self.assertEqual([i["id"] for i in self.runs(s)["items"]], [b64(second)])
        r = requests.get(s.base + P + "/jobs/" + b64(first) + "/log")
        self.assertEqual(r.status_code, 404)
        self.assertEqual(r.json()["message"], "Failed To Get Job Log")
        r = requests.delete(s.base + P + "/jobs/" + b64(first))
        self.assertEqual(r.json()["message"], "Failed To Delete Job Run")
        # delete by state
        r = requests.delete(s.base + P + "/jobs?state=canceled")
        self.assertEqual(r.status_code, 204)
        self.assertError(requests.delete(s.base + P + "/jobs?state=bogus"), 400,
                         "Invalid REST URL", -1)
        r = requests.delete(s.base + P + "/jobs?state=completed")
        self.assertEqual(r.status_code, 204)
        self.assertEqual(self.runs(s)["count"], 0)
        r = requests.delete(s.base + P + "/jobs?state=completed")
        self.assertEqual(r.status_code, 204)

    def test_user_filter_names_the_account(self):
        s = self.server(secure=True)
        self.job(s, "logs_and_ends.wf", "hello.wf")
        mine = soap_run(s.base, "hello.wf", [("NAME", "a")], auth=ADMIN)
        self.wait_state(s, mine, ("completed",), ADMIN)
        self.assertEqual(self.item(s, mine, ADMIN)["userName"], "admin")
        self.assertEqual([i["id"] for i in self.runs(s, "?user=admin", ADMIN)["items"]], [b64(mine)])
        self.assertEqual(self.runs(s, "?user=bob", ADMIN)["count"], 0)
        self.assertEqual(self.runs(s, "?user=nobody", ADMIN)["count"], 0)


class Runs(BatchTest):
    def test_a_run_through_rest(self):
        s = self.server(secure=True)
        self.job(s, "logs_and_ends.wf", "hello.wf")
        self.job(s, "params.wf", "params.wf")
        with requests.Session() as session:
            session.auth = ADMIN
            r = session.post(s.base + DEFNS + "/" + b64("hello.wf"),
                             data=json.dumps({"inputs": {"NAME": "rest"}}),
                             headers={"Content-Type": RUN_TYPE})
            self.assertEqual(r.status_code, 200, r.text)
            doc = r.json()
            self.assertEqual(doc["count"], 1)
            item = doc["items"][0]
            self.assertEqual((item["name"], item["userName"]), ("hello.wf", "admin"))
            self.assertEqual(doc["links"][0]["href"], s.base + P + "/jobs")
            self.assertEqual(doc["links"][0]["uri"], "/jobs")
            jobid = base64.b64decode(item["id"]).decode()
            self.assertEqual([l["href"] for l in item["links"]][2], s.base + P + "/jobs/" + item["id"])
            # the job took the request's user over; the connection logs in again
            r = session.get(s.base + P + "/jobs/" + item["id"])
            self.assertEqual(r.status_code, 200, r.text)
            self.wait_state(s, jobid, ("completed",), ADMIN)
            log = session.get(s.base + P + "/jobs/" + item["id"] + "/log").text
            self.assertIn("hello rest", log)
            # a job with input tables cannot run from variables
            r = session.post(s.base + DEFNS + "/" + b64("params.wf"), data="",
                             headers={"Content-Type": RUN_TYPE})
            self.assertError(r, 500, "Failed To Process Input Data", 0)
            # a failed POST ends its connection and says so, so that the
            # session's next request goes out on a new one
            self.assertEqual(r.headers.get("Connection"), "close")
            r = session.post(s.base + DEFNS + "/" + b64("hello.wf"), data='{"inputs":{"NAME":7}}',
                             headers={"Content-Type": RUN_TYPE})
            body = self.assertError(r, 500, "Failed To Process Input Data", -1)
            self.assertEqual(body["details"], "Invalid JSON Document")
            r = session.post(s.base + DEFNS + "/" + b64("nope.wf"), data="{}",
                             headers={"Content-Type": RUN_TYPE})
            self.assertError(r, 404, "Job Not Found", -6)
        self.assertIn("successfully authenticated user 'admin'", s.log())


class WorkflowDocument(BatchTest):
    def test_a_text_that_is_no_job_document_fails_at_its_load(self):
        s = self.server()
        self.job(s, "workflow_document.wf", "flow.wf")
        cases = [
            # the runner's workflow engine needs the plug-in directory that
            # this home does not configure
            ([], "The plug-in directory is not configured (BASE/PLUGIN_PATH) or does not exist."),
            ([("NAME", "x")], "The plug-in directory is not configured (BASE/PLUGIN_PATH) or does not exist."),
        ]
        for variables, line in cases:
            with self.subTest(variables=variables):
                run = soap_run(s.base, "flow.wf", variables)
                self.assertEqual(self.wait_state(s, run, ("completed", "failed"))["state"], "failed")
                status, _, body = curl(s.base + P + "/jobs/" + b64(run) + "/log")
                self.assertEqual(status, 200)
                self.assertIn(line, body)
                self.assertNotIn("SUCCESS", body)


class Terminate(BatchTest):
    def test_cancel_and_kill_running_jobs(self):
        s = self.server()
        self.job(s, "sleeps.wf", "sleeps.wf")
        self.job(s, "ignores_cancel.wf", "stubborn.wf")
        run = soap_run(s.base, "sleeps.wf")
        item = self.wait_state(s, run, ("running",))
        self.assertEqual(item["stopTimeStamp"], "")
        rels = [l["rel"] for l in item["links"]]
        self.assertEqual(rels, ["jobFlow", "log", "self", "cancel", "kill"])
        # a run that has not ended cannot be deleted
        r = requests.delete(s.base + P + "/jobs/" + b64(run))
        self.assertError(r, 404, "Failed To Delete Job Run")
        self.assertEqual(r.json()["details"], "Finished Job Not Found")
        cancel = item["links"][3]["href"]
        self.assertEqual(cancel, s.base + P + "/jobs/" + b64(run) + "/state?value=cancel")
        r = requests.put(cancel)
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(self.wait_state(s, run, ("canceled",))["state"], "canceled")
        # kill=maybe is a cancel, which this job ignores (the job manager
        # reports the failed cancel); kill=true ends it
        stubborn = soap_run(s.base, "stubborn.wf")
        self.wait_state(s, stubborn, ("running",))
        r = requests.put(s.base + P + "/jobs/" + b64(stubborn) + "/state?value=cancel&kill=maybe")
        self.assertError(r, 500, "Failed To Terminate Job Run")
        self.assertEqual(self.item(s, stubborn)["state"], "running")
        kill = self.item(s, stubborn)["links"][4]["href"]
        self.assertEqual(requests.put(kill).status_code, 200)
        self.assertIn(self.wait_state(s, stubborn, ("canceled", "failed"))["state"],
                      ("canceled", "failed"))
        r = requests.put(s.base + P + "/jobs/" + b64("1:2:nobody") + "/state?value=cancel")
        self.assertEqual(r.json()["message"], "Failed To Terminate Job Run")
        self.assertNotEqual(r.status_code, 200)
        # nothing of the runners is left once the server has stopped
        children = vqserver.child_pids(s.pid)
        self.assertEqual(s.stop(), 0)
        self.assertEqual([p for p in children if os.path.exists("/proc/%d" % p)], [])


class StartFailures(BatchTest):
    def test_a_run_that_cannot_start_is_answered_with_its_cause(self):
        # the runners' workflow engine reads job documents with a plug-in
        # directory, even an empty one
        plugins = tempfile.mkdtemp(prefix="vq-plugins-")
        self.addCleanup(shutil.rmtree, plugins, True)
        s = self.server([("BASE/PLUGIN_PATH", plugins)])
        self.job(s, "truncated_document.wf", "truncated.vjf")
        self.job(s, "bad_directive.wf", "bad.wf")
        with open(os.path.join(s.batch, "notes.txt"), "w") as f:
            f.write("these are notes, not a job\n")
        cases = [
            # (job, status, errorCode, message, text in "details" or None)
            ("no_such_job.vjf", 404, -6, "Job Not Found", None),
            ("truncated.vjf", 500, -1, "Job Flow Cannot Be Loaded", "XML error at line"),
            ("notes.txt", 500, -1, "Job Flow Cannot Be Loaded", "The text is not an XML job document"),
            ("bad.wf", 500, -1, "Job Flow Cannot Be Loaded", "unknown directive 'frobnicate'"),
        ]
        for job, status, code, message, details in cases:
            with self.subTest(job=job):
                r = requests.post(s.base + DEFNS + "/" + b64(job), data="{}", headers={"Content-Type": RUN_TYPE})
                body = self.assertError(r, status, message, code)
                if details:
                    self.assertIn(details, body.get("details", ""))
                self.assertNotIn("Must Get Job Flow Metadata First", r.text)
                # the job file by its name in the store, not the server's path
                self.assertNotIn(s.home, r.text)
        self.assertEqual(self.runs(s)["count"], 0)


class Pages(BatchTest):
    def test_the_status_collection_comes_in_pages_with_a_next_link(self):
        s = self.server([("ZMSERVER/JOBS_MAX_NUM", "25"), ("ZMSERVER/JOBS_QUEUE", "yes")])
        self.job(s, "logs_and_ends.wf", "hello.wf")
        ids = [soap_run(s.base, "hello.wf", [("NAME", "r%d" % i)]) for i in range(103)]
        for jobid in ids:
            self.wait_state(s, jobid, ("completed",))
        # by default a page of 100 runs, and a link to the rest
        doc = self.runs(s)
        self.assertEqual(doc["count"], 100)
        links = {l["rel"]: l for l in doc["links"]}
        self.assertEqual(links["self"]["href"], s.base + P + "/jobs")
        self.assertEqual(links["next"]["href"], s.base + P + "/jobs?start=100&limit=100")
        self.assertEqual(links["next"]["uri"], "/jobs?start=100&limit=100")
        rest = requests.get(links["next"]["href"]).json()
        self.assertEqual(rest["count"], 3)
        self.assertNotIn("next", [l["rel"] for l in rest["links"]])
        self.assertEqual(rest["links"][0]["href"], s.base + P + "/jobs?start=100&limit=100")
        listed = [i["id"] for i in doc["items"]] + [i["id"] for i in rest["items"]]
        self.assertEqual(sorted(listed), sorted(b64(j) for j in ids))
        # pages of a filter, the filter kept in the next link
        walked, url = [], s.base + P + "/jobs?state=completed&limit=40"
        while url:
            page = requests.get(url).json()
            self.assertLessEqual(page["count"], 40)
            walked += [i["id"] for i in page["items"]]
            url = {l["rel"]: l["href"] for l in page["links"]}.get("next")
            if url:
                self.assertTrue(url.startswith(s.base + P + "/jobs?state=completed&start="), url)
        self.assertEqual(walked, listed)
        flow = requests.get(s.base + DEFNS + "/" + b64("hello.wf") + "/jobs?limit=2&start=101").json()
        self.assertEqual(flow["count"], 2)
        self.assertEqual([i["id"] for i in flow["items"]], listed[101:103])
        # a page is at most 1000 runs; a limit of 0 is the default page
        self.assertEqual(self.runs(s, "?limit=5000")["count"], 103)
        self.assertEqual(self.runs(s, "?limit=0")["count"], 100)
        self.assertEqual(self.runs(s, "?start=500")["count"], 0)


class Links(BatchTest):
    def test_links_name_this_server_whatever_the_host_header_says(self):
        s = self.server()
        self.job(s, "logs_and_ends.wf", "hello.wf")
        run = soap_run(s.base, "hello.wf", [("NAME", "x")])
        self.wait_state(s, run, ("completed",))
        own = "127.0.0.1:%d" % s.soap_port
        for host, kept in (("evil.example", False), ("evil.example:%d" % s.soap_port, False),
                           ("127.0.0.1:1", False), (own, True), ("localhost:%d" % s.soap_port, True)):
            for path in (P + "/jobs", P + "/", DEFNS, P + "/jobs/" + b64(run)):
                with self.subTest(host=host, path=path):
                    r = requests.get(s.base + path, headers={"Host": host})
                    self.assertEqual(r.status_code, 200, r.text)
                    hrefs = [v for v in re.findall(r'"href"\s*:\s*"([^"]*)"', r.text)]
                    self.assertTrue(hrefs, r.text)
                    self.assertNotIn("evil.example", r.text)
                    want = "http://%s/" % (host if kept else own)
                    for href in hrefs:
                        self.assertTrue(href.startswith(want), href)
        self.assertIn("the Host header names no host of this server: evil.example", s.log())


if __name__ == "__main__":
    PROGRAM, AUTHADM, TESTDATA = sys.argv[1:4]
    os.environ["TZ"] = "UTC"
    del sys.argv[1:4]
    unittest.main()
