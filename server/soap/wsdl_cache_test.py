"""The job WSDL cache of the real program: GenerateWsdl, the WSDL listing,
the loaded-service list, ServerVersion and the preload request driven by
python3-zeep and raw HTTP, the files in .wsdl directories and their load
at the next start. Each server runs on a free 127.0.0.1 port from a
temporary home, with real vqwsvc workers.

Usage: wsdl_cache_test.py <vqintgsvr> <vqauthadm> <rtxv_wsdl.c> <testdata dir>
"""

import os
import re
import struct
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
sys.path.insert(0, HERE)
import vqserver  # noqa: E402
import soap_port_test as port  # noqa: E402
from zeep.exceptions import Fault  # noqa: E402

UPPER = """description Upper-cases a name
input_field NAME 2 40
output_field NAME_UP 2 40
input_variable GREETING
output_variable MSG = hello ${GREETING}
NAME_UP = upper NAME
"""
PLAIN = "input_variable A\noutput_variable B = b\n"
BROKEN = "no_such_directive at all\n"


def obj(name, kind="TOLVSERVICE"):
    return {"objectName": name, "objectType": kind}


def wsdl_file(name, kind, description, uid, mtime, version=1, inputs=()):
    def text(s):
        return s.encode() + b"\0"
    data = b"VQ" + struct.pack("<I", version) + text(name) + struct.pack("<i", kind)
    data += text(description) + text(uid) + struct.pack("<i", len(inputs))
    data += b"".join(text(i) for i in inputs)
    data += struct.pack("<iii", 0, 0, 0) + struct.pack("<I", mtime)
    return data


