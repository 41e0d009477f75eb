"""Workflow job documents run by the real program: batch jobs in
batch_jobs/ go to pooled vqwfproc runners, which run them through the
workflow library with the test node plug-in, driven by python3-zeep, each
server on a free 127.0.0.1 port from a temporary home.

Process services (WorkFlowService) run the same way from
process_services/, with input tables, inputs and the answer's outputs.

Usage: wfjob_run_test.py <vqintgsvr> <rtxv_wsdl.c> <testdata dir> <node plug-in dir> <wfstate_load>
"""

import os
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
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
STATE_LOAD = None
RUN_TIMEOUT = 60.0
# the status codes of GetJobStatus: running, then the end of a run
RUNNING, SUCCEEDED, FAILED, CRASHED, CANCELED = 0, 1, 2, 3, 4


class Home(unittest.TestCase):
    """A server over a temporary home with the test plug-in and the job fixtures."""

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
        for name in ("sets_value.vjf", "fails.vjf", "waits.vjf", "designer.vjf"):
            shutil.copy(os.path.join(port.TESTDATA, "wfjobs", name), os.path.join(batch, name))
        services = os.path.join(s.home, "var", "process_services")
        os.makedirs(services, exist_ok=True)
        for name in ("service.vjf", "applies_rows.vjf", "fails.vjf"):
            shutil.copy(os.path.join(port.TESTDATA, "wfjobs", name), os.path.join(services, name))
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


class WorkflowJobTest(Home):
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

    def test_the_returned_state_file_loads_back_as_the_job(self):
        run = self.svc.RunTolvernJob(job="sets_value.vjf", genStats=1)
        self.assertEqual(self.wait_end(run.jobId).statusCode, SUCCEEDED)
        data = self.job_log(run.jobId, stats=1)[1]
        work = tempfile.mkdtemp(prefix="vqwfstate-")
        self.addCleanup(shutil.rmtree, work, True)
        path = os.path.join(work, "returned.wfs")
        with open(path, "wb") as f:
            f.write(data)
        # its engine's temporary work tables stay in the work directory
        done = subprocess.run([STATE_LOAD, path, self.plugins], capture_output=True, text=True, timeout=RUN_TIMEOUT,
                              env=dict(os.environ, TMPDIR=work))
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        self.assertIn("job be9957f9-9bf2-4e46-bc2f-434b5b52caef", lines)
        self.assertIn("node n1 TEST_DEFAULT", lines)
        self.assertIn("state 3", lines, done.stdout)

    def test_a_job_from_the_request_xml_runs(self):
        cases = (("sets_value.vjf", SUCCEEDED, "Setting Execution State: COMPLETED"),
                 ("fails.vjf", FAILED, "the test node broke"))
        for job, state, logged in cases:
            with self.subTest(job=job):
                with open(os.path.join(port.TESTDATA, "wfjobs", job)) as f:
                    xml = f.read()
                # a name that no file of batch_jobs/ has: the job is the request's
                run = self.svc.RunTolvernJob(job="from_request.vjf", genStats=0,
                                             varValue=[{"varName": "__JOB_METADATA/TEMPJOB_XML", "varValue": xml}])
                st = self.wait_end(run.jobId)
                self.assertEqual(st.statusCode, state, st)
                self.assertIn(logged, self.job_log(run.jobId)[1].decode("utf-8", "replace"))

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

    def test_a_designer_document_is_converted_at_its_load(self):
        params = self.svc.WorkFlowJobParams(object={"objectName": "designer.vjf", "objectType": "TOLVERN"})
        self.assertEqual(list(params.inputName), ["CUSTOMER"])
        self.assertEqual(list(params.outputName), ["A"])


def field(name):
    return {"fieldName": name, "fieldType": "STRING", "fieldLength": 20}


def rows_table(*rows):
    return {"tableName": "ROWS", "tableFields": [field("C1"), field("C2")],
            "tableRows": [{"value": list(r), "reserved": 0} for r in rows]}


