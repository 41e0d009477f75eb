#!/usr/bin/python3
"""Runs a command while the sample server runs with its wire-protocol
listener on, as docs/java.md tells a user to run it: the sample home of a
build tree (BUILD/samples/server) is copied into a temporary folder, its
configuration gets the lines that switch the listener on, with free
loopback ports for the SOAP port and the listener, and the server program
is started from the copy and waited for (server/testing/vqserver.py:
bounded, stopped with SIGTERM). Each {wlp_port} of the command is the
listener's port.

  sample_server.py BUILD COMMAND...

The exit status is the command's; 1 when the server does not start or
does not stop.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server", "testing"))
import vqserver  # noqa: E402


def main():
    if len(sys.argv) < 3:
        sys.stderr.write("usage: sample_server.py BUILD COMMAND...\n")
        return 2
    build, command = os.path.abspath(sys.argv[1]), sys.argv[2:]
    scratch = tempfile.mkdtemp(prefix="vq_sample_server_")
    home = os.path.join(scratch, "home")
    status = 1
    try:
        shutil.copytree(os.path.join(build, "samples", "server"), home, symlinks=True)
        soap, wlp = vqserver.free_loopback_port(), vqserver.free_loopback_port()
        with open(os.path.join(home, "etc", "zmserver.cfg"), "a") as cfg:
            cfg.write("# the wire-protocol listener on, on ports of the test's own\n"
                      "ZMSERVER/SOAP/LISTEN_PORT = %d\nZMSERVER/WLP = yes\nZMSERVER/WLP/LISTEN_PORT = %d\n"
                      % (soap, wlp))
        server = vqserver.Server(os.path.join(build, "server", "bin", "vqintgsvr"), home=home)
        if not server.start():
            sys.stderr.write("the sample server did not start:\n%s%s\n" % (server.stderr(), server.log()[-3000:]))
            return 1
        try:
            status = subprocess.run([part.replace("{wlp_port}", str(wlp)) for part in command]).returncode
        finally:
            if server.stop() != 0:
                sys.stderr.write("the sample server did not stop cleanly\n")
                status = status or 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
