#!/usr/bin/env bash
# Configures (once) and builds incrementally. Usage: build.sh <build-dir> [cmake -D options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
jobs=$(nproc 2>/dev/null || echo 2)
# One line on the console; the compiler's output goes to a log that an error names.
mkdir -p "$dir"
log="$dir/build.log"
echo "Building…"
{
  if [[ ! -f "$dir/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" || { rm -f "$dir/CMakeCache.txt"; exit 1; }
  fi
  cmake --build "$dir" -j "$jobs"
} >"$log" 2>&1 || {
  echo "build.sh: the build failed; its first errors:" >&2
  grep -E "error|Error" "$log" | head -n 20 >&2 || tail -n 20 "$log" >&2
  echo "(the whole log: $log)" >&2
  exit 1
}