class WorkflowServiceTest(Home):
    """service.vjf: a publisher makes its input table ROWS, reached through a
    mapping, the output table TOTALS; job-variable nodes copy the variable
    NAME into OUT and the expanded "%%POOLING/LOG%%" into LOGFILE."""

    def outputs(self, answer):
        return {o.varName: o.varValue for o in answer.outputs}

    def raw(self, body):
        """A request written by hand, its answer waited for (bounded): (status, text)."""
        with socket.create_connection(("127.0.0.1", self.s.soap_port), timeout=RUN_TIMEOUT * 2) as sock:
            sock.sendall(port.request_bytes(body))
            status, _, text = port.read_response(sock)
        return status, text

    def test_a_service_reads_its_table_through_a_mapping_and_answers_its_variables(self):
        r = self.svc.WorkFlowService(jobName="service.vjf", inDataTables=[rows_table(("a", "1"), ("b", ""))],
                                     inputs=[{"varName": "NAME", "varValue": "ann"},
                                             # a job input only: no variable of the job has the name
                                             {"varName": "EXTRA", "varValue": "x"}])
        out = self.outputs(r)
        # the request input reached the job variable NAME, which the node read
        self.assertEqual(out["OUT"], "ann")
        # the macro in the node's default value expanded to the job's log file
        self.assertTrue(r.logFile and os.path.exists(r.logFile), r.logFile)
        self.assertEqual(out["LOGFILE"], r.logFile)
        self.assertEqual([t.tableName for t in r.outDataTables], ["TOTALS"])
        totals = r.outDataTables[0]
        self.assertEqual([(f.fieldName, f.fieldType, f.fieldLength) for f in totals.tableFields],
                         [("C1", "STRING", 65536), ("C2", "STRING", 65536)])
        self.assertEqual([list(row.value) for row in totals.tableRows], [["a", "1"], ["b", None]])
        with open(r.logFile, encoding="utf-8", errors="replace") as f:
            self.assertIn("Setting Execution State: COMPLETED", f.read())

    def test_a_failing_service_answers_the_nodes_error(self):
        from zeep.exceptions import Fault
        with self.assertRaises(Fault) as f:
            self.svc.WorkFlowService(jobName="fails.vjf")
        self.assertIn("the test node broke", f.exception.message)

    def test_ten_thousand_inputs(self):
        inputs = [{"varName": "IN%d" % i, "varValue": str(i)} for i in range(10000)]
        inputs.append({"varName": "NAME", "varValue": "last"})
        r = self.svc.WorkFlowService(jobName="service.vjf", inputs=inputs, inDataTables=[rows_table(("a", "1"))])
        self.assertEqual(self.outputs(r)["OUT"], "last")

    def test_an_output_table_of_a_hundred_thousand_rows(self):
        # written by hand and read with a regular expression: zeep takes
        # minutes over so many rows. The count is the most rows a request
        # table may have; the answer's table is published from it.
        count = 100000
        rows = "".join("<tableRows><value>r%d</value><value>%d</value><reserved>0</reserved></tableRows>" % (i, i)
                       for i in range(count))
        fields = "".join("<tableFields><fieldName>%s</fieldName><fieldType>STRING</fieldType>"
                         "<fieldLength>20</fieldLength></tableFields>" % name for name in ("C1", "C2"))
        body = ("<t:SendWorkFlowServiceRequest><jobName>service.vjf</jobName><inDataTables>"
                "<tableName>ROWS</tableName>%s%s</inDataTables></t:SendWorkFlowServiceRequest>" % (fields, rows))
        status, text = self.raw(body)
        self.assertEqual(status, 200, text[:2000])
        got = re.findall(r"<tableRows><value>([^<]*)</value><value>([^<]*)</value>", text)
        self.assertEqual(len(got), count)
        self.assertEqual(got[:2], [("r0", "0"), ("r1", "1")])
        self.assertEqual(got[-1], ("r%d" % (count - 1), str(count - 1)))

    def test_an_input_table_of_a_hundred_thousand_rows(self):
        # written by hand: zeep takes minutes over so many rows. The count
        # is the most rows a request table may have.
        count = 100000
        rows = ["<tableRows><value>COUNT</value><value>ASSIGN</value><value>1</value><reserved>0</reserved></tableRows>"]
        rows.extend(["<tableRows><value>COUNT</value><value>ADD</value><value>1</value><reserved>0</reserved></tableRows>"]
                    * (count - 1))
        fields = "".join("<tableFields><fieldName>%s</fieldName><fieldType>STRING</fieldType>"
                         "<fieldLength>20</fieldLength></tableFields>" % name
                         for name in ("NAME", "OPERATION", "PARAMETER"))
        body = ("<t:SendWorkFlowServiceRequest><jobName>applies_rows.vjf</jobName><inDataTables>"
                "<tableName>OPS</tableName>%s%s</inDataTables></t:SendWorkFlowServiceRequest>" % (fields, "".join(rows)))
        status, text = self.raw(body)
        self.assertEqual(status, 200, text[:2000])
        self.assertRegex(text, r"<varName>COUNT</varName>\s*<varValue>%d</varValue>" % count)

if __name__ == "__main__":
    port.PROGRAM, port.WSDL_SOURCE, port.TESTDATA, PLUGINS, STATE_LOAD = sys.argv[1:6]
    del sys.argv[1:6]
    unittest.main()
