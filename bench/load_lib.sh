# The shared steps of the load scripts (soap_load.sh, rest_load.sh), sourced
# by them: free ports, a home for the real program and its start, the
# baseline's start and the stop of everything started. The caller sets
# SERVER, BASELINE and WORK and keeps the started processes in PIDS.

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# make_home DIR PORT [config lines...]
make_home() {
  local home=$1 port=$2
  shift 2
  mkdir -p "$home/etc/security"
  ln -s "$(dirname "$SERVER")" "$home/bin"
  {
    echo "ZMSERVER/IGNORE_REPOS_VER = yes"
    echo "ZMSERVER/SOAP/LISTEN_PORT = $port"
    for line in "$@"; do echo "$line"; done
  } > "$home/etc/zmserver.cfg"
}

# start_server HOME: starts the program and waits (30 s at most) for its start.
start_server() {
  local home=$1
  VQ_EVENTLOG_FILE=$home/events.log VQ_UNIT_DIR=$home "$SERVER" -home "$home" \
    > "$home/stdout.txt" 2> "$home/stderr.txt" &
  PIDS+=($!)
  for _ in $(seq 300); do
    if grep -qs "ZNS initialization successful" "$home"/var/server_logs/*/zmserver.log; then return 0; fi
    sleep 0.1
  done
  echo "$(basename "$0" .sh): the server did not start" >&2
  exit 1
}

start_baseline() {
  local port=$1 size=$2 key=${3:-}
  "$BASELINE" "$port" "$size" $key > "$WORK/baseline-$port.txt" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 100); do
    grep -qs ready "$WORK/baseline-$port.txt" && return 0
    sleep 0.1
  done
  echo "$(basename "$0" .sh): the baseline did not start" >&2
  exit 1
}

stop_all() {
  for p in "${PIDS[@]}"; do kill -TERM "$p" 2> /dev/null && wait "$p" 2> /dev/null; done
  PIDS=()
}

