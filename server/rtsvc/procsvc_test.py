"""Process services of the real program: WorkFlowService requests run in
real pooled vqwfproc runners with jobs in process_services/, driven by
python3-zeep, each server on a free 127.0.0.1 port from a temporary home.

Usage: procsvc_test.py <vqintgsvr> <vqauthadm> <rtxv_wsdl.c> <testdata dir>
"""

import os
import re
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
sys.path.insert(0, os.path.join(HERE, "..", "soap"))
sys.path.insert(0, HERE)
import vqserver  # noqa: E402
import soap_port_test as port  # noqa: E402
import rtsvc_pool_test as pool  # noqa: E402
from zeep.exceptions import Fault  # noqa: E402

TABLES = """#vqwfproc
description copies and upper-cases a table
input GREETING
input_table PEOPLE NAME:4:20 CITY:4:20
input_table EXTRA X:4:5
output MSG = hello ${GREETING}
output_table COPY NAME:4:20 CITY:4:20
output_table UP NAME:4:20 FLAG:9:1
copy_table PEOPLE COPY
upper_table PEOPLE UP
log_settings
"""

SLOW = "#vqwfproc\ninput GREETING\nsleep 4000\noutput MSG = late\n"
FAILS = "#vqwfproc\nfail the disk is full\n"
LIMIT = "Server reached the limit on number of service processes"


def field(name, kind="STRING", length=20):
    return {"fieldName": name, "fieldType": kind, "fieldLength": length}


def table(name, fields, *values):
    return {"tableName": name, "tableFields": fields,
            "tableRows": [{"value": list(v), "reserved": 0} for v in values]}


def var(name, value):
    return {"varName": name, "varValue": value}


