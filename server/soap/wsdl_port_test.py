"""Object files, GET pages, per-service WSDLs and WSDL-typed calls of the
real program, driven by python3-zeep, curl and raw HTTP, each server on a
free 127.0.0.1 port from a temporary home.

Usage: wsdl_port_test.py <vqintgsvr> <vqauthadm> <vqxcini> <rtxv_wsdl.c> <testdata dir>
"""

import os
import re
import struct
import subprocess
import sys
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

PROC_TABLE = """#vqwfproc
description takes a table
input REGION
input_table CUSTOMERS ID:2:10 NAME:4:40
output TOTAL = 42 in ${REGION}
log_settings
"""

WSDL_KEYS = [("ZMSERVER/SOAP/WSDL", "yes"), ("ZMSERVER/SOAP/WSDL/GEN", "single"),
             ("ZMSERVER/SOAP/WSDL/GEN_ON_GET", "yes")]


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


def wsdl_file(name, kind, description, uid, mtime, inputs=()):
    """The bytes of a job WSDL file without tables or outputs."""
    def text(value):
        return value.encode() + b"\0"
    data = b"VQ" + struct.pack("<I", 1) + text(name) + struct.pack("<i", kind)
    data += text(description) + text(uid) + struct.pack("<i", len(inputs))
    data += b"".join(text(i) for i in inputs)
    return data + struct.pack("<iii", 0, 0, 0) + struct.pack("<I", mtime)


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
                           ("[::1]:8080", "http://[::1]:8080")):
            status, body = raw_get(s.soap_port, "/", host)
            self.assertEqual(status, 200, host)
            self.assertIn('href="%s/datasvc/"' % link, body, host)
            self.assertNotIn("<script>", body)
        # no Host header: refused in HTTP/1.1, the local name in HTTP/1.0
        self.assertEqual(raw_get(s.soap_port, "/", None)[0], 400)
        status, _, body = port.exchange(s.soap_port, b"GET / HTTP/1.0\r\n\r\n")
        self.assertEqual(status, 200)
        self.assertIn('href="%s/datasvc/"' % local, body)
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
        # a directory that leads out of the store through a link is not served
        outside = os.path.join(s.home, "outside")
        os.makedirs(outside)
        with open(os.path.join(outside, "secret.ddf"), "w") as f:
            f.write(UPPER)
        os.symlink(outside, os.path.join(s.home, "var", "data_services", "link"))
        for path in ("/datasvc/link/", "/datasvc/link/secret.ddf?wsdl"):
            status, _, body = curl(s.soap_port, path)
            self.assertEqual(status, 405, path)
            self.assertNotIn(b"secret", body, path)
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

    def test_post_with_wsdl_generation(self):
        from zeep.exceptions import Fault
        s = self.home_server(keys=WSDL_KEYS)
        _, svc = port.zeep_service(s.soap_port)
        obj = {"objectName": "sub\\orders", "objectType": "TOLVSERVICE"}
        self.assertEqual(svc.PostObject(object=obj, data=UPPER.encode().hex(), genWsdl=1), "success")
        wsdl_dir = os.path.join(s.home, "var", "data_services", "sub", ".wsdl")
        self.assertEqual(len([f for f in os.listdir(wsdl_dir) if f.startswith("orders.wsdl")]), 1)
        # the WSDL text as an object file
        text = bytes.fromhex(svc.GetObjFile(object={"objectName": "sub/orders", "objectType": "DATASVCWSDL"}).data)
        self.assertTrue(text.startswith(b'<?xml version="1.0"?>\n<definitions name="ZMService"'), text[:80])
        self.assertIn(b"datasvc_sub_orders_in", text)
        # a job whose interface cannot be fetched leaves no object behind
        broken = {"objectName": "broken", "objectType": "TOLVSERVICE"}
        with self.assertRaises(Fault):
            svc.PostObject(object=broken, data=b"no_such_directive at all\n".hex(), genWsdl=1)
        self.assertFalse(os.path.exists(os.path.join(s.home, "var", "data_services", "broken")))
        self.assertIn("failed to generate WSDL; deleting job", s.log())
        # deleting the service takes its WSDL file and directory with it
        self.assertEqual(svc.DeleteObject(job=obj), "success")
        self.assertFalse(os.path.exists(os.path.join(s.home, "var", "data_services", "sub")))



