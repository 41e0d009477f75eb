"""What the REST interface of the real program takes from careless and
hostile clients: CSRF tokens good for their own user only, links that no
request header can redirect, definitions stored as given, client errors
answered 4xx, request bodies read as RFC 8259 JSON and nothing more, paths
decoded once with no zero byte, and no path of the server's machine in an
answer. Driven by python3-requests and raw HTTP, each server on a free
127.0.0.1 port from a temporary home; every wait is bounded.

Usage: rest_strict_test.py <vqintgsvr> <vqauthadm> <testdata dir>
"""

import base64
import os
import shutil
import socket
import sys
import tempfile
import time
import unittest

import requests

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
import vqserver  # noqa: E402

PROGRAM = AUTHADM = TESTDATA = None
P = "/OrvaneZenmarkBatchJob/rest"
DEFNS = P + "/jobFlowDefns"
ERROR_TYPE = "application/vnd.orvane.error+json"
RUN_TYPE = "application/vnd.orvane.zenmark.jobflow.metadata+json"
ADMIN = ("admin", "pw1")
BOB = ("bob", "pw2")
WAIT = 60.0


def b64(data):
    return base64.b64encode(data if isinstance(data, bytes) else data.encode()).decode()


def raw_status(port, data, seconds=10.0):
    """Sends raw bytes on a new connection: the status of the answer."""
    with socket.create_connection(("127.0.0.1", port), timeout=seconds) as c:
        try:
            c.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass
        got = b""
        try:
            while b"\r\n" not in got:
                chunk = c.recv(4096)
                if not chunk:
                    break
                got += chunk
        except (socket.timeout, ConnectionResetError):
            pass
    return int(got.split(b" ")[1]) if got.startswith(b"HTTP/1.1 ") else 0


class StrictTest(unittest.TestCase):
    def server(self, keys=(), secure=False):
        s = vqserver.test_server(self, PROGRAM, keys, AUTHADM if secure else None,
                                 jobs=[("logs_and_ends.wf", "greeting.wf")], testdata=TESTDATA)
        return s

    def assertError(self, r, status, message, code=-1):
        self.assertEqual(r.status_code, status, r.text)
        self.assertEqual(r.headers["Content-Type"], ERROR_TYPE)
        body = r.json()
        self.assertEqual((body["httpStatusCode"], body["errorCode"]), (status, code), body)
        self.assertEqual(body.get("message"), message)
        return body

    def runs(self, s):
        r = requests.get(s.base + P + "/jobs", timeout=30)
        self.assertEqual(r.status_code, 200, r.text)
        return r.json()["items"]

    def wait_ended(self, s, jobid):
        end = time.monotonic() + WAIT
        while time.monotonic() < end:
            item = requests.get(s.base + P + "/jobs/" + b64(jobid), timeout=30).json()["items"][0]
            if item["state"] not in ("queued", "running"):
                return item["state"]
            time.sleep(0.05)
        self.fail("run %s never ended" % jobid)


class Tokens(StrictTest):
    def test_a_token_serves_only_the_user_it_was_given_to(self):
        s = self.server([("ZMSERVER/REST/CSRF_PROTECTION", "yes")], secure=True)
        tokens = {}
        for who in (ADMIN, BOB):
            r = requests.get(s.base + P, auth=who, timeout=30)
            self.assertEqual(r.status_code, 200, r.text)
            tokens[who[0]] = r.headers["ETag"]
        for user, token, status in ((ADMIN, "admin", 200), (BOB, "bob", 200), (ADMIN, "bob", 401),
                                    (BOB, "admin", 401)):
            r = requests.get(s.base + P + "/serverInfo", auth=user, headers={"eTag": tokens[token]}, timeout=30)
            self.assertEqual(r.status_code, status, (user[0], token, r.text))
        # a write with another user's token is refused as well
        r = requests.delete(s.base + DEFNS + "/" + b64("greeting.wf"), auth=ADMIN,
                            headers={"eTag": tokens["bob"]}, timeout=30)
        self.assertError(r, 401, "Failed To Authenticate")
        self.assertTrue(os.path.exists(os.path.join(s.batch, "greeting.wf")))


