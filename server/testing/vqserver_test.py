"""The Python server helper against the real program: a start on a
temporary home, the stop, and a failed start; the free ports it reserves."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vqserver  # noqa: E402

PROGRAM = None


class HelperTest(unittest.TestCase):
    def test_start_and_stop(self):
        port = vqserver.free_loopback_port()
        self.assertGreater(port, 0)
        with vqserver.Server(PROGRAM, keys=[("ZMSERVER/SOAP/LISTEN_PORT", port)]) as server:
            self.assertTrue(server.start())
            self.assertIn("...  security subsystem disabled  ...", server.log())
            self.assertEqual(server.stop(), 0)
            self.assertTrue(server.log().rstrip().endswith("ZNS shutdown completed"))
            self.assertEqual(server.events(), "105 information The service was started.\n"
                                              "108 information The service was stopped.\n")

    def test_free_ports_are_reserved_below_the_ephemeral_range(self):
        ports = [vqserver.free_loopback_port() for _ in range(3)]
        self.assertEqual(len(set(ports)), 3)
        for port in ports:
            self.assertGreaterEqual(port, vqserver.FIRST_PORT)
            self.assertLess(port, vqserver._ephemeral_start())
        # another test program cannot take them while this one runs
        take = ("import fcntl, os, sys\n"
                "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                "fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)\n")
        for port in ports:
            lock = os.path.join(vqserver.PORT_LOCK_DIR, "%d.lock" % port)
            other = subprocess.run([sys.executable, "-c", take, lock], capture_output=True)
            self.assertNotEqual(other.returncode, 0, port)

    def test_failed_start(self):
        with vqserver.Server(PROGRAM, keys=[("ZMSERVER/SECURE", "yes")]) as server:
            self.assertFalse(server.start())
            self.assertEqual(server.exit_code, 1)
            self.assertIn("must set 'BASE/AUTH_SERVER_LOC'", server.log())

    def test_command(self):
        with vqserver.Server(PROGRAM) as server:
            code, out = server.command("-v")
            self.assertEqual(code, 0)
            self.assertEqual(out.splitlines()[:2], ["Velquor Zenmark Server (VelquorZMS) Version 1.0",
                                                    "The service is not installed"])


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
