"""The REST interface of the real program, driven by curl -i and
python3-requests, each server on a free 127.0.0.1 port from a temporary
home: prefixes, the router's errors, CSRF tokens, root documents, apiMeta,
serverInfo and the engines.

Usage: rest_port_test.py <vqintgsvr> <vqauthadm>
"""

import base64
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import requests

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
import vqserver  # noqa: E402

PROGRAM = AUTHADM = None
DATA = "/OrvaneZenmarkRTDataJob/rest"
PROC = "/OrvaneZenmarkRTProcessJob/rest"
BATCH = "/OrvaneZenmarkBatchJob/rest"
COLLECTION = "application/vnd.orvane.collection+json"
ERROR_TYPE = "application/vnd.orvane.error+json"
COMMON_TYPES = [
    "application/vnd.orvane.zenmark.jobflow.content+xml",
    "application/vnd.orvane.zenmark.jobflow+json",
    "application/vnd.orvane.zenmark.jobflow.definition.summary+json",
    "application/vnd.orvane.zenmark.jobflow.definition+json",
    "application/vnd.orvane.zenmark.jobflow.metadata+json",
]
ADMIN = ("admin", "pw1")
BOB = ("bob", "pw2")


def b64(text):
    return base64.b64encode(text.encode()).decode()


def curl(url, *args):
    """curl -i: (status, headers lower-cased, body)."""
    out = subprocess.run(["curl", "-s", "-i", "--max-time", "10"] + list(args) + [url],
                         capture_output=True, text=True)
    head, _, body = out.stdout.replace("\r\n", "\n").partition("\n\n")
    lines = head.split("\n")
    status = int(lines[0].split(" ")[1]) if lines and lines[0] else 0
    headers = {}
    for l in lines[1:]:
        k, _, v = l.partition(":")
        headers[k.strip().lower()] = v.strip()
    return status, headers, body


def raw_members(body):
    """The member names of a styled JSON object's first level, in text order."""
    return re.findall(r'(?m)^   "([^"]+)" :', body)


class RestTest(unittest.TestCase):
    def server(self, keys=(), secure=False, program=None):
        s = vqserver.Server(program or PROGRAM, keys=[])
        self.addCleanup(s.cleanup)
        extra = vqserver.make_accounts(AUTHADM, s.home) if secure else []
        s.write_config([("ZMSERVER/SOAP/LISTEN_PORT", str(s.soap_port or vqserver.free_loopback_port()))]
                       + extra + list(keys))
        self.assertTrue(s.start(), s.log()[-3000:])
        s.base = "http://127.0.0.1:%d" % s.soap_port
        return s

    def assertError(self, response, status, message, code=-1):
        self.assertEqual(response.status_code, status, response.text)
        self.assertEqual(response.headers["Content-Type"], ERROR_TYPE)
        body = response.json()
        self.assertEqual(body["version"], 1)
        self.assertEqual(body["errorCode"], code)
        self.assertEqual(body["httpStatusCode"], status)
        if message is None:
            self.assertNotIn("message", body)
        else:
            self.assertEqual(body["message"], message)
        return body


class Prefixes(RestTest):
    def test_prefixes_and_trailing_slashes(self):
        s = self.server()
        for prefix, links in ((DATA, 5), (PROC, 3), (BATCH, 9)):
            for path in (prefix, prefix + "/"):
                status, headers, body = curl(s.base + path)
                self.assertEqual(status, 200, path)
                self.assertEqual(headers["content-type"], "application/json")
                doc = json.loads(body)
                self.assertEqual(len(doc["links"]), links)
                self.assertEqual(doc["links"][0]["href"], s.base + prefix + "/jobFlowDefns")
        # a letter behind the prefix: no REST request (the GET pages refuse it)
        status, headers, _ = curl(s.base + BATCH + "X")
        self.assertNotEqual(status, 200)
        self.assertNotEqual(headers.get("content-type"), ERROR_TYPE)
        # trailing slashes leave path and endpoint before links are built
        doc = requests.get(s.base + PROC + "/serverInfo///").json()
        self.assertEqual(doc["links"][1]["href"], s.base + PROC + "/serverInfo")
        doc = requests.get(s.base + DATA + "/engines//").json()
        self.assertEqual(doc["links"][0]["href"], s.base + DATA + "/engines")
        self.assertEqual(doc["links"][0]["uri"], "/engines")
        # "//" behind the prefix is the root path with its slash
        self.assertEqual(requests.get(s.base + BATCH + "//").status_code, 400)

    def test_rest_switched_off(self):
        s = self.server([("ZMSERVER/REST", "no")])
        status, headers, body = curl(s.base + DATA + "/serverInfo")
        self.assertEqual(status, 501)
        self.assertNotEqual(headers.get("content-type"), ERROR_TYPE)
        self.assertNotIn('"httpStatusCode"', body)
        self.assertIn("REST API disabled: " + DATA + "/serverInfo", s.log())


