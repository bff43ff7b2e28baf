#!/usr/bin/env bash
# Runs the big-number mix of bignum_mix.cpp with break_infinity.js's Decimal in
# node and with DamageCalcMaster, in turns (JS, C++, JS, C++), and prints both
# figures and their ratios. break_infinity.js is installed from npm into a
# temporary folder (with npm's cache) that is removed afterwards, however the
# script ends.
#   bench/model/bignum-vs-js.sh [build-dir]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
exe="$build/bench/bignum"
[[ -x "$exe" ]] || { echo "build the 'bignum' target first ($exe missing)" >&2; exit 1; }
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  "$here/../../scripts/deps.sh" bench
fi

tmp="$(mktemp -d "${TMPDIR:-/tmp}/qv-bench-XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && npm install --silent --no-audit --no-fund --cache "$tmp/.npm" break_infinity.js@2 >/dev/null)

cat >"$tmp/mix.js" <<'JS'
const Decimal = require('break_infinity.js');
const iterations = Number(process.argv[2] || 5000000), taniCalls = Number(process.argv[3] || 1000000);
let x = 12345;
const next = () => (x = (Math.imul(x, 1664525) + 1013904223) >>> 0);
const a = [], b = [];
for (let i = 0; i < 1024; i++) {
  const r1 = next(), r2 = next();
  const rate = (r1 >>> 8) % 40, rate2 = Math.max(0, rate + ((r2 >>> 8) % 5) - 2);
  a.push(Decimal.fromMantissaExponent(1 + ((r1 >>> 12) % 999000) / 1000, 3 * rate));
  b.push(Decimal.fromMantissaExponent(1 + ((r2 >>> 12) % 999000) / 1000, 3 * rate2));
}
let checksum = 0, greater = 0;
const t0 = process.hrtime.bigint();
for (let i = 0; i < iterations; i++) {
  const p = a[i & 1023], q = b[i & 1023];
  const s = p.add(q), d = p.sub(q), m = s.mul(1.097);
  if (m.gt(d)) greater++;
  checksum += m.mantissa;
  if (i % 1000 === 0) checksum += m.toExponential(2).length;
}
const t1 = process.hrtime.bigint();
for (let i = 0; i < taniCalls; i++) checksum += a[i & 1023].toExponential(2).length;
const t2 = process.hrtime.bigint();
console.log(`mix_ns_per_iter ${(Number(t1 - t0) / iterations).toFixed(3)}`);
console.log(`tani_ns_per_call ${(Number(t2 - t1) / taniCalls).toFixed(3)}`);
console.log(`checksum ${checksum.toPrecision(6)} ${greater}`);
JS

field() { awk -v k="$1" '$1 == k { print $2 }'; }
declare -a js_mix cpp_mix js_tani cpp_tani
for round in 1 2; do
  out="$(cd "$tmp" && node mix.js)"
  js_mix+=("$(field mix_ns_per_iter <<<"$out")"); js_tani+=("$(field tani_ns_per_call <<<"$out")")
  out="$("$exe")"
  cpp_mix+=("$(field mix_ns_per_iter <<<"$out")"); cpp_tani+=("$(field tani_ns_per_call <<<"$out")")
done

best() { printf '%s\n' "$@" | sort -g | head -1; }
jm="$(best "${js_mix[@]}")"; cm="$(best "${cpp_mix[@]}")"
jt="$(best "${js_tani[@]}")"; ct="$(best "${cpp_tani[@]}")"
echo "runs (ns):  JS mix ${js_mix[*]}   C++ mix ${cpp_mix[*]}"
echo "            JS toExponential(2) ${js_tani[*]}   C++ CalcTani ${cpp_tani[*]}"
awk -v jm="$jm" -v cm="$cm" -v jt="$jt" -v ct="$ct" 'BEGIN {
  printf "mix:  break_infinity.js %.2f ns/iter, DamageCalcMaster %.2f ns/iter, ratio %.1fx (goal >= 20x)\n", jm, cm, jm / cm
  printf "text: toExponential(2) %.2f ns/call, CalcTani %.2f ns/call, ratio %.1fx (goal >= 8x)\n", jt, ct, jt / ct
}'
