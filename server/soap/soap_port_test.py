"""The SOAP port of the real program, driven by real clients: raw HTTP on a
socket, curl, python3-zeep and openssl s_client, each server on a free
127.0.0.1 port from a temporary home.

Usage: soap_port_test.py <vqintgsvr> <vqauthadm> <vqxcini> <rtxv_wsdl.c> <testdata dir>
"""

import base64
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "testing"))
sys.path.insert(0, HERE)
import vqserver  # noqa: E402
from wsdl_zeep_test import OfflineTransport, wsdl_text  # noqa: E402

PROGRAM = AUTHADM = XCINI = WSDL_SOURCE = TESTDATA = None
SCHEMA_NS = "urn:velquor:zenmark:tolvxsd"
BINDING = "{zenmark.velquor.example/tolvwsdl}TolvernService"
DEFAULT_HEADERS = [
    "Content-Security-Policy:default-src 'self'; object-src 'none'; frame-ancestors 'self'; "
    "form-action 'self';",
    "Cache-Control:no-cache, no-store, max-age=0, must-revalidate",
    "X-Content-Type-Options:nosniff",
    "X-Xss-Protection:1; mode=block",
    "Strict-Transport-Security:max-age=15724800; includeSubDomains",
]


def envelope(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
            'xmlns:t="%s"><SOAP-ENV:Body>%s</SOAP-ENV:Body></SOAP-ENV:Envelope>'
            % (SCHEMA_NS, body))


LIST_BODY = "<t:SendObjectListRequest>TOLVERN</t:SendObjectListRequest>"


def request_bytes(body, user=None, password=None, extra=(), method="POST", path="/"):
    data = envelope(body).encode() if body is not None else b""
    lines = ["%s %s HTTP/1.1" % (method, path), "Host: 127.0.0.1",
             "Content-Type: text/xml; charset=utf-8", "Content-Length: %d" % len(data)]
    if user is not None:
        token = base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
        lines.append("Authorization: Basic " + token)
    lines.extend(extra)
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + data


def object_request(op, name, kind="TOLVERN", data=None, replace=None):
    """The body of a GetObjFile, PostObject or DeleteObject request: name goes
    in as XML text, data as hexadecimal."""
    fields = "<object><objectName>%s</objectName><objectType>%s</objectType></object>" % (name, kind)
    if op == "DeleteObject":
        fields = fields.replace("<object>", "<job>").replace("</object>", "</job>")
    if data is not None:
        fields += "<data>%s</data>" % data.hex()
    if replace is not None:
        fields += "<replace>%d</replace>" % replace
    element = {"GetObjFile": "SendObjFileRequest", "PostObject": "SendPostObjectRequest",
               "DeleteObject": "SendDeleteObjectRequest"}[op]
    return "<t:%s>%s</t:%s>" % (element, fields, element)



def read_head(sock, data):
    """Reads on until data holds a whole head: (head, what follows it)."""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            break
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    return head, rest


def read_response(sock):
    """One HTTP response from the socket: (status, raw head text, body)."""
    head, body = read_head(sock, b"")
    text = head.decode("latin-1")
    # an interim 100 Continue comes first
    while text.startswith("HTTP/1.1 100"):
        head, body = read_head(sock, body)
        text = head.decode("latin-1")
    m = re.search(r"(?im)^Content-Length:\s*(\d+)", text)
    length = int(m.group(1)) if m else None
    while length is not None and len(body) < length:
        chunk = sock.recv(65536)
        if not chunk:
            break
        body += chunk
    status = int(text.split(" ", 2)[1]) if text else 0
    return status, text, body.decode("utf-8", "replace")


