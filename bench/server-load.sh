#!/usr/bin/env bash
# Load test of the game server with wrk, side by side with nginx on the same
# machine: nginx serving a fixed 200-byte body (the machine's loopback limit),
# then quorvane-server for mydata_get of random players, rankingdata_get and
# userdata_post uploads, each at 64 and 256 connections, over 100,000 seeded
# players. SQLite always; PostgreSQL too when QV_BENCH_PG_URL (or
# QV_TEST_PG_URL) names a database to fill. Then "normal client during
# attack": 2,000 slow or idle connections from 127.0.0.2 while a normal client
# times 20 requests, with the server's peak VmRSS meanwhile.
# QV_BENCH_OLD_SERVER=PATH runs every server row for that binary too (rows
# labelled old and new, each with its own fresh database), so one run
# compares two builds; the summary then gives new/old upload ratios.
# Servers run with the abuse limits off where the binary has
# --no-abuse-limits: every request here comes from one address. nginx and
# the new server get as many workers or loops as wrk leaves cores.
#
# Usage: bench/server-load.sh [BUILD_DIR]
# Settings: QV_BENCH_SECONDS (10 per run), QV_BENCH_PLAYERS (100000),
# QV_BENCH_WRK_THREADS (half the cores, at most 8), QV_BENCH_OLD_SERVER,
# QV_BENCH_NEW_FLAGS (more options for the new server, e.g. "--loops 8").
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
clients=$root/bench/server-clients.py
old_server=${QV_BENCH_OLD_SERVER:-}
new_flags=${QV_BENCH_NEW_FLAGS:-}
# wrk shares the machine: nginx and the game server get one worker or loop
# for each core it leaves (more of them only wait for a core in turn, and
# measure that wait in their tail).
server_cores=$(( cores > wrk_threads ? cores - wrk_threads : 1 ))
nginx_port=18780
server_port=18787

[[ -x $server ]] || { echo "server-load: build $server first (scripts/build.sh $build)" >&2; exit 1; }
[[ -z $old_server || -x $old_server ]] || { echo "server-load: QV_BENCH_OLD_SERVER=$old_server is no program" >&2; exit 1; }
if ! command -v wrk >/dev/null || ! command -v nginx >/dev/null || ! command -v python3 >/dev/null ||
   ! command -v curl >/dev/null; then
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
worker_processes $server_cores;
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
  results+=("$(printf '%-14s %-8s %5d %10d %10d %9s %7d' "$label" "$mode" "$conns" "$rps" "$ok" "$p99" "$errors")")
  printf '%s\n' "${results[-1]}"
  [[ $mode == upload ]] && uploads[$label/$conns]=$ok
  return 0
}
declare -A uploads

# Options a benchmark server gets when its binary has them: the abuse limits
# off, and enough workers for 256 connections in a thread-per-connection build.
bench_flags() {  # bench_flags BINARY
  local help
  help=$("$1" --help 2>&1 || true)
  if grep -q -- '--no-abuse-limits' <<<"$help"; then echo --no-abuse-limits; fi
  if grep -q -- '--threads' <<<"$help"; then echo --threads 600; fi
  # wrk's 256 connections all come from one address (the attack's 2,000
  # from another still meet a cap).
  if grep -q -- '--max-conns-per-source' <<<"$help"; then echo --max-conns-per-source 300; fi
  if grep -q -- '--loops' <<<"$help"; then echo --loops "$server_cores"; fi
}

start_server() {  # start_server DB_URL [BINARY]
  local binary=${2:-$server} flags
  read -r -a flags <<<"$(bench_flags "$binary" | tr '\n' ' ')"
  [[ $binary != "$server" ]] || flags+=($new_flags)
  "$binary" --listen "127.0.0.1:$server_port" --db "$1" --alias-key-file "$work/alias.key" \
    --rate-limit 0 "${flags[@]}" 2>>"$work/server.log" &
  server_pid=$!
  pids+=($server_pid)
  wait_port $server_port
}

stop_server() {
  kill "$server_pid"
  # A server that ignores SIGTERM for 10 s is killed.
  for _ in $(seq 1 100); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$server_pid" 2>/dev/null || true
  wait "$server_pid" || true
}

