"""How the real program reads each request on its port: where a request ends
on a kept-alive connection (a body's tail, ambiguous or malformed headers,
chunks, pipelined requests), the bounds of a head and the rules of its Host
header and target, the SOAP requests that CSRF protection refuses as
cross-site, the text it carries (UTF-8 both ways, names that cannot be
kept, zero characters in XML and JSON) and the credentials each request
brings. Raw HTTP on sockets and python3-requests, each server
on a free 127.0.0.1 port from a temporary home; every wait is bounded.

Usage: soap_requests_test.py <vqintgsvr> <vqauthadm> <vqxcini> <rtxv_wsdl.c> <testdata dir>
"""

import base64
import json
import os
import re
import socket
import subprocess
import sys
import threading
import time
import unittest
import xml.etree.ElementTree as ET

import requests

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
sys.path.insert(0, HERE)
import vqserver  # noqa: E402
import soap_port_test as port  # noqa: E402
from soap_port_test import (LIST_BODY, answers_of, connect, envelope, exchange, log_lines,  # noqa: E402
                            object_request, read_response, request_bytes, wait_log)

PROGRAM = AUTHADM = TESTDATA = None
BATCH = "/OrvaneZenmarkBatchJob/rest"
RUN_TYPE = "application/vnd.orvane.zenmark.jobflow.metadata+json"
VERSION_BODY = "<t:GetServerVersionRequest></t:GetServerVersionRequest>"


def b64(text):
    return base64.b64encode(text.encode()).decode()


def http(method, path, headers=(), body=b""):
    lines = ["%s %s HTTP/1.1" % (method, path), "Host: 127.0.0.1"] + list(headers)
    if body:
        lines.append("Content-Length: %d" % len(body))
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + body


def read_all(sock, seconds=3.0):
    """What the server sends until it closes or seconds pass quietly."""
    sock.settimeout(seconds)
    data = b""
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
    except (socket.timeout, ConnectionResetError):
        pass
    return data


def closes(sock, seconds=10.0):
    """True when the server closes the connection within seconds."""
    sock.settimeout(seconds)
    try:
        while sock.recv(65536):
            pass
        return True
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


class RequestTest(unittest.TestCase):
    def server(self, keys=(), secure=False):
        return vqserver.test_server(self, PROGRAM, keys, AUTHADM if secure else None,
                                    jobs=[("logs_and_ends.wf", "hello.wf")], testdata=TESTDATA)


