"""Run the server program vqintgsvr from a temporary or given home.

The same steps as the GoogleTest fixture (server_fixture.h) for the tests
that drive the server from Python clients: make a home with bin linked to
the program directory, etc/zmserver.cfg from a table of keys and
etc/security; start "vqintgsvr -home <home>" as a child process; wait,
bounded, for "ZNS initialization successful" or for the process to end;
stop it with SIGTERM and kill it only when the stop times out.

Run as a program it checks a sample home: starts the server, shows that it
came up, prints the version lines, runs the home's sample batch job through
REST (the run, its listing, its log and its deletion), runs the home's
sample workflow job as a batch job (its final state and the execution-state
lines of its log) and once as a real-time process job (the first
standardized rows of its output table), and stops it.
"""

import fcntl
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

START_TIMEOUT = 30.0
STOP_TIMEOUT = 30.0
READY = "ZNS initialization successful"


# Ports come from below the kernel's ephemeral range, which also serves
# other listeners bound to port 0 and every outgoing connection, and each is
# reserved by an exclusive lock on a file of its own, shared with the
# GoogleTest helper (free_port.cc), until the process ends.
PORT_LOCK_DIR = "/tmp/vq-test-ports"
FIRST_PORT = 10000
_port_locks = []
_next_port = None
_port_mutex = threading.Lock()


def _ephemeral_start():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


