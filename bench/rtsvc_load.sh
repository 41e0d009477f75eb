#!/bin/bash
# Load on the data-service pool: wrk (4 threads, 8 kept-alive connections,
# RTSVC_LOAD_SECONDS each, 10 by default) POSTs ExecuteTolvernService with
# 10 rows of an `upper` service to vqintgsvr on a free 127.0.0.1 port:
# warm workers (MAX_NUM 8, reused for the same job), then cold workers
# (MAX_REQUESTS 1: a new worker for every run). The peer is rtsvc_direct:
# the same worker and rows driven through the worker-client stand-in
# without SOAP and without the pool, so the ratio is what the front end and
# the pool add. Last, warm workers of a `standardize` service (the engine's
# "Name" standardization on the sample knowledge base) give the rows per
# second of real work. Beside the warm run, the connection road alone:
# soap_baseline (the same gSOAP library and thread pool, no work) answering
# as many bytes with a new connection per call, as every data-service answer
# ends its connection; with it the most the warm ratio can be when the
# server did nothing but that road and the worker's calls one after the
# other. Prints requests per second, p50 and p99, and adds rows to the
# summary file that VQ_BENCH_SUMMARY names.
#
#   bench/rtsvc_load.sh <build directory>
set -u
BUILD=$(cd "${1:-build}" && pwd)
SECONDS_EACH=${RTSVC_LOAD_SECONDS:-10}
SERVER=$BUILD/server/bin/vqintgsvr
DIRECT=$BUILD/bench/rtsvc_direct
BASELINE=$BUILD/bench/soap_baseline
for tool in wrk curl "$SERVER" "$DIRECT" "$BASELINE"; do
  command -v "$tool" > /dev/null || { echo "rtsvc_load: $tool is missing" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/vqrtsvcload-XXXXXX)
