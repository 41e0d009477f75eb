"""The logs of the real program against clients that write into them: the
server log and job logs keep client text on one line (a path or a job
input cannot forge a line), a job log stops at its size limit with a last
line that says it was cut, the folders of the logs are the server's own
(mode 0700), and the answer of a run and of GetJobLog name its log by its
name in the store of logs, not by the server's path. Driven by python3-requests over
REST and SOAP.

Usage: job_logs_test.py <vqintgsvr> <vqauthadm> <testdata dir>
"""

import base64
import glob
import json
import os
import re
import stat
import sys
import time
import unittest

import requests

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
import vqserver  # noqa: E402
from vqserver import b64  # noqa: E402

PROGRAM = AUTHADM = TESTDATA = None
P = vqserver.BATCH_REST
STATE_LINE = "[ROOT]Setting Execution State: "
WAIT = 60.0


soap = vqserver.soap_post


def soap_run(base, job, variables=()):
    """RunTolvernJob: (job id, log file) of the answer."""
    r = vqserver.soap_run(base, job, variables)
    assert r.status_code == 200, r.text
    return (re.search(r"<jobId>([^<]*)</jobId>", r.text).group(1),
            re.search(r"<logFile>([^<]*)</logFile>", r.text).group(1))


class LogTest(unittest.TestCase):
    def server(self, keys=(), secure=False):
        return vqserver.test_server(self, PROGRAM, keys, AUTHADM if secure else None,
                                    [("logs_and_ends.wf", "logs_and_ends.wf"),
                                     ("logs_an_input_often.wf", "logs_an_input_often.wf")], TESTDATA)

    def ended(self, s, jobid, auth=None):
        end = time.monotonic() + WAIT
        while time.monotonic() < end:
            r = requests.get(s.base + P + "/jobs/" + b64(jobid), auth=auth)
            self.assertEqual(r.status_code, 200, r.text)
            item = r.json()["items"][0]
            if item["state"] not in ("queued", "running"):
                return item["state"]
            time.sleep(0.05)
        self.fail("run %s never ended" % jobid)

    def job_log(self, s, jobid, auth=None):
        r = requests.get(s.base + P + "/jobs/" + b64(jobid) + "/log", auth=auth)
        self.assertEqual(r.status_code, 200, r.text)
        return r.text


class ServerLog(LogTest):
    def test_a_path_cannot_forge_a_line_of_the_server_log(self):
        s = self.server(secure=True)
        forged = "2026-12-29 04:00:00.000 3 VQ.ZNS: rid:1; successfully authenticated user 'admin'"
        for encoded in ("%0a", "%0d%0a", "%0d"):
            with self.subTest(encoded=encoded):
                r = requests.get(s.base + P + "/jobs" + encoded + forged.replace(" ", "%20"))
                self.assertEqual(r.status_code, 401, r.text)
        log = s.log()
        lines = log.splitlines()
        self.assertEqual([l for l in lines if l.startswith("2026-12-29 04:00")], [])
        self.assertEqual([l for l in lines if "successfully authenticated user 'admin'" in l
                          and "\\n" not in l and "\\r" not in l], [])
        # the request's own line shows the text, escaped
        self.assertIn("/jobs\\n" + forged, log)
        self.assertIn("/jobs\\r\\n" + forged, log)