def _can_bind(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def free_loopback_port():
    """A 127.0.0.1 port that can be bound now and that this process holds
    against the other test programs until it ends."""
    with _port_mutex:
        return _reserve_port()


def _reserve_port():
    global _next_port
    os.makedirs(PORT_LOCK_DIR, exist_ok=True)
    try:
        os.chmod(PORT_LOCK_DIR, 0o1777)
    except OSError:
        pass  # another user's directory, already open to all
    span = _ephemeral_start() - FIRST_PORT
    if _next_port is None:
        _next_port = (os.getpid() * 7919 + int(time.time())) % span
    for _ in range(span):
        port = FIRST_PORT + _next_port
        _next_port = (_next_port + 1) % span
        fd = os.open(os.path.join(PORT_LOCK_DIR, "%d.lock" % port), os.O_RDWR | os.O_CREAT, 0o666)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            os.close(fd)
            continue
        if _can_bind(port):
            _port_locks.append(fd)
            return port
        os.close(fd)
    raise ServerError("no free loopback port")


def find_server_log(work_root, pid):
    """The zmserver.log of the start by process pid: in the work directory
    whose name holds "-pid<pid>__", else in work_root itself."""
    mark = "-pid%d__" % pid
    if os.path.isdir(work_root):
        for d in os.listdir(work_root):
            path = os.path.join(work_root, d, "zmserver.log")
            if mark in d and os.path.isfile(path):
                return path
    path = os.path.join(work_root, "zmserver.log")
    return path if os.path.isfile(path) else None


def child_pids(pid, program=None):
    """The processes whose parent is pid (those running program only, when
    given: the name the kernel keeps, at most 15 characters)."""
    out = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if program is not None:
                with open("/proc/%s/comm" % name) as f:
                    if f.read().strip() != program[:15]:
                        continue
        except OSError:
            continue
        if int(fields[1]) == pid:
            out.append(int(name))
    return out


class ServerError(Exception):
    """The server did not start or stop as asked."""


class Server:
    """One server program run from one home."""

    def __init__(self, program, home=None, keys=None):
        self.program = os.path.abspath(program)
        self.own_home = home is None
        self.home = tempfile.mkdtemp(prefix="vqsrv-") if home is None else os.path.abspath(home)
        self.events_path = os.path.join(self.home, "events.log")
        self.unit_dir = os.path.join(self.home, "units")
        self.work_root = os.path.join(self.home, "var", "server_logs")
        self.process = None
        self.pid = 0
        self.exit_code = None
        self.soap_port = 0
        if self.own_home:
            self._make_home(keys or [])

    def _make_home(self, keys):
        os.makedirs(os.path.join(self.home, "etc", "security"))
        os.makedirs(self.unit_dir)
        os.symlink(os.path.dirname(self.program), os.path.join(self.home, "bin"))
        self.write_config(keys)

    def write_config(self, keys):
        """Writes etc/zmserver.cfg from (key, value) pairs."""
        lines = ["# written by the server test helper"]
        # Tests run without a default repository unless they configure one.
        if not any(key.upper() == "ZMSERVER/IGNORE_REPOS_VER" for key, _ in keys):
            lines.append("ZMSERVER/IGNORE_REPOS_VER = yes")
        # Each server gets a free loopback port for SOAP unless the test names one.
        if not any(key.upper() == "ZMSERVER/SOAP/LISTEN_PORT" for key, _ in keys):
            self.soap_port = free_loopback_port()
            lines.append("ZMSERVER/SOAP/LISTEN_PORT = %d" % self.soap_port)
        for key, value in keys:
            lines.append("%s = %s" % (key, value))
            if key.upper() == "ZMSERVER/WORK_ROOT_PATH":
                self.work_root = value
            if key.upper() == "ZMSERVER/SOAP/LISTEN_PORT":
                text = str(value).strip()
                self.soap_port = int(text) if text.lstrip("-").isdigit() else 0
        with open(os.path.join(self.home, "etc", "zmserver.cfg"), "w") as f:
            f.write("\n".join(lines) + "\n")

    def environment(self):
        env = dict(os.environ)
        env["VQ_EVENTLOG_FILE"] = self.events_path
        env.setdefault("VQ_UNIT_DIR", self.unit_dir)
        return env

    def log_path(self):
        return find_server_log(self.work_root, self.pid)

    def log(self):
        path = self.log_path()
        if path is None:
            return ""
        with open(path, errors="replace") as f:
            return f.read()

    def stderr(self):
        """The standard error of the last start."""
        try:
            with open(os.path.join(self.home, "stderr.txt"), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def events(self):
        try:
            with open(self.events_path) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def start(self, extra_args=()):
        """Starts the server; True once it logged its start, False when it ended first."""
        # Files, not pipes: nobody reads the child's output while it runs.
        with open(os.path.join(self.home, "stdout.txt"), "wb") as out, \
                open(os.path.join(self.home, "stderr.txt"), "wb") as err:
            self.process = subprocess.Popen([self.program, "-home", self.home] + list(extra_args),
                                            env=self.environment(), stdout=out, stderr=err)
        self.pid = self.process.pid
        end = time.monotonic() + START_TIMEOUT
        while time.monotonic() < end:
            if READY in self.log():
                return True
            code = self.process.poll()
            if code is not None:
                self.exit_code = code
                self.process = None
                return False
            time.sleep(0.005)
        self.process.kill()
        self.process.wait()
        self.process = None
        raise ServerError("the server neither started nor ended within %.0f s" % START_TIMEOUT)

    def stop(self):
        """SIGTERM and a bounded wait; returns the exit code."""
        if self.process is None:
            return self.exit_code
        self.process.send_signal(signal.SIGTERM)
        try:
            self.exit_code = self.process.wait(timeout=STOP_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise ServerError("the server did not end within %.0f s of SIGTERM" % STOP_TIMEOUT)
        finally:
            self.process = None
        return self.exit_code

    def command(self, *args):
        """Runs the program with arguments to its end: (exit code, standard output)."""
        done = subprocess.run([self.program] + list(args), env=self.environment(),
                              capture_output=True, text=True, timeout=STOP_TIMEOUT)
        return done.returncode, done.stdout

    def cleanup(self):
        if self.process is not None:
            self.stop()
        if self.own_home:
            shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()


def make_accounts(authadm, home):
    """Accounts at the authentication server stand-in of a home: user "admin"
    (password "pw1") in group Admins and user "bob" (password "pw2") without
    rights; gives the configuration keys that switch security on with them."""
    auth = os.path.join(home, "etc", "authsvc")
    for args, secret in ((["group", "Admins", "g1"], None), (["group", "Users", "g2"], None),
                         (["user", "admin", "u1", "Users", "1000"], "pw1"),
                         (["user", "bob", "u2", "Users", "1000"], "pw2"),
                         (["member", "admin", "Admins"], None)):
        subprocess.run([authadm, auth] + args, input=(secret or "") + "\n", text=True,
                       check=True, capture_output=True)
    return [("ZMSERVER/SECURE", "yes"), ("BASE/AUTH_SERVER_LOC", auth),
            ("ZMSERVER/SECURE/GRP_ADMIN", "Admins")]


SCHEMA_NS = "urn:velquor:zenmark:tolvxsd"


def b64(text):
    """The resource id of a name or job id: its canonical base64."""
    import base64
    return base64.b64encode(text.encode()).decode()


def soap_envelope(inner):
    """A SOAP 1.1 envelope around the body's text, prefix t for the schema."""
    return ('<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope '
            'xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:t="%s">'
            '<SOAP-ENV:Body>%s</SOAP-ENV:Body></SOAP-ENV:Envelope>' % (SCHEMA_NS, inner))


def soap_post(base, inner, auth=None):
    """POSTs a SOAP request of the body's text to the port: the answer
    (python3-requests)."""
    import requests
    return requests.post(base + "/", data=soap_envelope(inner).encode(), auth=auth,
                         headers={"Content-Type": "text/xml; charset=utf-8"})


def soap_run(base, job, variables=(), auth=None):
    """RunTolvernJob of the job with (name, value) inputs (XML text): the
    answer (python3-requests)."""
    values = "".join("<varValue><varName>%s</varName><varValue>%s</varValue></varValue>" % v
                     for v in variables)
    return soap_post(base, "<t:SendRunTolvernJobRequest><job>%s</job><genStats>0</genStats>%s"
                           "</t:SendRunTolvernJobRequest>" % (job, values), auth)


def test_server(test, program, keys=(), authadm=None, jobs=(), testdata=None):
    """A started server for a unittest.TestCase, stopped and removed by the
    test's cleanup: a free SOAP port, the keys (with the accounts of
    make_accounts when authadm is given), and the batch jobs (fixture, name)
    copied from testdata/jobs. Its base is the URL of the port, its batch the
    batch jobs directory."""
    s = Server(program, keys=[])
    test.addCleanup(s.cleanup)
    extra = make_accounts(authadm, s.home) if authadm else []
    s.write_config([("ZMSERVER/SOAP/LISTEN_PORT", str(free_loopback_port()))] + extra + list(keys))
    s.base = "http://127.0.0.1:%d" % s.soap_port
    s.batch = os.path.join(s.home, "var", "batch_jobs")
    os.makedirs(s.batch, exist_ok=True)
    for fixture, name in jobs:
        shutil.copy(os.path.join(testdata, "jobs", fixture), os.path.join(s.batch, name))
    test.assertTrue(s.start(), s.log()[-3000:])
    return s


SAMPLE_JOB = "greeting.wf"
BATCH_REST = "/OrvaneZenmarkBatchJob/rest"
RUN_TYPE = "application/vnd.orvane.zenmark.jobflow.metadata+json"


def rest_request(port, method, path, body=None, content_type=None):
    """One REST request on 127.0.0.1: (status, body text)."""
    import urllib.error
    import urllib.request
    data = body.encode() if body is not None else None
    request = urllib.request.Request("http://127.0.0.1:%d%s" % (port, path), data=data,
                                     method=method)
    if content_type:
        request.add_header("Content-Type", content_type)
    try:
        with urllib.request.urlopen(request, timeout=STOP_TIMEOUT) as answer:
            return answer.status, answer.read().decode("utf-8", "replace")
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode("utf-8", "replace")


def _post_run(port, prefix, job, inputs):
    """POSTs a run of job under a REST prefix with inputs: the answer's
    document, or None after a line on standard error."""
    import json
    status, text = rest_request(port, "POST", prefix + "/jobFlowDefns/" + b64(job),
                                json.dumps({"inputs": inputs}), RUN_TYPE)
    if status != 200:
        sys.stderr.write("REST run of %s: %d %s\n" % (job, status, text))
        return None
    return json.loads(text)


def _wait_run(port, run):
    """The batch run's item once it is neither queued nor running (bounded)."""
    import json
    end = time.monotonic() + STOP_TIMEOUT
    while run["state"] in ("queued", "running") and time.monotonic() < end:
        time.sleep(0.05)
        status, text = rest_request(port, "GET", BATCH_REST + "/jobs/" + run["id"])
        run = json.loads(text)["items"][0] if status == 200 else run
    return run


def sample_rest_run(port):
    """Runs the sample batch job through REST, lists its run, prints its log
    and deletes the run; True when every step answered as it should."""
    import json
    doc = _post_run(port, BATCH_REST, SAMPLE_JOB, {"NAME": "sample"})
    if doc is None:
        return False
    run = doc["items"][0]
    print("REST run: %s of %s, %s" % (run["id"], run["name"], run["state"]))
    run = _wait_run(port, run)
    status, text = rest_request(port, "GET", BATCH_REST + "/jobs")
    listed = [i["id"] for i in json.loads(text)["items"]] if status == 200 else []
    print("REST jobs: %d run(s), the sample's %s" % (len(listed), run["state"]))
    status, log = rest_request(port, "GET", BATCH_REST + "/jobs/" + run["id"] + "/log")
    print("REST log of the run:")
    sys.stdout.write("".join("    " + line + "\n" for line in log.splitlines()))
    deleted, _ = rest_request(port, "DELETE", BATCH_REST + "/jobs/" + run["id"])
    print("REST delete of the run: %d" % deleted)
    return run["state"] == "completed" and run["id"] in listed and status == 200 and deleted == 204


SAMPLE_WORKFLOW = "standardize_names.vjf"
PROCESS_REST = "/OrvaneZenmarkRTProcessJob/rest"
# The job-process states of ended runs, by the REST state that shows them.
ENDED_STATES = {"completed": 3, "failed": 4, "canceled": 5}


def sample_workflow_batch(port):
    """Runs the sample workflow job as a batch job through REST and prints
    its final state and the execution-state lines of its log; True when it
    completed."""
    doc = _post_run(port, BATCH_REST, SAMPLE_WORKFLOW, {})
    if doc is None:
        return False
    run = _wait_run(port, doc["items"][0])
    print("workflow job %s as a batch job: final state %s (%s)"
          % (SAMPLE_WORKFLOW, ENDED_STATES.get(run["state"], "?"), run["state"]))
    status, log = rest_request(port, "GET", BATCH_REST + "/jobs/" + run["id"] + "/log")
    for line in log.splitlines():
        if "Setting Execution State" in line:
            print("    " + line)
    rest_request(port, "DELETE", BATCH_REST + "/jobs/" + run["id"])
    return run["state"] == "completed" and status == 200


def sample_workflow_process(port, shown=4):
    """Runs the sample workflow job once as a real-time process job through
    REST and prints the first rows of its output table; True when it answered
    rows."""
    doc = _post_run(port, PROCESS_REST, SAMPLE_WORKFLOW, {})
    if doc is None:
        return False
    tables = [(name, value) for name, value in doc.get("outputs", {}).items()
              if isinstance(value, dict) and "data" in value]
    if not tables:
        sys.stderr.write("REST process run of %s answered no table: %s\n" % (SAMPLE_WORKFLOW, doc))
        return False
    name, table = tables[0]
    columns = [c.get("name") for c in table.get("metadata", [])]
    rows = table["data"]
    print("workflow job %s as a process job: %d row(s) in %s, the first:" % (SAMPLE_WORKFLOW, len(rows), name))
    for row in rows[:shown]:
        print("    " + "  |  ".join("%s=%s" % (c, v) for c, v in zip(columns, row)))
    return len(rows) > 0


def check_sample(program, home):
    """Starts the server on a sample home, prints what shows it runs, runs the
    sample batch job through REST, stops it."""
    server = Server(program, home)
    code, version = server.command("-v")
    sys.stdout.write(version)
    if not server.start():
        sys.stderr.write("the server did not start (exit code %s)\n" % server.exit_code)
        return 1
    started = [l for l in server.log().splitlines() if READY in l]
    print("started: %s" % started[-1])
    print("log: %s" % server.log_path())
    rest_ok = sample_rest_run(sample_port(home))
    if os.path.exists(os.path.join(home, "var", "batch_jobs", SAMPLE_WORKFLOW)):
        rest_ok = sample_workflow_batch(sample_port(home)) and rest_ok
        rest_ok = sample_workflow_process(sample_port(home)) and rest_ok
    code = server.stop()
    stopped = [l for l in server.log().splitlines() if "ZNS shutdown completed" in l]
    if code != 0 or not stopped:
        sys.stderr.write("the server did not stop cleanly (exit code %s)\n" % code)
        return 1
    print("stopped: %s" % stopped[-1])
    return 0 if rest_ok else 1


def sample_port(home):
    """The SOAP port of a home's configuration."""
    with open(os.path.join(home, "etc", "zmserver.cfg")) as f:
        for line in f:
            key, _, value = line.partition("=")
            if key.strip().upper() == "ZMSERVER/SOAP/LISTEN_PORT":
                return int(value.strip())
    raise ServerError("no ZMSERVER/SOAP/LISTEN_PORT in the sample configuration")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.stderr.write("usage: vqserver.py <vqintgsvr program> <home directory>\n")
        sys.exit(2)
    sys.exit(check_sample(sys.argv[1], sys.argv[2]))