class TypedCalls(WsdlPortTest):
    def wsdl_url(self, s, path):
        return "http://127.0.0.1:%d%s" % (s.soap_port, path)

    def typed_post(self, s, body):
        return port.exchange(s.soap_port, port.request_bytes(body))

    def test_data_service_through_its_own_wsdl(self):
        import zeep
        from lxml import etree
        from zeep.exceptions import Fault
        s = self.home_server(keys=WSDL_KEYS, files={"data_services/sub/orders": UPPER})
        status, head, first = curl(s.soap_port, "/sub/../datasvc/sub/orders?wsdl")
        self.assertEqual(status, 405)
        status, head, first = curl(s.soap_port, "/datasvc/sub/orders?wsdl")
        self.assertEqual(status, 200, first)
        self.assertIn("Content-Type: text/xml", head)
        _, _, again = curl(s.soap_port, "/datasvc/sub%2Forders?wsdl")
        self.assertEqual(first, again)
        doc = etree.fromstring(first)
        wsdl = "{http://schemas.xmlsoap.org/wsdl/}"
        soap = "{http://schemas.xmlsoap.org/wsdl/soap/}"
        self.assertEqual(doc.get("name"), "ZMService")
        self.assertEqual(doc.find(wsdl + "portType").get("name"), "ZenmarkServicePortType")
        self.assertEqual(doc.find(wsdl + "binding").get("name"), "ZenmarkService")
        self.assertEqual(doc.find(wsdl + "service").get("name"), "ZMService")
        docs = doc.find(wsdl + "portType").find(wsdl + "operation").find(wsdl + "documentation")
        self.assertEqual(docs.text, "Upper-cases <&> names")
        action = doc.find(wsdl + "binding").find(wsdl + "operation").find(soap + "operation").get("soapAction")
        self.assertRegex(action, r"^sub\\orders\*1\*[0-9a-f]{1,16}$")
        address = doc.find(wsdl + "service").find(wsdl + "port").find(soap + "address").get("location")
        self.assertEqual(address, "http://127.0.0.1:%d" % s.soap_port)

        client = zeep.Client(self.wsdl_url(s, "/datasvc/sub/orders?wsdl"))
        r = client.service.datasvc_sub_orders_in(
            table_={"row": [{"NAME": "abc", "AGE": "3"}, {"NAME": "x y", "AGE": "4"}]}, TITLE="Dr")
        self.assertEqual([row.NAME_UP for row in r.table_.row], ["ABC", "X Y"])
        # GREETING was not sent: the service got a null variable
        self.assertEqual(r.MSG, "hello ")
        self.assertTrue(any("Run Svc From WSDL" in l for l in port.log_lines(s)))

        # the job file's time changes: the call is refused
        job = os.path.join(s.home, "var", "data_services", "sub", "orders")
        st = os.stat(job)
        os.utime(job, (st.st_atime, st.st_mtime + 10))
        with self.assertRaises(Fault) as f:
            client.service.datasvc_sub_orders_in(table_={"row": [{"NAME": "a", "AGE": "1"}]})
        self.assertEqual(f.exception.message, "Job Has Changed")
        self.assertTrue(any("mod.time changed for job sub\\orders" in l for l in port.log_lines(s)))
        os.remove(job)
        with self.assertRaises(Fault) as f:
            client.service.datasvc_sub_orders_in(table_={"row": [{"NAME": "a", "AGE": "1"}]})
        self.assertEqual(f.exception.message, "Job Not Found")
        status, _, body = curl(s.soap_port, "/datasvc/sub/orders?wsdl")
        self.assertIn(b"Job Not Found", body)

    def test_ignored_mtime_and_moved_outputs(self):
        import zeep
        keys = WSDL_KEYS + [("ZMSERVER/SOAP/WSDL/RUN_IGNORE_MTIME", "yes")]
        s = self.home_server(keys=keys, files={"data_services/orders": UPPER})
        client = zeep.Client(self.wsdl_url(s, "/datasvc/orders?wsdl"))
        # the outputs move: the job now returns EMPTY before NAME_UP
        job = os.path.join(s.home, "var", "data_services", "orders")
        with open(job, "w") as f:
            f.write(UPPER.replace("output_field NAME_UP 2 40\noutput_field EMPTY 2 10\n",
                                  "output_field EMPTY 2 10\noutput_field NAME_UP 2 40\n"))
        st = os.stat(job)
        os.utime(job, (st.st_atime, st.st_mtime + 10))
        r = client.service.datasvc_orders_in(table_={"row": [{"NAME": "abc", "AGE": "3"}]},
                                            GREETING="you")
        self.assertEqual(r.MSG, "hello you")
        # the row comes back without values (zeep reads the empty row as None)
        self.assertEqual(len(r.table_.row), 1)
        self.assertTrue(all(row is None or (row.NAME_UP, row.EMPTY) == (None, None)
                            for row in r.table_.row))

    def test_negative_field_length(self):
        # a STRING field without a length: the worker takes the job and the
        # WSDL bounds the column at 65536 characters
        import zeep
        job = "input_field sneg 2 -1\ninput_field sten 2 10\noutput_field OUT 2 -5\nOUT = upper sneg\n"
        s = self.home_server(keys=WSDL_KEYS, files={"data_services/sub/orders": job})
        status, _, body = curl(s.soap_port, "/datasvc/sub/orders?wsdl")
        self.assertEqual(status, 200, body)
        text = body.decode()
        for table, column, length in (("in", "sneg", 65536), ("in", "sten", 10), ("out", "OUT", 65536)):
            row = text[text.index('<complexType name="row__%s">' % table):]
            element = row[row.index('<element name="%s">' % column):]
            element = element[:element.index("</element>")]
            self.assertIn('<maxLength value="%d"/>' % length, element, column)
        client = zeep.Client(self.wsdl_url(s, "/datasvc/sub/orders?wsdl"))
        rows = client.service.datasvc_sub_orders_in(table_={"row": [{"sneg": "abc" * 100, "sten": "x"}]})
        self.assertEqual([row.OUT for row in rows], ["ABC" * 100])

    def test_get_faults_are_soap_1_1_faults(self):
        keys = [("ZMSERVER/SOAP/WSDL", "yes"), ("ZMSERVER/SOAP/WSDL/GEN", "single")]
        s = self.home_server(keys=keys, files={"data_services/orders2": UPPER})
        gone = os.path.join(s.home, "var", "data_services", "gone")
        cases = [("/datasvc/orders2?wsdl", "SOAP-ENV:Client", "WSDL Not Found"),
                 ("/datasvc/gone?wsdl", "SOAP-ENV:Client", "Job Not Found"),
                 ("/datasvc/orders2/", "SOAP-ENV:Server", "Internal Error")]
        # a service whose WSDL was made and whose job is gone since
        with open(gone, "w") as f:
            f.write(UPPER)
        _, svc = port.zeep_service(s.soap_port)
        svc.GenerateWsdl(jobFile=[{"objectName": "gone", "objectType": "TOLVSERVICE"}])
        os.remove(gone)
        # and a file asked for as a directory cannot be listed
        for path, code, text in cases:
            status, _, body = curl(s.soap_port, path)
            self.assertEqual(status, 500, path)
            self.assertIn(b"<faultcode>%s</faultcode>" % code.encode(), body, path)
            self.assertIn(b"<faultstring>%s</faultstring>" % text.encode(), body, path)
            self.assertIn(b'xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"', body, path)

    def test_without_generation_on_get(self):
        keys = [("ZMSERVER/SOAP/WSDL", "yes"), ("ZMSERVER/SOAP/WSDL/GEN", "single")]
        s = self.home_server(keys=keys, files={"data_services/orders": UPPER})
        status, _, body = curl(s.soap_port, "/datasvc/orders?wsdl")
        self.assertEqual(status, 500)
        self.assertIn(b"WSDL Not Found", body)
        # the list page shows the file without a link, until it has a WSDL
        _, _, page = curl(s.soap_port, "/datasvc/")
        self.assertIn(b"  <li>orders</li>\n", page)
        client, svc = port.zeep_service(s.soap_port)
        svc.GenerateWsdl(jobFile=[{"objectName": "orders", "objectType": "TOLVSERVICE"}])
        _, _, page = curl(s.soap_port, "/datasvc/")
        self.assertIn(b'<a href="http://127.0.0.1:%d/datasvc/orders?wsdl">orders</a> '
                      b"Upper-cases &lt;&amp;&gt; names</li>" % s.soap_port, page)
        status, _, _ = curl(s.soap_port, "/datasvc/orders?wsdl")
        self.assertEqual(status, 200)

    def test_process_services_and_batch_jobs(self):
        import zeep
        from zeep.exceptions import Fault
        files = {"process_services/greet.wf": PROC, "process_services/tables.wf": PROC_TABLE}
        s = vqserver.Server(port.PROGRAM, keys=WSDL_KEYS)
        self.addCleanup(s.cleanup)
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(s.home, "var", rel)), exist_ok=True)
            with open(os.path.join(s.home, "var", rel), "w") as f:
                f.write(text)
        # a batch job's entry, as its file loads at start
        batch = os.path.join(s.home, "var", "batch_jobs")
        os.makedirs(os.path.join(batch, ".wsdl"))
        with open(os.path.join(batch, "batch.wf"), "w") as f:
            f.write(PROC)
        with open(os.path.join(batch, ".wsdl", "batch.wf.wsdlB1"), "wb") as f:
            f.write(wsdl_file("batch.wf", 1, "batch", "B1", int(os.stat(os.path.join(batch, "batch.wf")).st_mtime),
                              inputs=("NAME",)))
        self.assertTrue(s.start(), s.log()[-3000:])
        client = zeep.Client(self.wsdl_url(s, "/procsvc/greet.wf?wsdl"))
        # one output: zeep gives its value alone
        self.assertEqual(client.service["procsvc_greet.wf_in"](NAME="ann"), "hello ann")
        # input tables reach the job with their rows, columns matched by name
        tables = zeep.Client(self.wsdl_url(s, "/procsvc/tables.wf?wsdl"))
        self.assertEqual(tables.service["procsvc_tables.wf_in"](
            REGION="n", table_CUSTOMERS={"row": [{"ID": "1", "NAME": "a"}, {"ID": "2", "NAME": "b c"}]}),
            "42 in n")
        self.assertFalse(any("out of memory" in l for l in port.log_lines(s)))
        logged = ""
        for root, _, names in os.walk(os.path.join(s.home, "var")):
            for name in names:
                with open(os.path.join(root, name), "rb") as f:
                    logged += f.read().decode("utf-8", "replace")
        self.assertIn("table CUSTOMERS row 1: 1 | a\n", logged)
        self.assertIn("table CUSTOMERS row 2: 2 | b c\n", logged)
        # a batch job's entry takes the process-service road, where it is not found
        status, _, body = self.typed_post(s, "<t:procsvc_batch.wf_in><NAME>x</NAME></t:procsvc_batch.wf_in>")
        self.assertIn("Object Not Found", body)
        self.assertTrue(any("proc service: batch.wf" in l for l in port.log_lines(s)))

if __name__ == "__main__":
    port.PROGRAM, port.AUTHADM, port.XCINI, port.WSDL_SOURCE, port.TESTDATA = sys.argv[1:6]
    del sys.argv[1:6]
    unittest.main()
