"""The client of bench_wf_jobs.sh: runs a batch job N times through the
server's REST interface (POST of the job flow's run resource, as fast as
the server accepts them; queuing is on), then reads the status of the runs
not yet ended (GET of each run's resource) until every one has ended.
Prints the runs per second from the first submission to the last end, the
count of runs that did not complete, the seconds in all and the median
time a submission took in milliseconds.

Usage: bench_wf_jobs.py <port> <job name> <count>
"""

import base64
import http.client
import json
import sys
import time

PREFIX = "/OrvaneZenmarkBatchJob/rest"
RUN_TYPE = "application/vnd.orvane.zenmark.jobflow.metadata+json"
WAITING = ("queued", "running")
TIMEOUT = 300.0


def request(conn, method, path, body=None, headers=None):
    conn.request(method, path, body, headers or {})
    answer = conn.getresponse()
    return answer.status, answer.read()


def main():
    port, job, count = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    run_path = PREFIX + "/jobFlowDefns/" + base64.b64encode(job.encode()).decode()
    body = json.dumps({"inputs": {}}).encode()
    begin = time.monotonic()
    pending, submits = [], []
    while len(pending) < count:
        t = time.monotonic()
        status, answer = request(conn, "POST", run_path, body, {"Content-Type": RUN_TYPE})
        submits.append(time.monotonic() - t)
        if status != 200:
            sys.stderr.write("bench_wf_jobs: a run of %s was refused (%d): %s\n" % (job, status, answer[:200]))
            sys.exit(1)
        pending.append(json.loads(answer)["items"][0]["id"])
    failed = 0
    until = begin + TIMEOUT
    while pending and time.monotonic() < until:
        still = []
        for run_id in pending:
            status, answer = request(conn, "GET", PREFIX + "/jobs/" + run_id)
            state = json.loads(answer)["items"][0]["state"] if status == 200 else None
            if state in WAITING:
                still.append(run_id)
            elif state != "completed":
                failed += 1
        pending = still
        if pending:
            time.sleep(0.01)
    seconds = time.monotonic() - begin
    if pending:
        sys.stderr.write("bench_wf_jobs: %d runs of %s did not end in %.0f s\n" % (len(pending), job, TIMEOUT))
        sys.exit(1)
    submits.sort()
    print("%.2f %d %.2f %.1f" % (count / seconds, failed, seconds, submits[len(submits) // 2] * 1000))


if __name__ == "__main__":
    main()
