#!/bin/bash
# Load on the real SOAP port: wrk (4 threads, 32 kept-alive connections,
# SOAP_LOAD_SECONDS each, 10 by default) POSTs one request to vqintgsvr on a
# free 127.0.0.1 port, and the same load goes to soap_baseline, a canned
# server of the same gSOAP library with the same keep-alive and threading
# that answers with as many bytes. Three runs: security off, security on
# (one login per connection) and TLS 1.3. Each prints requests per second,
# the 50th and 99th percentile latency and the ratio to the baseline, and
# adds a row to the summary file that VQ_BENCH_SUMMARY names.
#
#   bench/soap_load.sh <build directory>
set -u
BUILD=$(cd "${1:-build}" && pwd)
SECONDS_EACH=${SOAP_LOAD_SECONDS:-10}
SERVER=$BUILD/server/bin/vqintgsvr
BASELINE=$BUILD/bench/soap_baseline
AUTHADM=$BUILD/platform/vqauthadm
GOAL_RATE=20000
GOAL_RATIO=0.25
# The cheapest full path of the port: authentication, dispatch, read, back
# end, map and the two-pass write. GetJobStatus with no jobs, or, in a
# server without the job status back end, GetObjectList of an empty store;
# then ServerVersion, the trivial operation, beside it.
envelope() {
  echo '<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:t="urn:velquor:zenmark:tolvxsd"><SOAP-ENV:Body>'"$1"'</SOAP-ENV:Body></SOAP-ENV:Envelope>'
}
OPERATION=GetJobStatus
BODY=$(envelope '<t:SendJobStatusRequest></t:SendJobStatusRequest>')
FALLBACK_OPERATION=GetObjectList
FALLBACK_BODY=$(envelope '<t:SendObjectListRequest>TOLVERN</t:SendObjectListRequest>')

for tool in wrk curl openssl "$SERVER" "$BASELINE" "$AUTHADM"; do
  command -v "$tool" > /dev/null || { echo "soap_load: $tool is missing" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/vqsoapload-XXXXXX)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill -TERM "$p" 2> /dev/null && wait "$p" 2> /dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT

. "$(dirname "$0")/load_lib.sh"