class Framing(RequestTest):
    def test_what_a_body_holds_is_never_read_as_a_request(self):
        s = self.server()
        hidden = http("GET", BATCH + "/apiMeta")
        version = envelope(VERSION_BODY).encode()
        chunked_version = b"%x\r\n%s\r\n%x\r\n%s\r\n0\r\n\r\n" % (len(version), version, len(hidden), hidden)
        cases = [
            # (label, head and first bytes, the body's rest sent 50 ms later)
            ("tail after the envelope",
             http("POST", "/", ["Content-Type: text/xml"], version + hidden)[:-len(hidden)], hidden),
            ("tail in the same packet", http("POST", "/", ["Content-Type: text/xml"], version + hidden), b""),
            ("body of a GET", http("GET", BATCH + "/serverInfo", body=hidden)[:-len(hidden)], hidden),
            ("body of a REST POST", http("POST", BATCH + "/jobFlowDefns", ["Content-Type: application/json"],
                                         b'{"name": 1}' + hidden)[:-len(hidden)], hidden),
            ("chunk after the envelope", http("POST", "/", ["Content-Type: text/xml",
                                                             "Transfer-Encoding: chunked"]) + chunked_version, b""),
        ]
        for label, first, rest in cases:
            with connect(s.soap_port) as c:
                c.sendall(first)
                time.sleep(0.05)
                c.sendall(rest)
                data = read_all(c, 2.0)
                self.assertEqual(len(re.findall(rb"HTTP/1\.1 \d\d\d", data)), 1, (label, data[:600]))
        self.assertFalse(any("apiMeta" in l for l in log_lines(s)), log_lines(s))
        # the connection serves its next request after the body's rest
        with connect(s.soap_port) as c:
            c.sendall(cases[0][1])
            time.sleep(0.05)
            c.sendall(hidden + request_bytes(LIST_BODY))
            got = answers_of(c, ["POST", "POST"])
            self.assertEqual([a[0] for a in got], [200, 200], got)
            self.assertIn("GetServerVersionResponse", got[0][2])
            self.assertIn("GetObjectListResponse", got[1][2])

    def test_ambiguous_headers_are_refused(self):
        s = self.server(secure=True)
        auth = "Authorization: Basic " + b64("admin:pw1")
        body = envelope(LIST_BODY).encode()
        cases = [
            (["Content-Length: %d" % len(body), "Content-Length: 5"], 400),
            (["Content-Length: %d" % len(body), "Content-Length: %d" % len(body)], 200),
            (["Content-Length: %d" % len(body), "Transfer-Encoding: chunked"], 400),
            (["Content-Length : %d" % len(body)], 400),
            (["Content-Length: %d" % len(body), "X-Space\t: x"], 400),
            (["Content-Length: %d" % len(body), "X-No-Colon"], 400),
            (["Content-Length: %d" % len(body), "X-Folded: a", " b"], 400),
            (["Content-Length: %d" % len(body), "Transfer-Encoding: xchunked"], 501),
            (["Transfer-Encoding: gzip, chunked"], 501),
            (["Content-Length: %d" % len(body), "Authorization: Basic " + b64("bob:pw2")], 400),
        ]
        for headers, status in cases:
            data = body
            if any(h.startswith("Transfer-Encoding: gzip") for h in headers):
                data = b"%x\r\n%s\r\n0\r\n\r\n" % (len(body), body)
            raw = ("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n%s\r\n%s\r\n\r\n"
                   % (auth, "\r\n".join(headers))).encode() + data
            with connect(s.soap_port) as c:
                c.sendall(raw)
                got, head, answer = read_response(c)
                self.assertEqual(got, status, (headers, answer[:300]))
                if status != 200:
                    self.assertIn("Connection: close", head)
                    self.assertTrue(closes(c), headers)
        # a refused request reached no operation
        self.assertEqual(sum("request:  Get Objects List" in l for l in log_lines(s)), 1, log_lines(s))

    def test_pipelined_requests_are_answered_in_order(self):
        s = self.server()
        requests_ = [
            ("GET", http("GET", BATCH + "/serverInfo")),
            ("HEAD", http("HEAD", BATCH + "/jobFlowDefns/" + b64("hello.wf"))),
            ("DELETE", http("DELETE", BATCH + "/jobs/" + b64("1:2:nobody"))),
            ("POST", request_bytes(LIST_BODY)),
            ("HEAD", http("HEAD", "/not-rest")),
            ("GET", http("GET", "/?wsdl")),
        ]
        alone = []
        for method, raw in requests_:
            with connect(s.soap_port) as c:
                c.sendall(raw)
                alone.append(answers_of(c, [method])[0][0])
        for methods in (["GET"] * 3, ["HEAD"] * 3, ["DELETE"] * 3, None):
            chosen = [r for r in requests_ if methods is None or r[0] == methods[0]]
            if methods is not None:
                chosen = chosen[:1] * 3
            with connect(s.soap_port) as c:
                start = time.monotonic()
                c.sendall(b"".join(raw for _, raw in chosen))
                got = answers_of(c, [m for m, _ in chosen])
                self.assertLess(time.monotonic() - start, 3.0)
            want = [alone[requests_.index(r)] for r in chosen]
            self.assertEqual([a[0] for a in got], want, got)

    def test_malformed_request_lines_and_chunks_get_400_at_once(self):
        # fewer threads than bad clients: none of them may hold one
        s = self.server([("ZMSERVER/THREADS/COUNT_MAX", "4"), ("ZMSERVER/SOAP/CONNS_PER_CLIENT", "0")])
        json_head = http("POST", BATCH + "/jobFlowDefns", ["Content-Type: application/json",
                                                            "Transfer-Encoding: chunked"])
        soap_head = http("POST", "/", ["Content-Type: text/xml", "Transfer-Encoding: chunked"])
        # (request, status): a REST handler that failed to read its body
        # answers 500 with the reading's code, 400
        cases = [
            (b"GET /\r\n\r\n", 400),
            (b"GET / FTP/1.1\r\nHost: x\r\n\r\n", 400),
            (b"GET / HTTP/1.1 more\r\nHost: x\r\n\r\n", 400),
            (b"GET / HTTP/3.0\r\nHost: x\r\n\r\n", 505),
            (json_head + b"2\r\n{}xxxx\r\n0\r\n\r\n", 500),
            (json_head + b"zz\r\n{}\r\n0\r\n\r\n", 500),
            (soap_head + b"3\r\n<a>\n", 400),
            (soap_head + b"ffffffffffffffffff\r\n<", 400),
        ]
        results = [None] * (len(cases) * 2)

        def one(i):
            with connect(s.soap_port) as c:
                start = time.monotonic()
                c.sendall(cases[i % len(cases)][0])
                status, _, body = read_response(c)
                results[i] = (status, body, time.monotonic() - start, closes(c, 5))

        threads = [threading.Thread(target=one, args=(i,)) for i in range(len(results))]
        for t in threads:
            t.start()
        for t in threads:
            t.join(60)
        for i, r in enumerate(results):
            raw, want = cases[i % len(cases)]
            self.assertIsNotNone(r, raw)
            status, body, seconds, closed = r
            self.assertEqual(status, want, raw)
            if want == 500:
                self.assertEqual(json.loads(body)["errorCode"], 400, body)
            self.assertLess(seconds, 3.0, raw)
            self.assertTrue(closed, raw)
        self.assertEqual(exchange(s.soap_port, request_bytes(LIST_BODY))[0], 200)


