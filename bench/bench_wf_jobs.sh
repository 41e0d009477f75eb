#!/bin/bash
# Workflow jobs through the real server: vqintgsvr on a free 127.0.0.1 port
# with queuing on (ZMSERVER/JOBS_QUEUE) and ZMSERVER/JOBS_MAX_NUM 8 runs
# BENCH_WF_JOBS (200 by default) batch jobs submitted through the REST
# interface until every one has ended (bench_wf_jobs.py): a workflow job
# document of three test nodes in a chain (the test node plug-in
# libwpntest.so in BASE/PLUGIN_PATH), run by the pooled vqwfproc runners
# through the workflow library, against as many of the runner's own
# "#vqwfproc" jobs of three log lines in the same server. One run of each
# first makes the runners, their engine and the job flows' interfaces; then
# the two kinds take turns, half of the runs at a time. Prints jobs per
# second of both, the median time a submission took and the ratio, and adds
# a row to the summary file that VQ_BENCH_SUMMARY names (goal 0.5x).
#
#   bench/bench_wf_jobs.sh <build directory>
set -u
BUILD=$(cd "${1:-build}" && pwd)
COUNT=${BENCH_WF_JOBS:-200}
SERVER=$BUILD/server/bin/vqintgsvr
PLUGIN=$BUILD/workflow/testplugins/libwpntest.so
HERE=$(cd "$(dirname "$0")" && pwd)
[ -x "$SERVER" ] || { echo "bench_wf_jobs: $SERVER is missing" >&2; exit 1; }
[ -f "$PLUGIN" ] || { echo "bench_wf_jobs: $PLUGIN is missing (built with tests or benchmarks)" >&2; exit 1; }

WORK=$(mktemp -d /tmp/vqwfjobs-XXXXXX)
PIDS=()
. "$HERE/load_lib.sh"
trap 'stop_all; [ -n "${BENCH_WF_KEEP:-}" ] || rm -rf "$WORK"' EXIT

mkdir -p "$WORK/plugins"
chmod 755 "$WORK/plugins"
cp "$PLUGIN" "$WORK/plugins/"
PORT=$(free_port)
HOME_DIR=$WORK/home
make_home "$HOME_DIR" "$PORT" "ZMSERVER/JOBS_QUEUE = yes" "ZMSERVER/JOBS_MAX_NUM = 8" \
  "BASE/PLUGIN_PATH = $WORK/plugins"
mkdir -p "$HOME_DIR/var/batch_jobs"
node() { # id, the successor's element or nothing
  printf '<node id="%s" type="TEST_DEFAULT" errbehavior="0" mapfailbehavior="0" worktype="0" skipexecflag="0" istoplevel="%s"><valset><val name="SET" type="STRING" nullmacro="0"><row><col>DONE=%s</col></row></val></valset>%s</node>' \
    "$1" "$2" "$1" "${3:-}"
}
{
  printf '<?xml version="1.0" encoding="UTF-8"?><velquordocument class="wfjob" version="1"><job id="5f0c8c1e-2b7d-4a35-9d0e-6a1f3b2c4d5e" newnodecounter="0" errbehavior="0" mapfailbehavior="0">'
  node n1 1 "<subnodes><subnode id=\"n2\" slot=\"0\"/></subnodes>"
  node n2 0 "<subnodes><subnode id=\"n3\" slot=\"0\"/></subnodes>"
  node n3 0
  printf '</job></velquordocument>\n'
} > "$HOME_DIR/var/batch_jobs/three.vjf"
printf '#vqwfproc\nlog one\nlog two\nlog three\n' > "$HOME_DIR/var/batch_jobs/three.wf"
start_server "$HOME_DIR"

client() { /usr/bin/python3 "$HERE/bench_wf_jobs.py" "$PORT" "$@"; }
client three.vjf 1 > /dev/null && client three.wf 1 > /dev/null || exit 1
HALF=$(( (COUNT + 1) / 2 ))
wsecs=0 psecs=0 wfailed=0 pfailed=0 wsubmit=() psubmit=()
for _ in 1 2; do
  read -r _ f s m <<< "$(client three.vjf "$HALF")"
  wsecs=$(awk -v a="$wsecs" -v b="${s:-0}" 'BEGIN { print a + b }'); wfailed=$((wfailed + ${f:-1})); wsubmit+=("${m:-?}")
  read -r _ f s m <<< "$(client three.wf "$HALF")"
  psecs=$(awk -v a="$psecs" -v b="${s:-0}" 'BEGIN { print a + b }'); pfailed=$((pfailed + ${f:-1})); psubmit+=("${m:-?}")
done
rate() { awk -v n="$((2 * HALF))" -v s="$1" 'BEGIN { printf "%.2f", (s > 0 ? n / s : 0) }'; }
wrate=$(rate "$wsecs")
prate=$(rate "$psecs")
ratio=$(awk -v a="$wrate" -v b="$prate" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
printf '%-44s %8s jobs/s (%s s, %s failed, submission %s ms) | #vqwfproc jobs %8s jobs/s (%s s, %s failed, submission %s ms) | ratio %sx (goal 0.50x)\n' \
  "Workflow jobs of three test nodes through REST, $((2 * HALF))" "$wrate" "$wsecs" "$wfailed" "${wsubmit[*]}" \
  "$prate" "$psecs" "$pfailed" "${psubmit[*]}" "$ratio"
if [ -n "${VQ_BENCH_SUMMARY:-}" ]; then
  printf '%s\t%s\t%s\t%s\t%sx\t%s\n' "Workflow batch jobs through REST (jobs)" "$wrate" "#vqwfproc batch jobs, REST" \
    "$prate" "$ratio" "0.50x" >> "$VQ_BENCH_SUMMARY"
fi
[ "$wfailed" = 0 ] && [ "$pfailed" = 0 ]