class ProcTest(unittest.TestCase):
    def server(self, keys=(), jobs=None, secure=False):
        keys = list(keys)
        if secure:
            s = port.PortTest.secure_server(self, extra=keys)
        else:
            s = vqserver.Server(port.PROGRAM, keys=keys)
            self.addCleanup(s.cleanup)
        self.ps = os.path.join(s.home, "var", "process_services")
        os.makedirs(self.ps, exist_ok=True)
        for name, text in (jobs or {"tables.wf": TABLES}).items():
            with open(os.path.join(self.ps, name), "w") as f:
                f.write(text)
        if not secure:
            self.assertTrue(s.start(), s.log()[-3000:])
        return s

    def service(self, s, user=None, password=None):
        return port.zeep_service(s.soap_port, user, password)[1]

    def fault(self, call, *args, **kw):
        with self.assertRaises(Fault) as f:
            call(*args, **kw)
        return f.exception.message

    def text(self, s):
        return "\n".join(port.log_lines(s))

    def wait_log(self, s, text, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if text in self.text(s):
                return True
            time.sleep(0.05)
        return False

    def raw(self, s, body, user=None, password=None):
        """A request written by hand (for what zeep refuses to send): (status, fault text)."""
        status, _, text = port.exchange(s.soap_port, port.request_bytes(body, user, password))
        m = re.search(r"<faultstring>([^<]*)</faultstring>", text)
        return status, m.group(1) if m else text

    def people(self, *rows):
        return table("PEOPLE", [field("name"), field("CITY")], *rows)


class Run(ProcTest):
    def test_outputs_and_tables(self):
        s = self.server()
        svc = self.service(s)
        r = svc.WorkFlowService(jobName="tables.wf",
                                inDataTables=[self.people(("ann", "oslo"), ("bo", "")),
                                              table("EXTRA", [field("X")]),
                                              table("NOSUCH", [field("Y")])],
                                inputs=[var("GREETING", "you"), var("__JOB_METADATA/USER_JOBRUN_ID", "J-1")])
        self.assertEqual([(o.varName, o.varValue) for o in r.outputs], [("MSG", "hello you")])
        got = {t.tableName: t for t in r.outDataTables}
        self.assertEqual(list(got), ["COPY", "UP"])
        self.assertEqual([(f.fieldName, f.fieldType, f.fieldLength) for f in got["UP"].tableFields],
                         [("NAME", "STRING", 65536), ("FLAG", "UNKNOWN", 65536)])
        self.assertEqual([list(row.value) for row in got["COPY"].tableRows], [["ann", "oslo"], ["bo", None]])
        self.assertEqual([list(row.value) for row in got["UP"].tableRows], [["ANN", "OSLO"], ["BO", None]])
        log = self.text(s)
        self.assertEqual(r.svcId, 1)
        self.assertIn("rid:1; user job ID: J-1", log)
        self.assertIn("rid:1; started a new process service # 1", log)
        # the log file is the pool process's, and the job wrote into it
        self.assertTrue(r.logFile and os.path.exists(r.logFile), r.logFile)
        with open(r.logFile) as f:
            job_log = f.read()
        self.assertIn("option VQINTL_ZNS_JOBLOG = " + r.logFile, job_log)
        self.assertIn("option LOG_LEAVE = ", job_log)
        self.assertIn("table PEOPLE row 1: ann | oslo", job_log)
        # the user job id and the tables without rows were not passed
        self.assertNotIn("USER_JOBRUN_ID", job_log)
        self.assertNotIn("table EXTRA", job_log)
        # the monitor tick releases the finished service
        self.assertTrue(self.wait_log(s, "rid:1; removed proc svc from list (0 left)"))
        self.assertTrue(self.wait_log(s, "rid:1; released proc svc process"))

    def test_bad_requests(self):
        s = self.server()
        svc = self.service(s)
        ok = self.people(("a", "b"))
        cases = [
            ("", [], "no job name given", "Invalid Request Contents"),
            ("x" * 4096, [], "job name too long", "Invalid Request Contents"),
            ("tables.wf", [ok, table("T", [field("A"), field("B"), field("C", "UNKNOWN")], ("1", "2", "3"))],
             "invalid input table[1] field[2] type 0", "Invalid Request Contents"),
            ("tables.wf", [table("T", [field("A")], ("1", "2"))],
             "mismatch; input table[0] has 1 fields, row[0] has 2 columns", "Invalid Request Contents"),
            ("bad|name.wf", [], "proc service: bad|name.wf", "Invalid Service Name"),
            ("missing.wf", [], "missing.wf", "Object Not Found"),
        ]
        for name, tables, line, fault in cases:
            self.assertEqual(self.fault(svc.WorkFlowService, jobName=name, inDataTables=tables), fault, line)
            self.assertIn(line, self.text(s))
        status, text = self.raw(s, "<t:SendWorkFlowServiceRequest><jobName>tables.wf</jobName>"
                                   "<inDataTables><tableName>T</tableName></inDataTables>"
                                   "</t:SendWorkFlowServiceRequest>")
        self.assertEqual(text, "Invalid Request Contents")
        self.assertIn("0 input table[0] fields", self.text(s))
        # a type number beyond the enumeration, and an input without a name
        status, text = self.raw(s, "<t:SendWorkFlowServiceRequest><jobName>tables.wf</jobName>"
                                   "<inDataTables><tableName>T</tableName><tableFields><fieldName>A</fieldName>"
                                   "<fieldType>6</fieldType><fieldLength>1</fieldLength></tableFields>"
                                   "</inDataTables></t:SendWorkFlowServiceRequest>")
        # the schema reader refuses it before the check
        self.assertIn("invalid value in element 'fieldType'", text)
        status, text = self.raw(s, "<t:SendWorkFlowServiceRequest><jobName>tables.wf</jobName>"
                                   "<inputs><varValue>1</varValue></inputs></t:SendWorkFlowServiceRequest>")
        self.assertEqual(text, "Invalid Request Contents")
        self.assertIn("NULL inputs[0]->varName", self.text(s))
        # an input the job does not have
        self.assertEqual(self.fault(svc.WorkFlowService, jobName="tables.wf", inputs=[var("NOPE", "1")]),
                         "Failed To Set Service Input")
        # duplicate column names: the first request field takes the column
        r = svc.WorkFlowService(jobName="tables.wf",
                                inDataTables=[table("PEOPLE", [field("NAME"), field("name"), field("city")],
                                                    ("one", "two", "x"))])
        self.assertEqual(list(r.outDataTables[0].tableRows[0].value), ["one", "x"])

    def test_many_rows(self):
        s = self.server()
        rows = [("n%d" % i, "c") for i in range(10000)]
        r = self.service(s).WorkFlowService(jobName="tables.wf", inDataTables=[self.people(*rows)])
        self.assertEqual(len(r.outDataTables[1].tableRows), 10000)
        self.assertEqual(list(r.outDataTables[1].tableRows[-1].value), ["N9999", "C"])

    def test_inputs_too_long_for_a_runner_are_refused_before_one_is_taken(self):
        s = self.server()
        svc = self.service(s)
        too_long = "Job Input Too Long: an input's name and value hold at most 1048320 bytes"
        big = "x" * (2 << 20)
        self.assertEqual(self.fault(svc.WorkFlowService, jobName="tables.wf", inputs=[var("GREETING", big)]),
                         too_long)
        self.assertIn("input 'GREETING' takes", self.text(s))
        self.assertEqual(self.fault(svc.WorkFlowService, jobName="tables.wf",
                                    inDataTables=[self.people((big[:700000], big[:700000]))]), too_long)
        self.assertIn("row 0 of input table 'PEOPLE' takes more than", self.text(s))
        # the service still runs what fits
        r = svc.WorkFlowService(jobName="tables.wf", inputs=[var("GREETING", "you")],
                                inDataTables=[self.people(("a", "b"))])
        self.assertEqual(r.outputs[0].varValue, "hello you")

    def test_failed_job(self):
        s = self.server(jobs={"fails.wf": FAILS})
        self.assertEqual(self.fault(self.service(s).WorkFlowService, jobName="fails.wf"), "the disk is full")
        self.assertIn("proc svc error: the disk is full", self.text(s))

    def test_limit(self):
        s = self.server(keys=[("ZMSERVER/SOAP/PROC_SVC/MAX_NUM", "2")], jobs={"slow.wf": SLOW, "tables.wf": TABLES})
        results = []
        threads = [threading.Thread(target=lambda: results.append(
            self.service(s).WorkFlowService(jobName="slow.wf").outputs[0].varValue)) for _ in range(2)]
        for t in threads:
            t.start()
        self.assertTrue(self.wait_log(s, "started a new process service # 2"))
        self.assertEqual(self.fault(self.service(s).WorkFlowService, jobName="tables.wf"), LIMIT)
        self.assertIn("no slots left to start a new proc service", self.text(s))
        for t in threads:
            t.join(20)
        self.assertEqual(results, ["late", "late"])
        # the refused service's runner went back: a new run gets one
        self.assertTrue(self.wait_log(s, "(0 left)"))
        self.assertEqual(self.service(s).WorkFlowService(jobName="tables.wf").outputs[0].varValue, "hello ")


class Kill(ProcTest):
    def unload(self, s, job_id, user=None, password=None):
        """GetTolvernServiceUnload with svcType and usrJobId: (status, answer or fault text)."""
        return self.raw(s, "<t:SendTolvernServiceUnloadRequest><svcType>PROCSERVICE</svcType>"
                           "<usrJobId>%s</usrJobId></t:SendTolvernServiceUnloadRequest>" % job_id, user, password)

    def start_slow(self, s, user=None, password=None):
        out = {}

        def run():
            try:
                self.service(s, user, password).WorkFlowService(
                    jobName="slow.wf", inputs=[var("__JOB_METADATA/USER_JOBRUN_ID", "K-1")])
            except Fault as f:
                out["fault"] = f.message
        t = threading.Thread(target=run)
        t.start()
        self.assertTrue(self.wait_log(s, "started a new process service # 1"))
        return t, out

    def test_kill_by_user_job_id(self):
        s = self.server(jobs={"slow.wf": SLOW})
        t, out = self.start_slow(s)
        self.assertEqual(self.unload(s, "nope"), (500, "Failed To Unload Services"))
        status, text = self.unload(s, "K-1")
        self.assertEqual(status, 200, text)
        self.assertEqual(re.findall(r"<(number\w+|someFailed)>(\d+)<", text),
                         [("numberKilled", "1"), ("numberSchedToUnload", "0"), ("someFailed", "0")])
        t.join(20)
        self.assertEqual(out.get("fault"), "Service Process Was Terminated")
        self.assertTrue(self.wait_log(s, "(0 left)"))
        # The killed run's state, when it comes before the monitor removes the
        # service, is too late: the client had its answer.
        self.assertNotIn("proc svc CB STATE was called for slow.wf", self.text(s))
        # a kill of a service that is gone finds nothing
        self.assertEqual(self.unload(s, "K-1"), (500, "Failed To Unload Services"))

    def test_other_users_service(self):
        s = self.server(jobs={"slow.wf": SLOW}, secure=True)
        t, out = self.start_slow(s, "admin", "pw1")
        self.assertEqual(self.unload(s, "K-1", "bob", "pw2")[0], 403)
        self.assertIn("authorization denied (not owner)", self.text(s))
        status, text = self.unload(s, "K-1", "admin", "pw1")
        self.assertIn("<numberKilled>1</numberKilled>", text)
        t.join(20)
        self.assertEqual(out.get("fault"), "Service Process Was Terminated")

    def test_shutdown(self):
        s = self.server(jobs={"slow.wf": SLOW})
        t, out = self.start_slow(s)
        s.stop()
        t.join(20)
        self.assertEqual(out.get("fault"), "Server Is Shutting Down")
        self.assertIn("released proc svc process", self.text(s))


if __name__ == "__main__":
    pool.main()
