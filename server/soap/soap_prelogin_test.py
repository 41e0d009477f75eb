"""What a client can cost the real program before it logs in: an envelope's
markup past its bounds (attributes and namespace declarations of one
element and of the whole request) is refused before it is parsed, also on
the TLS port with security on, and its parse does not outlive the
connection; stalled TLS handshakes, heads and wire-protocol frames hold no
thread that a logged-in user's request needs; and "100 Continue" goes only
to a head that logs in. Each server runs from a temporary home on a free
127.0.0.1 port; every wait is bounded.

Usage: soap_prelogin_test.py <vqintgsvr> <vqauthadm>
"""

import base64
import json
import os
import shutil
import socket
import struct
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
sys.path.insert(0, HERE)
import vqserver  # noqa: E402
from soap_limits_test import connect_from, tls_wrap  # noqa: E402
from soap_port_test import (LIST_BODY, connect, log_lines, make_key, read_response,  # noqa: E402
                            request_bytes, wait_log)

PROGRAM = AUTHADM = None
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The CPU time the process has used so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def attributes(n, name="a"):
    return " ".join('%s%d="1"' % (name, i) for i in range(n))


def declarations(n):
    return " ".join('xmlns:p%d="urn:p%d"' % (i, i) for i in range(n))


def frame(message):
    data = json.dumps(message).encode()
    return struct.pack(">I", len(data)) + data


def read_frame(sock):
    """One frame's JSON from the socket, or None when it closed first."""
    data = b""
    while len(data) < 4 or len(data) < 4 + struct.unpack(">I", data[:4])[0]:
        chunk = sock.recv(65536)
        if not chunk:
            return None
        data += chunk
    return json.loads(data[4:4 + struct.unpack(">I", data[:4])[0]])


def wire_hello(port, timeout=30):
    """A wire-protocol peer logged in as admin: the socket and the answer."""
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    s.sendall(frame({"hello": {"name": "admin", "secret": "pw1", "service": ""}}))
    return s, read_frame(s)


def closed(sock, seconds):
    """Whether the server closes the socket within seconds."""
    sock.settimeout(seconds)
    try:
        while True:
            if not sock.recv(65536):
                return True
    except (ConnectionResetError, BrokenPipeError):
        return True
    except (socket.timeout, OSError):
        return False


# Half a ClientHello: a handshake record announcing 512 bytes, and 60 of them.
HALF_CLIENT_HELLO = b"\x16\x03\x01\x02\x00" + b"\x01\x00\x01\xfc\x03\x03" + b"\x00" * 54


class PreLoginTest(unittest.TestCase):
    def server(self, keys=(), tls=False, secure=True):
        keys = list(keys)
        if tls:
            key_dir = tempfile.mkdtemp(prefix="vqkey-")
            self.addCleanup(shutil.rmtree, key_dir, True)
            keys += [("ZMSERVER/SOAP/SSL", "yes"), ("ZMSERVER/SOAP/SSL/KEY_FILE", make_key(key_dir))]
        return vqserver.test_server(self, PROGRAM, keys, AUTHADM if secure else None)

    def exchange(self, s, raw, tls):
        c = connect(s.soap_port)
        c.settimeout(60)
        if tls:
            c = tls_wrap(c)
        with c:
            c.sendall(raw)
            return read_response(c)