class Errors(RestTest):
    def test_router_errors(self):
        s = self.server()
        for method in ("DELETE", "PUT", "HEAD"):
            r = requests.request(method, s.base + "/other/path")
            self.assertEqual(r.status_code, 400)
            if method != "HEAD":
                self.assertError(r, 400, "Invalid HTTP/REST URL")
        for method, path in (("GET", DATA + "/nothing"), ("POST", DATA + "/jobFlowDefnsX"),
                             ("PUT", BATCH + "/engines"), ("DELETE", PROC + "/engines"),
                             ("GET", DATA + "/engines/abc"), ("GET", DATA + "/engines/onCompletion"),
                             ("GET", BATCH + "/x/apiMeta"), ("GET", BATCH + "/engines"),
                             ("GET", PROC + "/engines"), ("DELETE", DATA + "/engines/onCompletion")):
            r = requests.request(method, s.base + path)
            self.assertError(r, 400, "Invalid REST URL")
        self.assertIn("invalid REST URL: %s%s/nothing" % (s.base, DATA), s.log())
        # HEAD answers carry no body: the next answer on the connection is whole
        with requests.Session() as session:
            for path, status in (("/other", 400), (DATA + "/jobFlowDefns/YQ==", 404)):
                self.assertEqual(session.head(s.base + path).status_code, status)
                self.assertEqual(session.get(s.base + DATA + "/serverInfo").status_code, 200)
        self.assertEqual(curl(s.base + "/other", "-I")[2], "")
        # a method none of the five: 400 without a body
        status, headers, body = curl(s.base + DATA + "/serverInfo", "-X", "OPTIONS")
        self.assertEqual(status, 400)
        self.assertEqual(body, "")
        # %2F in an id is decoded before the routes look at it; behind the
        # prefix itself it makes no REST request
        r = requests.get(s.base + DATA + "/jobFlowDefns/YcO%2FLmRkZg==/engines")
        self.assertIn(r.status_code, (200, 404))
        self.assertIn(DATA + "/jobFlowDefns/YcO/LmRkZg==/engines", s.log())
        self.assertNotEqual(requests.get(s.base + PROC + "%2FserverInfo").status_code, 200)

    def test_authentication(self):
        s = self.server(secure=True)
        r = requests.get(s.base + DATA + "/serverInfo")
        body = self.assertError(r, 401, "Failed To Authenticate")
        self.assertEqual(sorted(body), ["errorCode", "httpStatusCode", "message", "version"])
        r = requests.get(s.base + DATA + "/serverInfo", auth=("admin", "wrong"))
        self.assertError(r, 401, "Failed To Authenticate")
        r = requests.get(s.base + DATA + "/serverInfo", auth=ADMIN)
        self.assertEqual(r.status_code, 200)
        # the batch kind's unload is for administrators
        r = requests.delete(s.base + BATCH + "/engines", auth=BOB)
        self.assertError(r, 403, "Failed To Delete Engines", 403)
        r = requests.delete(s.base + BATCH + "/engines", auth=ADMIN)
        self.assertEqual(r.status_code, 204)
        self.assertEqual(r.text, "")

    def test_success_bodies_are_sorted(self):
        s = self.server()
        status, headers, body = curl(s.base + DATA + "/serverInfo")
        self.assertEqual(headers["content-type"], "application/json")
        names = raw_members(body)
        self.assertEqual(names, sorted(names))


