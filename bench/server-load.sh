#!/usr/bin/env bash
# Load test of the game server with wrk, side by side with nginx on the same
# machine: nginx serving a fixed 200-byte body (the machine's loopback limit),
# then quorvane-server for mydata_get of random players, rankingdata_get and
# userdata_post uploads, each at 64 and 256 connections, over 100,000 seeded
# players. SQLite always; PostgreSQL too when QV_BENCH_PG_URL (or
# QV_TEST_PG_URL) names a database to fill.
#
# Usage: bench/server-load.sh [BUILD_DIR]
# Settings: QV_BENCH_SECONDS (10 per run), QV_BENCH_PLAYERS (100000),
# QV_BENCH_WRK_THREADS (half the cores, at most 8).
# Only loopback addresses are used; every run is bounded in time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
server=$build/quorvane-server
seconds=${QV_BENCH_SECONDS:-10}
players=${QV_BENCH_PLAYERS:-100000}
cores=$(nproc)
wrk_threads=${QV_BENCH_WRK_THREADS:-$(( cores / 2 > 8 ? 8 : (cores / 2 < 1 ? 1 : cores / 2) ))}
pg_url=${QV_BENCH_PG_URL:-${QV_TEST_PG_URL:-}}
lua=$root/bench/server-load.lua
nginx_port=18780
server_port=18787

[[ -x $server ]] || { echo "server-load: build $server first (scripts/build.sh $build)" >&2; exit 1; }
if ! command -v wrk >/dev/null || ! command -v nginx >/dev/null; then
  "$root/scripts/deps.sh" bench
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

work=$(mktemp -d /tmp/qv-bench-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

wait_port() {
  for _ in $(seq 1 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.05
  done
  echo "server-load: nothing listens on port $1" >&2
  return 1
}

# nginx: a fixed body of exactly 200 bytes.
body=$(printf 'x%.0s' $(seq 1 200))
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  server {
    listen 127.0.0.1:$nginx_port;
    location / { default_type text/plain; return 200 "$body"; }
  }
}
CONF
"$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" &
pids+=($!)
wait_port $nginx_port

results=()
run() {  # run LABEL PORT MODE CONNECTIONS
  local label=$1 port=$2 mode=$3 conns=$4 line
  line=$(wrk -t "$wrk_threads" -c "$conns" -d "${seconds}s" --latency -s "$lua" "http://127.0.0.1:$port" \
    -- "$mode" "$players" "$wrk_threads" | grep '^RESULT') || { echo "server-load: wrk failed ($label $mode)" >&2; return 1; }
  # RESULT rps ok_rps p99 errors
  read -r _ rps ok p99 errors <<<"$line"
  results+=("$(printf '%-10s %-8s %5d %10d %10d %9s %7d' "$label" "$mode" "$conns" "$rps" "$ok" "$p99" "$errors")")
  printf '%s\n' "${results[-1]}"
}

start_server() {  # start_server DB_URL
  "$server" --listen "127.0.0.1:$server_port" --db "$1" --alias-key-file "$work/alias.key" \
    --rate-limit 0 --threads 600 2>>"$work/server.log" &
  server_pid=$!
  pids+=($server_pid)
  wait_port $server_port
}

stop_server() {
  kill "$server_pid"
  wait "$server_pid" || true
}

seed() {  # seed LABEL
  # wrk runs for its whole duration even when every thread has stopped, so it
  # is interrupted once the server counts every player (all seeded players
  # have a reincarnation count above 0).
  local start end count=0
  start=$(date +%s.%N)
  wrk -t "$wrk_threads" -c 64 -d 600s -s "$lua" "http://127.0.0.1:$server_port" -- seed "$players" "$wrk_threads" \
    >/dev/null &
  local wrk_pid=$!
  while (( count < players )) && kill -0 "$wrk_pid" 2>/dev/null; do
    sleep 0.2
    count=$(curl -s "http://127.0.0.1:$server_port/Brellik_Android/myRanking_get.php?are=0" || echo 0)
  done
  kill -INT "$wrk_pid" 2>/dev/null || true
  wait "$wrk_pid" || true
  end=$(date +%s.%N)
  printf 'seeded %s of %s players on %s in %s s\n' "$count" "$players" "$1" \
    "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')"
  (( count == players ))
}

bench_store() {  # bench_store LABEL DB_URL
  start_server "$2"
  seed "$1"
  for conns in 64 256; do
    run nginx $nginx_port nginx $conns
    run "$1" $server_port mydata $conns
    run "$1" $server_port ranking $conns
    run "$1" $server_port upload $conns
  done
  stop_server
}

echo "machine: $cores cores; wrk: $wrk_threads threads, ${seconds} s per run; $players players"
printf '%-10s %-8s %5s %10s %10s %9s %7s\n' server mode conns "req/s" "2xx/s" "p99 ms" errors
bench_store sqlite "sqlite:$work/bench.db"
if [[ -n $pg_url ]]; then
  # A schema of its own, new for every run.
  psql -q "$pg_url" -c "DROP SCHEMA IF EXISTS qv_bench CASCADE; CREATE SCHEMA qv_bench" >/dev/null
  sep='?'; [[ $pg_url == *\?* ]] && sep='&'
  bench_store postgresql "${pg_url}${sep}options=-csearch_path%3Dqv_bench"
else
  echo "(PostgreSQL not measured: set QV_BENCH_PG_URL or QV_TEST_PG_URL; scripts/pg-test-cluster.sh start prints one)"
fi

echo
echo "summary"
printf '%-10s %-8s %5s %10s %10s %9s %7s\n' server mode conns "req/s" "2xx/s" "p99 ms" errors
printf '%s\n' "${results[@]}"
