"""What one client may hold of the real program, and what it may read or
learn: request memory, idle and slow connections, slow bodies and slow
readers of large answers (with and without TLS), the 503 past an address's
connection limit, bodies cut at their Content-Length, symbolic links in the object stores, the TLS 1.2 suites,
failed logins, the 401 challenge, credential headers in the packet log,
trailing JSON, the answer sizes in the log and the log's own size and mode.
Each server runs from a temporary home on a free 127.0.0.1 port; every wait
is bounded.

Usage: soap_limits_test.py <vqintgsvr> <vqauthadm> <vqxcini> <rtxv_wsdl.c> <testdata dir>
"""

import base64
import glob
import json
import os
import re
import shutil
import socket
import stat
import subprocess
import sys
import ssl
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
sys.path.insert(0, HERE)
import vqserver  # noqa: E402
import soap_port_test as port  # noqa: E402
from soap_port_test import (LIST_BODY, answers_of, closed_by_peer, connect, exchange,  # noqa: E402
                            log_lines, make_key, object_request, read_response, request_bytes,
                            wait_log)

PROGRAM = AUTHADM = None
VERSION_BODY = "<t:GetServerVersionRequest></t:GetServerVersionRequest>"


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def connect_from(address, port_number):
    """A connection to the server from another loopback address."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(30)
    s.bind((address, 0))
    s.connect(("127.0.0.1", port_number))
    return s


class LimitTest(unittest.TestCase):
    def server(self, keys=(), secure=False, env=None, tls=False):
        keys = list(keys)
        if tls:
            key_dir = tempfile.mkdtemp(prefix="vqkey-")
            self.addCleanup(shutil.rmtree, key_dir, True)
            keys += [("ZMSERVER/SOAP/SSL", "yes"), ("ZMSERVER/SOAP/SSL/KEY_FILE", make_key(key_dir))]
        # the environment of the start, when env is given
        saved = dict(os.environ)
        os.environ.update(env or {})
        try:
            return vqserver.test_server(self, PROGRAM, keys, AUTHADM if secure else None)
        finally:
            os.environ.clear()
            os.environ.update(saved)


class RequestMemory(LimitTest):
    def test_large_requests_on_one_connection_do_not_add_up(self):
        # A small allocator quarantine, so that freed memory is used again in
        # a sanitizer build as it is in a plain one.
        asan = os.environ.get("ASAN_OPTIONS", "")
        s = self.server(env={"ASAN_OPTIONS": (asan + ":" if asan else "") +
                             "quarantine_size_mb=1:thread_local_quarantine_size_kb=64"})
        filler = "<t:pad>%s</t:pad>" % ("x" * (4 << 20))
        big = request_bytes("<t:GetServerVersionRequest>%s</t:GetServerVersionRequest>" % filler)
        with connect(s.soap_port) as c:
            c.settimeout(60)
            for i in range(30):
                c.sendall(big)
                status, _, body = read_response(c)
                self.assertEqual(status, 200, body[:300])
                if i == 2:
                    settled = rss_kb(s.pid)
            grown = rss_kb(s.pid) - settled
        # 27 more requests of 4 MB each: held until the connection ends they
        # would add more than 100 MB
        self.assertLess(grown, 40 * 1024, "RSS grew by %d kB" % grown)


class IdleClients(LimitTest):
    def test_defaults_of_the_client_bounds(self):
        s = self.server()
        lines = log_lines(s)
        for line in ("ZMSERVER/SOAP/RDWR_TIMEOUT = 30", "ZMSERVER/SOAP/HEADER_TIMEOUT = 5",
                     "ZMSERVER/SOAP/BODY_TIMEOUT = 120", "ZMSERVER/SOAP/CONNS_PER_CLIENT = 256"):
            self.assertIn(line, lines)

    def test_one_address_takes_at_most_its_share(self):
        # more idle connections from one address than the pool has threads
        s = self.server([("ZMSERVER/THREADS/COUNT_MAX", "6"), ("ZMSERVER/SOAP/CONNS_PER_CLIENT", "3"),
                         ("ZMSERVER/SOAP/HEADER_TIMEOUT", "120")])
        idle = [connect_from("127.0.0.2", s.soap_port) for _ in range(10)]
        try:
            self.assertTrue(wait_log(s, "too many connections from IP 127.0.0.2"), log_lines(s))
            # the refused ones are closed at once, with the fault
            refused = 0
            for c in idle[3:]:
                c.settimeout(30)
                data = b""
                try:
                    while True:
                        chunk = c.recv(65536)
                        if not chunk:
                            break
                        data += chunk
                except ConnectionResetError:
                    pass
                refused += 1
                if data:
                    self.assertIn(b"Too Many Connections", data)
            self.assertEqual(refused, 7)
            # another client is answered
            with connect(s.soap_port) as c:
                c.settimeout(30)
                c.sendall(request_bytes(LIST_BODY))
                self.assertEqual(read_response(c)[0], 200)
            # a place given back is taken again
            idle[0].close()
            end = time.monotonic() + 30
            while True:
                again = connect_from("127.0.0.2", s.soap_port)
                again.sendall(request_bytes(LIST_BODY))
                status = read_response(again)[0]
                again.close()
                if status == 200 or time.monotonic() > end:
                    break
                time.sleep(0.1)
            self.assertEqual(status, 200)
        finally:
            for c in idle:
                c.close()

    def test_idle_and_half_sent_clients_are_cut_at_the_header_time_out(self):
        s = self.server([("ZMSERVER/THREADS/COUNT_MAX", "6"), ("ZMSERVER/SOAP/CONNS_PER_CLIENT", "0"),
                         ("ZMSERVER/SOAP/HEADER_TIMEOUT", "2")])
        quiet = [connect(s.soap_port) for _ in range(8)]
        half = [connect(s.soap_port) for _ in range(4)]
        try:
            for h in half:
                h.sendall(request_bytes(LIST_BODY)[:40])
            # more connections than threads wait: the next client is still
            # answered once the silent ones are cut
            with connect(s.soap_port) as c:
                c.settimeout(60)
                c.sendall(request_bytes(LIST_BODY))
                self.assertEqual(read_response(c)[0], 200)
            for c in quiet + half:
                self.assertTrue(closed_by_peer(c))
            self.assertTrue(wait_log(s, "no complete request headers within 2 s"), log_lines(s))
        finally:
            for c in quiet + half:
                c.close()

    def test_a_trickling_body_is_cut_at_the_body_time_out(self):
        s = self.server([("ZMSERVER/SOAP/BODY_TIMEOUT", "2"), ("ZMSERVER/SOAP/RDWR_TIMEOUT", "30")])
        raw = request_bytes(LIST_BODY)
        head, _, body = raw.partition(b"\r\n\r\n")
        with connect(s.soap_port) as c:
            c.sendall(head + b"\r\n\r\n")
            c.settimeout(0.5)
            closed = False
            end = time.monotonic() + 30
            for byte in body:
                try:
                    c.sendall(bytes([byte]))
                    if c.recv(65536) == b"":
                        closed = True
                        break
                except socket.timeout:
                    pass
                except (BrokenPipeError, ConnectionResetError):
                    closed = True
                    break
                if time.monotonic() > end:
                    break
            self.assertTrue(closed)
        self.assertTrue(wait_log(s, "request body not complete within 2 s"), log_lines(s))


    def test_a_stalled_read_is_cut_at_the_read_time_out(self):
        # half headers, half a body: the read time-out, far shorter than the
        # header and body time-outs, ends the connection (with the engine's
        # client fault, as any read that ends early)
        s = self.server([("ZMSERVER/SOAP/RDWR_TIMEOUT", "1"), ("ZMSERVER/SOAP/HEADER_TIMEOUT", "120"),
                         ("ZMSERVER/SOAP/BODY_TIMEOUT", "120")])
        raw = request_bytes(LIST_BODY)
        head, _, body = raw.partition(b"\r\n\r\n")
        for label, part in (("headers", raw[:40]), ("body", head + b"\r\n\r\n" + body[:len(body) // 2])):
            with connect(s.soap_port) as c:
                c.sendall(part)
                start = time.monotonic()
                c.settimeout(30)
                data = b""
                try:
                    while True:
                        chunk = c.recv(65536)
                        if not chunk:
                            break
                        data += chunk
                except ConnectionResetError:
                    pass
                self.assertLess(time.monotonic() - start, 15, label)
                self.assertTrue(data == b"" or data.startswith(b"HTTP/1.1 500"), data[:200])
        # the connection after them is answered as usual
        self.assertEqual(exchange(s.soap_port, request_bytes(LIST_BODY))[0], 200)

    def test_a_client_that_reads_no_answer_is_cut_at_the_write_time_out(self):
        s = self.server([("ZMSERVER/SOAP/RDWR_TIMEOUT", "1")])
        with open(os.path.join(s.home, "var", "batch_jobs", "big.wf"), "wb") as f:
            f.write(b"#vqwfproc\n" + b"log " + b"x" * (24 << 20) + b"\n")
        whole = 4 * (24 << 20) // 3
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as c:
            c.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            c.settimeout(30)
            c.connect(("127.0.0.1", s.soap_port))
            c.sendall(request_bytes(object_request("GetObjFile", "big.wf")))
            # far more than the socket buffers hold, and nothing read for a while
            time.sleep(4)
            first, got, end = b"", 0, time.monotonic() + 60
            try:
                while time.monotonic() < end:
                    chunk = c.recv(1 << 20)
                    if not chunk:
                        break
                    first = first or chunk
                    got += len(chunk)
            except ConnectionResetError:
                pass
            self.assertLess(time.monotonic(), end)
            # the object's answer was begun, and cut
            self.assertTrue(first.startswith(b"HTTP/1.1 200"), first[:200])
            self.assertLess(got, whole // 2)
        self.assertEqual(exchange(s.soap_port, request_bytes(LIST_BODY))[0], 200)


def tls_wrap(sock):
    """The client side of a TLS connection on sock, without certificate checks."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    return context.wrap_socket(sock)


