"""Administration of the data-service pool in the real program: the
configured preload, MaxNumJobs and GetTolvernServiceUnload (SOAP, and the
REST engines resource), with real vqwsvc workers, through python3-zeep,
raw HTTP and python3-requests.

Usage: rtsvc_admin_test.py <vqintgsvr> <vqauthadm> <rtxv_wsdl.c> <testdata dir>
"""

import os
import re
import sys
import threading
import unittest

import requests

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import rtsvc_pool_test as pool  # noqa: E402
from rtsvc_pool_test import UPPER, port  # noqa: E402

SLOW = "input_field NAME 2 40\noutput_field NAME_UP 2 40\nsleep 2500\nNAME_UP = upper NAME\n"
JOBS = {"a.ddf": UPPER, "b.ddf": UPPER, "c.ddf": UPPER, "slow.ddf": SLOW, "slow2.ddf": SLOW}
DATA = "/OrvaneZenmarkRTDataJob/rest"


class AdminTest(pool.PoolTest):
    def server(self, keys=(), jobs=None, secure=False):
        return super().server(keys=keys, jobs=jobs or JOBS, secure=secure)

    def wait_log(self, s, text, seconds=30):
        """Workers start slowly on a loaded machine: a longer wait than the pool's tests."""
        return super().wait_log(s, text, seconds)

    def loaded_order(self, s):
        return re.findall(r"loaded job (\S+) into new VQWSVC", "\n".join(self.lines(s)))

    def unload(self, svc, *items):
        return svc.GetTolvernServiceUnload(unloadSvc=[{"name": n, "svcId": i, "flag": f} for n, i, f in items])

    def busy(self, s, name="slow.ddf"):
        """Runs a slow service on a thread until its worker is busy."""
        out = {}

        def run():
            try:
                out["rows"] = self.run_svc(self.service(s), name=name).dataRows
            except Exception as e:  # the fault of a killed worker
                out["fault"] = getattr(e, "message", str(e))
        t = threading.Thread(target=run)
        before = "\n".join(self.lines(s)).count("turned control over to VQWSVC")
        t.start()
        self.assertTrue(self.wait_count(s, "turned control over to VQWSVC", before + 1))
        self.addCleanup(t.join, 20)
        return t, out

    def wait_count(self, s, text, n, seconds=30):
        import time
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if "\n".join(self.lines(s)).count(text) >= n:
                return True
            time.sleep(0.05)
        return False


class Preload(AdminTest):
    def test_configured_preload_order(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/PRELOAD", "2:a.ddf 1:b.ddf")])
        self.assertTrue(self.wait_log(s, "rid:0; started 3 svcs; not started 0"))
        self.assertEqual(self.loaded_order(s), ["a.ddf", "b.ddf", "a.ddf"])
        # preloaded workers are idle with their job: a run reuses one
        self.run_svc(self.service(s), name="b.ddf")
        self.assertTrue(any("same job" in l for l in self.lines(s)))

    def test_limit_and_missing_file(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/MAX_NUM", "2"),
                              ("ZMSERVER/SOAP/DATA_SVC/PRELOAD", "3:missing.ddf 5:a.ddf")])
        self.assertTrue(self.wait_log(s, "rid:0; started 2 svcs; not started 3"))
        text = "\n".join(self.lines(s))
        self.assertEqual(text.count("will not try to preload this service"), 1)
        self.assertIn("skip preloading 3 instances of a.ddf", text)
        self.assertIn("max number of VQWSVCs is already loaded", text)

    def test_all_services_on_own_task(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/PRELOAD_ALL", "1"),
                              ("ZMSERVER/SOAP/DATA_SVC/PRELOAD_DURING_RUN", "yes")])
        self.assertTrue(self.wait_log(s, "...  preloading thread finished  ..."))
        self.assertIn("...  preloading thread started  ...", "\n".join(self.lines(s)))
        self.assertEqual(sorted(self.loaded_order(s)), sorted(JOBS))


