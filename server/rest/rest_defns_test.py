"""The job-flow definition resources of the real program, driven by curl -i
and python3-requests, with real workers and job processes behind the job
WSDL cache: collections, definitions, HEAD, metadata with sample rows and
the access check of definition reads.

Usage: rest_defns_test.py <vqintgsvr> <vqauthadm> <testdata dir>
"""

import base64
import json
import os
import shutil
import sys
import unittest

import requests

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
sys.path.insert(0, HERE)
import vqserver  # noqa: E402
from rest_port_test import curl  # noqa: E402

PROGRAM = AUTHADM = TESTDATA = None
DATA = "/OrvaneZenmarkRTDataJob/rest"
PROC = "/OrvaneZenmarkRTProcessJob/rest"
BATCH = "/OrvaneZenmarkBatchJob/rest"
ERROR_TYPE = "application/vnd.orvane.error+json"
ADMIN = ("admin", "pw1")
BOB = ("bob", "pw2")
UPPER = "input_field NAME 2 40\noutput_field NAME_UP 2 40\nNAME_UP = upper NAME\n"


def fixture(name):
    with open(os.path.join(TESTDATA, "jobs", name)) as f:
        return f.read()


def b64(text):
    return base64.b64encode(text.encode()).decode()


class DefnTest(unittest.TestCase):
    def server(self, keys=(), secure=False):
        s = vqserver.Server(PROGRAM, keys=[])
        self.addCleanup(s.cleanup)
        extra = vqserver.make_accounts(AUTHADM, s.home) if secure else []
        s.write_config([("ZMSERVER/SOAP/LISTEN_PORT", str(vqserver.free_loopback_port()))]
                       + extra + list(keys))
        s.var = os.path.join(s.home, "var")
        for d in ("data_services", "process_services", "batch_jobs"):
            os.makedirs(os.path.join(s.var, d), exist_ok=True)
        self.assertTrue(s.start(), s.log()[-3000:])
        s.base = "http://127.0.0.1:%d" % s.soap_port
        return s

    def put(self, s, kind_dir, name, text):
        path = os.path.join(s.var, kind_dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def assertError(self, r, status, message, code=-1):
        self.assertEqual(r.status_code, status, r.text)
        self.assertEqual(r.headers["Content-Type"], ERROR_TYPE)
        body = r.json()
        self.assertEqual((body["httpStatusCode"], body["errorCode"]), (status, code))
        self.assertEqual(body.get("message"), message)
        return body


class Definitions(DefnTest):
    def test_collections_and_definitions_of_each_kind(self):
        s = self.server()
        self.put(s, "data_services", "upper.ddf", UPPER)
        self.put(s, "data_services", os.path.join("sub", "two.ddf"), UPPER)
        self.put(s, "batch_jobs", "hello.wf", fixture("logs_and_ends.wf"))
        self.put(s, "process_services", "flow.wf", fixture("logs_and_ends.wf"))
        for prefix, names, links, sixth in ((DATA, ["sub/two.ddf", "upper.ddf"], 8, "engines"),
                                            (BATCH, ["hello.wf"], 8, "jobs"),
                                            (PROC, ["flow.wf"], 7, "up")):
            status, headers, _ = curl(s.base + prefix + "/jobFlowDefns")
            self.assertEqual((status, headers["content-type"]), (200, "application/json"))
            doc = requests.get(s.base + prefix + "/jobFlowDefns").json()
            self.assertEqual(doc["count"], len(names))
            self.assertEqual(doc["accept"], "application/vnd.orvane.zenmark.jobflow.definition.summary+json")
            self.assertEqual([l["rel"] for l in doc["links"]], ["up", "self"])
            self.assertEqual(doc["links"][0]["href"], s.base + prefix + "/")
            self.assertEqual(sorted(i["name"] for i in doc["items"]), names)
            for item in doc["items"]:
                self.assertEqual([l["rel"] for l in item["links"]], ["self", "delete"])
                defn = requests.get(item["links"][0]["href"]).json()
                self.assertEqual(defn["name"], item["name"])
                self.assertEqual(defn["id"], item["id"])
                self.assertRegex(defn["modifiedTimeStamp"], r"^\d{8}T\d\d:\d\d:\d\d$")
                self.assertEqual(len(defn["links"]), links)
                self.assertEqual(defn["links"][6]["rel"], sixth)
                self.assertEqual(defn["links"][-1]["rel"], "up")
                self.assertEqual(defn["links"][-1]["href"], s.base + prefix + "/jobFlowDefns")
        upper = requests.get(s.base + DATA + "/jobFlowDefns/" + b64("upper.ddf")).json()
        self.assertEqual(upper["size"], len(UPPER))
        # the name form gives the same body as the id
        by_name = requests.get(s.base + DATA + "/jobFlowDefns?name=sub%5Ctwo.ddf")
        by_id = requests.get(s.base + DATA + "/jobFlowDefns/" + b64("sub\\two.ddf"))
        self.assertEqual(by_name.text, by_id.text)
        # HEAD: success without a body, 404 for a missing job
        status, _, body = curl(s.base + DATA + "/jobFlowDefns/" + b64("upper.ddf"), "-I")
        self.assertEqual((status, body), (200, ""))
        r = requests.head(s.base + DATA + "/jobFlowDefns/" + b64("gone.ddf"))
        self.assertEqual((r.status_code, r.text), (404, ""))
        r = requests.get(s.base + DATA + "/jobFlowDefns/" + b64("gone.ddf"))
        self.assertEqual(r.json()["message"], "Job Not Found")
        for bad in ("YQ", b64("../x.ddf"), b64("a") + "x"):
            r = requests.get(s.base + DATA + "/jobFlowDefns/" + bad)
            self.assertError(r, 404, "Invalid Job ID/Name")
        self.assertError(requests.get(s.base + DATA + "/jobFlowDefns?name="), 404, "Invalid Job ID/Name")

    def test_metadata_with_sample_rows(self):
        s = self.server()
        self.put(s, "batch_jobs", "params.wf", fixture("params.wf"))
        self.put(s, "data_services", "upper.ddf", UPPER)
        r = requests.get(s.base + BATCH + "/jobFlowDefns/" + b64("params.wf") + "/metadata")
        self.assertEqual(r.status_code, 200, r.text)
        doc = r.json()
        self.assertEqual(doc["description"], "Monthly sales by region")
        self.assertEqual([l["rel"] for l in doc["links"]], ["execute", "up", "self"])
        self.assertEqual(doc["links"][2]["href"], s.base + BATCH + "/jobFlowDefns/" + b64("params.wf") + "/metadata")
        self.assertEqual(doc["inputs"]["REGION"], "string")
        self.assertEqual(doc["inputs"]["MONTH"], "string")
        table = doc["inputs"]["CUSTOMERS"]
        self.assertEqual([c["type"] for c in table["metadata"]], ["integer", "string", "date"])
        self.assertIsInstance(table["metadata"][1]["maxChars"], int)
        self.assertNotIn("maxChars", table["metadata"][0])
        self.assertEqual(table["data"], [[1, "ample string", "2014-10-13"], [123, "nother string", "2014-12-31"]])
        self.assertEqual(doc["outputs"]["TOTAL"], "string")
        self.assertEqual(doc["outputs"]["SUMMARY"]["metadata"][2]["type"], "unknownType")
        self.assertEqual(doc["outputs"]["SUMMARY"]["data"][0][1], 2.2)
        # a data service's tables have no name
        r = requests.get(s.base + DATA + "/jobFlowDefns/" + b64("upper.ddf") + "/metadata")
        self.assertEqual(r.status_code, 200, r.text)
        self.assertIn("dataTable", r.json()["inputs"])
        self.assertEqual(r.json()["inputs"]["dataTable"]["metadata"][0]["name"], "NAME")
        # now in the cache: the collection and the definition show the description
        coll = requests.get(s.base + BATCH + "/jobFlowDefns").json()
        self.assertEqual(coll["items"][0]["description"], "Monthly sales by region")
        r = requests.get(s.base + BATCH + "/jobFlowDefns/" + b64("nope.wf") + "/metadata")
        self.assertEqual((r.status_code, r.json()["message"]), (404, "Job Not Found"))

    def test_max_chars_are_the_columns_lengths(self):
        # each kind's STRING columns give their length from the job file;
        # one without a length (negative) takes 65536 characters
        s = self.server()
        self.put(s, "batch_jobs", "params.wf", fixture("params.wf"))
        self.put(s, "process_services", "p.wf", "#vqwfproc\ninput_table T A:4:-1 B:4:7 C:2:5\n"
                                                "output_table O X:4:0\n")
        self.put(s, "data_services", "d.ddf", "input_field A 2 -1\ninput_field B 2 7\ninput_field C 1 5\n"
                                              "output_field X 2 0\nX = copy B\n")
        for kind, name, inputs, outputs in (
                (BATCH, "params.wf", ("CUSTOMERS", [None, 40, None]), ("SUMMARY", [20, None, None])),
                (PROC, "p.wf", ("T", [65536, 7, None]), ("O", [0])),
                (DATA, "d.ddf", ("dataTable", [65536, 7, None]), ("dataTable", [0]))):
            r = requests.get(s.base + kind + "/jobFlowDefns/" + b64(name) + "/metadata")
            self.assertEqual(r.status_code, 200, r.text)
            doc = r.json()
            for side, (table, want) in (("inputs", inputs), ("outputs", outputs)):
                got = [c.get("maxChars") for c in doc[side][table]["metadata"]]
                self.assertEqual(got, want, (name, side))

    def test_reads_are_checked_like_runs(self):
        s = self.server(secure=True)
        self.put(s, "batch_jobs", "hello.wf", fixture("logs_and_ends.wf"))
        url = s.base + BATCH + "/jobFlowDefns/" + b64("hello.wf")
        self.assertEqual(requests.get(url, auth=ADMIN).status_code, 200)
        self.assertError(requests.get(url, auth=BOB), 403, "Access Denied", 0)
        self.assertEqual(requests.head(url, auth=BOB).status_code, 403)
        self.assertError(requests.get(url + "/metadata", auth=BOB), 403, "Access Denied", 0)


TYPED = ("input_field NAME 2 40\ninput_field N 1 8\ninput_field D 3 10\ninput_field B 0 1\n"
         "output_field UP 2 40\noutput_field N2 1 8\noutput_field D2 3 10\noutput_field B2 0 1\n"
         "UP = upper NAME\nN2 = copy N\nD2 = copy D\nB2 = copy B\n"
         "input_variable V\noutput_variable OV = got ${V}\n")
RUN_TYPE = "application/vnd.orvane.zenmark.jobflow.metadata+json"


class Execution(DefnTest):
    def run_svc(self, s, prefix, name, body, content_type=RUN_TYPE):
        return requests.post(s.base + prefix + "/jobFlowDefns/" + b64(name), data=body,
                             headers={"Content-Type": content_type})

    def test_data_services_with_typed_results(self):
        s = self.server()
        self.put(s, "data_services", "typed.ddf", TYPED)
        self.put(s, "data_services", "fails.ddf", UPPER + "error the worker refuses\n")
        rows = [["john", 42, "2014-01-02", "yes"], [None, None, None, None]]
        r = self.run_svc(s, DATA, "typed.ddf", json.dumps({"inputs": {"V": "x", "dataTable": {"data": rows}}}))
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(r.headers["Content-Type"], "application/json")
        doc = r.json()
        path = DATA + "/jobFlowDefns/" + b64("typed.ddf")
        self.assertEqual([(l["rel"], l["uri"], l["href"]) for l in doc["links"]],
                         [("execute", path, s.base + path), ("up", path, s.base + path)])
        self.assertEqual(doc["outputs"]["OV"], "got x")
        table = doc["outputs"]["dataTable"]
        self.assertEqual([c["type"] for c in table["metadata"]], ["string", "integer", "date", "boolean"])
        self.assertEqual(table["data"][0], ["JOHN", 42, "2014-01-02", True])
        # the worker gives empty texts for the null cells: no integer, and
        # the empty text is false
        self.assertEqual(table["data"][1], ["", None, "", False])
        # an empty body runs without inputs
        r = self.run_svc(s, DATA, "typed.ddf", "")
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(r.json()["outputs"]["dataTable"]["data"], [])
        # refused inputs, another content type
        r = self.run_svc(s, DATA, "typed.ddf", '{"inputs":{"V":42}}')
        body = self.assertError(r, 500, "Failed To Process Input Data")
        self.assertEqual(body["details"], "Invalid JSON Document")
        r = self.run_svc(s, DATA, "typed.ddf", '{"inputs":{"dataTable":{"data":[["a",1,"d"]]}}}')
        self.assertError(r, 500, "Failed To Process Input Data")
        r = self.run_svc(s, DATA, "typed.ddf", '{"inputs":{"dataTable":{"data":[[42,1,"d",0]]}}}')
        self.assertEqual(r.json()["outputs"]["dataTable"]["data"][0][0], "42")
        r = self.run_svc(s, DATA, "typed.ddf", "{}", "application/json")
        self.assertError(r, 400, "Invalid REST URL")
        # a failure of the run itself is a JSON error body, not a SOAP fault
        r = self.run_svc(s, DATA, "fails.ddf", "")
        self.assertEqual(r.headers["Content-Type"], ERROR_TYPE, r.text)
        self.assertNotIn("Envelope", r.text)
        self.assertGreaterEqual(r.status_code, 400)

    def test_process_services(self):
        s = self.server()
        self.put(s, "process_services", "flow.wf", fixture("logs_and_ends.wf"))
        r = self.run_svc(s, PROC, "flow.wf", json.dumps({"inputs": {"NAME": "proc"}}))
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(r.json()["outputs"], {"GREETING": "hello proc"})


class Files(DefnTest):
    def test_create_replace_content_and_delete(self):
        s = self.server()
        content = fixture("logs_and_ends.wf")
        url = s.base + BATCH + "/jobFlowDefns"
        r = requests.post(url, json={"name": "made.wf", "content": b64(content)})
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(r.json()["id"], b64("made.wf"))
        self.assertEqual(r.json()["links"][0]["href"], url + "/" + b64("made.wf"))
        with open(os.path.join(s.var, "batch_jobs", "made.wf"), "rb") as f:
            self.assertEqual(f.read(), content.encode())
        status, headers, _ = curl(url + "/" + b64("made.wf") + "/content")
        self.assertEqual((status, headers["content-type"]), (200, "application/xml"))
        r = requests.post(url, json={"name": "made.wf", "content": b64(content)})
        body = self.assertError(r, 409, "Failed To Create Job Flow", 409)
        self.assertEqual(body["details"], "File Already Exists")
        for doc in ({"name": "x.wf", "content": 5}, {"name": 5, "content": "YQ=="}, [1],
                    {"name": "x.wf", "content": ""}, {"name": "x.wf", "content": "@@"}):
            r = requests.post(url, json=doc)
            self.assertError(r, 500, "Failed To Process JobFlow", 500)
        self.assertIn("missing job content", s.log())
        self.assertError(requests.post(url, data=""), 400, "Request Body Is Empty", 400)
        # the execution content type on DEFNS itself is a create too
        r = requests.post(url, data=json.dumps({"name": "other.wf", "content": b64(content)}),
                          headers={"Content-Type": RUN_TYPE})
        self.assertEqual((r.status_code, r.json()["name"]), (200, "other.wf"))
        r = requests.put(url + "/" + b64("made.wf") + "/content", data=b"#vqwfproc\nlog replaced\n")
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(r.json()["size"], len(b"#vqwfproc\nlog replaced\n"))
        self.assertEqual(requests.get(url + "/" + b64("made.wf") + "/content").content,
                         b"#vqwfproc\nlog replaced\n")
        r = requests.delete(url + "/" + b64("made.wf"))
        self.assertEqual((r.status_code, r.text), (204, ""))
        self.assertFalse(os.path.exists(os.path.join(s.var, "batch_jobs", "made.wf")))


if __name__ == "__main__":
    PROGRAM, AUTHADM, TESTDATA = sys.argv[1:4]
    os.environ["TZ"] = "UTC"
    del sys.argv[1:4]
    unittest.main()
