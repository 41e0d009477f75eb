"""The baseline of procsvc_load.sh: clients that each submit the job as a
batch job (RunTolvernJob with the same input table) and poll GetJobStatus
every 5 ms until it is neither running nor queued, over kept-alive connections. Prints the
finished jobs per second and the p99 of one submit-and-wait in ms.

Usage: procsvc_batch.py <port> <clients> <seconds> <inDataTables XML>
"""

import http.client
import re
import sys
import threading
import time

ENVELOPE = ('<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope '
            'xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
            'xmlns:t="urn:velquor:zenmark:tolvxsd"><SOAP-ENV:Body>%s</SOAP-ENV:Body></SOAP-ENV:Envelope>')


def post(conn, body):
    conn.request("POST", "/", (ENVELOPE % body).encode(), {"Content-Type": "text/xml; charset=utf-8"})
    return conn.getresponse().read().decode("utf-8", "replace")


def client(port, table, until, times):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    run = "<t:SendRunTolvernJobRequest><job>copy.wf</job><genStats>0</genStats>%s</t:SendRunTolvernJobRequest>" % table
    while time.monotonic() < until:
        start = time.monotonic()
        m = re.search(r"<jobId>([^<]+)</jobId>", post(conn, run))
        if not m:
            time.sleep(0.01)
            continue
        status = "<t:SendJobStatusRequest><jobId>%s</jobId></t:SendJobStatusRequest>" % m.group(1)
        ended = False
        while not ended and time.monotonic() < until + 30:
            text = re.search(r"<status>([^<]*)</status>", post(conn, status))
            ended = text is not None and text.group(1) not in ("job is running", "job is enqueued")
            if not ended:
                time.sleep(0.005)
        if ended:
            times.append(time.monotonic() - start)


def main():
    port, clients, seconds, table = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
    times = []
    begin = time.monotonic()
    until = begin + seconds
    threads = [threading.Thread(target=client, args=(port, table, until, times)) for _ in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    elapsed = time.monotonic() - begin
    times.sort()
    p99 = times[int(len(times) * 0.99) - 1] * 1000 if times else 0.0
    print("%.0f %.3f" % (len(times) / elapsed, p99))


if __name__ == "__main__":
    main()