class SlowClients(LimitTest):
    def slow_bodies_against(self, tls):
        # as many trickling bodies as the pool has threads for connections,
        # from four addresses, each sent again at once when it is cut
        s = self.server([("ZMSERVER/THREADS/COUNT_MAX", "9"), ("ZMSERVER/SOAP/CONNS_PER_CLIENT", "4")],
                        tls=tls)
        head = ("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                "Content-Length: 100000\r\n\r\n").encode()
        stop = threading.Event()

        def trickle(address):
            while not stop.is_set():
                try:
                    c = connect_from(address, s.soap_port)
                    if tls:
                        c = tls_wrap(c)
                    with c:
                        c.sendall(head)
                        while not stop.is_set():
                            c.sendall(b" ")
                            stop.wait(1)
                except OSError:
                    pass

        threads = [threading.Thread(target=trickle, args=("127.0.0.%d" % (2 + i % 4),)) for i in range(8)]
        for t in threads:
            t.start()
        try:
            time.sleep(1.5)
            start = time.monotonic()
            with connect(s.soap_port) as c:
                c.settimeout(40)
                c = tls_wrap(c) if tls else c
                c.sendall(request_bytes(LIST_BODY))
                status, _, body = read_response(c)
            self.assertEqual(status, 200, body[:300])
            self.assertLess(time.monotonic() - start, 20)
            # the trickling bodies are cut once a window of the least rate has passed
            self.assertTrue(wait_log(s, "request body arrives slower than 1024 bytes/s; connection closed",
                                     30), log_lines(s))
        finally:
            stop.set()
            for t in threads:
                t.join(30)

    def test_slow_bodies_do_not_stop_the_server(self):
        self.slow_bodies_against(tls=False)

    def test_slow_bodies_do_not_stop_the_server_over_tls(self):
        self.slow_bodies_against(tls=True)

    def slow_reader_of(self, tls):
        s = self.server(tls=tls)
        with open(os.path.join(s.home, "var", "batch_jobs", "big.wf"), "wb") as f:
            f.write(b"#vqwfproc\n" + b"log " + b"x" * (20 << 20) + b"\n")
        rest = ("GET /OrvaneZenmarkBatchJob/rest/jobFlowDefns/%s/content HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                % base64.b64encode(b"big.wf").decode()).encode()
        for label, raw in (("GetObjFile", request_bytes(object_request("GetObjFile", "big.wf"))),
                           ("REST content", rest)):
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as c:
                c.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                c.settimeout(30)
                c.connect(("127.0.0.1", s.soap_port))
                if tls:
                    c = tls_wrap(c)
                c.sendall(raw)
                start, got, first = time.monotonic(), 0, b""
                try:
                    while time.monotonic() - start < 90:
                        chunk = c.recv(1024)
                        if not chunk:
                            break
                        first = first or chunk
                        got += len(chunk)
                        time.sleep(2)  # 512 bytes a second
                except (ConnectionResetError, ssl.SSLError):
                    pass
                self.assertLess(time.monotonic() - start, 60, label)
                self.assertTrue(first.startswith(b"HTTP/1.1 200"), (label, first[:100]))
                self.assertLess(got, 1 << 20, label)
        self.assertTrue(wait_log(s, "answer taken slower than 1024 bytes/s; connection closed"), log_lines(s))
        with connect(s.soap_port) as c:
            c = tls_wrap(c) if tls else c
            c.sendall(request_bytes(LIST_BODY))
            self.assertEqual(read_response(c)[0], 200)

    def test_a_slow_reader_of_a_large_answer_is_cut(self):
        self.slow_reader_of(tls=False)

    def test_a_slow_reader_of_a_large_answer_is_cut_over_tls(self):
        self.slow_reader_of(tls=True)

    def too_many_connections_against(self, tls):
        s = self.server([("ZMSERVER/SOAP/CONNS_PER_CLIENT", "2"), ("ZMSERVER/SOAP/HEADER_TIMEOUT", "60")],
                        tls=tls)
        held = [connect_from("127.0.0.2", s.soap_port) for _ in range(2)]
        if tls:
            held = [tls_wrap(c) for c in held]
        try:
            end = time.monotonic() + 10
            while s.log().count("accepted connection") < 2 and time.monotonic() < end:
                time.sleep(0.05)
            doc = ('{"name": "x.wf", "content": "%s"}' % ("A" * (300 << 10))).encode()
            rest = ("POST /OrvaneZenmarkBatchJob/rest/jobFlowDefns HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Content-Type: application/json\r\nContent-Length: %d\r\n\r\n" % len(doc)).encode() + doc
            soap = request_bytes("<t:GetServerVersionRequest>%s</t:GetServerVersionRequest>"
                                 % ("<t:pad>%s</t:pad>" % ("x" * (300 << 10))))
            results = []

            def refused(raw):
                try:
                    with connect_from("127.0.0.2", s.soap_port) as c:
                        c = tls_wrap(c) if tls else c
                        c.sendall(raw)
                        results.append(read_response(c))
                except OSError as e:
                    results.append(e)

            threads = [threading.Thread(target=refused, args=(rest if i % 2 else soap,)) for i in range(20)]
            for t in threads:
                t.start()
            for t in threads:
                t.join(60)
            self.assertEqual(len(results), 20)
            for r in results:
                self.assertNotIsInstance(r, OSError)
                status, head, body = r
                self.assertEqual(status, 503, body[:300])
                self.assertRegex(head, r"(?im)^Retry-After: \d+\r?$")
                self.assertIn("Connection: close", head)
                if "application/vnd.orvane.error+json" in head:
                    answer = json.loads(body)
                    self.assertEqual((answer["httpStatusCode"], answer["message"], answer["version"]),
                                     (503, "Too Many Connections", 1))
                else:
                    self.assertIn("<faultstring>Too Many Connections</faultstring>", body)
            kinds = sorted("json" in r[1] for r in results)
            self.assertEqual(kinds, [False] * 10 + [True] * 10)
            # the held connections are served as usual
            held[0].sendall(request_bytes(LIST_BODY))
            self.assertEqual(read_response(held[0])[0], 200)
        finally:
            for c in held:
                c.close()


    def test_too_many_connections_is_a_503_after_the_request(self):
        self.too_many_connections_against(tls=False)

    def test_too_many_connections_is_a_503_after_the_request_over_tls(self):
        self.too_many_connections_against(tls=True)


class BodyLength(LimitTest):
    def test_a_cut_envelope_gets_a_client_fault_and_no_later_bytes(self):
        s = self.server()
        whole = request_bytes(LIST_BODY)
        head, _, body = whole.partition(b"\r\n\r\n")
        cut = re.sub(rb"Content-Length: \d+", b"Content-Length: %d" % (len(body) - 30), head)
        with connect(s.soap_port) as c:
            c.settimeout(30)
            # the rest of the envelope, then a whole request: neither may be
            # read as the first request's XML
            c.sendall(cut + b"\r\n\r\n" + body + request_bytes(LIST_BODY))
            status, _, answer = read_response(c)
            self.assertEqual(status, 500, answer)
            self.assertIn("<faultcode>SOAP-ENV:Client</faultcode>", answer)
            self.assertIn("<faultstring>Incomplete Request</faultstring>", answer)
        self.assertTrue(wait_log(s, "request body ends before its envelope"), log_lines(s))

    def test_requests_sent_together_are_answered_each(self):
        s = self.server()
        with connect(s.soap_port) as c:
            c.settimeout(30)
            c.sendall(request_bytes(LIST_BODY) + request_bytes(VERSION_BODY) + request_bytes(LIST_BODY))
            answers = answers_of(c, ["POST"] * 3)
        self.assertEqual(len(answers), 3)
        for (status, _, answer), element in zip(answers, ("GetObjectListResponse", "GetServerVersionResponse",
                                                       "GetObjectListResponse")):
            self.assertEqual(status, 200, answer)
            self.assertIn(element, answer)


class StoreLinks(LimitTest):
    def test_links_do_not_lead_out_of_the_stores(self):
        s = self.server([("ZMSERVER/SOAP/WSDL", "yes")])
        outside = tempfile.mkdtemp(prefix="vqoutside-")
        self.addCleanup(shutil.rmtree, outside, True)
        secret = os.path.join(outside, "secret.wf")
        with open(secret, "w") as f:
            f.write("#vqwfproc\nlog outside\n")
        batch = os.path.join(s.home, "var", "batch_jobs")
        data = os.path.join(s.home, "var", "data_services")
        os.symlink(secret, os.path.join(batch, "link.wf"))
        os.symlink(outside, os.path.join(batch, "sub"))
        os.symlink(outside, os.path.join(data, "dir"))
        with open(os.path.join(outside, "svc.svc"), "w") as f:
            f.write("x\n")
        for name in ("link.wf", "sub\\secret.wf"):
            status, _, answer = exchange(s.soap_port, request_bytes(object_request("GetObjFile", name)))
            self.assertEqual(status, 500, answer)
            self.assertIn("<faultstring>Object Not Found</faultstring>", answer)
            self.assertNotIn(b"#vqwfproc\nlog outside\n".hex().upper(), answer.upper())
            # writing through the link is refused as the access checks refuse
            status, _, answer = exchange(s.soap_port, request_bytes(
                object_request("PostObject", name, data=b"#vqwfproc\nlog replaced\n", replace=1)))
            self.assertEqual(status, 403, answer)
            status, _, answer = exchange(s.soap_port, request_bytes(object_request("DeleteObject", name)))
            self.assertEqual(status, 500, answer)
        status, _, answer = exchange(s.soap_port, request_bytes(
            object_request("PostObject", "sub\\new.wf", data=b"#vqwfproc\nlog new\n")))
        self.assertEqual(status, 403, answer)
        with open(secret) as f:
            self.assertEqual(f.read(), "#vqwfproc\nlog outside\n")
        self.assertEqual(sorted(os.listdir(outside)), ["secret.wf", "svc.svc"])
        self.assertIn("path leads out of its store", s.log())
        # the REST definitions of the same files
        defns = "http://127.0.0.1:%d/OrvaneZenmarkBatchJob/rest/jobFlowDefns/" % s.soap_port
        for name in ("link.wf", "sub\\secret.wf"):
            for tail in ("", "/content"):
                out = subprocess.run(["curl", "-s", "--max-time", "10", "-o", "/dev/null", "-w", "%{http_code}",
                                      defns + base64.b64encode(name.encode()).decode() + tail],
                                     capture_output=True, text=True)
                self.assertEqual(out.stdout, "404", name + tail)
        # the GET pages: a linked directory is not listed
        status, _, answer = exchange(s.soap_port, request_bytes(None, method="GET", path="/datasvc/dir/"))
        self.assertNotIn("svc.svc", answer)
        # a real file of the store is still served
        with open(os.path.join(batch, "real.wf"), "w") as f:
            f.write("#vqwfproc\nlog inside\n")
        status, _, answer = exchange(s.soap_port, request_bytes(object_request("GetObjFile", "real.wf")))
        self.assertEqual(status, 200, answer)


class TlsSuites(LimitTest):
    def s_client(self, port_number, *args):
        done = subprocess.run(["openssl", "s_client", "-connect", "127.0.0.1:%d" % port_number] + list(args),
                              input="", capture_output=True, text=True, timeout=30)
        return "New, TLSv" in done.stdout and "Cipher is (NONE)" not in done.stdout

    def tls_server(self, key_mode):
        """A TLS server whose key file has key_mode: (server, key path)."""
        s = vqserver.Server(PROGRAM, keys=[])
        self.addCleanup(s.cleanup)
        key = make_key(s.home)
        os.chmod(key, key_mode)
        s.write_config([("ZMSERVER/SOAP/LISTEN_PORT", str(s.soap_port)), ("ZMSERVER/SOAP/SSL", "yes"),
                        ("ZMSERVER/SOAP/SSL/KEY_FILE", key)])
        self.assertTrue(s.start(), s.log()[-3000:])
        return s, key

    def test_tls12_offers_forward_secrecy_and_aead_only(self):
        s, _ = self.tls_server(0o600)
        for suite, offered in (("AES128-SHA", False), ("AES128-GCM-SHA256", False),
                               ("AES256-SHA256", False), ("ECDHE-RSA-AES128-SHA", False),
                               ("ECDHE-RSA-AES256-SHA384", False),
                               ("ECDHE-RSA-AES128-GCM-SHA256", True),
                               ("ECDHE-RSA-CHACHA20-POLY1305", True)):
            self.assertEqual(self.s_client(s.soap_port, "-tls1_2", "-cipher", suite), offered, suite)
        self.assertTrue(self.s_client(s.soap_port, "-tls1_3"))
        self.assertNotIn("can be read by other users", s.log())

    def test_a_key_file_that_others_can_read_is_warned_of(self):
        s, key = self.tls_server(0o644)
        self.assertIn("WARN: key file %s can be read by other users (mode 644)" % key, log_lines(s))


class Logins(LimitTest):
    def test_failed_logins_wait_longer_each_time(self):
        s = self.server(secure=True)
        start = time.monotonic()
        for _ in range(5):
            status, _, _ = exchange(s.soap_port, request_bytes(LIST_BODY, "admin", "wrong"))
            self.assertEqual(status, 401)
        # the waits of 100 to 500 ms come to 1.5 s at least
        self.assertGreaterEqual(time.monotonic() - start, 1.5)
        lines = log_lines(s)
        for n in range(1, 6):
            self.assertTrue(any("%d failed logins from this address; the answer waits %d ms"
                                % (n, n * 100) in l for l in lines), lines)
        # a success forgets the failures
        self.assertEqual(exchange(s.soap_port, request_bytes(LIST_BODY, "admin", "pw1"))[0], 200)
        self.assertEqual(exchange(s.soap_port, request_bytes(LIST_BODY, "admin", "wrong"))[0], 401)
        self.assertTrue(wait_log(s, "1 failed logins from this address; the answer waits 100 ms"))

    def test_rest_401_names_its_scheme(self):
        s = self.server(secure=True)
        out = subprocess.run(["curl", "-s", "--max-time", "10", "-D", "-", "-o", "/dev/null",
                              "http://127.0.0.1:%d/OrvaneZenmarkBatchJob/rest/jobs" % s.soap_port],
                             capture_output=True, text=True)
        self.assertIn("HTTP/1.1 401", out.stdout)
        self.assertRegex(out.stdout, r'(?im)^WWW-Authenticate: Basic realm="[^"]+"\r?$')


class Logs(LimitTest):
    def test_packet_log_masks_every_credential_header(self):
        s = self.server([("BASE/LOG_LEVEL/VQ.GSOAP.PAC", "2")])
        extra = ["Proxy-Authorization: Basic " + base64.b64encode(b"proxy:pp9").decode(),
                 "Cookie: session=cookie-secret-1", "X-Api-Key: api-secret-2"]
        self.assertEqual(exchange(s.soap_port, request_bytes(LIST_BODY, extra=extra))[0], 200)
        log = s.log()
        self.assertIn("Proxy-Authorization: Basic ****", log)
        self.assertIn("Cookie: ****", log)
        self.assertIn("X-Api-Key: ****", log)
        for secret in (base64.b64encode(b"proxy:pp9").decode(), "cookie-secret-1", "api-secret-2"):
            self.assertNotIn(secret, log)

    def test_answers_are_logged_with_their_size(self):
        s = self.server()
        with connect(s.soap_port) as c:
            c.settimeout(30)
            c.sendall(request_bytes(LIST_BODY))
            status, head, body = read_response(c)
        self.assertEqual(status, 200)
        size = len(head.encode("latin-1")) + 4 + len(body.encode())
        self.assertTrue(wait_log(s, "***** rid:1; sent %d bytes in response" % size), log_lines(s))
        status, head, body = exchange(s.soap_port, request_bytes("<t:SendRepositoryListRequest/>"))
        self.assertEqual(status, 500)
        size = len(head.encode("latin-1")) + 4 + len(body.encode())
        self.assertTrue(wait_log(s, "<<<<< rid:2; sent %d bytes in SOAP Fault" % size), log_lines(s))

    def test_the_log_is_private_and_turned_over_at_its_size(self):
        s = self.server([("BASE/LOG_MAX_SIZE", "20000"), ("BASE/LOG_MAX_FILES", "2")])
        path = s.log_path()
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode) & 0o007, 0)
        for _ in range(6):
            with connect(s.soap_port) as c:
                c.settimeout(30)
                for _ in range(50):
                    c.sendall(request_bytes(LIST_BODY))
                    self.assertEqual(read_response(c)[0], 200)
        kept = sorted(glob.glob(path + "*"))
        self.assertEqual(kept, [path, path + ".1", path + ".2"])
        for p in kept:
            self.assertLess(os.path.getsize(p), 20000 + 8192)
            self.assertEqual(stat.S_IMODE(os.stat(p).st_mode) & 0o007, 0)


