#!/usr/bin/env bash
# Builds the model's libFuzzer targets with clang (address and undefined-
# behaviour sanitizers) and runs each for a while.
#   tests/model/fuzz/run_fuzz.sh [seconds-per-target=120] [out-dir=/tmp/qv-fuzz]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
secs="${1:-120}"
out="${2:-/tmp/qv-fuzz}"
mkdir -p "$out"

srcs=("$root"/src/model/*.cpp "$root/src/platform/Log.cpp" "$root/src/platform/Prefs.cpp")
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -ffp-contract=off -I"$root/src" -Wall -Wextra)
for target in fuzz_table fuzz_record; do
  clang++ "${flags[@]}" "$here/$target.cpp" "${srcs[@]}" -lfmt -o "$out/$target"
done

mkdir -p "$out/corpus_table" "$out/corpus_record"
cp "$root"/assets/Table/*.csv "$out/corpus_table/" 2>/dev/null || true
cp "$root"/tests/model/fixtures/*.json "$out/corpus_record/"

status=0
for target in fuzz_table fuzz_record; do
  corpus="$out/corpus_${target#fuzz_}"
  echo "== $target for ${secs}s"
  if ! "$out/$target" "$corpus" -max_total_time="$secs" -max_len=65536 -timeout=10 \
        -artifact_prefix="$out/$target-" -print_final_stats=1 2>"$out/$target.log"; then
    status=1
    echo "$target FAILED; see $out/$target.log"
  fi
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb|ERROR|Done' "$out/$target.log" | tail -4 || true
done
exit $status
