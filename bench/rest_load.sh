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
#   bench/rest_load.sh <build directory>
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
  wrk -t4 -c32 -d"${SECONDS_EACH}s" --latency -s "$script" "$1" 2>&1 | awk '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    $1 == "99%" { p99 = ms($2) }
    /^Requests\/sec:/ { rate = $2 } /Non-2xx/ { bad = $NF }
    END { printf "%.0f %.3f %d\n", rate, p99, bad }'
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

# 1: CSRF protection off
port=$(free_port)
make_home "$WORK/plain" "$port"
start_server "$WORK/plain"
run "REST serverInfo, CSRF off" "$PREFIX/serverInfo" "$port"
run "REST root document, CSRF off" "$PREFIX/" "$port"
stop_all

# 2: CSRF protection on, 10 000 live tokens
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
