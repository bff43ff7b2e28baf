#!/usr/bin/env bash
# ./play on a machine without a display says so in one line at once, before it
# installs or builds anything: the PATH below holds no package manager and no
# compiler, so reaching either would fail differently.
set -uo pipefail
root=$1
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
for tool in bash dirname; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
err=$(env -i PATH="$bin" HOME="$bin" "$bin/bash" "$root/play" 2>&1 >/dev/null)
rc=$?
expected="quorvane: no display found (DISPLAY and WAYLAND_DISPLAY are unset); run it from a desktop session"
if [[ $rc -ne 1 || "$err" != "$expected" ]]; then
  echo "exit $rc, said: $err" >&2
  exit 1
fi
