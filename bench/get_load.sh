#!/bin/bash
# Load on the GET pages and the WSDL-typed calls of the real program: wrk (4
# threads, 32 kept-alive connections, GET_LOAD_SECONDS each, 10 by default)
# GETs the server WSDL ("/?wsdl", about 56 KB) and the WSDL of one data
# service from vqintgsvr on a free 127.0.0.1 port; the same load goes to
# soap_baseline, the minimal server of the same gSOAP library answering a
# fixed body of the same size from its GET hook. Then wrk (8 connections)
# POSTs a call of that service typed by its own WSDL (10 rows), and the
# same rows as ExecuteTolvernService of the same service, in the same run.
# Each prints requests per second, the 99th percentile latency and the
# ratio, and adds a row to the summary file that VQ_BENCH_SUMMARY names.
#
#   bench/get_load.sh <build directory>
set -u
BUILD=$(cd "${1:-build}" && pwd)
SECONDS_EACH=${GET_LOAD_SECONDS:-10}
SERVER=$BUILD/server/bin/vqintgsvr
BASELINE=$BUILD/bench/soap_baseline
GOAL_RATIO=0.25
GOAL_TYPED=0.8

for tool in wrk curl "$SERVER" "$BASELINE"; do
  command -v "$tool" > /dev/null || { echo "get_load: $tool is missing" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/vqgetload-XXXXXX)
PIDS=()
. "$(dirname "$0")/load_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT

# load URL CONNECTIONS [SCRIPT]: "rate p99ms non2xx"
load() {
  wrk -t4 -c"$2" -d"${SECONDS_EACH}s" --latency ${3:+-s "$3"} "$1" 2>&1 | awk '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    $1 == "99%" { p99 = ms($2) }
    /^Requests\/sec:/ { rate = $2 } /Non-2xx/ { bad = $NF }
    END { printf "%.0f %.3f %d\n", rate, p99, bad }'
}

# report LABEL RATE P99 BAD PEER-LABEL PEER-RATE PEER-P99 GOAL
report() {
  local ratio
  ratio=$(awk -v a="$2" -v b="$6" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-44s %8s/s p99 %7.3f ms | %s %8s/s p99 %7.3f ms | ratio %sx (goal %sx)%s\n' \
    "$1" "$2" "$3" "$5" "$6" "$7" "$ratio" "$8" "$([ "$4" -gt 0 ] && echo " [$4 answers not 2xx]")"
  if [ -n "${VQ_BENCH_SUMMARY:-}" ]; then
    printf '%s\t%s\t%s\t%s\t%sx\t%sx\n' "$1 (req/s)" "$2" "$5" "$6" "$ratio" "$8" >> "$VQ_BENCH_SUMMARY"
  fi
}

# get LABEL PATH: the server's GET against the baseline's hook with a body
# of the same size.
get() {
  local size bport
  size=$(curl -s --max-time 10 -o /dev/null -w '%{size_download}' "http://127.0.0.1:$port$2")
  bport=$(free_port)
  start_baseline "$bport" "$size"
  read -r rate p99 bad <<< "$(load "http://127.0.0.1:$port$2" 32)"
  read -r brate bp99 _ <<< "$(load "http://127.0.0.1:$bport$2" 32)"
  report "$1 ($size bytes)" "$rate" "$p99" "$bad" "fixed-body gSOAP GET hook" "$brate" "$bp99" "$GOAL_RATIO"
}

# post_script FILE BODY
post_script() {
  {
    echo 'wrk.method = "POST"'
    echo "wrk.body = \"${2//\"/\\\"}\""
    echo 'wrk.headers["Content-Type"] = "text/xml; charset=utf-8"'
  } > "$1"
}

envelope() {
  echo '<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:t="urn:velquor:zenmark:tolvxsd"><SOAP-ENV:Body>'"$1"'</SOAP-ENV:Body></SOAP-ENV:Envelope>'
}

port=$(free_port)
make_home "$WORK/home" "$port" "ZMSERVER/SOAP/WSDL = yes" "ZMSERVER/SOAP/WSDL/GEN = single" \
  "ZMSERVER/SOAP/WSDL/GEN_ON_GET = yes" \
  "ZMSERVER/SOAP/DATA_SVC/MAX_NUM = 8"
mkdir -p "$WORK/home/var/data_services/sub"
printf 'input_field NAME 2 40\noutput_field NAME_UP 2 40\nNAME_UP = upper NAME\n' \
  > "$WORK/home/var/data_services/sub/orders.ddf"
start_server "$WORK/home"
# the first GET generates the service's WSDL
curl -s --max-time 30 -o /dev/null "http://127.0.0.1:$port/datasvc/sub/orders.ddf?wsdl"
get "GET /?wsdl (server WSDL)" "/?wsdl"
get "GET one data service's WSDL" "/datasvc/sub/orders.ddf?wsdl"

TYPED_ROWS=""
PLAIN_ROWS=""
for i in $(seq 10); do
  TYPED_ROWS="$TYPED_ROWS<row><NAME>john q public</NAME></row>"
  PLAIN_ROWS="$PLAIN_ROWS<dataRows><value>john q public</value><reserved>0</reserved></dataRows>"
done
post_script "$WORK/typed.lua" "$(envelope "<t:datasvc_sub_orders.ddf_in><table_>$TYPED_ROWS</table_></t:datasvc_sub_orders.ddf_in>")"
post_script "$WORK/plain.lua" "$(envelope "<t:SendTolvernServiceRequest><serviceName>sub/orders.ddf</serviceName><fieldDefinitions><fieldName>NAME</fieldName><fieldType>STRING</fieldType><fieldLength>40</fieldLength></fieldDefinitions>$PLAIN_ROWS</t:SendTolvernServiceRequest>")"
read -r rate p99 bad <<< "$(load "http://127.0.0.1:$port/" 8 "$WORK/typed.lua")"
read -r prate pp99 pbad <<< "$(load "http://127.0.0.1:$port/" 8 "$WORK/plain.lua")"
report "POST a WSDL-typed data-service call, 10 rows" "$rate" "$p99" "$bad" \
  "ExecuteTolvernService$([ "$pbad" -gt 0 ] && echo " [$pbad not 2xx]")" "$prate" "$pp99" "$GOAL_TYPED"
