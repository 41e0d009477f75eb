#!/bin/bash
# Load on the process services: wrk (4 threads, 8 kept-alive connections,
# PROCSVC_LOAD_SECONDS, 10 by default) POSTs WorkFlowService with one input
# table of 100 rows to vqintgsvr on a free 127.0.0.1 port, with
# ZMSERVER/SOAP/PROC_SVC/MAX_NUM 8 (PROCSVC_MAX_NUM sets another); the job
# copies the table to an output table. The baseline is the same job, table
# and pool submitted as a batch job (RunTolvernJob) by 8 clients, each
# waiting for its job by polling GetJobStatus (procsvc_batch.py): the ratio
# is what the synchronous path gains or costs. Prints requests per second
# and p99, and adds a row to the summary file that VQ_BENCH_SUMMARY names.
# The rate counts answered services only: a request beyond the limit is
# refused at once; a request releases the services that have answered
# before it looks for a slot.
#
#   bench/procsvc_load.sh <build directory>
set -u
BUILD=$(cd "${1:-build}" && pwd)
SECONDS_EACH=${PROCSVC_LOAD_SECONDS:-10}
SERVER=$BUILD/server/bin/vqintgsvr
HERE=$(cd "$(dirname "$0")" && pwd)
command -v wrk > /dev/null || { echo "procsvc_load: wrk is missing" >&2; exit 1; }
[ -x "$SERVER" ] || { echo "procsvc_load: $SERVER is missing" >&2; exit 1; }

WORK=$(mktemp -d /tmp/vqprocload-XXXXXX)
PIDS=()
. "$HERE/load_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT

JOB='#vqwfproc
input_table PEOPLE NAME:4:40
output_table COPY NAME:4:40
copy_table PEOPLE COPY'
ROWS=""
for i in $(seq 100); do ROWS="$ROWS<tableRows><value>john q public $i</value><reserved>0</reserved></tableRows>"; done
TABLE="<inDataTables><tableName>PEOPLE</tableName><tableFields><fieldName>NAME</fieldName><fieldType>STRING</fieldType><fieldLength>40</fieldLength></tableFields>$ROWS</inDataTables>"
ENV_OPEN='<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:t="urn:velquor:zenmark:tolvxsd"><SOAP-ENV:Body>'
ENV_CLOSE='</SOAP-ENV:Body></SOAP-ENV:Envelope>'
BODY="$ENV_OPEN<t:SendWorkFlowServiceRequest><jobName>copy.wf</jobName>$TABLE</t:SendWorkFlowServiceRequest>$ENV_CLOSE"
{
  echo 'wrk.method = "POST"'
  echo "wrk.body = \"${BODY//\"/\\\"}\""
  echo 'wrk.headers["Content-Type"] = "text/xml; charset=utf-8"'
} > "$WORK/run.lua"

PORT=$(free_port)
HOME_DIR=$WORK/home
make_home "$HOME_DIR" "$PORT" "ZMSERVER/SOAP/PROC_SVC/MAX_NUM = ${PROCSVC_MAX_NUM:-8}" "ZMSERVER/JOBS_MAX_NUM = 8"
mkdir -p "$HOME_DIR/var/process_services" "$HOME_DIR/var/batch_jobs"
printf '%s\n' "$JOB" > "$HOME_DIR/var/process_services/copy.wf"
printf '%s\n' "$JOB" > "$HOME_DIR/var/batch_jobs/copy.wf"
start_server "$HOME_DIR"

read -r rate p99 bad <<< "$(wrk -t4 -c8 -d"${SECONDS_EACH}s" --latency -s "$WORK/run.lua" "http://127.0.0.1:$PORT/" 2>&1 | awk '
  function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
  $1 == "99%" { p99 = ms($2) }
  / requests in / { total = $1; secs = $4 + 0 } /Non-2xx/ { bad = $NF }
  END { printf "%.1f %.3f %d\n", (secs > 0 ? (total - bad) / secs : 0), p99, bad }')"
read -r brate bp99 <<< "$(/usr/bin/python3 "$HERE/procsvc_batch.py" "$PORT" 8 "$SECONDS_EACH" "$TABLE")"
ratio=$(awk -v a="$rate" -v b="$brate" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
printf '%-44s %8s/s p99 %8.3f ms | batch job + status polling %8s/s p99 %8.3f ms | ratio %sx%s\n' \
  "Process service copy_table, 100 rows" "$rate" "$p99" "$brate" "$bp99" "$ratio" \
  "$([ "$bad" -gt 0 ] && echo " [$bad refused, not counted]")"
if [ -n "${VQ_BENCH_SUMMARY:-}" ]; then
  printf '%s\t%s\t%s\t%s\t%sx\t%s\n' "Process service, 100 rows (req/s)" "$rate" "batch job and status polling" \
    "$brate" "$ratio" "-" >> "$VQ_BENCH_SUMMARY"
fi
