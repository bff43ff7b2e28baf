#!/usr/bin/env bash
# Scale-out benchmark of the game server: a throw-away PostgreSQL, three
# quorvane-server processes on it sharing one alias key, and nginx in front
# as the load balancer (an upstream block with keepalive, X-Forwarded-For set,
# --trusted-proxy on the servers). Seeds 100,000 players, then measures with
# wrk at 256 connections mydata_get, rankingdata_get and userdata_post uploads
# against one process directly, through the balancer to that one process, and
# through the balancer to all three; prints one table. Then the fight race
# across the three processes: 64 clients x 500 fight results at one opponent
# through the balancer, each client from its own loopback address; the
# opponent must end with exactly 32,000 fights and wins + losses = fights as
# every process reads it. Exits non-zero when the race or a step fails.
#
# Usage: bench/server-cluster.sh [BUILD_DIR]
# Settings: QV_BENCH_SECONDS (10 per wrk run), QV_BENCH_PLAYERS (100000),
# QV_BENCH_WRK_THREADS (half the cores, at most 8), QV_BENCH_LB_WORKERS
# (nginx worker processes; a quarter of the cores, at least 2),
# QV_BENCH_SERVER_ARGS (more options for every server, e.g. "--loops 4").
# Only loopback addresses are used; the database, its socket and every file
# live in one temporary folder that is removed on exit, Ctrl-C included; no
# system PostgreSQL cluster is touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
server=$build/quorvane-server
seconds=${QV_BENCH_SECONDS:-10}
players=${QV_BENCH_PLAYERS:-100000}
cores=$(nproc)
wrk_threads=${QV_BENCH_WRK_THREADS:-$(( cores / 2 > 8 ? 8 : (cores / 2 < 1 ? 1 : cores / 2) ))}
lb_workers=${QV_BENCH_LB_WORKERS:-$(( cores / 4 < 2 ? 2 : cores / 4 ))}
conns=256
lua=$root/bench/server-load.lua
clients=$root/bench/server-clients.py

[[ -x $server ]] || { echo "server-cluster: build $server first (scripts/build.sh $build)" >&2; exit 1; }
if ! command -v wrk >/dev/null || ! command -v nginx >/dev/null || ! command -v python3 >/dev/null ||
   ! command -v curl >/dev/null; then
  "$root/scripts/deps.sh" bench
fi
if ! compgen -G '/usr/lib/postgresql/*/bin/initdb' >/dev/null; then
  "$root/scripts/deps.sh" server-tests
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
pg_bin=$(dirname "$(printf '%s\n' /usr/lib/postgresql/*/bin/initdb | sort -V | tail -n 1)")

# PostgreSQL refuses to run as root: as root its files belong to "postgres".
if [[ $(id -u) -eq 0 ]]; then
  pg_owner=postgres
  id "$pg_owner" >/dev/null 2>&1 || { echo "server-cluster: no user '$pg_owner' (install postgresql)" >&2; exit 1; }
  as_owner() { runuser -u "$pg_owner" -- "$@"; }
else
  pg_owner=$(id -un)
  as_owner() { "$@"; }
fi