class Links(StrictTest):
    def test_links_name_this_server_whatever_the_request_says(self):
        s = self.server()
        for headers in ({"Location": "javascript:alert(1)//"}, {"Location": "http://evil.example/x"},
                        {"Host": "evil.example", "Location": "http://evil.example"}):
            with self.subTest(headers=headers):
                doc = requests.get(s.base + DEFNS, headers=headers, timeout=30).json()
                hrefs = [l["href"] for l in doc["links"]] + [l["href"] for i in doc["items"] for l in i["links"]]
                self.assertTrue(hrefs)
                for href in hrefs:
                    self.assertTrue(href.startswith(s.base + P), href)


class Definitions(StrictTest):
    def test_a_created_definition_holds_the_bytes_given_and_runs(self):
        s = self.server()
        with open(os.path.join(TESTDATA, "jobs", "logs_and_ends.wf"), "rb") as f:
            content = f.read()
        r = requests.post(s.base + DEFNS, json={"name": "made.wf", "content": b64(content)}, timeout=30)
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(r.json()["size"], len(content))
        with open(os.path.join(s.batch, "made.wf"), "rb") as f:
            self.assertEqual(f.read(), content)
        self.assertEqual(requests.get(s.base + DEFNS + "/" + b64("made.wf") + "/content", timeout=30).content,
                         content)
        r = requests.post(s.base + DEFNS + "/" + b64("made.wf"), data='{"inputs": {"NAME": "made"}}',
                          headers={"Content-Type": RUN_TYPE}, timeout=30)
        self.assertEqual(r.status_code, 200, r.text)
        jobid = base64.b64decode(r.json()["items"][0]["id"]).decode()
        self.assertEqual(self.wait_ended(s, jobid), "completed")
        log = requests.get(s.base + P + "/jobs/" + b64(jobid) + "/log", timeout=30).text
        self.assertIn("hello made", log)