class Heads(RequestTest):
    def test_heads_past_their_bounds_get_their_4xx_at_once(self):
        s = self.server(secure=True)
        auth = "Authorization: Basic " + b64("admin:pw1")
        body = envelope(LIST_BODY).encode()
        cases = [
            # (label, request, status)
            ("a 100 KB header line", http("POST", "/", [auth, "X-Big: " + "a" * 100000], body), 431),
            ("a header line past 8 KB", http("POST", "/", [auth, "X-Big: " + "a" * 8200], body), 431),
            ("a head past 64 KB", http("POST", "/", [auth] + ["X-%d: %s" % (i, "a" * 90) for i in range(800)], body),
             431),
            ("a request line past 2 KB", http("GET", BATCH + "/jobs?name=" + "a" * 3000, [auth]), 414),
            ("a credential of 10,000 characters", http("POST", "/", ["Authorization: Basic " + "QUFB" * 2500], body),
             400),
            ("a SOAP body of 200 MB", ("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n%s\r\n"
                                       "Content-Length: %d\r\n\r\n" % (auth, 200 * 1024 * 1024)).encode() + body[:100],
             413),
        ]
        for label, raw, status in cases:
            with connect(s.soap_port) as c:
                start = time.monotonic()
                c.sendall(raw)
                got, head, answer = read_response(c)
                self.assertEqual(got, status, (label, answer[:300]))
                self.assertLess(time.monotonic() - start, 3.0, label)
                self.assertIn("Connection: close", head, label)
        # a head just inside the bounds is served
        raw = http("POST", "/", [auth, "X-Big: " + "a" * (8190 - len("X-Big: "))], body)
        self.assertEqual(exchange(s.soap_port, raw)[0], 200)
        self.assertEqual(sum("request:  Get Objects List" in l for l in log_lines(s)), 1, log_lines(s))

    def test_a_chunked_envelope_past_the_message_limit_gets_413(self):
        s = self.server()
        # refused once the limit (64 MiB) is passed, here by a little, so that
        # the client has sent nearly all when the answer comes
        filler = b"<!--" + b"A" * (1024 * 1024 - 7) + b"-->"

        def chunks():
            yield b'<?xml version="1.0"?>'
            for _ in range(64):
                yield filler
            yield b"<!--" + b"A" * 4096 + b"-->" + envelope(LIST_BODY).encode()
        r = requests.post("http://127.0.0.1:%d/" % s.soap_port, data=chunks(), headers={"Content-Type": "text/xml"},
                          timeout=60)
        self.assertEqual(r.status_code, 413, r.text[:300])
        # the port goes on serving
        self.assertEqual(exchange(s.soap_port, http("POST", "/", ["Content-Type: text/xml"],
                                                    envelope(LIST_BODY).encode()))[0], 200)

    def test_the_host_header_and_absolute_targets_follow_rfc_9112(self):
        s = self.server()
        body = envelope(LIST_BODY).encode()
        base = "http://127.0.0.1:%d" % s.soap_port
        cases = [
            # (label, request, status, text in the answer)
            ("HTTP/1.1 without Host", b"GET " + BATCH.encode() + b"/serverInfo HTTP/1.1\r\n\r\n", 400, None),
            ("two Host headers", b"GET " + BATCH.encode() + b"/serverInfo HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n",
             400, None),
            ("two Host headers in HTTP/1.0",
             b"GET " + BATCH.encode() + b"/serverInfo HTTP/1.0\r\nHost: a\r\nhost: a\r\n\r\n", 400, None),
            ("HTTP/1.0 without Host", b"GET " + BATCH.encode() + b"/serverInfo HTTP/1.0\r\n\r\n", 200,
             '"href" : "%s%s/serverInfo"' % (base, BATCH)),
            ("an absolute REST target", http("GET", base + BATCH + "/serverInfo"), 200,
             '"href" : "%s%s/serverInfo"' % (base, BATCH)),
            ("an absolute target with a query", http("GET", base + "?wsdl"), 200, 'name="RTXVService"'),
            ("an absolute SOAP target", http("POST", base + "/", ["Content-Type: text/xml"], body), 200,
             "GetObjectListResponse"),
            ("an absolute target of another host",
             http("GET", "http://evil.example" + BATCH + "/serverInfo"), 200,
             '"href" : "%s%s/serverInfo"' % (base, BATCH)),
        ]
        for label, raw, status, text in cases:
            got, head, answer = exchange(s.soap_port, raw)
            self.assertEqual(got, status, (label, answer[:300]))
            if text:
                self.assertTrue(text in answer, (label, answer[:300]))
            else:
                self.assertIn("Connection: close", head, label)


