"""The data-service pool of the real program: real vqwsvc workers with jobs
in data_services/, driven by python3-zeep and raw HTTP, each server on a
free 127.0.0.1 port from a temporary home.

Usage: rtsvc_pool_test.py <vqintgsvr> <vqauthadm> <rtxv_wsdl.c> <testdata dir>
"""

import contextlib
import os
import re
import signal
import socket
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
sys.path.insert(0, os.path.join(HERE, "..", "soap"))
import vqserver  # noqa: E402
import soap_port_test as port  # noqa: E402
from zeep.exceptions import Fault  # noqa: E402

UPPER = """description Upper-cases a name
input_field NAME 2 40
output_field NAME_UP 2 40
output_field EMPTY 2 10
input_variable GREETING
output_variable MSG = hello ${GREETING}
property OWNER = team | qa
edp_property EDP1 = x
NAME_UP = upper NAME
"""

TYPES = "".join("input_field F%d %d %d\n" % (t, t, 10 + t) for t in range(8)) + \
    "output_field OUT 6 8\ninput_variable A\ninput_variable B\noutput_variable C = c\n"

LIMIT = "Server reached the limit on number of service processes"


def field(name, kind="STRING", length=40):
    return {"fieldName": name, "fieldType": kind, "fieldLength": length}


def rows(*values):
    return [{"value": list(v), "reserved": 0} for v in values]