class Json(LimitTest):
    def test_trailing_bytes_after_a_json_body_are_refused(self):
        s = self.server()
        url = "http://127.0.0.1:%d/OrvaneZenmarkBatchJob/rest/jobFlowDefns" % s.soap_port
        doc = '{"name": "made.wf", "content": "%s"}' % base64.b64encode(b"#vqwfproc\nlog x\n").decode()
        for body, status in ((doc + ' {"name": "other.wf"}', 500), (doc + " trailing", 500),
                             (doc + " \r\n", 200)):
            out = subprocess.run(["curl", "-s", "--max-time", "10", "-o", "/dev/null", "-w", "%{http_code}",
                                  "-H", "Content-Type: application/json", "--data-binary", body, url],
                                 capture_output=True, text=True)
            self.assertEqual(out.stdout, str(status), body)
        self.assertTrue(os.path.exists(os.path.join(s.home, "var", "batch_jobs", "made.wf")))
        self.assertIn("JSON.parse failed", s.log())


if __name__ == "__main__":
    PROGRAM, AUTHADM, port.XCINI, port.WSDL_SOURCE, port.TESTDATA = sys.argv[1:6]
    port.PROGRAM, port.AUTHADM = PROGRAM, AUTHADM
    del sys.argv[1:6]
    unittest.main()