class MaxNum(AdminTest):
    def test_bad_requests_and_raise(self):
        s = self.server()
        svc = self.service(s)
        for value, kind, text in ((0, "TOLVSERVICE", "SOAP Request Had Invalid Contents"),
                                  (-1, "TOLVSERVICE", "SOAP Request Had Invalid Contents"),
                                  (5, "TOLVERN", "Unsupported Object Type in SOAP Request")):
            self.assertEqual(self.fault(svc.MaxNumJobs, maxNum=value, objType=kind), text)
        r = svc.MaxNumJobs(maxNum=1000000, objType="TOLVSERVICE")
        self.assertEqual((r.previousMax, r.notYetSet), (10, 0))
        r = svc.MaxNumJobs(maxNum=3, objType="TOLVSERVICE")
        self.assertEqual((r.previousMax, r.notYetSet), (1000000, 0))
        self.assertIn("only the value of ZMSERVER/SOAP/DATA_SVC/MAX_NUM is being changed", "\n".join(self.lines(s)))
        # the array kept its size: raising again needs no growth, and the pool serves
        self.assertEqual(svc.MaxNumJobs(maxNum=20, objType="TOLVSERVICE").previousMax, 3)
        self.run_svc(svc, name="a.ddf")

    def test_raise_starts_queued_requests(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/MAX_NUM", "1"), ("ZMSERVER/SOAP/DATA_SVC/QUEUE", "yes")])
        t, out = self.busy(s)
        waiting = {}
        q = threading.Thread(target=lambda: waiting.update(rows=self.run_svc(self.service(s), name="a.ddf").dataRows))
        q.start()
        self.assertTrue(self.wait_log(s, "request was enqueued"))
        r = self.service(s).MaxNumJobs(maxNum=2, objType="TOLVSERVICE")
        self.assertEqual((r.previousMax, r.notYetSet), (1, 0))
        q.join(2)
        self.assertFalse(q.is_alive(), "the queued request waited for the busy worker")
        self.assertEqual(waiting["rows"][0].value[0], "ABC")
        self.assertIn("rows", out if not t.join(20) else out)

    def test_lower_below_loaded(self):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/PRELOAD", "1:a.ddf")])
        self.assertTrue(self.wait_log(s, "rid:0; started 1 svcs"))
        t1, o1 = self.busy(s, "slow.ddf")
        t2, o2 = self.busy(s, "slow2.ddf")
        r = self.service(s).MaxNumJobs(maxNum=1, objType="TOLVSERVICE")
        self.assertEqual((r.previousMax, r.notYetSet), (10, 1))
        text = "\n".join(self.lines(s))
        self.assertIn("killed idle VQWSVC", text)
        self.assertIn("temporarily setting new max VQWSVC count to 2", text)
        self.assertIn("has been scheduled to be unloaded once it becomes idle", text)
        t1.join(20)
        t2.join(20)
        self.assertEqual(o1["rows"][0].value[0], "ABC")
        self.assertTrue(self.wait_log(s, "CB DEATH: changed ZMSERVER/SOAP/DATA_SVC/MAX_NUM value to 1"), s.log()[-6000:])
        # the maximum is 1 now: the worker left serves, another job must wait for it
        self.assertEqual(self.service(s).MaxNumJobs(maxNum=1, objType="TOLVSERVICE").previousMax, 1)

    def test_refused_without_the_right(self):
        s = self.server(secure=True)
        with self.assertRaises(Exception) as e:
            self.service(s, "bob", "pw2").MaxNumJobs(maxNum=2, objType="TOLVSERVICE")
        self.assertIn("403", str(e.exception))
        self.assertEqual(self.service(s, "admin", "pw1").MaxNumJobs(maxNum=2, objType="TOLVSERVICE").previousMax, 10)


class Unload(AdminTest):
    def preloaded(self, keys=()):
        s = self.server(keys=[("ZMSERVER/SOAP/DATA_SVC/PRELOAD", "2:a.ddf 1:b.ddf")] + list(keys))
        self.assertTrue(self.wait_log(s, "rid:0; started 3 svcs"))
        return s

    def test_by_name_all_and_invalid(self):
        s = self.preloaded()
        svc = self.service(s)
        r = self.unload(svc, ("A.DDF", -1, 1))
        self.assertEqual((r.numberKilled, r.numberSchedToUnload, r.someFailed), (2, 0, 0))
        self.assertEqual(len(re.findall(r"found instance of svc A.DDF with id \d+", "\n".join(self.lines(s)))), 2)
        self.assertEqual(self.fault(self.unload, svc, ("b.ddf", 0, 1)), "Failed To Unload Services")
        self.assertIn("ignoring svc b.ddf with invalid id 0", "\n".join(self.lines(s)))
        self.assertEqual(self.fault(self.unload, svc, ("b.ddf", 999, 1)), "Failed To Unload Services")
        self.assertEqual(self.fault(self.unload, svc, ("nothere.ddf", -1, 1)), "Failed To Unload Services")
        r = self.unload(svc, ("", -1, 1))
        self.assertGreaterEqual(r.numberKilled, 1)
        self.assertEqual(self.fault(self.unload, svc, ("", -1, 2)), "Request Had Invalid Contents")

    def test_mark_busy_worker(self):
        s = self.server()
        t, out = self.busy(s)
        r = self.unload(self.service(s), ("slow.ddf", -1, 0))
        self.assertEqual((r.numberKilled, r.numberSchedToUnload), (0, 1))
        self.assertIn("service scheduled to be killed once idle", "\n".join(self.lines(s)))
        t.join(20)
        self.assertEqual(out["rows"][0].value[0], "ABC")
        self.assertTrue(self.wait_log(s, "CB DEATH was called"))

    def test_bad_requests(self):
        s = self.server()
        for body, line in (
                ("<svcType>TOLVSERVICE</svcType><unloadSvc><name>a</name><svcId>1</svcId><flag>1</flag></unloadSvc>",
                 "svcType with NULL usrJobId"),
                ("<usrJobId>x</usrJobId><unloadSvc><name>a</name><svcId>1</svcId><flag>1</flag></unloadSvc>",
                 "usrJobId and unloadSvc specified"),
                ("<usrJobId>x</usrJobId>", "usrJobId with NULL svcType"),
                ("<svcType>TOLVERN</svcType><usrJobId>x</usrJobId>", "invalid svcType: 1")):
            raw = port.request_bytes("<t:SendTolvernServiceUnloadRequest>%s</t:SendTolvernServiceUnloadRequest>" % body)
            status, _, text = port.exchange(s.soap_port, raw)
            self.assertIn("SOAP Request Had Invalid Contents", text, line)
            self.assertIn(line, "\n".join(self.lines(s)))
        # a data-service kill by an unknown user job id
        raw = port.request_bytes("<t:SendTolvernServiceUnloadRequest><svcType>TOLVSERVICE</svcType>"
                                 "<usrJobId>none</usrJobId></t:SendTolvernServiceUnloadRequest>")
        self.assertIn("Failed To Unload Services", port.exchange(s.soap_port, raw)[2])

    def test_rest_engines(self):
        s = self.preloaded()
        base = "http://127.0.0.1:%d" % s.soap_port
        r = requests.delete(base + DATA + "/engines/999")
        self.assertEqual(r.status_code, 404, r.text)
        self.assertEqual(r.json()["message"], "Failed To Delete Engines")
        ids = [int(x) for x in re.findall(r"into new VQWSVC id (\d+)", "\n".join(self.lines(s)))]
        r = requests.delete(base + DATA + "/engines/%d" % ids[0])
        self.assertEqual(r.status_code, 204, r.text)
        r = requests.put(base + DATA + "/engines/onCompletion")
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(r.json()["scheduled"], 3)
        self.assertTrue(self.wait_log(s, "was found dead"))

    def test_rest_refused(self):
        s = self.server(secure=True)
        self.run_svc(self.service(s, "admin", "pw1"), name="a.ddf")
        base = "http://127.0.0.1:%d" % s.soap_port
        wid = re.findall(r"into new VQWSVC id (\d+)", "\n".join(self.lines(s)))[0]
        r = requests.delete(base + DATA + "/engines/" + wid, auth=("bob", "pw2"))
        self.assertEqual(r.status_code, 403, r.text)
        r = requests.delete(base + DATA + "/engines", auth=("admin", "pw1"))
        self.assertEqual((r.status_code, r.json().get("deleted")), (200, 1), r.text)


if __name__ == "__main__":
    pool.main()
