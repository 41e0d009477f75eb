"""The start and stop of the real program as a user meets them: a start
that fails says why on standard error and exits 1, and a server started by
systemd (a unit of Type=notify) tells it when it answers and when it stops,
through the socket NOTIFY_SOCKET names. Each server runs from a temporary
home on a free 127.0.0.1 port.

Usage: server_start_test.py <vqintgsvr> <vqxcini>
"""

import os
import signal
import socket
import sys
import tempfile
import time
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "testing"))
sys.path.insert(0, os.path.join(HERE, "soap"))
import vqserver  # noqa: E402
import soap_port_test as port  # noqa: E402

PROGRAM = None
FAILED = "vqintgsvr: the server did not start: "


class Notified(vqserver.Server):
    """A server whose process is told where systemd listens."""

    notify_socket = None

    def environment(self):
        env = super().environment()
        if self.notify_socket is not None:
            env["NOTIFY_SOCKET"] = self.notify_socket
        return env


class FailedStarts(unittest.TestCase):
    def home(self, keys, tls_password=None, key_password_value=None):
        """A server (not started) with the keys; with tls_password a key
        encrypted with it, its password configured as key_password_value
        (a function of the home, giving the configured text)."""
        s = vqserver.Server(PROGRAM, keys=[])
        self.addCleanup(s.cleanup)
        extra = []
        if tls_password is not None:
            extra = [("ZMSERVER/SOAP/SSL", "yes"),
                     ("ZMSERVER/SOAP/SSL/KEY_FILE", port.make_key(s.home, tls_password)),
                     ("ZMSERVER/SOAP/SSL/KEY_PASSWD", key_password_value(s.home))]
        s.write_config([("ZMSERVER/SOAP/LISTEN_PORT", str(vqserver.free_loopback_port()))] + extra + list(keys))
        return s

    def test_the_reason_of_a_failed_start_is_on_standard_error(self):
        cases = [
            # a home with a listen address and nothing else: no repository
            ("no repository", self.home([("ZMSERVER/IGNORE_REPOS_VER", "no")]),
             ["failed to get the default repository: no default repository is configured",
              "BASE/REPOS_SYS_PATH and BASE/DEFAULT_REPOSITORY", "vqrepoadm DIR create NAME"]),
            # the key's password written as it is, not in its xcini: form
            ("plain key password", self.home([], "secret1", lambda home: "secret1"),
             ["failed to decrypt keyfile password: -1"]),
            # the xcini: form of another password
            ("wrong key password", self.home([], "secret1", lambda home: port.xcini(home, "other")),
             ["SSL/TLS error", "Can't read private key PEM file"]),
            ("bad port", self.home([("ZMSERVER/SOAP/LISTEN_PORT", "twenty")]),
             ["Failed to convert value 'twenty' of config option 'ZMSERVER/SOAP/LISTEN_PORT'"]),
        ]
        for what, s, reasons in cases:
            with self.subTest(what):
                self.assertFalse(s.start())
                self.assertEqual(s.exit_code, 1)
                lines = s.stderr().splitlines()
                self.assertEqual(len(lines), 2, s.stderr())
                self.assertTrue(lines[0].startswith(FAILED), lines[0])
                for reason in reasons:
                    self.assertIn(reason, lines[0])
                self.assertNotIn("rid:", lines[0])
                self.assertEqual(lines[1], "vqintgsvr: its log is " + s.log_path())
                self.assertIn("ZNS initialization failed", s.log())
                # the event log has the same reason
                self.assertIn("Initialization failed with -1 (" + lines[0][len(FAILED):] + ")", s.events())
                self.assertNotIn("secret1", s.stderr())

    def test_a_start_that_does_not_fail_says_nothing_on_standard_error(self):
        s = self.home([])
        self.assertTrue(s.start(), s.log()[-3000:])
        self.assertEqual(s.stop(), 0)
        self.assertEqual(s.stderr(), "")


class Systemd(unittest.TestCase):
    def listen(self):
        """A datagram socket where the server's notices arrive, as systemd's."""
        tmp = tempfile.mkdtemp(prefix="vqntf-")
        path = os.path.join(tmp, "notify")
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        sock.bind(path)
        sock.settimeout(vqserver.START_TIMEOUT)

        def remove():
            sock.close()
            os.unlink(path)
            os.rmdir(tmp)
        self.addCleanup(remove)
        return sock, path

    def test_ready_once_the_port_answers_and_stopping_at_sigterm(self):
        sock, path = self.listen()
        s = Notified(PROGRAM)
        self.addCleanup(s.cleanup)
        s.notify_socket = path
        self.assertTrue(s.start(), s.log()[-3000:])
        notice = sock.recv(4096).decode()
        self.assertEqual(notice.splitlines()[0], "READY=1")
        # ready means answering: the root page comes at once
        with urllib.request.urlopen("http://127.0.0.1:%d/" % s.soap_port, timeout=10) as answer:
            self.assertEqual(answer.status, 200)
        s.process.send_signal(signal.SIGTERM)
        self.assertEqual(sock.recv(4096).decode(), "STOPPING=1")
        s.process.wait(timeout=vqserver.STOP_TIMEOUT)
        self.assertEqual(s.process.returncode, 0)
        s.process = None

    def test_a_failed_start_tells_systemd_why_and_never_ready(self):
        sock, path = self.listen()
        s = Notified(PROGRAM, keys=[("ZMSERVER/IGNORE_REPOS_VER", "no")])
        self.addCleanup(s.cleanup)
        s.notify_socket = path
        self.assertFalse(s.start())
        notice = sock.recv(4096).decode()
        self.assertTrue(notice.startswith("STATUS=the server did not start: failed to get the default repository"),
                        notice)
        sock.settimeout(0.2)
        with self.assertRaises(socket.timeout):
            sock.recv(4096)


if __name__ == "__main__":
    PROGRAM, port.XCINI = sys.argv[1:3]
    port.PROGRAM = PROGRAM
    del sys.argv[1:3]
    unittest.main()
