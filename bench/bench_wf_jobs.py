"""The client of bench_wf_jobs.sh: submits a batch job (RunTolvernJob) N
times to the server on a port, as fast as the server accepts them (queuing
is on), then polls GetJobStatus of the jobs not yet ended until every one
has ended. Prints the jobs per second from the first submission to the last
end, and the count of jobs that did not succeed.

Usage: bench_wf_jobs.py <port> <job name> <count>
"""

import http.client
import re
import sys
import time

ENVELOPE = ('<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope '
            'xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
            'xmlns:t="urn:velquor:zenmark:tolvxsd"><SOAP-ENV:Body>%s</SOAP-ENV:Body></SOAP-ENV:Envelope>')
RUNNING = ("job is running", "job is enqueued")
TIMEOUT = 300.0


def post(conn, body):
    conn.request("POST", "/", (ENVELOPE % body).encode(), {"Content-Type": "text/xml; charset=utf-8"})
    return conn.getresponse().read().decode("utf-8", "replace")


def main():
    port, job, count = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    run = "<t:SendRunTolvernJobRequest><job>%s</job><genStats>0</genStats></t:SendRunTolvernJobRequest>" % job
    begin = time.monotonic()
    pending = []
    while len(pending) < count:
        m = re.search(r"<jobId>([^<]+)</jobId>", post(conn, run))
        if m is None:
            sys.stderr.write("bench_wf_jobs: a submission of %s was refused\n" % job)
            sys.exit(1)
        pending.append(m.group(1))
    failed = 0
    until = begin + TIMEOUT
    while pending and time.monotonic() < until:
        still = []
        for job_id in pending:
            answer = post(conn, "<t:SendJobStatusRequest><jobId>%s</jobId></t:SendJobStatusRequest>" % job_id)
            text = re.search(r"<status>([^<]*)</status>", answer)
            code = re.search(r"<statusCode>([^<]*)</statusCode>", answer)
            if text is not None and text.group(1) in RUNNING:
                still.append(job_id)
            elif code is None or code.group(1) != "1":
                failed += 1
        pending = still
        if pending:
            time.sleep(0.01)
    seconds = time.monotonic() - begin
    if pending:
        sys.stderr.write("bench_wf_jobs: %d jobs of %s did not end in %.0f s\n" % (len(pending), job, TIMEOUT))
        sys.exit(1)
    print("%.2f %d %.2f" % (count / seconds, failed, seconds))


if __name__ == "__main__":
    main()