class CrossSite(RequestTest):
    def test_with_csrf_protection_soap_takes_no_request_a_page_of_another_site_could_send(self):
        s = self.server([("ZMSERVER/REST/CSRF_PROTECTION", "yes")], secure=True)
        auth = "Authorization: Basic " + b64("admin:pw1")
        own = "http://127.0.0.1:%d" % s.soap_port
        delete = envelope(object_request("DeleteObject", "hello.wf"))
        # what a form of another site makes of an envelope
        form = delete.replace("</SOAP-ENV:Envelope>", "<!--") + "=-->"
        cases = [
            # (content type, Origin or None, status)
            ("text/plain", "http://evil.example", 415),
            ("text/plain", None, 415),
            ("application/x-www-form-urlencoded", "http://evil.example", 415),
            ("multipart/form-data; boundary=x", None, 415),
            (None, None, 415),
            ("text/xml; charset=utf-8", "http://evil.example", 403),
            ("text/xml", "null", 403),
            ("text/xml", "http://127.0.0.1:1", 403),
            ("text/xml", "https://127.0.0.1:%d" % s.soap_port, 403),
        ]
        for content_type, origin, status in cases:
            headers = [auth] + (["Content-Type: " + content_type] if content_type else [])
            headers += ["Origin: " + origin] if origin else []
            with connect(s.soap_port) as c:
                c.sendall(http("POST", "/", headers, (form if content_type == "text/plain" else delete).encode()))
                got, head, answer = read_response(c)
                self.assertEqual(got, status, (content_type, origin, answer[:300]))
                self.assertTrue(closes(c), (content_type, origin))
        self.assertTrue(os.path.exists(os.path.join(s.batch, "hello.wf")))
        self.assertFalse(any("request:  Delete Object" in l for l in log_lines(s)), log_lines(s))
        # the SOAP content types from this server's own pages, or from no page
        for content_type, origin in (("text/xml", own), ("application/soap+xml; charset=utf-8", None),
                                     ("Text/XML", "http://localhost:%d" % s.soap_port)):
            headers = [auth, "Content-Type: " + content_type] + (["Origin: " + origin] if origin else [])
            got, _, answer = exchange(s.soap_port, http("POST", "/", headers, envelope(LIST_BODY).encode()))
            self.assertEqual(got, 200, (content_type, origin, answer[:300]))

    def test_without_csrf_protection_the_content_type_is_not_looked_at(self):
        s = self.server()
        got, _, answer = exchange(s.soap_port, http("POST", "/", ["Content-Type: text/plain",
                                                                  "Origin: http://evil.example"],
                                                    envelope(LIST_BODY).encode()))
        self.assertEqual(got, 200, answer[:300])