class Markup(PreLoginTest):
    def test_markup_past_its_bounds_is_refused_before_the_parse(self):
        s = self.server([("ZMSERVER/SOAP/XML_ATTRIBUTES_ALL", "1000"),
                         ("ZMSERVER/SOAP/XML_NAMESPACES_ALL", "100")], tls=True)
        many = "<t:x %s/>"
        cases = [
            ("40 000 attributes of one element", "<t:SendObjectListRequest %s>TOLVERN</t:SendObjectListRequest>"
             % attributes(40000), "more than 64 attributes (ZMSERVER/SOAP/XML_ATTRIBUTES)"),
            ("40 000 namespaces of one element", "<t:SendObjectListRequest %s>TOLVERN</t:SendObjectListRequest>"
             % declarations(40000), "more than 32 namespaces (ZMSERVER/SOAP/XML_NAMESPACES)"),
            ("1 500 attributes in all", "<t:SendObjectListRequest2><objectType>TOLVERN</objectType>%s"
             "</t:SendObjectListRequest2>" % "".join(many % attributes(30) for _ in range(50)),
             "more than 1000 attributes (ZMSERVER/SOAP/XML_ATTRIBUTES_ALL)"),
            ("200 namespaces in all", "<t:SendObjectListRequest2><objectType>TOLVERN</objectType>%s"
             "</t:SendObjectListRequest2>" % "".join(many % declarations(10) for _ in range(20)),
             "more than 100 namespaces (ZMSERVER/SOAP/XML_NAMESPACES_ALL)"),
        ]
        for label, body, text in cases:
            for user, password in ((None, None), ("admin", "pw1")):
                before = cpu_seconds(s.pid)
                start = time.monotonic()
                status, _, answer = self.exchange(s, request_bytes(body, user, password), tls=True)
                # refused for its markup, before any login is checked
                self.assertEqual(status, 400, (label, answer[:300]))
                self.assertIn(text, answer, label)
                self.assertLess(time.monotonic() - start, 10, label)
                self.assertLess(cpu_seconds(s.pid) - before, 2, label)
        self.assertTrue(wait_log(s, "request refused: An element of the request holds more than 64 attributes"))

        # at the bounds, and markup in comments and CDATA, which counts for none
        within = "<t:SendObjectListRequest %s %s>TOLVERN</t:SendObjectListRequest>" % (
            declarations(32), attributes(32))
        hidden = ("<!-- <t:x %s/> --><t:SendObjectListRequest2><objectType>TOLVERN</objectType>"
                  "<note><![CDATA[<y %s>]]></note></t:SendObjectListRequest2>" % (attributes(5000), attributes(5000)))
        for label, body in (("64 attributes, 32 of them namespaces", within), ("comments and CDATA", hidden)):
            status, _, answer = self.exchange(s, request_bytes(body), tls=True)
            self.assertEqual(status, 401, (label, answer[:300]))
            status, _, answer = self.exchange(s, request_bytes(body, "admin", "pw1"), tls=True)
            self.assertEqual(status, 200, (label, answer[:300]))

    def test_no_parse_outlives_its_connection(self):
        s = self.server()
        raw = request_bytes("<t:SendObjectListRequest %s>TOLVERN</t:SendObjectListRequest>" % attributes(40000))
        before = cpu_seconds(s.pid)
        for _ in range(3):
            with connect(s.soap_port) as c:
                c.sendall(raw)
        # the clients have gone: nothing of theirs is still being read
        time.sleep(2)
        self.assertLess(cpu_seconds(s.pid) - before, 1.5)


