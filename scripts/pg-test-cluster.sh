#!/usr/bin/env bash
# A throw-away PostgreSQL 15 cluster on loopback for the server tests.
#   pg-test-cluster.sh start   starts it (creating it first) and prints the URL
#                              to use as QV_TEST_PG_URL
#   pg-test-cluster.sh stop    stops it and deletes its files
# The cluster trusts local connections and listens on 127.0.0.1 only. As root,
# the server runs as the user "postgres" (PostgreSQL refuses to run as root).
# Settings: QV_PG_DIR (default /tmp/qv-pg-test), QV_PG_PORT (default 54329),
# PG_BIN (default /usr/lib/postgresql/15/bin).
set -euo pipefail

bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
dir=${QV_PG_DIR:-/tmp/qv-pg-test}
port=${QV_PG_PORT:-54329}
data=$dir/data

if [[ $(id -u) -eq 0 ]]; then
  owner=postgres
  id "$owner" >/dev/null 2>&1 || { echo "pg-test-cluster: no user '$owner' (install postgresql)" >&2; exit 1; }
  as_owner() { runuser -u "$owner" -- "$@"; }
else
  owner=$(id -un)
  as_owner() { "$@"; }
fi
url="postgresql://$owner@127.0.0.1:$port/postgres"

case "${1:-}" in
  start)
    [[ -x $bin/initdb ]] || { echo "pg-test-cluster: no PostgreSQL 15 in $bin (install postgresql-15)" >&2; exit 1; }
    if [[ ! -f $data/PG_VERSION ]]; then
      mkdir -p "$dir"
      chown "$owner" "$dir"
      as_owner "$bin/initdb" -D "$data" -U "$owner" --auth=trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; exit 1; }
    fi
    if ! as_owner "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
      as_owner "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c max_connections=300" \
        start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    fi
    echo "$url"
    ;;
  stop)
    if [[ -f $data/PG_VERSION ]]; then
      as_owner "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