class Text(RequestTest):
    def wait_done(self, s, jobid):
        end = time.monotonic() + 60
        while time.monotonic() < end:
            r = requests.get(s.base + BATCH + "/jobs/" + b64(jobid), timeout=30)
            if r.status_code == 200 and r.json()["items"][0]["state"] not in ("queued", "running"):
                return
            time.sleep(0.05)
        self.fail("job %s did not end" % jobid)

    def test_soap_text_is_utf8_in_and_out(self):
        s = self.server()
        text = "Grüße 中文 € Āx ‥"
        run = ("<t:SendRunTolvernJobRequest><job>hello.wf</job><genStats>0</genStats>"
               "<varValue><varName>NAME</varName><varValue>%s</varValue></varValue>"
               "</t:SendRunTolvernJobRequest>" % text)
        status, _, answer = exchange(s.soap_port, request_bytes(run))
        self.assertEqual(status, 200, answer)
        jobid = re.search(r"<jobId>([^<]*)</jobId>", answer).group(1)
        self.wait_done(s, jobid)
        log = requests.get(s.base + BATCH + "/jobs/" + b64(jobid) + "/log", timeout=30)
        self.assertIn("hello " + text, log.content.decode("utf-8"))
        # a name with letters of other scripts, posted, listed and read back
        name = "Grüße中文.wf"
        status, _, answer = exchange(s.soap_port, request_bytes(object_request(
            "PostObject", name, data=b"#vqwfproc\nlog x\n")))
        self.assertEqual(status, 200, answer)
        self.assertTrue(os.path.exists(os.path.join(s.batch, name)), os.listdir(s.batch))
        status, _, answer = exchange(s.soap_port, request_bytes(LIST_BODY))
        self.assertEqual(status, 200, answer)
        listed = [e.text for e in ET.fromstring(answer.encode()).iter() if e.text]
        self.assertIn(name, listed)
        status, _, answer = exchange(s.soap_port, request_bytes(object_request("GetObjFile", name)))
        self.assertEqual(status, 200, answer)
        self.assertIn(b"#vqwfproc\nlog x\n".hex().upper(), answer.upper())

    def test_names_that_cannot_be_kept_are_refused(self):
        s = self.server()
        files = {"keep.wf": b"#vqwfproc\nlog keep\n", "greeting.wf": b"#vqwfproc\nlog greeting\n"}
        for name, data in files.items():
            with open(os.path.join(s.batch, name), "wb") as f:
                f.write(data)
        refused = [
            object_request("DeleteObject", "keep.wf&#0;.bak"),
            object_request("DeleteObject", "keep.wf&#x0;.bak"),
            object_request("DeleteObject", "keep.wf&#x00000;"),
            object_request("DeleteObject", "keep.wf&#1;.bak"),
            object_request("DeleteObject", "keep.wf&#xD800;.bak"),
            object_request("GetObjFile", "greeting.wf&#0;x"),
            object_request("PostObject", "greeting.wf&#0;x", data=b"#vqwfproc\nlog replaced\n", replace=1),
        ]
        for body in refused:
            status, _, answer = exchange(s.soap_port, request_bytes(body))
            self.assertEqual(status, 400, (body, answer[:300]))
            self.assertNotIn(files["greeting.wf"].hex().upper(), answer.upper())
        # a raw zero byte in the XML too
        raw = request_bytes(object_request("DeleteObject", "keep.wf\0.bak"))
        self.assertEqual(exchange(s.soap_port, raw)[0], 400)
        # a letter that an 8-bit reading cuts to a zero, and one it cuts to '%'
        for name, fault in (("keep.wf\u0100.bak", "Object Not Found"), ("\u2025.wf", "Invalid Object Name")):
            status, _, answer = exchange(s.soap_port, request_bytes(object_request(
                "PostObject" if name.startswith("\u2025") else "DeleteObject", name,
                data=b"#vqwfproc\nlog new\n" if name.startswith("\u2025") else None)))
            self.assertEqual(status, 500, answer)
            self.assertIn("<faultstring>%s</faultstring>" % fault, answer)
        for name, data in files.items():
            with open(os.path.join(s.batch, name), "rb") as f:
                self.assertEqual(f.read(), data, name)
        self.assertEqual(sorted(os.listdir(s.batch)), ["greeting.wf", "hello.wf", "keep.wf"])
        # the other requests of the port are served as before
        self.assertEqual(exchange(s.soap_port, request_bytes(LIST_BODY))[0], 200)

    def test_a_zero_character_in_json_is_refused(self):
        # refused as any document the inputs cannot be read from: 500 with
        # "Failed To Process Input Data" and the reader's message
        s = self.server()
        url = s.base + BATCH + "/jobFlowDefns/" + b64("hello.wf")
        for doc in ('{"inputs": {"NAME": "before\\u0000after"}}', '{"inputs": {"NA\\u0000ME": "x"}}',
                    '{"inputs": {"NAME": "x", "other": ["\\u0000"]}}'):
            r = requests.post(url, data=doc, headers={"Content-Type": RUN_TYPE}, timeout=30)
            self.assertEqual(r.status_code, 500, (doc, r.text))
            self.assertEqual(r.headers["Content-Type"], "application/vnd.orvane.error+json")
            self.assertEqual(r.json()["message"], "Failed To Process Input Data")
            self.assertIn("U+0000", r.json()["details"])
        r = requests.post(s.base + BATCH + "/jobFlowDefns", timeout=30,
                          data='{"name": "made.wf\\u0000.bak", "content": "%s"}' % b64("#vqwfproc\nlog x\n"),
                          headers={"Content-Type": "application/json"})
        self.assertEqual(r.status_code, 500, r.text)
        self.assertEqual(sorted(n for n in os.listdir(s.batch) if not n.startswith(".")), ["hello.wf"])
        self.assertFalse(any("hello before" in l for l in log_lines(s)))
        # the same run without the zero is served
        r = requests.post(url, data='{"inputs": {"NAME": "before after"}}', headers={"Content-Type": RUN_TYPE},
                          timeout=30)
        self.assertEqual(r.status_code, 200, r.text)