class Stalls(PreLoginTest):
    def stalled_clients_against(self, tls):
        wlp_port = vqserver.free_loopback_port()
        # the sample home's 16 threads, and so 4 connections an address;
        # stalls that last while the test sets up the rest
        s = self.server([("ZMSERVER/THREADS/COUNT_MAX", "16"), ("ZMSERVER/WLP", "yes"),
                         ("ZMSERVER/WLP/LISTEN_PORT", str(wlp_port)), ("ZMSERVER/SOAP/HEADER_TIMEOUT", "15")],
                        tls=tls)
        self.assertIn("ZMSERVER/SOAP/CONNS_PER_CLIENT = 4", log_lines(s))
        held = []
        self.addCleanup(lambda: [c.close() for c in held])
        # 200 connections from 50 addresses, 4 each, stop in their handshake
        # (or, without TLS, in their head)
        half = HALF_CLIENT_HELLO if tls else b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        for i in range(200):
            c = connect_from("127.0.0.%d" % (2 + i // 4), s.soap_port)
            c.sendall(half)
            held.append(c)
        # 260 wire-protocol peers log in and stop inside their next frame
        stalled_peers = []
        lock = threading.Lock()

        def stall_peer():
            try:
                p, answer = wire_hello(wlp_port)
                if answer == {"ok": True}:
                    p.sendall(struct.pack(">I", 100) + b'{"call":')
                with lock:
                    stalled_peers.append(p)
            except OSError:
                pass

        threads = [threading.Thread(target=stall_peer) for _ in range(260)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(60)
        self.assertEqual(len(stalled_peers), 260)
        held += stalled_peers

        # as many kept-alive connections as the pool has threads for
        # requests (16 less the accept task), each answered a GET and waiting
        # for its next request
        for i in range(15):
            c = connect_from("127.0.0.%d" % (60 + i // 4), s.soap_port)
            if tls:
                c = tls_wrap(c)
            c.settimeout(30)
            held.append(c)
            c.sendall(b"GET /OrvaneZenmarkRTDataJob/rest/serverInfo HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      b"Authorization: Basic YWRtaW46cHcx\r\n\r\n")
            self.assertEqual(read_response(c)[0], 200)
        # a logged-in user is answered within a second all the same
        start = time.monotonic()
        status, _, body = self.exchange(s, request_bytes(LIST_BODY, "admin", "pw1"), tls)
        self.assertEqual(status, 200, body[:300])
        self.assertLess(time.monotonic() - start, 1.0)
        # and so is a new wire-protocol peer
        start = time.monotonic()
        p, answer = wire_hello(wlp_port, timeout=10)
        with p:
            self.assertEqual(answer, {"ok": True})
            p.sendall(frame({"call": {"class": "wlp_info", "method": "server_version", "rid": 1, "values": []}}))
            reply = read_frame(p)
        self.assertLess(time.monotonic() - start, 1.0)
        self.assertEqual(reply["reply"]["rid"], 1, reply)
        # the stalled ones are closed at their time limits
        self.assertTrue(closed(held[0], 40))
        self.assertTrue(wait_log(s, "no TLS handshake within its time" if tls
                                 else "no complete request headers within 15 s", 30), log_lines(s))

    def test_stalled_handshakes_and_frames_hold_no_thread(self):
        self.stalled_clients_against(tls=True)

    def test_stalled_heads_and_frames_hold_no_thread(self):
        self.stalled_clients_against(tls=False)

    def test_stalled_frames_are_closed_at_the_frame_time(self):
        wlp_port = vqserver.free_loopback_port()
        s = self.server([("ZMSERVER/WLP", "yes"), ("ZMSERVER/WLP/LISTEN_PORT", str(wlp_port)),
                         ("ZMSERVER/WLP/FRAME_TIMEOUT", "2")])
        self.assertIn("ZMSERVER/WLP/FRAME_TIMEOUT = 2", log_lines(s))
        stalled, answer = wire_hello(wlp_port)
        idle, idle_answer = wire_hello(wlp_port)
        with stalled, idle:
            self.assertEqual((answer, idle_answer), ({"ok": True}, {"ok": True}))
            stalled.sendall(struct.pack(">I", 100) + b'{"call":')
            start = time.monotonic()
            self.assertTrue(closed(stalled, 15))
            self.assertGreater(time.monotonic() - start, 1.5)
            # a peer between frames may wait
            idle.sendall(frame({"call": {"class": "wlp_info", "method": "server_version", "rid": 7, "values": []}}))
            idle.settimeout(10)
            self.assertEqual(read_frame(idle)["reply"]["rid"], 7)


class Continue(PreLoginTest):
    def test_continue_only_for_a_head_that_logs_in(self):
        s = self.server()
        good = "Basic " + base64.b64encode(b"admin:pw1").decode()
        wrong = "Basic " + base64.b64encode(b"admin:nope").decode()
        soap_head = ("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                     "Expect: 100-continue\r\nContent-Length: %d\r\n%s\r\n")
        rest_head = ("POST /OrvaneZenmarkBatchJob/rest/jobFlowDefns HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Content-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: %d\r\n%s\r\n")
        big = 50 * 1000 * 1000
        for label, head, auth in (("SOAP without credentials", soap_head, None),
                                  ("SOAP with a wrong password", soap_head, wrong),
                                  ("REST without credentials", rest_head, None)):
            with connect(s.soap_port) as c:
                c.settimeout(30)
                c.sendall((head % (big, "Authorization: %s\r\n" % auth if auth else "")).encode())
                status, answer_head, body = read_response_raw(c)
                self.assertEqual(status, 401, (label, answer_head, body[:300]))
                self.assertRegex(answer_head, r'(?im)^WWW-Authenticate: Basic realm="[^"]+"\r?$', label)
                if "REST" in label:
                    self.assertEqual(json.loads(body)["httpStatusCode"], 401, label)
                # the body is not read: the connection ends after the answer
                self.assertTrue(closed(c, 10), label)
        self.assertTrue(wait_log(s, "the request's head does not log in; answered 401 before its body"))
        # a head that logs in gets the interim answer, then its answer
        data = request_bytes(LIST_BODY).partition(b"\r\n\r\n")[2]
        with connect(s.soap_port) as c:
            c.settimeout(30)
            c.sendall((soap_head % (len(data), "Authorization: %s\r\n" % good)).encode())
            status, _, _ = read_response_raw(c)
            self.assertEqual(status, 100)
            c.sendall(data)
            status, _, body = read_response(c)
            self.assertEqual(status, 200, body[:300])
            self.assertIn("GetObjectListResponse", body)


def read_response_raw(sock):
    """The first response from the socket, an interim one too: (status,
    head text, body)."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return 0, data.decode("latin-1"), ""
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    text = head.decode("latin-1")
    status = int(text.split(" ", 2)[1])
    if status == 100:
        return status, text, ""
    length = 0
    for line in text.split("\r\n")[1:]:
        name, _, value = line.partition(":")
        if name.strip().lower() == "content-length":
            length = int(value)
    while len(rest) < length:
        chunk = sock.recv(65536)
        if not chunk:
            break
        rest += chunk
    return status, text, rest.decode("utf-8", "replace")


if __name__ == "__main__":
    PROGRAM, AUTHADM = sys.argv[1:3]
    import soap_limits_test
    import soap_port_test
    soap_limits_test.PROGRAM = soap_port_test.PROGRAM = PROGRAM
    soap_limits_test.AUTHADM = soap_port_test.AUTHADM = AUTHADM
    del sys.argv[1:3]
    unittest.main()
