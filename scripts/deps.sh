#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Shared by ./play and ./run-tests; safe to run again. Works as root or with sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-noto-cjk
  nlohmann-json3-dev libcurl4-openssl-dev libbox2d-dev libcpp-httplib-dev libssl-dev
  libsqlite3-dev libpqxx-dev libboost-dev zlib1g-dev libspdlog-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdg-utils
)
# Extra groups: "server-tests" for the PostgreSQL store's tests, "bench" for the load
# tests and the big-number comparison with node, "maps" for Tiled's renderer
# (scripts/check-maps.sh).
for group in "$@"; do
  case "$group" in
    server-tests) PACKAGES+=(postgresql) ;;
    bench) PACKAGES+=(wrk nginx nodejs npm python3 curl) ;;
    maps) PACKAGES+=(tiled) ;;
    *) echo "deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# A name that an installed package provides counts as installed: nodejs from
# another repository carries its own npm and conflicts with Debian's.
if [[ ${#missing[@]} -gt 0 ]]; then
  provided=" $(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
    awk -F'|' '$1 ~ /^ii/ { print $2 }' | sed -E 's/ *\([^)]*\)//g; s/, */ /g' | tr '\n' ' ') "
  unprovided=()
  for p in "${missing[@]}"; do [[ "$provided" == *" $p "* ]] || unprovided+=("$p"); done
  missing=("${unprovided[@]}")
fi
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "deps.sh: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
# One line on the console; the package manager's own output goes to a log
# that an error names.
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/build-logs"
log="$root/build-logs/deps.log"
echo "Installing ${#missing[@]} packages…"
{
  echo "== $(date -u '+%Y-%m-%d %H:%M:%S') installing: ${missing[*]}"
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
} >"$log" 2>&1 || {
  echo "deps.sh: installing ${missing[*]} failed; the package manager's output is in $log" >&2
  exit 1
}