PID=
BPID=
cleanup() {
  [ -n "$PID" ] && kill -TERM "$PID" 2> /dev/null && wait "$PID" 2> /dev/null
  [ -n "$BPID" ] && kill -TERM "$BPID" 2> /dev/null && wait "$BPID" 2> /dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

ROWS=""
for i in $(seq 10); do ROWS="$ROWS<dataRows><value>john q public</value><reserved>0</reserved></dataRows>"; done
# lua_script JOB: the wrk script that runs the job with the 10 rows
lua_script() {
  local body='<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:t="urn:velquor:zenmark:tolvxsd"><SOAP-ENV:Body><t:SendTolvernServiceRequest><serviceName>'"$1"'</serviceName><fieldDefinitions><fieldName>NAME</fieldName><fieldType>STRING</fieldType><fieldLength>40</fieldLength></fieldDefinitions>'"$ROWS"'</t:SendTolvernServiceRequest></SOAP-ENV:Body></SOAP-ENV:Envelope>'
  printf '%s' "$body" > "$WORK/body.xml"
  {
    echo 'wrk.method = "POST"'
    echo "wrk.body = \"${body//\"/\\\"}\""
    echo 'wrk.headers["Content-Type"] = "text/xml; charset=utf-8"'
  } > "$WORK/run.lua"
}
JOB=upper.ddf

# run LABEL CONFIG-LINES... : one server, one wrk run, one direct run
run() {
  local label=$1 mode=$2
  shift 2
  local home=$WORK/$mode port
  port=$(free_port)
  mkdir -p "$home/etc/security" "$home/var/data_services"
  ln -s "$(dirname "$SERVER")" "$home/bin"
  printf 'input_field NAME 2 40\noutput_field NAME_UP 2 40\nNAME_UP = upper NAME\n' > "$home/var/data_services/upper.ddf"
  printf 'input_field NAME 2 40\noutput_field NAME_STD 2 40\nNAME_STD = standardize Name NAME\n' \
    > "$home/var/data_services/standardize.ddf"
  lua_script "$JOB"
  {
    echo "ZMSERVER/IGNORE_REPOS_VER = yes"
    echo "ZMSERVER/SOAP/LISTEN_PORT = $port"
    for line in "$@"; do echo "$line"; done
  } > "$home/etc/zmserver.cfg"
  VQ_EVENTLOG_FILE=$home/events.log VQ_UNIT_DIR=$home "$SERVER" -home "$home" > /dev/null 2>&1 &
  PID=$!
  for _ in $(seq 300); do
    grep -qs "ZNS initialization successful" "$home"/var/server_logs/*/zmserver.log && break
    sleep 0.1
  done
  LAST_SIZE=$(curl -s --max-time 30 -o /dev/null -w '%{size_download}' -H 'Content-Type: text/xml' \
    --data-binary @"$WORK/body.xml" "http://127.0.0.1:$port/")
  read -r rate p50 p99 bad <<< "$(wrk -t4 -c8 -d"${SECONDS_EACH}s" --latency -s "$WORK/run.lua" "http://127.0.0.1:$port/" 2>&1 | awk '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    $1 == "50%" { p50 = ms($2) } $1 == "99%" { p99 = ms($2) }
    /^Requests\/sec:/ { rate = $2 } /Non-2xx/ { bad = $NF }
    END { printf "%.0f %.3f %.3f %d\n", rate, p50, p99, bad }')"
  kill -TERM "$PID" 2> /dev/null && wait "$PID" 2> /dev/null
  PID=
  read -r drate dp50 dp99 <<< "$(VQEXEC_HOME=$home "$DIRECT" "$(dirname "$SERVER")" "$home/var" "$JOB" 10 8 "$SECONDS_EACH" \
    "${mode%%-*}")"
  LAST_RATE=${rate%.*} LAST_DRATE=${drate%.*}
  local ratio
  ratio=$(awk -v a="$rate" -v b="$drate" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-40s %8s/s p50 %7.3f ms p99 %7.3f ms | direct %8s/s p50 %7.3f ms p99 %7.3f ms | ratio %sx%s\n' \
    "$label" "$rate" "$p50" "$p99" "$drate" "$dp50" "$dp99" "$ratio" "$([ "$bad" -gt 0 ] && echo " [$bad answers not 2xx]")"
  if [ -n "${VQ_BENCH_SUMMARY:-}" ]; then
    printf '%s\t%s\t%s\t%s\t%sx\t%s\n' "$label (req/s)" "$rate" "worker client, no SOAP" "$drate" "$ratio" "-" \
      >> "$VQ_BENCH_SUMMARY"
  fi
}

run "Data service upper, 10 rows, warm" warm "ZMSERVER/SOAP/DATA_SVC/MAX_NUM = 8"

# road: the baseline answering the warm answer's size, one connection per call
road() {
  local bport size=$LAST_SIZE rate
  bport=$(free_port)
  "$BASELINE" "$bport" "$size" > "$WORK/baseline.txt" 2>&1 &
  BPID=$!
  for _ in $(seq 100); do grep -qs ready "$WORK/baseline.txt" && break; sleep 0.1; done
  cp "$WORK/run.lua" "$WORK/close.lua"
  echo 'wrk.headers["Connection"] = "close"' >> "$WORK/close.lua"
  rate=$(wrk -t4 -c8 -d"${SECONDS_EACH}s" -s "$WORK/close.lua" "http://127.0.0.1:$bport/" 2>&1 |
    awk '/^Requests\/sec:/ { printf "%.0f", $2 }')
  kill -TERM "$BPID" 2> /dev/null && wait "$BPID" 2> /dev/null
  BPID=
  local bound
  bound=$(awk -v a="$rate" -v b="$LAST_DRATE" 'BEGIN { printf "%.2f", (a > 0 && b > 0 ? (1 / (1 / a + 1 / b)) / b : 0) }')
  printf '%-40s %8s/s | most the warm ratio can be with that road: %sx\n' \
    "Connection per call, no work (8 conn)" "$rate" "$bound"
}
road
run "Data service upper, 10 rows, cold" cold "ZMSERVER/SOAP/DATA_SVC/MAX_NUM = 8" \
  "ZMSERVER/SOAP/DATA_SVC/MAX_REQUESTS = 1"

# The engine's own work: rows per second of the standardize service.
JOB=standardize.ddf
run "Data service standardize, 10 rows, warm" warm-stdz "ZMSERVER/SOAP/DATA_SVC/MAX_NUM = 8" \
  "MRL/PATH = $BUILD/samples/kb"
printf '%-40s %8s rows/s | direct %8s rows/s\n' "Data service standardize rows" "$((LAST_RATE * 10))" \
  "$((LAST_DRATE * 10))"
if [ -n "${VQ_BENCH_SUMMARY:-}" ]; then
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "Data service standardize (rows/s)" "$((LAST_RATE * 10))" \
    "worker client, no SOAP" "$((LAST_DRATE * 10))" "-" "-" >> "$VQ_BENCH_SUMMARY"
fi