class Credentials(RequestTest):
    def test_a_zero_byte_or_an_overlong_credential_is_refused(self):
        s = self.server(secure=True)
        long_password = "p" * 1018  # "long:" and the password fill the decoder's 1023 bytes
        subprocess.run([AUTHADM, os.path.join(s.home, "etc", "authsvc"), "user", "long", "u9", "Users", "1000"],
                       input=long_password + "\n", text=True, check=True, capture_output=True)
        subprocess.run([AUTHADM, os.path.join(s.home, "etc", "authsvc"), "member", "long", "Admins"],
                       check=True, capture_output=True)
        for creds, status in ((b"admin:pw1", 200), (b"admin:pw1\0junk", 401), (b"admin\0x:pw1", 401),
                              (b"long:" + long_password.encode(), 200),
                              (b"long:" + long_password.encode() + b"junk", 401)):
            header = "Authorization: Basic " + base64.b64encode(creds).decode()
            self.assertEqual(exchange(s.soap_port, request_bytes(LIST_BODY, extra=[header]))[0], status, creds[:20])
            r = requests.get(s.base + BATCH + "/jobs", headers={"Authorization": header.split(": ", 1)[1]},
                             timeout=30)
            self.assertEqual(r.status_code, status, creds[:20])

    def test_each_request_is_authenticated_by_its_own_credentials(self):
        s = self.server(secure=True)
        accounts = "<t:SendListAccountsRequest></t:SendListAccountsRequest>"
        with connect(s.soap_port) as c:
            for user, password, status in (("admin", "pw1", 200), (None, None, 401)):
                c.sendall(request_bytes(accounts, user, password))
                got, _, answer = read_response(c)
                self.assertEqual(got, status, answer[:300])
        # another user's request on the admin's connection is that user's
        with connect(s.soap_port) as c:
            for user, password, status in (("admin", "pw1", 200), ("admin", "pw1", 200), ("bob", "pw2", 403)):
                c.sendall(request_bytes(accounts, user, password))
                got, _, answer = read_response(c)
                self.assertEqual(got, status, (user, answer[:300]))
        # REST and the GET pages on one kept-alive connection each
        for path in (BATCH + "/jobs", "/?wsdl"):
            session = requests.Session()
            self.assertEqual(session.get(s.base + path, auth=("admin", "pw1"), timeout=30).status_code, 200)
            self.assertEqual(session.get(s.base + path, timeout=30).status_code, 401)
            self.assertEqual(session.get(s.base + path, auth=("admin", "wrong"), timeout=30).status_code, 401)
        # one login serves the requests that bring the same credentials
        lines = log_lines(s)
        self.assertEqual(sum("successfully authenticated user 'admin'" in l for l in lines), 4, lines)


if __name__ == "__main__":
    PROGRAM, AUTHADM, port.XCINI, port.WSDL_SOURCE, TESTDATA = sys.argv[1:6]
    port.PROGRAM, port.AUTHADM, port.TESTDATA = PROGRAM, AUTHADM, TESTDATA
    del sys.argv[1:6]
    unittest.main()