class PoolTest(unittest.TestCase):
    def server(self, keys=(), jobs=None, secure=False):
        keys = list(keys)
        if secure:
            s = port.PortTest.secure_server(self, extra=keys)
        else:
            s = vqserver.Server(port.PROGRAM, keys=keys)
            self.addCleanup(s.cleanup)
        self.ds = os.path.join(s.home, "var", "data_services")
        os.makedirs(self.ds, exist_ok=True)
        for name, text in (jobs or {"upper.ddf": UPPER}).items():
            self.job(name, text)
        if not secure:
            self.assertTrue(s.start(), s.log()[-3000:])
        self.addCleanup(self.no_workers_left, s)
        return s

    def job(self, name, text):
        with open(os.path.join(self.ds, name), "w") as f:
            f.write(text)

    def service(self, s, user=None, password=None):
        return port.zeep_service(s.soap_port, user, password)[1]

    def run_svc(self, svc, name="upper.ddf", values=(("abc",),), fields=None, **kw):
        return svc.ExecuteTolvernService(serviceName=name, fieldDefinitions=fields or [field("name")],
                                         dataRows=rows(*values), **kw)

    def fault(self, call, *args, **kw):
        with self.assertRaises(Fault) as f:
            call(*args, **kw)
        return f.exception.message

    def lines(self, s):
        return port.log_lines(s)

    def wait_log(self, s, text, seconds=10):
        return port.wait_log(s, text, seconds)

    def worker_pids(self, s):
        return [int(m.group(1)) for m in re.finditer(r"VQWSVC id \d+ pid (\d+)", s.log())] + \
               [int(m.group(1)) for m in re.finditer(r"killed VQWSVC process: (\d+)", s.log())]

    def worker_pid_of_log(self, s):
        """The process id of the one running worker, from /proc."""
        for d in os.listdir("/proc"):
            if not d.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % d, "rb") as f:
                    cmd = f.read().split(b"\0")
                with open("/proc/%s/stat" % d) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except (FileNotFoundError, ProcessLookupError, IndexError):
                continue
            if cmd and cmd[0].endswith(b"/vqwsvc") and ppid == s.process.pid:
                return int(d)
        self.fail("no worker process")

    @contextlib.contextmanager
    def held_still(self, s):
        """The one worker stopped (SIGSTOP) for the block, so that its run
        lasts until what the block waits for has happened, however loaded
        the machine is; it goes on afterwards."""
        pid = self.worker_pid_of_log(s)
        os.kill(pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.kill(pid, signal.SIGCONT)

    def no_workers_left(self, s):
        """After the stop, no worker of this server runs."""
        s.stop()
        for pid in set(self.worker_pids(s)):
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    self.assertNotIn(b"vqwsvc", f.read(), "worker %d still runs" % pid)
            except FileNotFoundError:
                pass


class Describe(PoolTest):
    def test_params_and_variables(self):
        s = self.server(jobs={"upper.ddf": UPPER, "types.ddf": TYPES})
        svc = self.service(s)
        p = svc.GetTolvernServiceParams(serviceName="types.ddf")
        kinds = [(f.fieldName, f.fieldType, f.fieldLength) for f in p.inFldDefs]
        self.assertEqual(kinds, [("F0", "BOOLEAN", 10), ("F1", "INTEGER", 11), ("F2", "STRING", 12),
                                 ("F3", "DATE", 13), ("F4", "REAL", 14), ("F5", "REAL", 15),
                                 ("F6", "REAL", 16), ("F7", "UNKNOWN", 17)])
        self.assertEqual([(f.fieldName, f.fieldType) for f in p.outFldDefs], [("OUT", "REAL")])
        self.assertEqual(p.inputName, ["A", "B"])
        self.assertEqual(p.outputName, ["C"])
        self.assertEqual(p.svcId, 1)
        self.assertTrue(p.logFile and os.path.exists(p.logFile), p.logFile)
        u = svc.GetTolvernServiceParams(serviceName="upper.ddf")
        self.assertEqual([(x.name, x.values) for x in u.propsJob],
                         [("_DESCRIPTION", ["Upper-cases a name"]), ("OWNER", ["team", "qa"])])
        self.assertEqual([(x.name, x.values) for x in u.propsEDP], [("EDP1", ["x"])])
        v = svc.GetTolvSvcVariables(serviceName="upper.ddf")
        self.assertEqual((v.inputName, v.outputName, v.svcId), (["GREETING"], ["MSG"], u.svcId))
        # both left the worker idle with its job: the run reuses it
        r = self.run_svc(svc)
        self.assertEqual(r.svcId, u.svcId)
        self.assertTrue(any("same job" in l for l in self.lines(s)))


class Run(PoolTest):
    def test_rows_variables_and_identity(self):
        s = self.server()
        svc = self.service(s)
        r = self.run_svc(svc, values=(("abc",), ("Xy z",)),
                         varValue=[{"varName": "GREETING", "varValue": "you"},
                                   {"varName": "__JOB_METADATA/USER_JOBRUN_ID", "varValue": "J-7"},
                                   {"varName": "NOVALUE"}])
        self.assertEqual([d.value[0] for d in r.dataRows], ["ABC", "XY Z"])
        self.assertEqual([(v.varName, v.varValue) for v in r.varValue], [("MSG", "hello you")])
        self.assertIn("rid:1; user job ID: J-7", "\n".join(self.lines(s)))
        with open(r.logFile) as f:
            keys = [l[4:] for l in f.read().splitlines() if l.startswith("key ")]
        self.assertEqual(keys, ["VQINTL_ZNS_USER", "GREETING", "NOVALUE"])

    def raw_run(self, s, values):
        client, svc = port.zeep_service(s.soap_port)
        with client.settings(raw_response=True):
            return svc.ExecuteTolvernService(serviceName="upper.ddf", fieldDefinitions=[field("name")],
                                             dataRows=rows(*values)).text

    def test_no_rows_and_absent_values(self):
        s = self.server()
        svc = self.service(s)
        r = self.run_svc(svc, values=())
        self.assertFalse(r.dataRows)
        self.assertTrue(any("CB INPUT 0 rows (0 left)" in l for l in self.lines(s)))
        # RETURN_NULLS off: the absent EMPTY output is an empty text
        text = self.raw_run(s, (("abc",),))
        self.assertEqual(re.findall(r"<value>([^<]*)</value>|<value/>", text), ["ABC", ""])

    def test_return_nulls(self):
        s = self.server(keys=[("ZMSERVER/SOAP/RETURN_NULLS", "yes")])
        text = self.raw_run(s, (("abc",),))
        self.assertIn("<value>ABC</value>", text)
        self.assertNotIn("<value></value>", text)
        self.assertNotIn("<value/>", text)

    def test_bad_requests(self):
        s = self.server(jobs={"upper.ddf": UPPER, "broken.ddf": "input_field X 2\n"})
        svc = self.service(s)
        for name, text in (("", "No Service Name Given"),
                           ("a" * 4096, "Service Name Too Long"), ("../x.ddf", "Invalid Service Name"),
                           ("missing.ddf", "Object Not Found")):
            self.assertEqual(self.fault(self.run_svc, svc, name=name), text, name)
        self.assertIn("job file line 1", self.fault(svc.GetTolvSvcVariables, serviceName="broken.ddf"))
        # a row with more values than field definitions fails inside the run
        self.assertEqual(self.fault(self.run_svc, svc, values=(("a", "b"),)), "internal error")
        self.assertEqual(self.fault(self.run_svc, svc, values=((),)), "internal error")
        self.assertTrue(any("stated # of fields: 1; passed-in # of fields: 2" in l for l in self.lines(s)))
        # the worker still serves
        self.assertEqual(self.run_svc(svc).dataRows[0].value[0], "ABC")
        # duplicate field names: the job's field takes the first
        r = self.run_svc(svc, values=(("one", "two"),), fields=[field("NAME"), field("name")])
        self.assertEqual(r.dataRows[0].value[0], "ONE")

    def test_worker_errors(self):
        s = self.server(jobs={"fails.ddf": "error disk is full\n", "silent.ddf": "error\n"})
        svc = self.service(s)
        self.assertEqual(self.fault(self.run_svc, svc, name="fails.ddf"), "disk is full")
        self.assertEqual(self.fault(self.run_svc, svc, name="silent.ddf"), "VQWSVC did not set error message")


class Secure(PoolTest):
    def test_identity_passed_and_access_checked(self):
        s = self.server(secure=True)
        r = self.run_svc(self.service(s, "admin", "pw1"))
        self.assertEqual(r.dataRows[0].value[0], "ABC")
        self.assertEqual([v.varName for v in r.varValue or []], ["MSG"])
        with open(r.logFile) as f:
            keys = [l[4:] for l in f.read().splitlines() if l.startswith("key ")]
        self.assertEqual(keys[:2], ["VQINTL_ZNS_USER", "VQINTL_ZNS_USERCREDS"])
        # no log of the server or its workers holds a password
        for root, _, files in os.walk(os.path.join(s.home, "var")):
            for name in files:
                if name.endswith(".log"):
                    with open(os.path.join(root, name), errors="replace") as f:
                        self.assertNotIn("pw1", f.read(), name)
        # a user without the right gets the status 403
        self.assertIn("403", self.fault(self.run_svc, self.service(s, "bob", "pw2")))


class Slots(PoolTest):
    def test_reuse_and_changed_job(self):
        s = self.server()
        svc = self.service(s)
        first = self.run_svc(svc).svcId
        self.assertEqual(self.run_svc(svc).svcId, first)
        path = os.path.join(self.ds, "upper.ddf")
        os.utime(path, (time.time() + 5, time.time() + 5))
        self.assertEqual(self.run_svc(svc).svcId, first)
        text = "\n".join(self.lines(s))
        self.assertIn("reusing slot 0 with VQWSVC id %d; same job" % first, text)
        self.assertIn("job file changed; unloading job from VQWSVC id %d" % first, text)
        self.assertIn("reusing slot 0 with VQWSVC id %d; no job loaded" % first, text)

    def test_loaded_list_shows_each_idle_worker(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/MAX_NUM", "3")])
        svc = self.service(s)
        first = self.run_svc(svc).svcId
        listed = svc.GetLoadedObjectList("TOLVSERVICE")
        self.assertEqual(listed.slotsLeft, 2)
        self.assertEqual(len(listed.loadedObj), 1)
        entry = listed.loadedObj[0]
        self.assertEqual(entry.name, "upper.ddf")
        self.assertEqual(entry.svcId, first)
        self.assertTrue(entry.loadReqTime)
        self.assertIn(entry.dataAccId, ("", None))  # idle: no request, no deadline
        self.assertEqual(entry.timeLeft, -1)
        self.assertTrue(self.wait_log(s, "found 1 loaded svcs (0 NULLed; 0 KILLed; 0 BUSY)"))

    def test_new_slot_then_victims(self):
        jobs = {"j%d.ddf" % i: UPPER for i in range(5)}
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/MAX_NUM", "4"),
                              ("ZMSERVER/SOAP/DATA_SVC/JOB_COUNT_MIN", "1:j0.ddf")], jobs=jobs)
        svc = self.service(s)
        ids = [self.run_svc(svc, name="j%d.ddf" % i).svcId for i in range(4)]
        self.assertEqual(ids, [1, 2, 3, 4])
        # pool full: j0 is at its minimum, so the victim is j1's worker
        self.assertEqual(self.run_svc(svc, name="j4.ddf").svcId, 2)
        text = "\n".join(self.lines(s))
        self.assertIn("reached min loaded count for: j0.ddf", text)
        self.assertIn("unloading job: j1.ddf", text)

    def test_pool_busy_without_queue(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/MAX_NUM", "1")],
                        jobs={"slow.ddf": "sleep 1500\n", "upper.ddf": UPPER})
        svc, other = self.service(s), self.service(s)
        t = threading.Thread(target=lambda: self.run_svc(svc, name="slow.ddf", values=()))
        t.start()
        self.assertTrue(self.wait_log(s, "turned control over"))
        with self.held_still(s):
            self.assertEqual(self.fault(self.run_svc, other), LIMIT)
        t.join(30)


