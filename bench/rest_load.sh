#!/bin/bash
# Load on the REST interface of the real program: wrk (4 threads, 32
# kept-alive connections, REST_LOAD_SECONDS each, 10 by default) GETs
# serverInfo and the root document of the data-service kind from vqintgsvr
# on a free 127.0.0.1 port; the same load goes to soap_baseline, a minimal
# server of the same gSOAP library answering a fixed JSON body of the same
# size from its GET hook. Two runs: CSRF protection off, and on with 10 000
# live tokens and each serverInfo request presenting one (each root GET
# makes a new token, so the list stays at its cap). Each prints requests
# per second, the 99th percentile latency and the ratio to the baseline,
# and adds a row to the summary file that VQ_BENCH_SUMMARY names.
#
# Then the resources against peers of the same run: the definitions
# collection of 100 data services against the fixed-body baseline and
# against GetObjectList of the same services over SOAP; the
# status collection of 1 000 finished batch runs (all, and by state)
# against GetJobStatus2 of the same runs over SOAP on the same server; and
# the REST execution of a 10-row `upper` data service against
# ExecuteTolvernService of the same service and rows over SOAP (8
# connections, as many as the pool has workers).
#
#   bench/rest_load.sh <build directory>
#
# Last, many connections: wrk with 256 kept-alive connections GETs
# serverInfo from a server with the sample home's 16 threads and no limit
# of connections an address, and the same JSON as a file from lighttpd, in
# the same run (the two bodies compared first): requests per second, p99
# latency and peak memory of both, the goal a p99 below 50 ms.
#
# REST_LOAD_SECTIONS="3 4" runs only those of the six numbered sections.
set -u
BUILD=$(cd "${1:-build}" && pwd)
SECONDS_EACH=${REST_LOAD_SECONDS:-10}
SERVER=$BUILD/server/bin/vqintgsvr
BASELINE=$BUILD/bench/soap_baseline
GOAL_RATIO=0.25
PREFIX=/OrvaneZenmarkRTDataJob/rest

for tool in wrk curl "$SERVER" "$BASELINE"; do
  command -v "$tool" > /dev/null || { echo "rest_load: $tool is missing" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/vqrestload-XXXXXX)
PIDS=()
. "$(dirname "$0")/load_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT

# load URL [eTag]: "rate p99ms non2xx"
load() {
  local script=$WORK/get.lua
  : > "$script"
  [ -n "${2:-}" ] && echo "wrk.headers[\"eTag\"] = \"$2\"" > "$script"
  load_script "$1" "$script"
}

