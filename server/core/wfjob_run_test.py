"""Workflow job documents run by the real program: batch jobs in
batch_jobs/ go to pooled vqwfproc runners, which run them through the
workflow library with the test node plug-in, driven by python3-zeep, each
server on a free 127.0.0.1 port from a temporary home.

Usage: wfjob_run_test.py <vqintgsvr> <rtxv_wsdl.c> <testdata dir> <node plug-in dir>
"""

import os
import shutil
import signal
import sqlite3
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
sys.path.insert(0, os.path.join(HERE, "..", "soap"))
import vqserver  # noqa: E402
import soap_port_test as port  # noqa: E402

PLUGINS = None
RUN_TIMEOUT = 60.0
# the status codes of GetJobStatus: running, then the end of a run
RUNNING, SUCCEEDED, FAILED, CRASHED, CANCELED = 0, 1, 2, 3, 4


class WorkflowJobTest(unittest.TestCase):
    def setUp(self):
        # only the test plug-in of the plug-in directory: the others are
        # one-purpose libraries of the scan tests
        self.plugins = tempfile.mkdtemp(prefix="vqwfplug-")
        self.addCleanup(shutil.rmtree, self.plugins, True)
        shutil.copy(os.path.join(PLUGINS, "libwpntest.so"), self.plugins)
        s = vqserver.Server(port.PROGRAM, keys=[("BASE/PLUGIN_PATH", self.plugins),
                                                ("ZMSERVER/JOBS_KEEP_HISTORY", "yes")])
        self.addCleanup(s.cleanup)
        batch = os.path.join(s.home, "var", "batch_jobs")
        os.makedirs(batch, exist_ok=True)
        for name in ("sets_value.vjf", "fails.vjf", "waits.vjf"):
            shutil.copy(os.path.join(port.TESTDATA, "wfjobs", name), os.path.join(batch, name))
        self.assertTrue(s.start(), s.log()[-3000:])
        self.s = s
        self.svc = port.zeep_service(s.soap_port)[1]

    def status(self, job_id):
        return self.svc.GetJobStatus(jobId=job_id)[0]

    def wait_end(self, job_id):
        end = time.monotonic() + RUN_TIMEOUT
        st = self.status(job_id)
        while st.statusCode == RUNNING and time.monotonic() < end:
            time.sleep(0.05)
            st = self.status(job_id)
        return st

    def job_log(self, job_id, stats=0):
        answer = self.svc.GetJobLog(jobId=job_id, getStats=stats, chunkIdx=0)
        # hexBinary: zeep hands over the hexadecimal text
        data = answer.data or b""
        return answer.fileName, data if isinstance(data, bytes) else bytes.fromhex(data)

    def wait_running(self, job_id):
        """Waits, bounded, until the run's log shows the execution running."""
        end = time.monotonic() + RUN_TIMEOUT
        while time.monotonic() < end:
            if b"Setting Execution State: RUNNING" in self.job_log(job_id)[1]:
                return True
            time.sleep(0.05)
        return False

    def test_runs_end_in_the_executions_state_with_its_lines_in_the_log(self):
        cases = (("sets_value.vjf", SUCCEEDED, "Setting Execution State: COMPLETED"),
                 ("fails.vjf", FAILED, "the test node broke"))
        for job, state, logged in cases:
            with self.subTest(job=job):
                run = self.svc.RunTolvernJob(job=job, genStats=0)
                st = self.wait_end(run.jobId)
                self.assertEqual(st.statusCode, state, st)
                log = self.job_log(run.jobId)[1].decode("utf-8", "replace")
                self.assertIn("Setting Execution State: RUNNING", log)
                self.assertIn(logged, log)

    def test_a_text_that_is_no_job_document_fails_at_once(self):
        with open(os.path.join(self.s.home, "var", "batch_jobs", "not.vjf"), "w") as f:
            f.write("<job/>\n")
        run = self.svc.RunTolvernJob(job="not.vjf", genStats=0)
        self.assertEqual(self.wait_end(run.jobId).statusCode, FAILED)

    def test_terminate_ends_a_running_job_canceled(self):
        run = self.svc.RunTolvernJob(job="waits.vjf", genStats=0)
        self.assertTrue(self.wait_running(run.jobId))
        self.assertEqual(self.svc.TerminateJob(jobId=run.jobId, killProc=0), "success")
        self.assertEqual(self.wait_end(run.jobId).statusCode, CANCELED)

    def test_a_run_with_statistics_leaves_its_state_file(self):
        run = self.svc.RunTolvernJob(job="sets_value.vjf", genStats=1)
        self.assertEqual(self.wait_end(run.jobId).statusCode, SUCCEEDED)
        name, data = self.job_log(run.jobId, stats=1)
        self.assertTrue(name.endswith(".wfs"), name)
        found = [f for _, _, files in os.walk(self.s.work_root) for f in files if f.endswith(".wfs")]
        self.assertEqual(found, [os.path.basename(name)], "one state file a run")
        # a state file is a SQLite database
        self.assertTrue(data.startswith(b"SQLite format 3\0"), data[:32])

    def test_a_runner_killed_during_a_run_leaves_a_state_file_that_opens(self):
        before = set(vqserver.child_pids(self.s.pid, "vqwfproc"))
        run = self.svc.RunTolvernJob(job="waits.vjf", genStats=1)
        self.assertTrue(self.wait_running(run.jobId))
        # the runner of this run: the one started for it, else the only one
        runners = vqserver.child_pids(self.s.pid, "vqwfproc")
        busy = [p for p in runners if p not in before] or runners
        self.assertEqual(len(busy), 1, busy)
        os.kill(busy[0], signal.SIGKILL)
        self.assertEqual(self.wait_end(run.jobId).statusCode, CRASHED)
        # the dead runner names no state file any more: it lies in the state
        # directory under the server's logs
        found = [os.path.join(d, f) for d, _, files in os.walk(self.s.work_root)
                 for f in files if f.endswith(".wfs")]
        self.assertEqual(len(found), 1, found)
        for path in found:
            db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
            self.addCleanup(db.close)
            self.assertEqual(db.execute("PRAGMA integrity_check").fetchone()[0], "ok", path)
            self.assertTrue(db.execute("SELECT count(*) FROM sqlite_master WHERE type='table'").fetchone()[0])

    def test_executing_job_info_is_a_snapshot_of_the_execution(self):
        run = self.svc.RunTolvernJob(job="waits.vjf", genStats=0)
        self.assertTrue(self.wait_running(run.jobId))
        info = self.svc.GetExecutingJobInfo(jobId=run.jobId, infoFlag=0)
        # the execution running (1) with its node running (2)
        self.assertIn('execstate="1"', info)
        self.assertRegex(info, r'<node id="n1" type="TEST_DEFAULT"[^>]*>.*<execnode state="2"')
        self.assertNotIn("<jobInfo>", info)
        self.assertEqual(self.svc.TerminateJob(jobId=run.jobId, killProc=1), "success")

    def test_job_params_are_the_variable_definitions(self):
        params = self.svc.WorkFlowJobParams(object={"objectName": "sets_value.vjf", "objectType": "TOLVERN"})
        self.assertEqual(list(params.inputName), ["NAME"])
        self.assertEqual(list(params.outputName), ["OUT"])
        self.assertEqual([t.tableName for t in params.inDataTables], ["ROWS"])
        self.assertEqual([f.fieldName for f in params.inDataTables[0].tableFields], ["C1", "C2"])
        self.assertEqual([t.tableName for t in params.outDataTables], ["TOTALS"])
        self.assertEqual([f.fieldName for f in params.outDataTables[0].tableFields], ["X"])


if __name__ == "__main__":
    port.PROGRAM, port.WSDL_SOURCE, port.TESTDATA, PLUGINS = sys.argv[1:5]
    del sys.argv[1:5]
    unittest.main()