# The normal client during an attack: 2,000 slow or idle connections from
# 127.0.0.2 while 20 requests from 127.0.0.1, each on a new connection, are
# timed; the goal is every one answered within 100 ms and VmRSS below 300 MB.
attacks=()
attack() {  # attack LABEL
  local line
  line=$(python3 "$clients" attack --target "127.0.0.1:$server_port" --pid "$server_pid" --connections 2000 \
    --requests 20 --path "/Brellik_Android/mydata_get.php?uid=b00000000001") ||
    { echo "server-load: the attack run failed ($1)" >&2; return 1; }
  # ATTACK max-ms median-ms failed rss-mb open-at-start reopened
  read -r _ max median failed rss opened reopened <<<"$line"
  attacks+=("$(printf '%-14s %8s %8s %7s %8s %8s %9s' "$1" "$max" "$median" "$failed/20" "$rss" "$opened" "$reopened")")
  printf '%s\n' "${attacks[-1]}"
}
attack_header() {
  printf '%-14s %8s %8s %7s %8s %8s %9s\n' server "max ms" "med ms" failed "RSS MB" opened reopened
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

bench_store() {  # bench_store LABEL DB_URL [BINARY [ATTACK]]
  start_server "$2" "${3:-}"
  seed "$1"
  for conns in 64 256; do
    run nginx $nginx_port nginx $conns
    run "$1" $server_port mydata $conns
    run "$1" $server_port ranking $conns
    run "$1" $server_port upload $conns
  done
  if [[ -n ${4:-} ]]; then
    echo "normal client during attack ($1)"; attack_header
    attack "$1" || true
  fi
  stop_server
}

# Every server row, for the old binary first when one is given.
bench_binaries() {  # bench_binaries STORE URL_OF_TAG [ATTACK]
  local store=$1 url_of=$2 attack=${3:-}
  if [[ -n $old_server ]]; then
    bench_store "$store-old" "$($url_of old)" "$old_server" "$attack"
    bench_store "$store-new" "$($url_of new)" "$server" "$attack"
  else
    bench_store "$store" "$($url_of new)" "$server" "$attack"
  fi
}
sqlite_url() { echo "sqlite:$work/bench-$1.db"; }
pg_url_of() {  # a schema of its own, new for every run
  PGOPTIONS='-c client_min_messages=warning' psql -q "$pg_url" \
    -c "DROP SCHEMA IF EXISTS qv_bench_$1 CASCADE; CREATE SCHEMA qv_bench_$1" >/dev/null
  local sep='?'
  [[ $pg_url == *\?* ]] && sep='&'
  echo "${pg_url}${sep}options=-csearch_path%3Dqv_bench_$1"
}

echo "machine: $cores cores; wrk: $wrk_threads threads, ${seconds} s per run; $players players;" \
  "nginx workers and server loops: $server_cores"
echo "new: $server ($(bench_flags "$server" | tr '\n' ' ')$new_flags)"
[[ -z $old_server ]] || echo "old: $old_server ($(bench_flags "$old_server" | tr '\n' ' '))"
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true  # the attack's 2,000 connections
printf '%-14s %-8s %5s %10s %10s %9s %7s\n' server mode conns "req/s" "2xx/s" "p99 ms" errors
bench_binaries sqlite sqlite_url attack
if [[ -n $pg_url ]]; then
  bench_binaries postgresql pg_url_of
else
  echo "(PostgreSQL not measured: set QV_BENCH_PG_URL or QV_TEST_PG_URL; scripts/pg-test-cluster.sh start prints one)"
fi

echo
echo "summary"
printf '%-14s %-8s %5s %10s %10s %9s %7s\n' server mode conns "req/s" "2xx/s" "p99 ms" errors
printf '%s\n' "${results[@]}"
echo
echo "normal client during attack (2,000 slow or idle connections from one address)"
attack_header
printf '%s\n' "${attacks[@]}"
if [[ -n $old_server ]]; then
  echo
  for store in sqlite postgresql; do
    for conns in 64 256; do
      old=${uploads[$store-old/$conns]:-} new=${uploads[$store-new/$conns]:-}
      [[ -n $old && -n $new ]] || continue
      printf 'uploads %-10s %3d connections: new/old %s\n' "$store" "$conns" \
        "$(awk -v o="$old" -v n="$new" 'BEGIN { if (o > 0) printf "%.2f", n / o; else print "-" }')"
    done
  done
fi