# write_script FILE [authorization]
write_script() {
  local body=${BODY//\"/\\\"}
  {
    echo 'wrk.method = "POST"'
    echo "wrk.body = \"$body\""
    echo 'wrk.headers["Content-Type"] = "text/xml; charset=utf-8"'
    [ -n "${2:-}" ] && echo "wrk.headers[\"Authorization\"] = \"$2\""
  } > "$1"
}

# load URL SCRIPT: "rate p50ms p99ms non2xx"
load() {
  wrk -t4 -c32 -d"${SECONDS_EACH}s" --latency -s "$2" "$1" 2>&1 | awk '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    $1 == "50%" { p50 = ms($2) } $1 == "99%" { p99 = ms($2) }
    /^Requests\/sec:/ { rate = $2 } /Non-2xx/ { bad = $NF }
    END { printf "%.0f %.3f %.3f %d\n", rate, p50, p99, bad }'
}

# run LABEL URL BASEURL SCRIPT
run() {
  local label=$1 url=$2 base=$3 script=$4
  read -r rate p50 p99 bad <<< "$(load "$url" "$script")"
  read -r brate bp50 bp99 _ <<< "$(load "$base" "$script")"
  local ratio
  ratio=$(awk -v a="$rate" -v b="$brate" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-40s %8s/s p50 %7.3f ms p99 %7.3f ms | baseline %8s/s p50 %7.3f ms p99 %7.3f ms | ratio %sx (goal %s/s and %sx)%s\n' \
    "$label" "$rate" "$p50" "$p99" "$brate" "$bp50" "$bp99" "$ratio" "$GOAL_RATE" "$GOAL_RATIO" \
    "$([ "$bad" -gt 0 ] && echo " [$bad answers not 2xx]")"
  if [ -n "${VQ_BENCH_SUMMARY:-}" ]; then
    printf '%s\t%s\t%s\t%s\t%sx\t%sx\n' "$label (req/s)" "$rate" "canned gSOAP server" "$brate" \
      "$ratio" "$GOAL_RATIO" >> "$VQ_BENCH_SUMMARY"
  fi
}

# choose_operation URL: keeps GetJobStatus when the server answers it.
choose_operation() {
  local code
  code=$(curl -s --max-time 10 -o /dev/null -w '%{http_code}' -H 'Content-Type: text/xml' \
    --data-binary "$BODY" "$1")
  if [ "$code" != 200 ]; then
    OPERATION=$FALLBACK_OPERATION
    BODY=$FALLBACK_BODY
  fi
}

response_size() {
  curl -sk --max-time 10 -o /dev/null -w '%{size_download}' -H 'Content-Type: text/xml' \
    ${2:+-u "$2"} --data-binary "$BODY" "$1"
}

# 1: security off
port=$(free_port); bport=$(free_port)
make_home "$WORK/plain" "$port"
start_server "$WORK/plain"
choose_operation "http://127.0.0.1:$port/"
size=$(response_size "http://127.0.0.1:$port/")
start_baseline "$bport" "$size"
write_script "$WORK/plain.lua"
run "SOAP $OPERATION, security off" "http://127.0.0.1:$port/" "http://127.0.0.1:$bport/" "$WORK/plain.lua"
stop_all

# 1b: the trivial operation, ServerVersion (a copy of the start's record and
# the current time), on the same server, beside a baseline of its size
port=$(free_port); bport=$(free_port)
make_home "$WORK/version" "$port"
start_server "$WORK/version"
SAVED_BODY=$BODY
BODY=$(envelope '<t:GetServerVersionRequest></t:GetServerVersionRequest>')
size=$(response_size "http://127.0.0.1:$port/")
start_baseline "$bport" "$size"
write_script "$WORK/version.lua"
run "SOAP ServerVersion, security off" "http://127.0.0.1:$port/" "http://127.0.0.1:$bport/" "$WORK/version.lua"
BODY=$SAVED_BODY
stop_all

# 2: security on, one login per kept-alive connection
port=$(free_port); bport=$(free_port)
auth=$WORK/secure/etc/authsvc
make_home "$WORK/secure" "$port" "ZMSERVER/SECURE = yes" "BASE/AUTH_SERVER_LOC = $auth" \
  "ZMSERVER/SECURE/GRP_ADMIN = Admins"
"$AUTHADM" "$auth" group Admins g1 < /dev/null > /dev/null
echo loadpw | "$AUTHADM" "$auth" user loader u1 Admins 1000 > /dev/null
start_server "$WORK/secure"
size=$(response_size "http://127.0.0.1:$port/" loader:loadpw)
start_baseline "$bport" "$size"
write_script "$WORK/secure.lua" "Basic $(printf loader:loadpw | base64)"
run "SOAP $OPERATION, security on" "http://127.0.0.1:$port/" "http://127.0.0.1:$bport/" "$WORK/secure.lua"
stop_all

# 3: TLS 1.3
port=$(free_port); bport=$(free_port)
key=$WORK/tls.pem
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout "$key.key" \
  -out "$key.crt" > /dev/null 2>&1
cat "$key.key" "$key.crt" > "$key"
make_home "$WORK/tls" "$port" "ZMSERVER/SOAP/SSL = yes" "ZMSERVER/SOAP/SSL/KEY_FILE = $key"
start_server "$WORK/tls"
size=$(response_size "https://127.0.0.1:$port/")
start_baseline "$bport" "$size" "$key"
write_script "$WORK/tls.lua"
run "SOAP $OPERATION, TLS 1.3" "https://127.0.0.1:$port/" "https://127.0.0.1:$bport/" "$WORK/tls.lua"
stop_all