class WsdlTest(unittest.TestCase):
    GEN = "single"

    def server(self, keys=None, jobs=None, start=True, wsdl="yes"):
        if keys is None:
            keys = [("ZMSERVER/SOAP/WSDL", wsdl), ("ZMSERVER/SOAP/WSDL/GEN", self.GEN)]
        s = vqserver.Server(port.PROGRAM, keys=list(keys))
        self.addCleanup(s.cleanup)
        self.ds = os.path.join(s.home, "var", "data_services")
        os.makedirs(self.ds, exist_ok=True)
        for name, text in (jobs or {}).items():
            self.job(name, text)
        if start:
            self.assertTrue(s.start(), s.log()[-3000:])
        return s

    def job(self, name, text):
        path = os.path.join(self.ds, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def service(self, s):
        return port.zeep_service(s.soap_port)[1]

    def fault(self, call, *args, **kw):
        with self.assertRaises(Fault) as f:
            call(*args, **kw)
        return f.exception.message

    def lines(self, s):
        return port.log_lines(s)

    def logged(self, s, pattern):
        return [m for m in (re.search(pattern, l) for l in self.lines(s)) if m]

    def wsdl_files(self):
        found = []
        for root, _, files in os.walk(self.ds):
            found += [os.path.relpath(os.path.join(root, f), self.ds) for f in files
                      if os.path.basename(root) == ".wsdl"]
        return sorted(found)


class GenerateSingle(WsdlTest):
    def test_one_file_and_its_file_after_a_restart(self):
        s = self.server(jobs={"sub/upper.ddf": UPPER, "plain.ddf": PLAIN})
        svc = self.service(s)
        r = svc.GenerateWsdl(jobFile=[obj("sub\\upper.ddf")])
        self.assertEqual(r.success, ["sub\\upper.ddf"])
        self.assertEqual(r.error, [])
        uid = self.logged(s, r"completed WSDL \((\w+)\)")[0].group(1)
        self.assertEqual(len(uid), 16)
        self.assertEqual(self.wsdl_files(), ["sub/.wsdl/upper.ddf.wsdl" + uid])
        # the listing of the cache
        self.assertEqual(svc.GetObjectList("DATASVCWSDL"), ["sub\\upper.ddf"])
        self.assertTrue(any("response contains 1 filename" in l for l in self.lines(s)))
        # the files come back at the next start, with the same uid
        s.stop()
        self.assertTrue(s.start(), s.log()[-3000:])
        self.assertIn("inserted WSDL (%s::sub\\upper.ddf)" % uid, self.lines(s))
        svc = self.service(s)
        self.assertEqual(svc.GetObjectList("DATASVCWSDL"), ["sub\\upper.ddf"])
        r = svc.GenerateWsdl(jobFile=[obj("sub\\upper.ddf")])
        self.assertEqual(r.success, ["sub\\upper.ddf"])
        self.assertTrue(any("WSDL is still valid" in l for l in self.lines(s)))
        self.assertEqual(len(self.logged(s, r"obtaining object interface")), 0)

    def test_refusals(self):
        s = self.server(jobs={"upper.ddf": UPPER, "plain.ddf": PLAIN})
        svc = self.service(s)
        cases = [
            (dict(jobFile=[obj("upper.ddf"), obj("plain.ddf")]), "Multi-job WSDL Generation Not Allowed"),
            (dict(jobDir=obj("")), "Multi-job WSDL Generation Not Allowed"),
            (dict(jobFile=[obj("upper.ddf")], jobDir=obj("")), "Invalid SOAP Request Contents"),
            (dict(), "Invalid SOAP Request Contents"),
            (dict(jobFile=[obj("upper.ddf", "TOLVERN")]), "Invalid SOAP Request Contents"),
            (dict(jobFile=[obj("upper.ddf", "REPOSOBJECT")]), "Invalid SOAP Request Contents"),
            (dict(jobDir=obj("", "TOLVERN")), "Invalid SOAP Request Contents"),
            (dict(jobDir=obj("", "PROFILE")), "Invalid SOAP Request Contents"),
            (dict(jobFile=[obj("..\\upper.ddf")]), "Invalid SOAP Request Contents"),
            (dict(jobDir=obj("a\\..\\..")), "Invalid SOAP Request Contents"),
            (dict(jobFile=[obj("")]), "Invalid SOAP Request Contents"),
        ]
        for kw, text in cases:
            with self.subTest(kw=kw):
                self.assertEqual(self.fault(svc.GenerateWsdl, **kw), text)
        lines = self.lines(s)
        for text in ("no file or dir name in request", "both file and dir names are in request",
                     "unsupported object type 1 for item 0", "unsupported object type 4 for item 0",
                     "unsupported object type 1 for dir", "unsupported object type 2 for dir",
                     "invalid file name in item 0: ..\\upper.ddf", "no file name is set for item 0",
                     "multi-job WSDL generation not allowed"):
            self.assertTrue(any(text in l for l in lines), text)
        self.assertEqual(self.wsdl_files(), [])

    def test_loaded_list_version_and_preload(self):
        s = self.server(jobs={"upper.ddf": UPPER})
        svc = self.service(s)
        self.assertEqual(self.fault(svc.GetLoadedObjectList, "TOLVERN"),
                         "Unsupported Object Type in SOAP Request")
        self.assertEqual(self.fault(svc.GetLoadedObjectList, "DSN"), "Invalid Object Type in SOAP Request")
        loaded = svc.GetLoadedObjectList("TOLVSERVICE")
        self.assertEqual(loaded.slotsLeft, 10)
        first = svc.ServerVersion("")
        time.sleep(1.1)
        second = svc.ServerVersion("")
        self.assertGreater(second.currentDateTime.unixTime, first.currentDateTime.unixTime)
        self.assertEqual(first.startupDateTime.unixTime, second.startupDateTime.unixTime)
        # an empty entry starts nothing
        nil = '<preloadSvc xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:nil="true"/>'
        for entries in (nil, '<preloadSvc><name>upper.ddf</name><count>1</count></preloadSvc>' + nil, ""):
            body = "<t:SendTolvernServicePreloadRequest>%s</t:SendTolvernServicePreloadRequest>" % entries
            status, _, answer = port.exchange(s.soap_port, port.request_bytes(body))
            self.assertEqual(status, 500, entries)
            self.assertIn("Invalid SOAP Request Contents", answer)
        lines = self.lines(s)
        self.assertTrue(any("preload item 0 is NULL" in l for l in lines))
        self.assertTrue(any("preload item 1 is NULL" in l for l in lines))
        self.assertTrue(any("no services are specified" in l for l in lines))
        self.assertEqual(svc.GetLoadedObjectList("TOLVSERVICE").slotsLeft, 10)
        # a valid list starts a worker with the service
        r = svc.GetTolvernServicePreload(preloadSvc=[{"name": "upper.ddf", "count": 1}])
        self.assertEqual((r.numberStarted, r.numberNotStarted), (1, 0))
        loaded = svc.GetLoadedObjectList("TOLVSERVICE")
        self.assertEqual(loaded.slotsLeft, 9)
        self.assertEqual([o.name for o in loaded.loadedObj], ["upper.ddf"])


class GenerateMultiple(WsdlTest):
    GEN = "multiple"

    def test_directory_with_a_broken_job(self):
        s = self.server(jobs={"d/a_b.ddf": UPPER, "d/a b.ddf": PLAIN, "d/deep/bad.ddf": BROKEN,
                              "other.ddf": PLAIN})
        os.makedirs(os.path.join(self.ds, "empty"))
        svc = self.service(s)
        r = svc.GenerateWsdl(jobDir=obj("\\d"))
        self.assertEqual(sorted(r.success), ["d\\a b.ddf", "d\\a_b.ddf"])
        self.assertEqual(len(r.error), 1)
        self.assertTrue(r.error[0].startswith("d\\deep\\bad.ddf :: "), r.error)
        self.assertTrue(any("found 3 files" in l for l in self.lines(s)))
        # the two names stay apart
        self.assertTrue(any("rid:" in l and "all files in dir:" in l for l in self.lines(s)))
        self.assertEqual(len([f for f in self.wsdl_files() if f.startswith("d/.wsdl/")]), 2)
        self.assertEqual(self.fault(svc.GenerateWsdl, jobDir=obj("empty")), "Object Not Found")
        self.assertEqual(self.fault(svc.GenerateWsdl, jobDir=obj("missing")), "Object Not Found")
        # two files at once are allowed here
        r = svc.GenerateWsdl(jobFile=[obj("other.ddf"), obj("nothere.ddf")])
        self.assertEqual(r.success, ["other.ddf"])
        self.assertEqual(r.error, ["nothere.ddf :: Object Not Found"])

    def test_many_jobs_in_one_directory(self):
        jobs = {"many/j%04d.ddf" % i: PLAIN for i in range(1000)}
        jobs["many/j0500.ddf"] = BROKEN
        s = self.server(jobs=jobs)
        svc = port.zeep_service(s.soap_port)[1]
        r = svc.GenerateWsdl(jobDir=obj("many"))
        self.assertEqual(len(r.success), 999)
        self.assertEqual([e.split(" :: ")[0] for e in r.error], ["many\\j0500.ddf"])
        self.assertEqual(svc.GetObjectList("DATASVCWSDL").__len__(), 999)


class Disabled(WsdlTest):
    def test_wsdl_off_answers_only_the_fault(self):
        s = self.server(jobs={"upper.ddf": UPPER}, wsdl="no")
        svc = self.service(s)
        self.assertEqual(self.fault(svc.GenerateWsdl, jobFile=[obj("upper.ddf")]), "WSDL Generation Disabled")
        self.assertEqual(self.fault(svc.GenerateWsdl), "WSDL Generation Disabled")
        lines = self.lines(s)
        self.assertTrue(any("job WSDL functionality is disabled" in l for l in lines))
        self.assertFalse(any("generating WSDL" in l or "no file or dir name" in l for l in lines))
        # the listing of an empty cache
        self.assertEqual(svc.GetObjectList("DATASVCWSDL"), [])
        self.assertTrue(any("response contains 0 filenames" in l for l in self.lines(s)))


class Secure(WsdlTest):
    def test_version_and_generation_of_a_logged_in_caller(self):
        s = port.PortTest.secure_server(self, extra=[("ZMSERVER/SOAP/WSDL", "yes"),
                                                     ("ZMSERVER/SOAP/WSDL/GEN", "single")])
        self.ds = os.path.join(s.home, "var", "data_services")
        self.job("upper.ddf", UPPER)
        admin = port.zeep_service(s.soap_port, "admin", "pw1")[1]
        self.assertTrue(admin.ServerVersion("").authSvrConn)
        bob = port.zeep_service(s.soap_port, "bob", "pw2")[1]
        r = bob.GenerateWsdl(jobFile=[obj("upper.ddf")])
        self.assertEqual(r.success, [])
        self.assertEqual(r.error, ["upper.ddf :: Access Denied"])
        self.assertEqual(admin.GenerateWsdl(jobFile=[obj("upper.ddf")]).success, ["upper.ddf"])


class FilesAtStart(WsdlTest):
    def test_files_of_the_jobs_directories(self):
        s = self.server(jobs={"upper.ddf": UPPER}, start=False)
        wsdl_dir = os.path.join(self.ds, ".wsdl")
        os.makedirs(wsdl_dir)
        with open(os.path.join(wsdl_dir, "upper.ddf.wsdlX"), "wb") as f:
            f.write(wsdl_file("upper.ddf", 0, "d", "0123456789abcdefX", 1))
        with open(os.path.join(wsdl_dir, "forged"), "wb") as f:
            f.write(wsdl_file("upper.ddf", 0, "d", "a/b", 1))
        with open(os.path.join(wsdl_dir, "zip"), "wb") as f:
            f.write(b"PK\3\4")
        self.assertTrue(s.start(), s.log()[-3000:])
        lines = self.lines(s)
        self.assertIn("inserted WSDL (0123456789abcdef::upper.ddf)", lines)
        self.assertIn("skipping unrecognized file: " + os.path.join(wsdl_dir, "forged"), lines)
        self.assertIn("skipping unrecognized file: " + os.path.join(wsdl_dir, "zip"), lines)
        self.assertIn("count of loaded WSDLs: 1", lines)
        s.stop()
        # another version stops the start
        with open(os.path.join(wsdl_dir, "v2"), "wb") as f:
            f.write(wsdl_file("upper.ddf", 0, "d", "U2", 1, version=2))
        self.assertFalse(s.start())
        self.assertIn("error -1 loading WSDL: " + os.path.join(wsdl_dir, "v2"), self.lines(s))


if __name__ == "__main__":
    port.PROGRAM, port.AUTHADM, port.WSDL_SOURCE, port.TESTDATA = sys.argv[1:5]
    del sys.argv[1:5]
    unittest.main()
