#!/bin/sh
# Starts or stops the throw-away PostgreSQL server of the tests that reach a
# real database through ODBC. The server listens only on a Unix socket in a
# fresh temporary folder, takes logins by password (user "vqtest", password
# "vqtest"), and is told apart from every other server of the machine by
# that folder alone. STATE names a folder of the build tree where "start"
# leaves what the tests read:
#   STATE/socket_dir     the temporary folder of the socket and the data
#   STATE/postgresql.dsn an ODBC DSN file of the psqlODBC driver for the
#                        database "postgres" over that socket
# "stop" stops the server and removes the temporary folder; "halt" only stops
# it, and "resume" starts it again on the same folder and socket, so that a
# test sees the server of its connections go away and come back.
# Run as root, the server runs as the unprivileged user "postgres" (or
# "nobody"), since PostgreSQL refuses to run as root.
#
# Usage: postgresql_server.sh start|stop|halt|resume STATE
set -eu
action=$1
state=$2
port=54329

bindir=""
for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do bindir=$d; done
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "no PostgreSQL server programs under /usr/lib/postgresql (Debian package postgresql)" >&2
  exit 1
fi

# Runs a server program as the user that owns the data.
as_owner() {
  if [ "$(id -u)" = 0 ]; then
    owner=postgres
    id "$owner" >/dev/null 2>&1 || owner=nobody
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

# The server's options: the socket in the folder, no TCP, no syncing.
options() {
  printf '%s' "-c listen_addresses='' -c unix_socket_directories='$1' -p $port -c fsync=off -c full_page_writes=off -c synchronous_commit=off -c max_connections=200"
}

case $action in
start)
  if [ -f "$state/socket_dir" ]; then "$0" stop "$state" || true; fi
  mkdir -p "$state"
  dir=$(mktemp -d /tmp/vqpg.XXXXXX)
  chmod 755 "$dir"
  if [ "$(id -u)" = 0 ]; then
    owner=postgres
    id "$owner" >/dev/null 2>&1 || owner=nobody
    chown "$owner" "$dir"
  fi
  printf 'vqtest\n' > "$dir/pwfile"
  chmod 644 "$dir/pwfile"
  as_owner "$bindir/initdb" -D "$dir/data" -U vqtest --pwfile="$dir/pwfile" -E UTF8 --locale=C \
    --auth-local=scram-sha-256 --auth-host=reject >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    exit 1
  }
  rm -f "$dir/pwfile"
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "$(options "$dir")" start >/dev/null || {
    cat "$dir/server.log" >&2
    exit 1
  }
  printf '%s\n' "$dir" > "$state/socket_dir"
  cat > "$state/postgresql.dsn" <<DSN
[ODBC]
Driver = PostgreSQL ANSI
Servername = $dir
Port = $port
Database = postgres
Username = vqtest
Password = vqtest
DSN
  chmod 600 "$state/postgresql.dsn"
  ;;
stop)
  [ -f "$state/socket_dir" ] || exit 0
  dir=$(cat "$state/socket_dir")
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  rm -f "$state/socket_dir" "$state/postgresql.dsn"
  ;;
halt)
  dir=$(cat "$state/socket_dir")
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
  ;;
resume)
  dir=$(cat "$state/socket_dir")
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "$(options "$dir")" start >/dev/null || {
    cat "$dir/server.log" >&2
    exit 1
  }
  ;;
*)
  echo "usage: $0 start|stop|halt|resume STATE" >&2
  exit 2
  ;;
esac