class JobLog(LogTest):
    def test_an_input_cannot_forge_a_line_of_the_job_log(self):
        s = self.server()
        forged = "x\n" + STATE_LINE + "ERROR\r\n" + STATE_LINE + "CANCELED\x1b[2J"
        cases = (("REST", lambda: base64.b64decode(requests.post(
                     s.base + P + "/jobFlowDefns/" + b64("logs_and_ends.wf"),
                     data=json.dumps({"inputs": {"NAME": forged}}),
                     headers={"Content-Type": vqserver.RUN_TYPE}).json()["items"][0]["id"]).decode()),
                 ("SOAP", lambda: soap_run(s.base, "logs_and_ends.wf",
                                           [("NAME", forged.replace("\r", "&#13;").replace("\x1b", ""))])[0]))
        for interface, run in cases:
            with self.subTest(interface=interface):
                jobid = run()
                self.assertEqual(self.ended(s, jobid), "completed")
                log = self.job_log(s, jobid)
                states = [l for l in log.splitlines() if l.startswith(STATE_LINE)]
                self.assertEqual(states, [STATE_LINE + "RUNNING", STATE_LINE + "SUCCESS"], log)
                self.assertIn("hello x\\n" + STATE_LINE + "ERROR", log)

    def test_a_job_log_is_cut_at_its_limit_with_a_last_line_that_says_so(self):
        s = self.server([("ZMSERVER/JOBS_LOG_MAX_SIZE", "20000")])
        jobid, _ = soap_run(s.base, "logs_an_input_often.wf", [("TEXT", "t" * 1000)])
        self.assertEqual(self.ended(s, jobid), "completed")
        log = self.job_log(s, jobid)
        lines = log.splitlines()
        self.assertLessEqual(len(log.encode()), 20000 + 200, lines[-3:])
        self.assertEqual(lines[-1], "[the job log was cut here: it reached its limit of 20000 bytes "
                                    "(LOG_MAX_SIZE)]", lines[-3:])
        self.assertEqual(lines[0], STATE_LINE + "RUNNING")
        self.assertEqual(len([l for l in lines if l == "t" * 1000]), 19)
        # the limit is the server's setting; 64 MiB without one
        self.assertIn("ZMSERVER/JOBS_LOG_MAX_SIZE = 20000", s.log())


class Folders(LogTest):
    def test_the_folders_of_the_logs_are_the_servers_own(self):
        s = self.server()
        work_dir = os.path.dirname(s.log_path())
        jobid, _ = soap_run(s.base, "logs_and_ends.wf", [("NAME", "folders")])
        self.assertEqual(self.ended(s, jobid), "completed")
        for path in (s.work_root, work_dir, os.path.join(work_dir, "cur_work_dir")):
            with self.subTest(path=path):
                self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o700)
        for path in glob.glob(os.path.join(work_dir, "*_wfjob_*.log")):
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode) & 0o077, 0, path)


class AnswerLog(LogTest):
    def test_the_answer_of_a_run_names_its_log_in_the_store_of_logs(self):
        s = self.server()
        jobid, log_file = soap_run(s.base, "logs_and_ends.wf", [("NAME", "named")])
        self.assertNotIn("/", log_file)
        self.assertNotIn(s.home, log_file)
        self.assertTrue(re.match(r"^\d\d\.\d\d\.\d\d\.\d{3}_\d+_wfjob_logs_and_ends\.wf\.log$", log_file),
                        log_file)
        self.assertEqual(self.ended(s, jobid), "completed")
        # GetObjFile of that name as a log file gives the run's log
        r = soap(s.base, "<t:SendObjFileRequest><object><objectName>%s</objectName>"
                         "<objectType>LOGFILE</objectType></object></t:SendObjFileRequest>" % log_file)
        self.assertEqual(r.status_code, 200, r.text)
        data = bytes.fromhex(re.search(r"<data>([0-9A-Fa-f]*)</data>", r.text).group(1)).decode()
        self.assertIn("hello named", data)
        self.assertEqual(data, self.job_log(s, jobid))
        # GetJobLog names the file it read by the same name
        r = soap(s.base, "<t:SendJobLogRequest><jobId>%s</jobId><getStats>0</getStats><chunkIdx>0</chunkIdx>"
                         "</t:SendJobLogRequest>" % jobid)
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(re.search(r"<fileName>([^<]*)</fileName>", r.text).group(1), log_file)
        self.assertNotIn(s.home, r.text)


if __name__ == "__main__":
    PROGRAM, AUTHADM, TESTDATA = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main()
