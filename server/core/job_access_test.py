"""Permissions of the real program with security on, through python3-zeep
and python3-requests: SetPermissions refuses an id the authentication server
does not know, a run refused for want of the right answers 403 on REST as on
SOAP, and job listings show a caller only what its list permission grants,
the same on both interfaces.

Usage: job_access_test.py <vqintgsvr> <vqauthadm> <rtxv_wsdl.c> <testdata dir>
"""

import base64
import json
import os
import shutil
import sys
import time
import unittest

import requests

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
sys.path.insert(0, os.path.join(HERE, "..", "soap"))
import vqserver  # noqa: E402
import soap_port_test as port  # noqa: E402
from zeep.exceptions import Fault  # noqa: E402

P = "/OrvaneZenmarkBatchJob/rest"
RUN_TYPE = "application/vnd.orvane.zenmark.jobflow.metadata+json"
ADMIN = ("admin", "pw1")
BOB = ("bob", "pw2")


def b64(text):
    return base64.b64encode(text.encode()).decode()


class AccessTest(unittest.TestCase):
    def setUp(self):
        s = port.PortTest.secure_server(self, extra=[("ZMSERVER/JOBS_KEEP_HISTORY", "yes")])
        s.base = "http://127.0.0.1:%d" % s.soap_port
        batch = os.path.join(s.home, "var", "batch_jobs")
        shutil.copy(os.path.join(port.TESTDATA, "jobs", "logs_and_ends.wf"), os.path.join(batch, "hello.wf"))
        self.s = s
        self.admin = port.zeep_service(s.soap_port, *ADMIN)[1]

    def users_file(self):
        with open(os.path.join(self.s.home, "etc", "security", "users")) as f:
            return f.read()

    def set_permission(self, acc_id, acc_type, bit):
        perms = [{"permDescr": "", "permBit": bit, "bitVal": "ALLOW"}]
        return self.admin.SetPermissions(account={"accId": acc_id, "accType": acc_type, "perms": perms})

    def test_set_permissions_takes_known_ids_only(self):
        before = self.users_file() if os.path.exists(
            os.path.join(self.s.home, "etc", "security", "users")) else ""
        # the account's name, an unknown id, and a group's id for a user
        for acc_id, acc_type in (("bob", "USER"), ("u9", "USER"), ("g2", "USER"), ("u2", "GROUP")):
            with self.assertRaises(Fault) as f:
                self.set_permission(acc_id, acc_type, "listTOLVJOB")
            self.assertEqual(f.exception.message, "Invalid SOAP Request Contents", acc_id)
        after = self.users_file() if os.path.exists(
            os.path.join(self.s.home, "etc", "security", "users")) else ""
        self.assertEqual(after, before)
        self.assertIn("no account has the id 'bob'", self.s.log())
        self.assertEqual(self.set_permission("u2", "USER", "listTOLVJOB"), "success")
        self.assertEqual(self.set_permission("g2", "GROUP", "listTOLVJOB"), "success")
        self.assertIn("u2:", self.users_file())

    def test_a_run_without_the_right_is_refused_with_403_on_both_interfaces(self):
        r = requests.post(self.s.base + P + "/jobFlowDefns/" + b64("hello.wf"), auth=BOB,
                          data=json.dumps({"inputs": {"NAME": "x"}}), headers={"Content-Type": RUN_TYPE})
        self.assertEqual(r.status_code, 403, r.text)
        body = r.json()
        self.assertEqual((body["httpStatusCode"], body["errorCode"], body["message"]),
                         (403, -18, "Access Denied"))
        with self.assertRaises(Exception) as e:
            port.zeep_service(self.s.soap_port, *BOB)[1].RunTolvernJob(job="hello.wf", genStats=0, varValue=[{"varName": "NAME", "varValue": "x"}])
        self.assertIn("403", str(e.exception))

    def test_listings_follow_the_list_permission(self):
        r = requests.post(self.s.base + P + "/jobFlowDefns/" + b64("hello.wf"), auth=ADMIN,
                          data=json.dumps({"inputs": {"NAME": "x"}}), headers={"Content-Type": RUN_TYPE})
        self.assertEqual(r.status_code, 200, r.text)
        jobid = base64.b64decode(r.json()["items"][0]["id"]).decode()
        end = time.monotonic() + 30
        while time.monotonic() < end:
            item = requests.get(self.s.base + P + "/jobs/" + b64(jobid), auth=ADMIN).json()["items"][0]
            if item["state"] == "completed":
                break
            time.sleep(0.05)

        def seen_by_bob():
            rest_all = [base64.b64decode(i["id"]).decode()
                        for i in requests.get(self.s.base + P + "/jobs", auth=BOB).json()["items"]]
            one = requests.get(self.s.base + P + "/jobs/" + b64(jobid), auth=BOB)
            # a new connection: a connection keeps the permissions of its login
            bob = port.zeep_service(self.s.soap_port, *BOB)[1]
            soap_all = [j.jobid for j in (bob.GetJobStatus() or [])]
            soap2_all = [j.jobStatus.jobid for j in (bob.GetJobStatus2() or [])]
            try:
                soap_one = [j.jobid for j in (bob.GetJobStatus(jobId=jobid) or [])]
            except Fault as f:
                self.assertEqual(f.message, "Job Not Found")
                soap_one = []
            return rest_all, one.status_code, soap_all, soap2_all, soap_one

        self.assertEqual(seen_by_bob(), ([], 404, [], [], []))
        self.assertIn("the caller may not see job " + jobid, self.s.log())
        # the administrator still sees it
        self.assertEqual([j.jobid for j in self.admin.GetJobStatus()], [jobid])
        # with "List Batch Jobs" bob sees it on both interfaces
        self.assertEqual(self.set_permission("u2", "USER", "listTOLVJOB"), "success")
        self.assertEqual(seen_by_bob(), ([jobid], 200, [jobid], [jobid], [jobid]))


if __name__ == "__main__":
    port.PROGRAM, port.AUTHADM, port.WSDL_SOURCE, port.TESTDATA = sys.argv[1:5]
    del sys.argv[1:5]
    unittest.main()