class Csrf(RestTest):
    def test_tokens(self):
        s = self.server([("ZMSERVER/REST/CSRF_PROTECTION", "yes")], secure=True)
        # every route but a root GET needs a token, even with credentials
        for method, path in (("GET", DATA + "/serverInfo"), ("GET", PROC + "/apiMeta"),
                             ("DELETE", BATCH + "/engines"), ("HEAD", DATA + "/jobFlowDefns/YQ=="),
                             ("GET", DATA + "/engines")):
            r = requests.request(method, s.base + path, auth=ADMIN)
            self.assertEqual(r.status_code, 401, path)
            if method != "HEAD":
                self.assertError(r, 401, "Failed To Authenticate")
        tokens = set()
        for prefix in (DATA, PROC, BATCH):
            status, headers, _ = curl(s.base + prefix, "-u", "admin:pw1")
            self.assertEqual(status, 200)
            self.assertRegex(headers["etag"], r"^[0-9A-F]{40}$")
            tokens.add(headers["etag"])
        self.assertEqual(len(tokens), 3)
        # one token serves any number of requests, on any connection
        token = tokens.pop()
        session = requests.Session()
        self.addCleanup(session.close)
        session.auth = ADMIN
        for path in (DATA + "/serverInfo", PROC + "/apiMeta", DATA + "/engines", DATA + "/serverInfo"):
            self.assertEqual(session.get(s.base + path, headers={"eTag": token}).status_code, 200)
        self.assertEqual(requests.get(s.base + DATA + "/serverInfo", auth=ADMIN,
                                      headers={"eTag": token}).status_code, 200)
        for bad in (token.lower(), token[:39], token + "0"):
            self.assertEqual(session.get(s.base + DATA + "/serverInfo",
                                         headers={"eTag": bad}).status_code, 401)

    def test_token_time_out(self):
        s = self.server([("ZMSERVER/REST/CSRF_PROTECTION", "yes"), ("ZMSERVER/REST/CSRF_TIMEOUT", "2")],
                        secure=True)
        token = requests.get(s.base + DATA, auth=ADMIN).headers["ETag"]
        # the server stamped the token no later than the second its answer arrived in,
        # however long the handshake and the request took
        made = int(time.time())
        # at created + time-out (or later) it is refused; the server reads the
        # kernel's coarse clock, which may lag this one by a few milliseconds
        while time.time() < made + 2 + 0.05:
            time.sleep(0.02)
        r = requests.get(s.base + DATA + "/serverInfo", auth=ADMIN, headers={"eTag": token})
        self.assertError(r, 401, "Failed To Authenticate")


class RootAndMeta(RestTest):
    def test_root_documents(self):
        s = self.server()
        rels = {
            DATA: ["jobFlowDefns", "create", "serverInfo", "engines", "enginesByName"],
            PROC: ["jobFlowDefns", "create", "serverInfo"],
            BATCH: ["jobFlowDefns", "create", "jobs", "jobsByName", "jobsByUser", "jobsByState",
                    "deleteJobsByState", "serverInfo", "delete"],
        }
        for prefix, want in rels.items():
            doc = requests.get(s.base + prefix + "/").json()
            self.assertEqual(doc["version"], 1)
            self.assertEqual(doc["accept"], "application/vnd.orvane.link+json")
            self.assertEqual([l["rel"] for l in doc["links"]], want)
            for l in doc["links"]:
                self.assertEqual(l["href"], s.base + prefix + l["uri"])
        doc = requests.get(s.base + DATA).json()
        self.assertEqual(doc["links"][4]["uri"], "/engines?name={URL-encoded-name}")
        self.assertEqual(doc["links"][1]["type"], "application/vnd.orvane.zenmark.jobflow+json")
        doc = requests.get(s.base + BATCH).json()
        self.assertEqual(doc["links"][6]["method"], "DELETE")
        self.assertNotIn("type", doc["links"][6])
        self.assertEqual(doc["links"][5]["href"], s.base + BATCH + "/jobs?state={jobState}")
        self.assertIn("finished processing request", s.log())

    def test_api_meta(self):
        s = self.server()
        for prefix, extras, sixth in ((DATA, ["engines"], "application/vnd.orvane.zenmark.engine+json"),
                                      (PROC, [], None),
                                      (BATCH, ["engines", "jobs"],
                                       "application/vnd.orvane.zenmark.job.status+json")):
            doc = requests.get(s.base + prefix + "/apiMeta").json()
            types = COMMON_TYPES + ([sixth] if sixth else [])
            self.assertEqual(doc["apiVersion"], 1)
            self.assertEqual(doc["resources"], ["jobFlowDefns", "serverInfo"] + extras)
            self.assertEqual(doc["mediaTypeNames"], types)
            self.assertEqual([m["name"] for m in doc["mediaTypes"]], types)
            for m in doc["mediaTypes"]:
                self.assertEqual(m["docUrl"], s.base + prefix + "/apiMeta/doc")
                self.assertEqual((m["version"], m["deprecated"]), (1, False))
            props = requests.get(s.base + prefix + "/apiMeta/versions").json()["properties"]
            self.assertEqual(len(props), 6 if prefix == PROC else 7)
            self.assertEqual(props[0], {"name": "version", "value": "1"})
            self.assertEqual([p["name"] for p in props[1:]], types)
            props = requests.get(s.base + prefix + "/apiMeta/version").json()["properties"]
            self.assertEqual(props, [{"name": "version", "value": "1"}])
            info = requests.get(s.base + prefix + "/apiMeta/properties").json()
            self.assertIn("fullVersion", info)
            self.assertEqual(info["links"][1]["href"], s.base + prefix + "/serverInfo")
            self.assertEqual(info["links"][0]["href"], s.base + prefix + "/")
            page = requests.get(s.base + prefix + "/apiMeta/doc")
            self.assertEqual(page.status_code, 200)
            self.assertIn("text/html", page.headers["Content-Type"])
            self.assertIn("<html>", page.text)

    def test_missing_documentation(self):
        # a program directory without the documentation pages beside it
        tmp = tempfile.mkdtemp(prefix="vqrest-")
        self.addCleanup(shutil.rmtree, tmp, True)
        bin_dir = os.path.join(tmp, "bin")
        os.makedirs(bin_dir)
        shutil.copy(PROGRAM, bin_dir)
        s = self.server(program=os.path.join(bin_dir, os.path.basename(PROGRAM)))
        r = requests.get(s.base + BATCH + "/apiMeta/doc")
        self.assertError(r, 404, "Documentation Not Found")
        self.assertIn("from stat on", s.log())

    def test_server_info(self):
        s = self.server()
        status, headers, body = curl(s.base + DATA + "/serverInfo")
        doc = json.loads(body)
        self.assertEqual(sorted(doc), sorted([
            "version", "links", "fullVersion", "majorVersion", "minorVersion", "buildNumber",
            "fullProductVersion", "majorProductVersion", "minorProductVersion", "productRevision",
            "authenticationConnection", "databaseVersion", "libraryVersion", "repositoryInfo",
            "serverStartupDate", "serverCurrentDate", "minutesFromGmt"]))
        self.assertEqual(doc["authenticationConnection"], "")
        for key in ("serverStartupDate", "serverCurrentDate"):
            self.assertRegex(doc[key], r"^\d{8}T\d\d:\d\d:\d\d$")
        self.assertEqual(doc["links"][0], {"href": s.base + DATA + "/", "rel": "up", "uri": "/",
                                           "method": "GET", "type": COLLECTION})
        self.assertIsInstance(doc["libraryVersion"], list)