# pair LABEL URL LUA PEER-URL PEER-LUA PEER-NAME [CONNECTIONS]: the same-run
# comparison of two loads on the real server.
pair() {
  local label=$1 url=$2 lua=$3 purl=$4 plua=$5 peer=$6 conns=${7:-32}
  local rate p99 bad prate pp99 pbad ratio
  read -r rate p99 bad <<< "$(load_script "$url" "$lua" "$conns")"
  read -r prate pp99 pbad <<< "$(load_script "$purl" "$plua" "$conns")"
  ratio=$(awk -v a="$rate" -v b="$prate" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-44s %8s/s p99 %7.3f ms | %s %8s/s p99 %7.3f ms | ratio %sx%s\n' \
    "$label" "$rate" "$p99" "$peer" "$prate" "$pp99" "$ratio" \
    "$([ "$bad" -gt 0 ] || [ "$pbad" -gt 0 ] && echo " [answers not 2xx: $bad, peer $pbad]")"
  if [ -n "${VQ_BENCH_SUMMARY:-}" ]; then
    printf '%s\t%s\t%s\t%s\t%sx\t%s\n' "$label (req/s)" "$rate" "$peer" "$prate" "$ratio" "-" \
      >> "$VQ_BENCH_SUMMARY"
  fi
}

# load_script URL LUA [CONNECTIONS]: "rate p99ms non2xx" of a wrk run with
# that script (32 connections unless given).
load_script() {
  wrk -t4 -c"${3:-32}" -d"${SECONDS_EACH}s" --latency -s "$2" "$1" 2>&1 | awk '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    $1 == "99%" { p99 = ms($2) }
    /^Requests\/sec:/ { rate = $2 } /Non-2xx/ { bad = $NF }
    END { printf "%.0f %.3f %d\n", rate, p99, bad }'
}

# post_script FILE BODY CONTENT-TYPE: a wrk script that POSTs the body.
post_script() {
  {
    echo 'wrk.method = "POST"'
    echo "wrk.body = \"${2//\"/\\\"}\""
    echo "wrk.headers[\"Content-Type\"] = \"$3\""
  } > "$1"
}

# run LABEL PATH PORT [eTag]: the server's path against the baseline with
# a body of the same size.
run() {
  local label=$1 path=$2 port=$3 token=${4:-}
  local size bport
  size=$(curl -s --max-time 10 -o /dev/null -w '%{size_download}' ${token:+-H "eTag: $token"} \
    "http://127.0.0.1:$port$path")
  bport=$(free_port)
  start_baseline "$bport" "$size"
  read -r rate p99 bad <<< "$(load "http://127.0.0.1:$port$path" "$token")"
  read -r brate bp99 _ <<< "$(load "http://127.0.0.1:$bport$path")"
  local ratio
  ratio=$(awk -v a="$rate" -v b="$brate" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-44s %8s/s p99 %7.3f ms | baseline %8s/s p99 %7.3f ms | ratio %sx (goal %sx)%s\n' \
    "$label" "$rate" "$p99" "$brate" "$bp99" "$ratio" "$GOAL_RATIO" \
    "$([ "$bad" -gt 0 ] && echo " [$bad answers not 2xx]")"
  if [ -n "${VQ_BENCH_SUMMARY:-}" ]; then
    printf '%s\t%s\t%s\t%s\t%sx\t%sx\n' "$label (req/s)" "$rate" "fixed-body gSOAP GET hook" \
      "$brate" "$ratio" "$GOAL_RATIO" >> "$VQ_BENCH_SUMMARY"
  fi
}

BATCH=/OrvaneZenmarkBatchJob/rest
SOAP_NS=urn:velquor:zenmark:tolvxsd
envelope() {
  echo '<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:t="'$SOAP_NS'"><SOAP-ENV:Body>'"$1"'</SOAP-ENV:Body></SOAP-ENV:Envelope>'
}

# section N: true when REST_LOAD_SECTIONS (a list of numbers, all by
# default) names it.
section() { [ -z "${REST_LOAD_SECTIONS:-}" ] || [[ " $REST_LOAD_SECTIONS " == *" $1 "* ]]; }

# 1: CSRF protection off
if section 1; then
port=$(free_port)
make_home "$WORK/plain" "$port"
start_server "$WORK/plain"
run "REST serverInfo, CSRF off" "$PREFIX/serverInfo" "$port"
run "REST root document, CSRF off" "$PREFIX/" "$port"
stop_all
fi

# 2: CSRF protection on, 10 000 live tokens
if section 2; then
port=$(free_port)
make_home "$WORK/csrf" "$port" "ZMSERVER/REST/CSRF_PROTECTION = yes"
start_server "$WORK/csrf"
token=$(/usr/bin/python3 - "$port" "$PREFIX" << 'PY'
import socket, sys
port, prefix = int(sys.argv[1]), sys.argv[2]
first = None
made = 0
while made < 10000:
    # a kept-alive connection serves a limited number of requests
    with socket.create_connection(("127.0.0.1", port)) as s:
        f = s.makefile("rb")
        for _ in range(min(50, 10000 - made)):
            s.sendall(("GET %s/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" % prefix).encode())
            length = 0
            while True:
                line = f.readline().decode().strip()
                if not line:
                    break
                name, _, value = line.partition(":")
                if name.lower() == "content-length":
                    length = int(value)
                if name.lower() == "etag" and first is None:
                    first = value.strip()
            f.read(length)
            made += 1
print(first)
PY
)
run "REST serverInfo, CSRF on (10 000 tokens)" "$PREFIX/serverInfo" "$port" "$token"
run "REST root document, CSRF on (10 000 tokens)" "$PREFIX/" "$port"
stop_all
fi

# 3: the definitions collection of 100 data services
if section 3; then
port=$(free_port)
make_home "$WORK/defns" "$port"
mkdir -p "$WORK/defns/var/data_services"
for i in $(seq 100); do
  printf 'input_field NAME 2 40\noutput_field NAME_UP 2 40\nNAME_UP = upper NAME\n' \
    > "$WORK/defns/var/data_services/service$i.ddf"
done
start_server "$WORK/defns"
run "REST definitions of 100 data services" "$PREFIX/jobFlowDefns" "$port"
echo 'wrk.method = "GET"' > "$WORK/get_defns.lua"
post_script "$WORK/objlist.lua" "$(envelope '<t:SendObjectListRequest>TOLVSERVICE</t:SendObjectListRequest>')" "text/xml; charset=utf-8"
pair "REST definitions, 100 data services" "http://127.0.0.1:$port$PREFIX/jobFlowDefns" \
  "$WORK/get_defns.lua" "http://127.0.0.1:$port/" "$WORK/objlist.lua" "GetObjectList over SOAP"
stop_all
fi

# 4: the status collection of 1 000 finished batch runs
if section 4; then
port=$(free_port)
make_home "$WORK/jobs" "$port"
mkdir -p "$WORK/jobs/var/batch_jobs"
printf '#vqwfproc\nlog done\n' > "$WORK/jobs/var/batch_jobs/quick.wf"
start_server "$WORK/jobs"
/usr/bin/python3 - "$port" "$BATCH" "$(envelope '<t:SendRunTolvernJobRequest><job>quick.wf</job><genStats>0</genStats></t:SendRunTolvernJobRequest>')" << 'PY'
import json, sys, time, urllib.error, urllib.request
port, prefix, run = int(sys.argv[1]), sys.argv[2], sys.argv[3].encode()
base = "http://127.0.0.1:%d" % port
end = time.monotonic() + 600
started = 0
while started < 1000 and time.monotonic() < end:
    r = urllib.request.Request(base + "/", data=run, headers={"Content-Type": "text/xml"})
    try:
        urllib.request.urlopen(r).read()
        started += 1
    except urllib.error.HTTPError:
        time.sleep(0.02)  # every job slot and the queue are taken
# wait for the runs to end (or for their count to stop growing)
last, still = -1, time.monotonic()
while time.monotonic() < end and time.monotonic() - still < 10:
    doc = json.load(urllib.request.urlopen(base + prefix + "/jobs?state=completed&limit=1000"))
    if doc["count"] >= started:
        break
    if doc["count"] != last:
        last, still = doc["count"], time.monotonic()
    time.sleep(0.5)
print("%d runs started, %d finished" % (started, doc["count"]), file=sys.stderr)
PY
echo 'wrk.method = "GET"' > "$WORK/get_jobs.lua"
post_script "$WORK/status2_all.lua" "$(envelope '<t:SendJobStatus2Request></t:SendJobStatus2Request>')" "text/xml; charset=utf-8"
post_script "$WORK/status2_done.lua" "$(envelope '<t:SendJobStatus2Request><filterStatusCode>1</filterStatusCode></t:SendJobStatus2Request>')" "text/xml; charset=utf-8"
# one page of all 1 000 runs (a page holds 100 unless the request asks more)
pair "REST jobs, 1 000 finished runs" "http://127.0.0.1:$port$BATCH/jobs?limit=1000" "$WORK/get_jobs.lua" \
  "http://127.0.0.1:$port/" "$WORK/status2_all.lua" "GetJobStatus2 over SOAP"
pair "REST jobs?state=completed, 1 000 runs" "http://127.0.0.1:$port$BATCH/jobs?state=completed&limit=1000" \
  "$WORK/get_jobs.lua" "http://127.0.0.1:$port/" "$WORK/status2_done.lua" "GetJobStatus2 over SOAP"
stop_all
fi

# 5: the execution of a 10-row upper data service
if section 5; then
port=$(free_port)
make_home "$WORK/exec" "$port" "ZMSERVER/SOAP/DATA_SVC/MAX_NUM = 8"
mkdir -p "$WORK/exec/var/data_services"
printf 'input_field NAME 2 40\noutput_field NAME_UP 2 40\nNAME_UP = upper NAME\n' > "$WORK/exec/var/data_services/upper.ddf"
start_server "$WORK/exec"
ROWS=""
JROWS=""
for i in $(seq 10); do
  ROWS="$ROWS<dataRows><value>john q public</value><reserved>0</reserved></dataRows>"
  JROWS="$JROWS${JROWS:+,}[\"john q public\"]"
done
post_script "$WORK/exec_soap.lua" "$(envelope '<t:SendTolvernServiceRequest><serviceName>upper.ddf</serviceName><fieldDefinitions><fieldName>NAME</fieldName><fieldType>STRING</fieldType><fieldLength>40</fieldLength></fieldDefinitions>'"$ROWS"'</t:SendTolvernServiceRequest>')" "text/xml; charset=utf-8"
post_script "$WORK/exec_rest.lua" "{\"inputs\":{\"dataTable\":{\"data\":[$JROWS]}}}" \
  "application/vnd.orvane.zenmark.jobflow.metadata+json"
ID=$(printf 'upper.ddf' | base64)
# the first REST run makes the service's interface
curl -s --max-time 30 -o /dev/null -X POST -H "Content-Type: application/vnd.orvane.zenmark.jobflow.metadata+json" \
  --data "{}" "http://127.0.0.1:$port$PREFIX/jobFlowDefns/$ID"
pair "REST execution, 10-row upper service" "http://127.0.0.1:$port$PREFIX/jobFlowDefns/$ID" \
  "$WORK/exec_rest.lua" "http://127.0.0.1:$port/" "$WORK/exec_soap.lua" "ExecuteTolvernService over SOAP" 8
stop_all
fi

# 6: 256 connections against a static-file server
if section 6; then
if ! command -v lighttpd > /dev/null; then
  echo "rest_load: lighttpd is missing" >&2
  exit 1
fi
port=$(free_port)
make_home "$WORK/many" "$port" "ZMSERVER/THREADS/COUNT_MAX = 16" "ZMSERVER/SOAP/CONNS_PER_CLIENT = 0"
start_server "$WORK/many"
server_pid=${PIDS[-1]}
mkdir -p "$WORK/static"
curl -s --max-time 10 -o "$WORK/static/serverInfo.json" "http://127.0.0.1:$port$PREFIX/serverInfo"
lport=$(free_port)
cat > "$WORK/lighttpd.conf" << CONF
server.document-root = "$WORK/static"
server.bind = "127.0.0.1"
server.port = $lport
server.max-connections = 1024
server.max-fds = 4096
server.errorlog = "$WORK/lighttpd-error.log"
mimetype.assign = (".json" => "application/json")
CONF
lighttpd -D -f "$WORK/lighttpd.conf" > "$WORK/lighttpd.txt" 2>&1 &
PIDS+=($!)
peer_pid=$!
for _ in $(seq 100); do
  curl -s --max-time 1 -o "$WORK/peer.json" "http://127.0.0.1:$lport/serverInfo.json" && break
  sleep 0.1
done
if ! cmp -s "$WORK/static/serverInfo.json" "$WORK/peer.json" || [ ! -s "$WORK/peer.json" ]; then
  echo "rest_load: lighttpd does not answer the same JSON as the server" >&2
  exit 1
fi
echo 'wrk.method = "GET"' > "$WORK/get_info.lua"
read -r rate p99 bad <<< "$(load_script "http://127.0.0.1:$port$PREFIX/serverInfo" "$WORK/get_info.lua" 256)"
read -r prate pp99 pbad <<< "$(load_script "http://127.0.0.1:$lport/serverInfo.json" "$WORK/get_info.lua" 256)"
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
mem=$(peak_kb "$server_pid")
pmem=$(peak_kb "$peer_pid")
ratio=$(awk -v a="$rate" -v b="$prate" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
met=$(awk -v p="$p99" 'BEGIN { print (p < 50 ? "met" : "NOT met") }')
printf '%-44s %8s/s p99 %7.3f ms peak %6d KB | lighttpd %8s/s p99 %7.3f ms peak %6d KB | ratio %sx, p99 goal < 50 ms %s%s\n' \
  "REST serverInfo, 256 connections" "$rate" "$p99" "$mem" "$prate" "$pp99" "$pmem" "$ratio" "$met" \
  "$([ "$bad" -gt 0 ] || [ "$pbad" -gt 0 ] && echo " [answers not 2xx: $bad, peer $pbad]")"
if [ -n "${VQ_BENCH_SUMMARY:-}" ]; then
  printf '%s\t%s\t%s\t%s\t%sx\t%s\n' "REST serverInfo, 256 conns (req/s)" "$rate" "lighttpd, same JSON file" \
    "$prate" "$ratio" "-" >> "$VQ_BENCH_SUMMARY"
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "REST serverInfo, 256 conns (p99 ms)" "$p99" "lighttpd, same JSON file" \
    "$pp99" "$met" "<50 ms" >> "$VQ_BENCH_SUMMARY"
fi
stop_all
fi