class ClientErrors(StrictTest):
    def test_client_errors_are_answered_4xx(self):
        s = self.server()
        # a job id that is no job id of this server
        for method, tail, message in (("GET", "", "Invalid Job ID"), ("GET", "/log", "Invalid Job ID"),
                                      ("PUT", "/state?value=cancel", "Invalid Job ID"),
                                      ("DELETE", "", "Invalid Job ID/Name")):
            for text in ("xyz", "1:x:admin", "99999999999:1:admin", ":1:admin"):
                r = requests.request(method, s.base + P + "/jobs/" + b64(text) + tail, timeout=30)
                self.assertError(r, 404, message)
        # a replace through a link out of the store
        outside = tempfile.mkdtemp(prefix="vqoutside-")
        self.addCleanup(shutil.rmtree, outside, True)
        secret = os.path.join(outside, "secret.wf")
        with open(secret, "w") as f:
            f.write("#vqwfproc\nlog outside\n")
        os.symlink(secret, os.path.join(s.batch, "link.wf"))
        os.symlink(outside, os.path.join(s.batch, "sub"))
        for name in ("link.wf", "sub/new.wf"):
            r = requests.put(s.base + DEFNS + "/" + b64(name) + "/content", data=b"#vqwfproc\nlog replaced\n",
                             timeout=30)
            self.assertError(r, 403, "Failed To Create Job Flow", 403)
        r = requests.post(s.base + DEFNS, json={"name": "sub/made.wf", "content": b64("#vqwfproc\n")}, timeout=30)
        self.assertError(r, 403, "Failed To Create Job Flow", 403)
        with open(secret) as f:
            self.assertEqual(f.read(), "#vqwfproc\nlog outside\n")
        self.assertEqual(os.listdir(outside), ["secret.wf"])

    def test_a_body_past_the_message_limit_gets_413(self):
        s = self.server()
        # announced: refused at the head, before any of it is read
        head = ("POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                "Content-Length: %d\r\n\r\n" % (DEFNS, 100 * 1024 * 1024)).encode()
        start = time.monotonic()
        self.assertEqual(raw_status(s.soap_port, head + b'{"name": "big.wf", "content": "'), 413)
        self.assertLess(time.monotonic() - start, 5)
        # in chunks: refused once the limit (64 MiB) is passed, here by a
        # little, so that the client has sent nearly all when the answer comes
        chunk = b"A" * (1024 * 1024)

        def chunks():
            yield b'{"name": "big.wf", "content": "'
            for _ in range(64):
                yield chunk
            yield b"A" * 4096 + b'"}'
        r = requests.post(s.base + DEFNS, data=chunks(), headers={"Content-Type": "application/json"}, timeout=60)
        self.assertError(r, 413, "Failed To Receive JobFlow", 45)
        self.assertFalse(os.path.exists(os.path.join(s.batch, "big.wf")))
        # the port goes on serving
        self.assertEqual(requests.get(s.base + DEFNS, timeout=30).status_code, 200)


class Json(StrictTest):
    # documents that break RFC 8259 in one place each; all else is a
    # usable create document
    REJECT = [
        '{"name": "%s", "content": "%s",}', '{"name": "%s", /* c */ "content": "%s"}',
        '{"name": "%s", "content": "%s"} // c', '{"name": "%s", "content": "%s", "n": 01}',
        '{"name": "%s", "content": "%s", "n": -01}', '{"name": "%s", "content": "%s", "n": +1}',
        '{"name": "%s", "content": "%s", "n": .2e-3}', '{"name": "%s", "content": "%s", "n": [-]}',
        '{"name": "%s", "content": "%s", "n": 1.}', '{"name": "%s", "content": "%s", "n": 1.e1}',
        '{"name": "%s", "content": "%s", "x": "a\tb"}', '{"name": "%s", "content": "%s", "x": "a\nb"}',
        "{'name': '%s', 'content': '%s'}", '{"name": "%s", "content": "%s", "n": NaN}',
        '{"name": "%s", "content": "%s", "n": Infinity}', '{"name": "%s", "content": "%s", "n": 0x1}',
        '{"name": "%s", "content": "%s"} x', '{"name": "%s", "content": "%s", "n": [1,,2]}',
        '{"name": "%s", "content": "%s", "x": "\\a"}', '{name: "%s", "content": "%s"}',
        '{"name": "%s", "content": "%s", "n": [1,]}', '{"name": "%s", "content": "%s"}}',
    ]
    # documents that RFC 8259 allows, each in a way a lenient reader is
    # not needed for
    ACCEPT = [
        '\ufeff{"name": "%s", "content": "%s"}', '\t{\r\n"name"\n:\t"%s" ,\r"content":"%s"}\n',
        '{"name": "%s", "content": "%s", "n": [-0, 1E+2, 0.5e-3, -237462374673276894279832749832423479823246327846]}',
        '{"name": "%s", "content": "%s", "x": "\\u00e9\\ud834\\udd1e\\/\\b\\f\\n\\r\\t\\"\\\\"}',
        '{"name": "first.wf", "name": "%s", "content": "%s"}',
        '{"name": "%s", "content": "%s", "n": [[], {}, null, true, false, ""], "": 0}',
        '{"name": "%s", "content": "%s", "n": ' + "[" * 200 + "]" * 200 + "}",
    ]

    def test_create_documents_are_read_as_rfc_8259_json(self):
        s = self.server()
        content = b64("#vqwfproc\nlog made\n")
        for i, form in enumerate(self.REJECT):
            name = "r%d.wf" % i
            r = requests.post(s.base + DEFNS, data=(form % (name, content)).encode(),
                              headers={"Content-Type": "application/json"}, timeout=30)
            self.assertError(r, 500, "Failed To Process JobFlow", 500)
            self.assertFalse(os.path.exists(os.path.join(s.batch, name)), form)
        for i, form in enumerate(self.ACCEPT):
            name = "a%d.wf" % i
            r = requests.post(s.base + DEFNS, data=(form % (name, content)).encode(),
                              headers={"Content-Type": "application/json"}, timeout=30)
            self.assertEqual(r.status_code, 200, (form, r.text))
            self.assertTrue(os.path.exists(os.path.join(s.batch, name)), form)
        self.assertFalse(os.path.exists(os.path.join(s.batch, "first.wf")))

    def test_run_documents_are_read_as_rfc_8259_json(self):
        s = self.server()
        url = s.base + DEFNS + "/" + b64("greeting.wf")
        for doc in ('{"inputs": {"NAME": "x"},}', '{"inputs": {"NAME": "x"}} // c', '{"inputs": {"NAME": "a\tb"}}',
                    '{"inputs": {"NAME": "x"}, "n": 01}', '{"inputs": {"NAME": "x",}}', "{'inputs': {}}"):
            r = requests.post(url, data=doc, headers={"Content-Type": RUN_TYPE}, timeout=30)
            body = self.assertError(r, 500, "Failed To Process Input Data")
            self.assertTrue(body["details"].startswith("Syntax error at byte "), body)
        self.assertEqual(self.runs(s), [])
        r = requests.post(url, data='{"inputs": {"NAME": "x"}}', headers={"Content-Type": RUN_TYPE}, timeout=30)
        self.assertEqual(r.status_code, 200, r.text)


class Paths(StrictTest):
    def test_a_decoded_zero_byte_is_refused(self):
        s = self.server()
        for path in (DEFNS + "/%00abc", DEFNS + "?name=greeting.wf%00x", DEFNS + "/" + b64("greeting.wf") + "%00",
                     P + "/jobs?name=greeting.wf%00x"):
            with self.subTest(path=path):
                self.assertError(requests.get(s.base + path, timeout=30), 400, "Invalid REST URL")
        self.assertEqual(requests.get(s.base + DEFNS + "?name=greeting.wf", timeout=30).status_code, 200)

    def test_an_id_is_the_same_raw_and_percent_encoded(self):
        s = self.server()
        with open(os.path.join(TESTDATA, "jobs", "logs_and_ends.wf"), "rb") as f:
            content = f.read()
        # their ids hold '/' and '+'
        for name, special in (("a\u00ff.wf", "/"), ("a~~.wf", "+")):
            with open(os.path.join(s.batch, name).encode(), "wb") as f:
                f.write(content)
            ident = b64(name)
            self.assertIn(special, ident)
            encoded = ident.replace("/", "%2F").replace("+", "%2B").replace("=", "%3D")
            for tail in ("", "/metadata", "/content"):
                with self.subTest(name=name, tail=tail):
                    raw = requests.get(s.base + DEFNS + "/" + ident + tail, timeout=30)
                    self.assertEqual(raw.status_code, 200, raw.text)
                    got = requests.get(s.base + DEFNS + "/" + encoded + tail, timeout=30)
                    self.assertEqual(got.status_code, 200, got.text)
                    self.assertEqual(got.content, raw.content)
            doc = requests.get(s.base + DEFNS + "/" + encoded, timeout=30).json()
            self.assertEqual(doc["links"][0]["href"], s.base + DEFNS + "/" + ident)
            self.assertEqual(doc["links"][-1]["href"], s.base + DEFNS)
            # decoded once: "%25" is the '%' of the id, which no id holds
            twice = ident.replace("/", "%252F").replace("+", "%252B")
            self.assertError(requests.get(s.base + DEFNS + "/" + twice, timeout=30), 404, "Invalid Job ID/Name")
        # a name in a query is decoded the same way
        r = requests.get(s.base + DEFNS + "?name=a%7E%7E.wf", timeout=30)
        self.assertEqual(r.status_code, 200, r.text)
        self.assertEqual(r.json()["id"], b64("a~~.wf"))


class Disclosure(StrictTest):
    def test_no_answer_names_a_path_of_the_servers_machine(self):
        s = self.server(secure=True)
        info = {who[0]: requests.get(s.base + P + "/serverInfo", auth=who, timeout=30).json()
                for who in (ADMIN, BOB)}
        self.assertEqual(info["bob"]["authenticationConnection"], "")
        self.assertIn(os.path.join(s.home, "etc", "authsvc"), info["admin"]["authenticationConnection"])
        # a job file that cannot be loaded is named by its name in the store
        with open(os.path.join(s.batch, "broken.wf"), "w") as f:
            f.write("#vqwfproc\nfrobnicate now\n")
        r = requests.post(s.base + DEFNS + "/" + b64("broken.wf"), data="{}", auth=ADMIN,
                          headers={"Content-Type": RUN_TYPE}, timeout=30)
        body = self.assertError(r, 500, "Job Flow Cannot Be Loaded")
        self.assertIn("broken.wf", body["details"])
        self.assertNotIn(s.home, r.text)


if __name__ == "__main__":
    PROGRAM, AUTHADM, TESTDATA = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main()