class Engines(RestTest):
    def test_engine_collection_without_workers(self):
        s = self.server()
        doc = requests.get(s.base + DATA + "/engines").json()
        self.assertEqual(doc["count"], 0)
        self.assertEqual(doc["unusedEngines"], 10)
        self.assertEqual(doc["accept"], "application/vnd.orvane.zenmark.engine+json")
        self.assertEqual([l["rel"] for l in doc["links"]], ["self", "up"])
        self.assertEqual(doc["links"][1]["href"], s.base + DATA)
        for path in ("/engines/0", "/engines/99999999999", "/engines/3", "/engines?name=a%2Fb.ddf"):
            r = requests.get(s.base + DATA + path)
            self.assertEqual(r.status_code, 200, path)
            self.assertEqual(r.json()["count"], 0)
        r = requests.get(s.base + DATA + "/engines?name=x")
        self.assertEqual(r.json()["links"][0]["uri"], "/engines?name=x")
        # the engines of one definition
        r = requests.get(s.base + DATA + "/jobFlowDefns/%s/engines" % b64("job.ddf"))
        doc = r.json()
        self.assertEqual(doc["links"][1]["href"], s.base + DATA + "/")
        for bad in (b64("../x.ddf"), "YWJj=", b64("job.ddf") + "x", "%2F%2F%2F%2F"):
            r = requests.get(s.base + DATA + "/jobFlowDefns/%s/engines" % bad)
            self.assertError(r, 404, "Invalid Job ID/Name")

    def test_unloading_without_workers(self):
        s = self.server()
        for method, path in (("DELETE", "/engines"), ("DELETE", "/engines/3"),
                             ("PUT", "/engines/onCompletion"), ("DELETE", "/engines/" + b64("a.ddf"))):
            r = requests.request(method, s.base + DATA + path)
            self.assertError(r, 404, "Failed To Delete Engines", 404)
        r = requests.delete(s.base + DATA + "/engines/" + b64("../a.ddf"))
        self.assertError(r, 404, "Invalid Job ID/Name")


if __name__ == "__main__":
    PROGRAM, AUTHADM = sys.argv[1:3]
    del sys.argv[1:3]
    unittest.main()