work=$(mktemp -d /tmp/qv-cluster-XXXXXX)
chmod 711 "$work"
pids=()
pg_started=
cleanup() {
  trap - INT TERM
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  if [[ -n $pg_started ]]; then
    as_owner "$pg_bin/pg_ctl" -D "$work/pg/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() { echo "server-cluster: $*" >&2; exit 1; }

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

wait_port() {
  for _ in $(seq 1 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.05
  done
  fail "nothing listens on port $1"
}

# Options every benchmark server gets when its binary has them: the abuse
# limits off (one address sends everything here), and enough workers for 256
# connections in a thread-per-connection build.
bench_flags() {  # bench_flags BINARY
  local help
  help=$("$1" --help 2>&1 || true)
  if grep -q -- '--no-abuse-limits' <<<"$help"; then echo --no-abuse-limits; fi
  if grep -q -- '--threads' <<<"$help"; then echo --threads 600; fi
}

# --- PostgreSQL ---------------------------------------------------------------
pg_port=$(free_port)
mkdir -p "$work/pg"
chown "$pg_owner" "$work/pg"
as_owner "$pg_bin/initdb" -D "$work/pg/data" -U "$pg_owner" --auth=trust -E UTF8 --locale=C >"$work/pg/initdb.log" 2>&1 ||
  { cat "$work/pg/initdb.log" >&2; fail "initdb failed"; }
pg_started=1
as_owner "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w -t 60 \
  -o "-c listen_addresses=127.0.0.1 -c port=$pg_port -c unix_socket_directories=$work/pg -c max_connections=1000" \
  start >/dev/null || { cat "$work/pg/server.log" >&2; fail "PostgreSQL did not start"; }
pg_url="postgresql://$pg_owner@127.0.0.1:$pg_port/postgres"

# --- three servers, one key ---------------------------------------------------
read -r -a flags <<<"$(bench_flags "$server" | tr '\n' ' ') ${QV_BENCH_SERVER_ARGS:-}"
ports=()
start_server() {  # start_server NAME; appends its port to ports
  local log=$work/$1.log port=
  "$server" --listen 127.0.0.1:0 --db "$pg_url" --alias-key-file "$work/alias.key" --rate-limit 0 \
    --trusted-proxy 127.0.0.1 "${flags[@]}" 2>"$log" &
  pids+=($!)
  for _ in $(seq 1 200); do
    port=$(grep -o 'listening on [a-z]*://[^,]*' "$log" | head -n 1 | sed 's/.*://') || true
    [[ -n $port ]] && break
    kill -0 "${pids[-1]}" 2>/dev/null || { cat "$log" >&2; fail "$1 exited"; }
    sleep 0.05
  done
  [[ -n $port ]] || { cat "$log" >&2; fail "$1 printed no port"; }
  ports+=("$port")
}
# One after another: the first creates the key file that the others read.
for n in 1 2 3; do start_server "server$n"; done

# --- the balancer -------------------------------------------------------------
lb_port=$(free_port)
lb1_port=$(free_port)
mkdir -p "$work/nginx"
proxy_location='
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host $host;
      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;'
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes $lb_workers;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 8192; }
http {
  access_log off;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  upstream qv_cluster {
    server 127.0.0.1:${ports[0]};
    server 127.0.0.1:${ports[1]};
    server 127.0.0.1:${ports[2]};
    keepalive 256;
    keepalive_requests 1000000;
  }
  upstream qv_single {
    server 127.0.0.1:${ports[0]};
    keepalive 256;
    keepalive_requests 1000000;
  }
  server {
    listen 127.0.0.1:$lb_port;
    location / {
      proxy_pass http://qv_cluster;$proxy_location
    }
  }
  server {
    listen 127.0.0.1:$lb1_port;
    location / {
      proxy_pass http://qv_single;$proxy_location
    }
  }
}
CONF
"$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" 2>>"$work/nginx/error.log" &
pids+=($!)
wait_port "$lb_port"
wait_port "$lb1_port"

# --- seeding, as bench/server-load.sh does ------------------------------------
# wrk runs for its whole duration even when every thread has stopped, so it is
# interrupted once the server counts every player.
seed() {  # seed PORT
  local start end count=0
  start=$(date +%s.%N)
  wrk -t "$wrk_threads" -c 64 -d 600s -s "$lua" "http://127.0.0.1:$1" -- seed "$players" "$wrk_threads" >/dev/null &
  local wrk_pid=$!
  pids+=($wrk_pid)
  while (( count < players )) && kill -0 "$wrk_pid" 2>/dev/null; do
    sleep 0.2
    count=$(curl -s "http://127.0.0.1:$1/Brellik_Android/myRanking_get.php?are=0" || echo 0)
  done
  kill -INT "$wrk_pid" 2>/dev/null || true
  wait "$wrk_pid" || true
  end=$(date +%s.%N)
  printf 'seeded %s of %s players in %s s\n' "$count" "$players" \
    "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')"
  (( count == players )) || fail "seeding stopped at $count players"
}

echo "machine: $cores cores; wrk: $wrk_threads threads, ${seconds} s per run; nginx: $lb_workers workers;" \
  "PostgreSQL $("$pg_bin/postgres" --version | awk '{ print $3 }'); $players players"
echo "servers: 127.0.0.1:${ports[0]} :${ports[1]} :${ports[2]} (${flags[*]:-no extra options}); balancer :$lb_port"
seed "${ports[0]}"

# --- throughput ---------------------------------------------------------------
results=()
run() {  # run LABEL PROCS PORT MODE
  local label=$1 procs=$2 port=$3 mode=$4 line
  line=$(wrk -t "$wrk_threads" -c "$conns" -d "${seconds}s" --latency -s "$lua" "http://127.0.0.1:$port" \
    -- "$mode" "$players" "$wrk_threads" | grep '^RESULT') || fail "wrk failed ($label $mode)"
  # RESULT rps ok_rps p99 errors
  read -r _ rps ok p99 errors <<<"$line"
  results+=("$(printf '%-16s %5d %-8s %5d %10d %10d %9s %7d' "$label" "$procs" "$mode" "$conns" "$rps" "$ok" "$p99" "$errors")")
  printf '%s\n' "${results[-1]}"
  ok_of[$label$procs/$mode]=$ok
}
declare -A ok_of
header() { printf '%-16s %5s %-8s %5s %10s %10s %9s %7s\n' path procs mode conns "req/s" "2xx/s" "p99 ms" errors; }
header
for mode in mydata ranking upload; do
  run direct 1 "${ports[0]}" "$mode"
  run balancer 1 "$lb1_port" "$mode"
  run balancer 3 "$lb_port" "$mode"
done

# --- the race across the three processes --------------------------------------
record() {  # record PORT ID: "battle win lose" of that record
  curl -s "http://127.0.0.1:$1/Brellik_Android/mydata_get.php?uid=$2" | python3 -c '
import json, sys
d = json.load(sys.stdin)[0]
print(d["battle"], d["win"], d["lose"], d.get("alias", "-"))'
}
owner=r00000000001
code=$(curl -s -o /dev/null -w '%{http_code}' -H 'Content-Type: application/x-www-form-urlencoded' \
  --data "uid=$owner&name=Defender&heroimage=1&tenseicount=3&mugenstage=0&kakin=0&tap=1&boss=0&kakera=0&crystal=0&battle=0&win=0&lose=0&localnum=1" \
  "http://127.0.0.1:${ports[0]}/Brellik_Android/userdata_post.php")
[[ $code == 200 ]] || fail "the defender's upload answered $code"
read -r _ _ _ alias <<<"$(record "${ports[0]}" "$owner")"
[[ $alias != - ]] || fail "the defender's record names no alias"
race_line=$(python3 "$clients" race --targets "127.0.0.1:$lb_port" --alias "$alias" --clients 64 --fights 500 \
  --sources bind) || true
echo
echo "race: 64 clients x 500 fight results at one alias through the balancer: ${race_line:-no result}"
status=0
read -r _ race_ok race_failed _ <<<"${race_line:-RACE 0 1 0}"
(( race_failed == 0 )) || { echo "race: $race_failed posts failed" >&2; status=1; }
# The owner's own view carries the fight counts (an alias view shows none);
# every process must read the same.
for i in 0 1 2; do
  read -r battle win lose _ <<<"$(record "${ports[$i]}" "$owner")"
  ok=yes
  (( battle == 32000 && win + lose == battle )) || { ok=NO; status=1; }
  printf 'race: server%d reads the defender: battle %s win %s lose %s: %s\n' $((i + 1)) "$battle" "$win" "$lose" "$ok"
done
printf 'PostgreSQL log: %d deadlocks, %d errors; server logs: %d warnings or errors\n' \
  "$(grep -c 'deadlock detected' "$work/pg/server.log" || true)" "$(grep -c 'ERROR:' "$work/pg/server.log" || true)" \
  "$(cat "$work"/server?.log | grep -ciE 'warn|error' || true)"
# The first deadlock as PostgreSQL reports it: the statements that crossed.
grep -m 1 -A 6 'deadlock detected' "$work/pg/server.log" | sed 's/^/  /' || true

echo
echo "summary"
header
printf '%s\n' "${results[@]}"
for mode in mydata ranking upload; do
  printf '%-8s three processes through the balancer / one process directly: %s\n' "$mode" \
    "$(awk -v a="${ok_of[balancer3/$mode]}" -v b="${ok_of[direct1/$mode]}" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
done
if (( status == 0 )); then
  echo "race: ok (exactly 32000 fights, wins + losses = fights on every process)"
else
  echo "race: FAILED" >&2
fi
exit "$status"