class Queue(PoolTest):
    def test_queued_in_order_and_count_max(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/MAX_NUM", "1"), ("ZMSERVER/SOAP/DATA_SVC/QUEUE", "yes")],
                        jobs={"slow.ddf": "sleep 2000\n", "upper.ddf": UPPER})
        answers = []

        def one(i):
            r = self.run_svc(self.service(s), values=(("n%d" % i,),))
            answers.append(r.dataRows[0].value[0])
        slow = threading.Thread(target=lambda: self.run_svc(self.service(s), name="slow.ddf", values=()))
        slow.start()
        self.assertTrue(self.wait_log(s, "turned control over"))
        threads = []
        with self.held_still(s):
            for i in range(3):
                threads.append(threading.Thread(target=one, args=(i,)))
                threads[-1].start()
                self.assertTrue(self.wait_log(s, "queue size: %d" % (i + 1)))
        for t in [slow] + threads:
            t.join(30)
        self.assertEqual(sorted(answers), ["N0", "N1", "N2"])
        # handed over in the order they came (rid 1 is the slow run)
        self.assertTrue(port.in_order(self.lines(s), ["rid:%d; turned control over" % r for r in (1, 2, 3, 4)]))
        self.assertTrue(any("request was dequeued" in l for l in self.lines(s)))

    def test_count_max_queues_with_tries_one(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/QUEUE", "yes"),
                              ("ZMSERVER/SOAP/DATA_SVC/JOB_COUNT_MAX", "1:slow.ddf")],
                        jobs={"slow.ddf": "sleep 2000\n"})
        got = []
        ts = [threading.Thread(target=lambda: got.append(self.run_svc(self.service(s), name="slow.ddf",
                                                                        values=()).svcId)) for _ in range(2)]
        ts[0].start()
        self.assertTrue(self.wait_log(s, "turned control over"))
        with self.held_still(s):
            ts[1].start()
            self.assertTrue(self.wait_log(s, "request was enqueued"))
        for t in ts:
            t.join(30)
        self.assertEqual(got, [1, 1])
        text = "\n".join(self.lines(s))
        self.assertIn("reached max loaded count", text)
        self.assertIn("request was enqueued", text)

    def test_shutdown_answers_queued(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/MAX_NUM", "1"), ("ZMSERVER/SOAP/DATA_SVC/QUEUE", "yes")],
                        jobs={"slow.ddf": "sleep 3000\n", "upper.ddf": UPPER})
        faults = []

        def call(name):
            try:
                self.run_svc(self.service(s), name=name, values=())
            except Fault as f:
                faults.append((name, f.message))
        ts = [threading.Thread(target=call, args=("slow.ddf",))]
        ts[0].start()
        self.assertTrue(self.wait_log(s, "turned control over"))
        with self.held_still(s):
            ts.append(threading.Thread(target=call, args=("upper.ddf",)))
            ts[1].start()
            self.assertTrue(self.wait_log(s, "request was enqueued"))
        s.stop()
        for t in ts:
            t.join(30)
        self.assertIn(("upper.ddf", "Server Is Shutting Down"), faults)
        self.assertIn(("slow.ddf", "Service Process Was Terminated Per Request Or Timeout"), faults)


