"""Object files, GET pages, per-service WSDLs and WSDL-typed calls of the
real program, driven by python3-zeep, curl and raw HTTP, each server on a
free 127.0.0.1 port from a temporary home.

Usage: wsdl_port_test.py <vqintgsvr> <vqauthadm> <vqxcini> <rtxv_wsdl.c> <testdata dir>
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
sys.path.insert(0, HERE)
import vqserver  # noqa: E402
import soap_port_test as port  # noqa: E402

UPPER = """description Upper-cases <&> names
input_field NAME 2 40
input_field AGE 2 5
output_field NAME_UP 2 40
output_field EMPTY 2 10
input_variable GREETING
input_variable TITLE
output_variable MSG = hello ${GREETING}
NAME_UP = upper NAME
"""

PROC = """#vqwfproc
description greets
input NAME
output GREETING = hello ${NAME}
"""


def curl(port_no, path, *args):
    """(status, headers text, body bytes) of a GET."""
    out = subprocess.run(["curl", "-s", "--path-as-is", "--max-time", "20", "-D", "-", "-o", "-", *args,
                          "http://127.0.0.1:%d%s" % (port_no, path)], capture_output=True)
    head, _, body = out.stdout.partition(b"\r\n\r\n")
    text = head.decode("latin-1")
    m = re.match(r"HTTP/1.1 (\d+)", text)
    return (int(m.group(1)) if m else 0), text, body


def raw_get(port_no, path, host):
    """A GET with the Host header as given (or none for None)."""
    lines = ["GET %s HTTP/1.1" % path]
    if host is not None:
        lines.append("Host: " + host)
    status, _, body = port.exchange(port_no, ("\r\n".join(lines) + "\r\n\r\n").encode())
    return status, body


def wait_for(predicate, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return False


class WsdlPortTest(port.PortTest):
    def home_server(self, keys=(), files=None, secure=False):
        if secure:
            s = self.secure_server(extra=list(keys))
        else:
            s = vqserver.Server(port.PROGRAM, keys=list(keys))
            self.addCleanup(s.cleanup)
        for rel, text in (files or {}).items():
            path = os.path.join(s.home, "var", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        if not secure:
            self.assertTrue(s.start(), s.log()[-3000:])
        return s


class GetPages(WsdlPortTest):
    def test_root_icon_and_server_wsdl(self):
        s = self.home_server()
        status, head, body = curl(s.soap_port, "/")
        self.assertEqual(status, 200)
        self.assertIn("Content-Type: text/html", head)
        page = body.decode()
        self.assertIn("<h4>Real-Time Service Types:</h4>", page)
        self.assertIn("<h4>REST API Contexts:</h4>", page)
        self.assertIn('<a href="http://127.0.0.1:%d/datasvc/"><b>/datasvc/</b></a>' % s.soap_port, page)
        self.assertIn("/OrvaneZenmarkBatchJob/rest</b></a></li></ul>\n</body>\n</html>", page)
        status, head, icon = curl(s.soap_port, "/favicon.ico")
        self.assertEqual(status, 200)
        self.assertIn("Content-Type: image/x-icon", head)
        reserved, kind, count = struct.unpack("<HHH", icon[:6])
        self.assertEqual((reserved, kind, count), (0, 1, 6))
        images = []
        for i in range(count):
            w, h, _, _, planes, bpp, size, offset = struct.unpack("<BBBBHHII", icon[6 + 16 * i:22 + 16 * i])
            header = struct.unpack("<IiiHH", icon[offset:offset + 16])
            self.assertEqual(header[:3], (40, w, 2 * h))
            self.assertLessEqual(offset + size, len(icon))
            images.append((w, bpp))
        self.assertEqual(sorted(images), [(16, 4), (16, 8), (16, 32), (32, 4), (32, 8), (32, 32)])
        for query in ("/?wsdl", "/?WsDl"):
            status, head, body = curl(s.soap_port, query)
            self.assertEqual(status, 200)
            self.assertIn("Content-Type: text/xml", head)
            self.assertIn(b'<SOAP:address location="http://127.0.0.1:%d"/>' % s.soap_port, body)
            self.assertNotIn(b"localhost:21036", body)
        status, body = raw_get(s.soap_port, "/?wsdl", "example.org:8080")
        self.assertIn('location="http://example.org:8080"', body)

    def test_host_headers_that_are_not_host_and_port(self):
        s = self.home_server()
        local = "http://%s:%d" % (os.uname().nodename, s.soap_port)
        for host, link in (("", local), ("a:b:c", local), ("<script>", local), ("host:99999", local),
                           ("[::1]:8080", "http://[::1]:8080"), (None, local)):
            status, body = raw_get(s.soap_port, "/", host)
            self.assertEqual(status, 200, host)
            self.assertIn('href="%s/datasvc/"' % link, body, host)
            self.assertNotIn("<script>", body)
        self.assertIn("WARN: unexpected request endpoint format: http://a:b:c/ (a:b:c/)", s.log())

    def test_unserved_paths(self):
        s = self.home_server(files={"data_services/orders.ddf": UPPER,
                                    "process_services/p.wf": PROC})
        for path in ("/datasvc", "/datasvc/orders.ddf", "/procsvc/x/datasvc/", "/nothing",
                     "/procsvc/..%2F?wsdl", "/procsvc/../?wsdl", "/%2e%2e/", "/datasvc/%00?wsdl",
                     "/datasvc/..%2F..%2F", "/datasvc/..%2F..%2Fprocess_services%2Fp.wf?wsdl",
                     "/datasvc/.wsdl/", "/datasvc/?wsdl"):
            status, _, body = curl(s.soap_port, path)
            self.assertEqual(status, 405, path)
            self.assertNotIn(b"List Of Services", body, path)
        # a path beyond the engine's buffer is refused before it is routed
        status, _, _ = curl(s.soap_port, "/datasvc/" + "a" * 4000 + "?wsdl")
        self.assertEqual(status, 414)

    def test_service_lists(self):
        files = {"data_services/top.ddf": UPPER, "data_services/a b/one.ddf": UPPER,
                 "data_services/a b/two.ddf": UPPER, "data_services/a b/deep/three.ddf": UPPER,
                 "data_services/.wsdl/hidden": "x", "data_services/sub/.acl/x.acl": "x",
                 "process_services/p.wf": PROC}
        s = self.home_server(files=files)
        os.makedirs(os.path.join(s.home, "var", "data_services", "empty"))
        status, head, body = curl(s.soap_port, "/datasvc/")
        self.assertEqual(status, 200)
        self.assertIn("Content-Type: text/html", head)
        page = body.decode()
        self.assertTrue(page.startswith("<html>\n<body>\n<h4>List Of Services:</h4>\n<ul>\n"), page)
        base = "http://127.0.0.1:%d/datasvc/" % s.soap_port
        self.assertEqual(page.count('<a href="%sa%%20b/"><b>a b/</b></a>' % base), 1, page)
        self.assertIn("  <li>top.ddf</li>\n", page)
        for absent in (".wsdl", ".acl", "sub", "empty"):
            self.assertNotIn(absent, page)
        status, _, body = curl(s.soap_port, "/datasvc/a%20b/")
        page = body.decode()
        self.assertIn("  <li>one.ddf</li>\n", page)
        self.assertIn('<a href="%sa%%20b/deep/"><b>deep/</b></a>' % base, page)
        status, _, body = curl(s.soap_port, "/procsvc/")
        self.assertIn("  <li>p.wf</li>\n", body.decode())
        self.assertIn("found 3 files in dir: %s/var/data_services/a b/" % s.home, s.log())

    def test_security_on(self):
        s = self.home_server(secure=True)
        for path in ("/", "/favicon.ico", "/?wsdl", "/datasvc/"):
            status, _, _ = curl(s.soap_port, path)
            self.assertEqual(status, 401, path)
            status, _, _ = curl(s.soap_port, path, "-u", "admin:pw1")
            self.assertEqual(status, 200, path)
        # bob may not list the services
        status, _, _ = curl(s.soap_port, "/datasvc/", "-u", "bob:pw2")
        self.assertEqual(status, 403)


class Objects(WsdlPortTest):
    def test_post_get_delete_through_zeep(self):
        from zeep.exceptions import Fault
        s = self.home_server()
        client, svc = port.zeep_service(s.soap_port)
        # zeep takes and gives hexBinary as its text
        data = bytes(range(256))
        for kind in ("TOLVSERVICE", "TOLVERN", "PROCSERVICE", "REPOS", "DSN", "DSNSAVECONN",
                     "MACROSFILE", "LOGFILE"):
            obj = {"objectName": "dir\\x_%s.bin" % kind, "objectType": kind}
            self.assertEqual(svc.PostObject(object=obj, data=data.hex()), "success")
            got = svc.GetObjFile(object=obj)
            self.assertEqual(bytes.fromhex(got.data), data, kind)
            self.assertEqual(svc.DeleteObject(job=obj), "success")
            with self.assertRaises(Fault) as f:
                svc.GetObjFile(object=obj)
            self.assertEqual(f.exception.message, "Object Not Found")
        obj = {"objectName": "same.ddf", "objectType": "TOLVSERVICE"}
        svc.PostObject(object=obj, data=b"one".hex())
        with self.assertRaises(Fault) as f:
            svc.PostObject(object=obj, data=b"two".hex())
        self.assertEqual(f.exception.message, "File Already Exists")
        self.assertEqual("".join(f.exception.detail.itertext()).strip(), "1")
        self.assertEqual(svc.PostObject(object=obj, data=b"two".hex(), replace=1), "success")
        self.assertEqual(bytes.fromhex(svc.GetObjFile(object=obj).data), b"two")
        for name, message in (("a\\.wsdl", "Failed To Create Object"), (".wsdl", "Failed To Create Object"),
                              ("..\\x", "Invalid Object Name"), ("n" * 4096, "Job Name Too Long")):
            with self.assertRaises(Fault) as f:
                svc.PostObject(object={"objectName": name, "objectType": "TOLVSERVICE"}, data="78")
            self.assertEqual(f.exception.message, message)
        with self.assertRaises(Fault) as f:
            svc.GetObjFile(object={"objectName": "p", "objectType": "PROFILE"})
        self.assertEqual(f.exception.message, "Unsupported Object Type in SOAP Request")


if __name__ == "__main__":
    port.PROGRAM, port.AUTHADM, port.XCINI, port.WSDL_SOURCE, port.TESTDATA = sys.argv[1:6]
    del sys.argv[1:6]
    unittest.main()