def answers_of(sock, methods, seconds=10.0):
    """One answer for each request method in turn, read by its Content-Length
    (the answer to HEAD has no body), so that answers that arrive together
    are told apart: [(status, head, body)], fewer when the connection ends."""
    sock.settimeout(seconds)
    data, out = b"", []
    try:
        for method in methods:
            while b"\r\n\r\n" not in data:
                chunk = sock.recv(65536)
                if not chunk:
                    return out
                data += chunk
            head, _, data = data.partition(b"\r\n\r\n")
            m = re.search(rb"(?im)^Content-Length:\s*(\d+)", head)
            length = int(m.group(1)) if m and method != "HEAD" else 0
            while len(data) < length:
                chunk = sock.recv(65536)
                if not chunk:
                    return out
                data += chunk
            out.append((int(head.split(b" ", 2)[1]), head.decode("latin-1"),
                        data[:length].decode("utf-8", "replace")))
            data = data[length:]
    except (socket.timeout, ConnectionResetError):
        pass
    return out


def connect(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    return s


def exchange(port, raw):
    with connect(port) as s:
        s.sendall(raw)
        return read_response(s)


def closed_by_peer(sock):
    sock.settimeout(10)
    try:
        return sock.recv(1) == b""
    except ConnectionResetError:
        return True


def zeep_service(port, user=None, password=None, scheme="http"):
    import requests
    import zeep
    from zeep.transports import Transport
    tmp = tempfile.mkdtemp(prefix="vqwsdl-")
    path = os.path.join(tmp, "rtxv.wsdl")
    with open(path, "w", encoding="utf-8") as f:
        f.write(wsdl_text(WSDL_SOURCE))

    class Loader(OfflineTransport):
        pass

    session = requests.Session()
    if user is not None:
        session.auth = (user, password)
    transport = Loader(session=session)
    client = zeep.Client(path, transport=transport)
    shutil.rmtree(tmp, ignore_errors=True)
    return client, client.create_service(BINDING, "%s://127.0.0.1:%d/" % (scheme, port))


def log_lines(server):
    return [l.split(" VQ.ZNS: ", 1)[1] for l in server.log().splitlines() if " VQ.ZNS: " in l]


def wait_log(server, text, seconds=10):
    """Waits, bounded, for a log line holding text: what the server logs after
    its answer may come after the client has read it."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if any(text in l for l in log_lines(server)):
            return True
        time.sleep(0.05)
    return False


def in_order(lines, wanted):
    pos = 0
    for w in wanted:
        while pos < len(lines) and w not in lines[pos]:
            pos += 1
        if pos == len(lines):
            return False
        pos += 1
    return True


def listening(port):
    """The local addresses of the IPv4 and IPv6 sockets listening on port."""
    found = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as f:
            rows = [l.split() for l in f.readlines()[1:]]
        found += [r[1] for r in rows if r[3] == "0A" and r[1].endswith(":%04X" % port)]
    return found


class PortTest(unittest.TestCase):
    def server(self, keys=(), start=True):
        s = vqserver.Server(PROGRAM, keys=list(keys))
        self.addCleanup(s.cleanup)
        if start:
            self.assertTrue(s.start(), s.log()[-3000:])
        return s

    def secure_server(self, extra=()):
        """Security on: user "admin" (password "pw1") in group Admins and
        user "bob" (password "pw2") without rights."""
        s = vqserver.Server(PROGRAM, keys=[])
        self.addCleanup(s.cleanup)
        keys = vqserver.make_accounts(AUTHADM, s.home)
        s.write_config([("ZMSERVER/SOAP/LISTEN_PORT", str(s.soap_port or vqserver.free_loopback_port()))]
                       + keys + list(extra))
        self.assertTrue(s.start(), s.log()[-3000:])
        return s


class ConfigurationAndHeaders(PortTest):
    def test_configuration_lines_in_order_without_the_password(self):
        s = self.server([("ZMSERVER/SOAP/WSDL", "yes"), ("ZMSERVER/SOAP/DATA_SVC/MAX_ERRS", "0"),
                         ("ZMSERVER/SOAP/PROC_SVC/MAX_NUM", "-3"),
                         ("ZMSERVER/SOAP/SSL/KEY_PASSWD", "xcini:c2VjcmV0")])
        lines = log_lines(s)
        self.assertTrue(in_order(lines, [
            "ZMSERVER/SOAP/LISTEN_PORT = %d" % s.soap_port, "ZMSERVER/SOAP/SSL = 0",
            "ZMSERVER/SOAP/RDWR_TIMEOUT = 30", "ZMSERVER/SOAP/IGNORE_NS = 0",
            "ZMSERVER/SOAP/VALIDATE_XML_CHARS = 0", "ZMSERVER/SOAP/DATA_SVC/MAX_NUM = 10",
            "ZMSERVER/SOAP/DATA_SVC/MAX_ERRS = -1", "ZMSERVER/SOAP/DATA_SVC/MAX_REQUESTS = -1",
            "ZMSERVER/SOAP/DATA_SVC/MAX_RUNTIME = 0", "ZMSERVER/SOAP/DATA_SVC/IDLE_TIMEOUT = 0",
            "ZMSERVER/SOAP/DATA_SVC/QUEUE = 0", "ZMSERVER/SOAP/PROC_SVC/MAX_NUM = 10",
            "ZMSERVER/SOAP/RETURN_NULLS = 0", "ZMSERVER/REST = 1", "ZMSERVER/SOAP/WSDL = 1",
            "ZMSERVER/SOAP/WSDL/GEN = 0"]), "\n".join(lines))
        self.assertNotIn("c2VjcmV0", s.log())
        status, head, _ = exchange(s.soap_port, request_bytes(LIST_BODY))
        self.assertEqual(status, 200)
        got = [l for l in head.split("\r\n") if l.split(":", 1)[0] in
               [d.split(":", 1)[0] for d in DEFAULT_HEADERS]]
        self.assertEqual(got, DEFAULT_HEADERS)

    def test_ssl_without_key_file_and_a_configured_header(self):
        s = self.server([("ZMSERVER/SOAP/WSDL", "yes"), ("ZMSERVER/SOAP/SSL", "yes"),
                         ("zmserver/soap/resp_headers1", "no colon here"),
                         ("zmserver/soap/resp_headers2", "Cache-Control:private")])
        lines = log_lines(s)
        self.assertTrue(in_order(lines, ["ZMSERVER/SOAP/SSL = 1", "ZMSERVER/SOAP/SSL/FIPS = 0",
                                         "no keyfile/password set", "CA certificate file not set",
                                         "CA certificates path not set"]))
        self.assertIn("configured user defined SOAP header of 'Cache-Control:private'", lines)

    def test_without_wsdl_no_header_is_added(self):
        s = self.server()
        status, head, _ = exchange(s.soap_port, request_bytes(LIST_BODY))
        self.assertEqual(status, 200)
        for d in DEFAULT_HEADERS:
            self.assertNotIn(d.split(":", 1)[0], head)

    def test_configured_line_replaces_its_default_and_comes_first(self):
        s = self.server([("ZMSERVER/SOAP/WSDL", "yes"),
                         ("zmserver/soap/resp_headers1", "Cache-Control:private")])
        _, head, _ = exchange(s.soap_port, request_bytes(LIST_BODY))
        lines = head.split("\r\n")
        first = lines.index("Cache-Control:private")
        self.assertEqual(lines[first + 1:first + 5], [DEFAULT_HEADERS[0]] + DEFAULT_HEADERS[2:])
        self.assertEqual(head.count("Cache-Control"), 1)

    def test_bad_listen_ports(self):
        s = self.server([("ZMSERVER/SOAP/LISTEN_PORT", "abc")], start=False)
        self.assertFalse(s.start())
        self.assertIn("Failed to convert value 'abc' of config option 'ZMSERVER/SOAP/LISTEN_PORT'",
                      s.log())
        self.assertIn("Initialization failed with -1", s.events())

    def test_limit_list_of_invalid_entries_fails_the_start(self):
        s = self.server([("ZMSERVER/SOAP/DATA_SVC/JOB_COUNT_MAX", "0:x x:y")], start=False)
        self.assertFalse(s.start())
        self.assertIn("invalid vqsvc preload entry: 0:x", s.log())
        self.assertIn("Initialization failed with -2", s.events())

    def test_configured_hosts(self):
        s = self.server([("ZMSERVER/SOAP/LISTEN_HOST", "127.0.0.1")])
        lines = log_lines(s)
        self.assertIn("WARN: SOAP port on 127.0.0.1 without security", lines)
        self.assertIn("WARN: SOAP port on 127.0.0.1 without TLS", lines)
        named = self.server([("ZMSERVER/SOAP/LISTEN_HOST", "localhost")])
        self.assertEqual(listening(named.soap_port), ["0100007F:%04X" % named.soap_port])
        s = self.server([("ZMSERVER/SOAP/LISTEN_HOST", "::1")], start=False)
        self.assertFalse(s.start())
        self.assertTrue(any(l.endswith("in soap_bind()") for l in log_lines(s)))
        self.assertIn("Initialization failed with -1", s.events())

    def test_default_bind_is_loopback(self):
        s = self.server()
        self.assertEqual(listening(s.soap_port), ["0100007F:%04X" % s.soap_port])


class Connections(PortTest):
    def test_denied_address_gets_the_fault_and_uses_its_rid(self):
        s = self.server([("ZMSERVER/IPACC/ALL_REQUESTS", "deny 127.0.0.1")])
        for _ in range(2):
            with connect(s.soap_port) as c:
                c.sendall(request_bytes(LIST_BODY))
                status, _, body = read_response(c)
                self.assertEqual(status, 500)
                self.assertIn("<faultcode>SOAP-ENV:Client</faultcode>", body)
                self.assertIn("<faultstring>IP Access Denied</faultstring>", body)
                self.assertTrue(closed_by_peer(c))
        lines = log_lines(s)
        self.assertIn("rid:1; IP access denied", lines)
        self.assertIn("rid:2; IP access denied", lines)
        self.assertFalse(any("request:" in l for l in lines))

    def test_compression_continue_delete_and_get(self):
        s = self.server()
        status, _, body = exchange(s.soap_port, request_bytes(LIST_BODY, extra=["Content-Encoding: gzip"]))
        self.assertEqual(status, 500)
        self.assertIn("Zlib/gzip error", body)
        with connect(s.soap_port) as c:
            c.sendall(request_bytes(LIST_BODY, extra=["Expect: 100-continue"]))
            c.settimeout(10)
            first = b""
            while b"\r\n\r\n" not in first:
                first += c.recv(1)
            self.assertEqual(first, b"HTTP/1.1 100 Continue\r\n\r\n")
            status, _, body = read_response(c)
            self.assertEqual(status, 200)
            self.assertIn("GetObjectListResponse", body)
        # a chunked request, then a plain one on the same connection
        data = envelope(LIST_BODY).encode()
        chunked = (b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                   b"Transfer-Encoding: chunked\r\n\r\n" + b"%x\r\n" % 40 + data[:40] + b"\r\n" +
                   b"%x\r\n" % (len(data) - 40) + data[40:] + b"\r\n0\r\n\r\n")
        with connect(s.soap_port) as c:
            c.sendall(chunked)
            status, _, body = read_response(c)
            self.assertEqual(status, 200, body)
            c.sendall(request_bytes(LIST_BODY))
            status, _, body = read_response(c)
            self.assertEqual(status, 200, body)
        out = subprocess.run(["curl", "-s", "--max-time", "10", "-X", "DELETE", "-D", "-",
                              "http://127.0.0.1:%d/x" % s.soap_port], capture_output=True, text=True)
        self.assertIn("HTTP/1.1 400", out.stdout)
        self.assertIn("Content-Type: application/vnd.orvane.error+json", out.stdout)
        self.assertRegex(out.stdout, r'"message" : "Invalid HTTP/REST URL"')
        self.assertRegex(out.stdout, r'"httpStatusCode" : 400')
        status, _, _ = exchange(s.soap_port, request_bytes(None, method="DELETE",
                                                           path="/OrvaneZenmarkBatchJob/rest/jobs"))
        self.assertEqual(status, 400)
        status, _, _ = exchange(s.soap_port, request_bytes(None, method="GET", path="/nowhere"))
        self.assertEqual(status, 405)

    def test_unserved_operations_are_refused(self):
        s = self.server()
        # a process service is served: a missing job is not found
        for body, fault in (("<t:SendWorkFlowServiceRequest><jobName>x.wf</jobName>"
                             "</t:SendWorkFlowServiceRequest>", "Object Not Found"),
                            ("<t:SendRepositoryListRequest/>", "Request Not Supported")):
            status, _, answer = exchange(s.soap_port, request_bytes(body))
            self.assertEqual(status, 500)
            self.assertIn("<faultstring>%s</faultstring>" % fault, answer)
        # logged once the fault is sent
        self.assertTrue(wait_log(s, "##### rid:1; sent error to client"), log_lines(s))

    def test_bad_http_input(self):
        s = self.server()
        for extra in (["Content-Length: -1"], ["Authorization: Basic"], ["Authorization: Basic !!!"],
                      ["Authorization: Basic " + "QUFB" * 700], ["X-Long: " + "a" * 65000],
                      ["X-H%d: v" % i for i in range(1000)]):
            raw = request_bytes(LIST_BODY).replace(b"Content-Length", b"X-Old-Length", 1) \
                if extra == ["Content-Length: -1"] else request_bytes(LIST_BODY)
            head, _, body = raw.partition(b"\r\n\r\n")
            raw = head + b"\r\n" + "\r\n".join(extra).encode() + b"\r\n\r\n" + body
            with connect(s.soap_port) as c:
                c.sendall(raw)
                status, _, _ = read_response(c)
                self.assertIn(status, (200, 400, 414, 431, 500), extra[0][:40])
        # a client that says nothing, and one that leaves halfway
        quiet = connect(s.soap_port)
        half = connect(s.soap_port)
        half.sendall(request_bytes(LIST_BODY)[:60])
        half.shutdown(socket.SHUT_WR)
        self.assertEqual(exchange(s.soap_port, request_bytes(LIST_BODY))[0], 200)
        half.close()
        self.assertEqual(s.stop(), 0)
        self.assertTrue(closed_by_peer(quiet))
        quiet.close()
        self.assertTrue(in_order(log_lines(s), [
            "setting SOAP STOP", "SOAP listen thread was stopped", "begin SOAP shutdown",
            "no more vqwsvcs", "cancel running request threads", "done cancelling request threads",
            "done cleaning locks", "done rwl_wh", "config cleanup", "completed"]))

    def test_keep_alive_with_the_same_credentials_logs_in_once(self):
        s = self.secure_server()
        with connect(s.soap_port) as c:
            for _ in range(3):
                c.sendall(request_bytes(LIST_BODY, "admin", "pw1"))
                status, head, _ = read_response(c)
                self.assertEqual(status, 200)
                self.assertIn("Connection: keep-alive", head)
        lines = log_lines(s)
        self.assertEqual(sum("successfully authenticated user 'admin'" in l for l in lines), 1)
        with connect(s.soap_port) as c:
            c.sendall(request_bytes(LIST_BODY, "admin", "wrong"))
            self.assertEqual(read_response(c)[0], 401)
            self.assertTrue(closed_by_peer(c))
        self.assertEqual(exchange(s.soap_port, request_bytes(LIST_BODY, "admin", "pw1"))[0], 200)

    def test_a_batch_job_takes_the_user_and_the_next_request_logs_in_again(self):
        s = self.secure_server()
        batch = os.path.join(s.home, "var", "batch_jobs")
        shutil.copy(os.path.join(TESTDATA, "jobs", "logs_and_ends.wf"), os.path.join(batch, "hello.wf"))
        run = ("<t:SendRunTolvernJobRequest><job>hello.wf</job><genStats>0</genStats>"
               "<varValue><varName>NAME</varName><varValue>x</varValue></varValue>"
               "</t:SendRunTolvernJobRequest>")
        with connect(s.soap_port) as c:
            c.sendall(request_bytes(run, "admin", "pw1"))
            status, _, body = read_response(c)
            self.assertEqual(status, 200, body)
            self.assertIn("<jobId>", body)
            c.sendall(request_bytes(LIST_BODY, "admin", "pw1"))
            self.assertEqual(read_response(c)[0], 200)
        lines = log_lines(s)
        self.assertEqual(lines.count("rid:1; successfully authenticated user 'admin'"), 2)

    def test_nosecurity_address_is_never_authenticated(self):
        s = self.secure_server([("ZMSERVER/IPACC/NOSECURITY", "allow 127.0.0.1")])
        status, _, _ = exchange(s.soap_port, request_bytes(LIST_BODY))
        self.assertEqual(status, 200)
        lines = log_lines(s)
        self.assertIn("rid:1; security disabled for IP", lines)
        self.assertFalse(any("authenticated" in l for l in lines))

    def test_packet_log_masks_credentials(self):
        s = self.secure_server([("BASE/LOG_LEVEL/VQ.GSOAP.PAC", "2"), ("BASE/LOG_LEVEL/VQ.GSOAP", "2")])
        self.assertEqual(exchange(s.soap_port, request_bytes(LIST_BODY, "admin", "pw1"))[0], 200)
        log = s.log()
        self.assertIn("[GSOAP]   HTTP header Authorization", log)
        self.assertIn("Authorization: Basic ****", log)
        self.assertNotIn(base64.b64encode(b"admin:pw1").decode(), log)

    def test_client_in_the_middle_of_a_request_is_cut_off(self):
        s = self.server()
        c = connect(s.soap_port)
        c.sendall(request_bytes(LIST_BODY)[:-20])
        time.sleep(0.3)
        fds_before = len(os.listdir("/proc/%d/fd" % s.pid))
        self.assertGreater(fds_before, 0)
        self.assertEqual(s.stop(), 0)
        self.assertTrue(closed_by_peer(c))
        c.close()


class Handlers(PortTest):
    def test_jobs_and_lists_through_zeep(self):
        s = self.server()
        batch = os.path.join(s.home, "var", "batch_jobs")
        shutil.copy(os.path.join(TESTDATA, "jobs", "logs_and_ends.wf"), os.path.join(batch, "hello.wf"))
        shutil.copy(os.path.join(TESTDATA, "jobs", "sleeps.wf"), os.path.join(batch, "sleeps.wf"))
        client, svc = zeep_service(s.soap_port)
        names = svc.GetObjectList("TOLVERN")
        self.assertEqual(sorted(names or []), ["hello.wf", "sleeps.wf"])
        names2 = svc.GetObjectList2(objType="TOLVERN", checkAccess=1)
        self.assertEqual(sorted(names2 or []), ["hello.wf", "sleeps.wf"])
        self.assertFalse(svc.GetObjectList("DATASVCWSDL"))
        run = svc.RunTolvernJob(job="hello.wf", genStats=0,
                                varValue=[{"varName": "NAME", "varValue": "you"}])
        self.assertTrue(run.jobId)
        long_run = svc.RunTolvernJob(job="sleeps.wf", genStats=0)
        self.assertEqual(svc.TerminateJob(jobId=long_run.jobId, killProc=1), "success")
        from zeep.exceptions import Fault
        with self.assertRaises(Fault) as f:
            svc.RunTolvernJob(job="../escape.wf", genStats=0)
        self.assertIn(f.exception.message, ("Invalid Job Name", "Job Not Found"))
        # the answer of UnloadProcesses carries no status text: an empty body
        with client.settings(raw_response=True):
            unload = svc.UnloadProcesses("")
        self.assertEqual(unload.status_code, 200)
        self.assertIn("<SOAP-ENV:Body></SOAP-ENV:Body>", unload.text)
        with self.assertRaises(Fault) as f:
            svc.ListAccounts(accType="USER")
        self.assertEqual(f.exception.message, "Security / Authorization Is Disabled")

    def test_security_operations_through_zeep(self):
        s = self.secure_server()
        client, svc = zeep_service(s.soap_port, "admin", "pw1")
        accounts = svc.ListAccounts(accType="USER")
        self.assertIsNotNone(accounts)
        perms = [{"permDescr": "", "permBit": "listTOLVJOB", "bitVal": "ALLOW"}]
        self.assertEqual(svc.SetPermissions(account={"accId": "u2", "accType": "USER",
                                                     "perms": perms}), "success")
        listed = svc.ListAccounts(accType="USER", accId="u2")
        self.assertEqual(listed[0].accId, "u2")
        batch = os.path.join(s.home, "var", "batch_jobs")
        shutil.copy(os.path.join(TESTDATA, "jobs", "logs_and_ends.wf"), os.path.join(batch, "hello.wf"))
        acl = {"object": {"objectName": "hello.wf", "objectType": "TOLVERN"}, "ownerId": "u1",
               "ACEs": [{"accId": "u2", "perm": "ALLOW"}]}
        self.assertEqual(svc.SetACL(acl=acl), "success")
        got = svc.GetACL(object={"objectName": "hello.wf", "objectType": "TOLVERN"})
        self.assertEqual(got.ownerId, "u1")
        self.assertEqual([(a.accId, a.perm) for a in got.ACEs], [("u2", "ALLOW")])
        self.assertEqual(svc.DeleteAccount(account={"accId": "u2", "accType": "USER"}), "success")
        # a user without the right gets 403 and no fault body
        _, bob = zeep_service(s.soap_port, "bob", "pw2")
        import requests
        with self.assertRaises(Exception) as e:
            bob.ListAccounts(accType="USER")
        self.assertIn("403", str(e.exception))
        del requests


def make_key(home, password=None):
    """A key and certificate in one PEM file; the key encrypted with password."""
    key = os.path.join(home, "server.pem")
    args = ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-subj", "/CN=127.0.0.1",
            "-days", "1", "-keyout", key + ".key", "-out", key + ".crt"]
    args += ["-passout", "pass:" + password] if password else ["-nodes"]
    subprocess.run(args, check=True, capture_output=True)
    with open(key, "w") as out:
        for part in (".key", ".crt"):
            with open(key + part) as f:
                out.write(f.read())
    return key


def xcini(home, value):
    subprocess.run([XCINI, "-home", home, "-genkey"], check=True)
    out = subprocess.run([XCINI, "-home", home, "-encrypt"], input=value + "\n", text=True,
                         check=True, capture_output=True)
    return out.stdout.strip()


class Tls(PortTest):
    def tls_server(self, password_value=None, password=None, extra=()):
        s = vqserver.Server(PROGRAM, keys=[])
        self.addCleanup(s.cleanup)
        key = make_key(s.home, password)
        keys = [("ZMSERVER/SOAP/LISTEN_PORT", str(s.soap_port)), ("ZMSERVER/SOAP/SSL", "yes"),
                ("ZMSERVER/SOAP/SSL/KEY_FILE", key)]
        if password_value is not None:
            keys.append(("ZMSERVER/SOAP/SSL/KEY_PASSWD", password_value))
        s.write_config(keys + list(extra))
        return s

    def s_client(self, port, flag):
        # the client offers the old versions too: only the server refuses them
        extra = ["-cipher", "DEFAULT@SECLEVEL=0"] if flag in ("-tls1", "-tls1_1") else []
        done = subprocess.run(["openssl", "s_client", flag, "-connect", "127.0.0.1:%d" % port] + extra,
                              input="", capture_output=True, text=True, timeout=30)
        return "New, TLSv" in done.stdout and "Cipher is (NONE)" not in done.stdout

    def test_versions_and_an_encrypted_key(self):
        s = self.tls_server(password="secret1")
        s.write_config([("ZMSERVER/SOAP/LISTEN_PORT", str(s.soap_port)), ("ZMSERVER/SOAP/SSL", "yes"),
                        ("ZMSERVER/SOAP/SSL/KEY_FILE", os.path.join(s.home, "server.pem")),
                        ("ZMSERVER/SOAP/SSL/KEY_PASSWD", xcini(s.home, "secret1"))])
        self.assertTrue(s.start(), s.log()[-3000:])
        self.assertTrue(self.s_client(s.soap_port, "-tls1_2"))
        self.assertTrue(self.s_client(s.soap_port, "-tls1_3"))
        self.assertFalse(self.s_client(s.soap_port, "-tls1"))
        self.assertFalse(self.s_client(s.soap_port, "-tls1_1"))
        out = subprocess.run(["curl", "-sk", "--max-time", "10", "-H", "Content-Type: text/xml",
                              "-d", envelope(LIST_BODY), "https://127.0.0.1:%d/" % s.soap_port],
                             capture_output=True, text=True)
        self.assertIn("GetObjectListResponse", out.stdout)
        # garbage instead of a handshake
        with connect(s.soap_port) as c:
            c.sendall(b"\x01\x02garbage\r\n\r\n" * 3)
            self.assertTrue(closed_by_peer(c))
        self.assertIn("error in soap_ssl_accept()", s.log())
        self.assertNotIn("secret1", s.log())

    def test_plain_http_gets_the_https_address_and_tls_still_works(self):
        s = self.tls_server()
        self.assertTrue(s.start(), s.log()[-3000:])
        hint = "This port speaks HTTPS only: send the request to https://127.0.0.1:%d/ instead.\n" % s.soap_port
        for method in ("GET", "POST"):
            out = subprocess.run(["curl", "-s", "--max-time", "10", "-X", method, "-o", "-", "-w", "%{http_code}",
                                  "http://127.0.0.1:%d/OrvaneZenmarkBatchJob/rest/jobs" % s.soap_port],
                                 capture_output=True, text=True)
            self.assertEqual(out.stdout, hint + "400", method)
        # a request head sent in pieces still gets the whole answer
        with connect(s.soap_port) as c:
            c.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")
            time.sleep(0.1)
            c.sendall(b"\r\n")
            status, headers, body = read_response(c)
            self.assertEqual(status, 400)
            self.assertEqual(body, hint)
            self.assertTrue(closed_by_peer(c))
        self.assertIn("plain HTTP on the TLS port: answered 400 with the address https://127.0.0.1:%d/"
                      % s.soap_port, s.log())
        self.assertNotIn("error in soap_ssl_accept()", s.log())
        # TLS clients go on as before
        out = subprocess.run(["curl", "-sk", "--max-time", "10", "-H", "Content-Type: text/xml",
                              "-d", envelope(LIST_BODY), "https://127.0.0.1:%d/" % s.soap_port],
                             capture_output=True, text=True)
        self.assertIn("GetObjectListResponse", out.stdout)

    def test_a_silent_client_ends_at_the_handshake_time_out(self):
        s = self.tls_server(extra=[("ZMSERVER/SOAP/RDWR_TIMEOUT", "1")])
        self.assertTrue(s.start(), s.log()[-3000:])
        with connect(s.soap_port) as quiet:
            start = time.monotonic()
            self.assertTrue(closed_by_peer(quiet))
            self.assertLess(time.monotonic() - start, 8)
        # the accept task went on meanwhile
        self.assertTrue(self.s_client(s.soap_port, "-tls1_3"))
        self.assertIn("error in soap_ssl_accept()", s.log())

    def test_wrong_password_fails_the_start(self):
        s = self.tls_server(password="secret1")
        s.write_config([("ZMSERVER/SOAP/LISTEN_PORT", str(s.soap_port)), ("ZMSERVER/SOAP/SSL", "yes"),
                        ("ZMSERVER/SOAP/SSL/KEY_FILE", os.path.join(s.home, "server.pem")),
                        ("ZMSERVER/SOAP/SSL/KEY_PASSWD", xcini(s.home, "other"))])
        self.assertFalse(s.start())
        self.assertIn("error in soap_ssl_server_context()", s.log())
        self.assertIn("Initialization failed with -1", s.events())

    def test_plain_password_is_refused(self):
        s = self.tls_server(password_value="secret1", password="secret1")
        self.assertFalse(s.start())
        self.assertIn("failed to decrypt keyfile password: -1", s.log())

    def test_fips_without_provider(self):
        s = self.tls_server(extra=[("ZMSERVER/SOAP/SSL/FIPS", "yes")])
        if subprocess.run(["openssl", "list", "-providers", "-provider", "fips"],
                          capture_output=True).returncode == 0:
            self.skipTest("a FIPS provider is installed")
        self.assertFalse(s.start())
        self.assertIn("SSL INIT: the FIPS provider of OpenSSL is not installed", s.log())
        self.assertNotIn("!!! Using SSL FIPS Validated Module !!!", s.log())


if __name__ == "__main__":
    PROGRAM, AUTHADM, XCINI, WSDL_SOURCE, TESTDATA = sys.argv[1:6]
    del sys.argv[1:6]
    unittest.main()