class Limits(PoolTest):
    def test_errors_limit(self):
        # a job that does not load fails at the hand-over, on the one worker
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/MAX_ERRS", "3"), ("ZMSERVER/SOAP/DATA_SVC/MAX_NUM", "1")],
                        jobs={"broken.ddf": "bad directive\n", "upper.ddf": UPPER})
        svc = self.service(s)
        for name in ("broken.ddf", "broken.ddf", "upper.ddf", "broken.ddf", "broken.ddf"):
            try:
                self.run_svc(svc, name=name)
            except Fault:
                pass
        self.assertFalse(any("reached errors limit" in l for l in self.lines(s)))
        self.assertIn("unknown directive", self.fault(self.run_svc, svc, name="broken.ddf"))
        self.assertTrue(any("VQWSVC id 1 has reached errors limit" in l for l in self.lines(s)))
        self.assertTrue(self.wait_log(s, "CB DEATH was called for idle VQWSVC with id 1"))
        self.assertEqual(self.run_svc(svc).svcId, 2)

    def test_run_failures_are_answered(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/MAX_ERRS", "1")], jobs={"fails.ddf": "error no\n"})
        self.assertEqual(self.fault(self.run_svc, self.service(s), name="fails.ddf"), "no")
        self.assertTrue(self.wait_log(s, "unloading VQWSVC with id 1; reached errors limit"))

    def test_reuse_limit(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/MAX_REQUESTS", "1")])
        svc = self.service(s)
        ids = [self.run_svc(svc).svcId for _ in range(3)]
        self.assertEqual(len(set(ids)), 3)
        # a worker is unloaded after its answer has gone out
        self.assertTrue(self.wait_log(s, "VQWSVC with id %d; reached reuse limit" % ids[-1]))
        self.assertEqual(sum("reached reuse limit" in l for l in self.lines(s)), 3)

    def test_idle_timeout(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/IDLE_TIMEOUT", "2")])
        self.run_svc(self.service(s))
        done = time.time()
        self.assertTrue(self.wait_log(s, "VQWSVC with id 1 is idle too long and will be killed", 10))
        self.assertGreaterEqual(time.time() - done, 2.0)
        self.assertTrue(self.wait_log(s, "CB DEATH was called for idle VQWSVC with id 1"))

    def test_run_timeouts(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/MAX_RUNTIME", "1")],
                        jobs={"slow.ddf": "sleep 2500\n"})
        svc = self.service(s)
        self.assertEqual(self.fault(self.run_svc, svc, name="slow.ddf", values=(), timeout=1),
                         "Service Process Was Terminated Per Request Or Timeout")
        self.assertTrue(any("data svc is running too long" in l for l in self.lines(s)))
        # 0 switches MAX_RUNTIME off for the request
        self.assertFalse(self.run_svc(svc, name="slow.ddf", values=(), timeout=0).dataRows)


class Deaths(PoolTest):
    def test_killed_while_busy(self):
        s = self.server(jobs={"slow.ddf": "sleep 5000\n"})
        out = []

        def call():
            try:
                self.run_svc(self.service(s), name="slow.ddf", values=())
            except Fault as f:
                out.append(f.message)
        t = threading.Thread(target=call)
        t.start()
        self.assertTrue(self.wait_log(s, "turned control over"))
        pid = self.worker_pid_of_log(s)
        os.kill(pid, signal.SIGKILL)
        t.join(20)
        self.assertEqual(out, ["Service Process Has Died"])

    def test_death_in_the_middle_of_output_is_answered_once(self):
        s = self.server(jobs={"dies.ddf": "input_field A 2 5\noutput_field B 2 5\nB = copy A\ndie_after_rows 1\n"})
        svc = self.service(s)
        for _ in range(200):
            self.assertEqual(self.fault(self.run_svc, svc, name="dies.ddf", values=(("x",),),
                                        fields=[field("A")]), "Service Process Has Died")
        self.assertTrue(self.wait_log(s, "CB DEATH was called for busy VQWSVC with id 200"))

    def test_worker_fails_to_start(self):
        # a program directory whose worker ends at once
        import tempfile
        bindir = tempfile.mkdtemp(prefix="vqbin-")
        real = os.path.dirname(os.path.abspath(port.PROGRAM))
        for name in os.listdir(real):
            if name == "vqintgsvr":  # the program finds its directory through its own file
                __import__("shutil").copy2(os.path.join(real, name), os.path.join(bindir, name))
            elif name != "vqwsvc":
                os.symlink(os.path.join(real, name), os.path.join(bindir, name))
        with open(os.path.join(bindir, "vqwsvc"), "w") as f:
            f.write("#!/bin/sh\nexit 3\n")
        os.chmod(os.path.join(bindir, "vqwsvc"), 0o755)
        saved = port.PROGRAM
        port.PROGRAM = os.path.join(bindir, "vqintgsvr")
        try:
            s = self.server()
        finally:
            port.PROGRAM = saved
        self.addCleanup(lambda: __import__("shutil").rmtree(bindir, ignore_errors=True))
        self.assertEqual(self.fault(self.run_svc, self.service(s)), "Service process failed to start")
        self.assertTrue(any("start of new service process failed" in l for l in self.lines(s)))


class Standardize(PoolTest):
    def test_engine_on_the_sample_knowledge_base(self):
        build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(port.PROGRAM))))
        kb = os.path.join(build, "samples", "kb")
        s = self.server(keys=[("MRL/PATH", kb)],
                        jobs={"stdz.ddf": "input_field NAME 2 40\noutput_field STD 2 40\n"
                                          "STD = standardize Name NAME\n",
                              "nodefn.ddf": "input_field NAME 2 40\noutput_field STD 2 40\n"
                                            "STD = standardize NoSuchDefinition NAME\n"})
        svc = self.service(s)
        r = self.run_svc(svc, name="stdz.ddf", values=(("bob smith",), ("Dr. Bill  Jones Jr",), ("MARY LEE",)))
        self.assertEqual([d.value[0] for d in r.dataRows], ["ROBERT SMITH", "DR WILLIAM JONES JR", "MARY LEE"])
        with open(r.logFile) as f:
            self.assertIn("engine ready on " + kb, f.read())
        # a definition the knowledge base lacks leaves the output absent
        r = self.run_svc(svc, name="nodefn.ddf", values=(("bob smith",),))
        self.assertFalse(r.dataRows[0].value[0])

    def test_without_knowledge_base(self):
        s = self.server(jobs={"stdz.ddf": "input_field NAME 2 40\noutput_field STD 2 40\n"
                                          "STD = standardize Name NAME\n"})
        r = self.run_svc(self.service(s), name="stdz.ddf")
        self.assertFalse(r.dataRows[0].value[0])
        with open(r.logFile) as f:
            self.assertIn("no knowledge base: MRL/PATH is not set", f.read())


class Shutdown(PoolTest):
    def test_busy_and_idle_workers_end(self):
        s = self.server(jobs={"slow.ddf": "sleep 5000\n", "upper.ddf": UPPER})
        svc = self.service(s)
        self.run_svc(svc)
        t = threading.Thread(target=lambda: self.fault(self.run_svc, self.service(s), name="slow.ddf", values=()))
        t.start()
        self.assertTrue(self.wait_log(s, "rid:2; turned control over"))
        s.stop()
        t.join(20)
        text = "\n".join(self.lines(s))
        self.assertIn("CB DEATH was called for busy VQWSVC", text)
        self.assertIn("CB DEATH was called for idle VQWSVC", text)
        self.assertNotIn("have not responded", text)


def main():
    port.PROGRAM, port.AUTHADM, port.WSDL_SOURCE, port.TESTDATA = sys.argv[1:5]
    del sys.argv[1:5]
    unittest.main()


if __name__ == "__main__":
    main()
