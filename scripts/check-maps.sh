#!/usr/bin/env bash
# Renders every field map of assets/Maps with Tiled's own renderer, so a map
# that Tiled cannot open (or whose tileset is missing) fails here and not in
# the editor. Usage: check-maps.sh <out-dir> [tiles-dir]
#   out-dir    receives <Map>.png for every map, contact-sheet.png and the log
#   tiles-dir  the generated tilesets (default build/assets/Tiles; any build
#              tree's assets/Tiles works, e.g. build-h2/assets/Tiles)
# Installs Debian's tiled package through scripts/deps.sh when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -ge 1 ]] || { echo "usage: $0 <out-dir> [tiles-dir]" >&2; exit 2; }
out=$(mkdir -p "$1" && cd "$1" && pwd)
tiles=${2:-$root/build/assets/Tiles}
log="$out/check-maps.log"
: >"$log"

if ! command -v tmxrasterizer >/dev/null 2>&1; then
  echo "Installing Tiled…"
  "$root/scripts/deps.sh" maps
fi
command -v tmxrasterizer >/dev/null 2>&1 || { echo "check-maps.sh: tmxrasterizer is still missing" >&2; exit 1; }

[[ -d "$tiles" ]] || {
  echo "check-maps.sh: no tilesets in $tiles; build the qv_assets target first" >&2
  exit 1
}
tiles=$(cd "$tiles" && pwd)

# The maps name ../../build/assets/Tiles/<theme>.tsj. Rendering copies of them
# from a scratch tree whose build/assets/Tiles points at the chosen tilesets
# lets any build tree serve, and leaves the source tree untouched.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/assets/Maps" "$stage/build/assets"
ln -s "$tiles" "$stage/build/assets/Tiles"
shopt -s nullglob
# In map-number order (Map2 before Map10), so the contact sheet reads in order;
# a fixed cell size keeps every label visible whatever the maps' sizes.
mapfile -t maps < <(printf '%s\n' "$root"/assets/Maps/*.tmj | grep -v '\*' | sort -V)
[[ ${#maps[@]} -gt 0 ]] || { echo "check-maps.sh: no maps in $root/assets/Maps" >&2; exit 1; }
cp "${maps[@]}" "$stage/assets/Maps/"

echo "Rendering ${#maps[@]} maps into $out…"
failed=()
pngs=()
for m in "${maps[@]}"; do
  name=$(basename "$m" .tmj)
  png="$out/$name.png"
  rm -f "$png"
  # The renderer draws a map whose tileset is missing as an empty picture
  # and still succeeds, so the tileset and its image are looked up first.
  tsj=$(grep -o '"source": *"[^"]*"' "$m" | head -n 1 | sed 's/.*"\([^"]*\)"$/\1/')
  tsj_path="$stage/assets/Maps/$tsj"
  image=$( [[ -f "$tsj_path" ]] && grep -o '"image": *"[^"]*"' "$tsj_path" | head -n 1 | sed 's/.*"\([^"]*\)"$/\1/' || true)
  if [[ -z "$tsj" || ! -f "$tsj_path" || -z "$image" || ! -f "$(dirname "$tsj_path")/$image" ]]; then
    echo "== $name: tileset '$tsj' or its image is missing" >>"$log"
    failed+=("$name")
    continue
  fi
  if ! msg=$(cd "$stage" && QT_QPA_PLATFORM=offscreen tmxrasterizer --scale 0.25 \
      "assets/Maps/$name.tmj" "$png" 2>&1); then
    failed+=("$name")
  elif grep -v -e 'XDG_RUNTIME_DIR' <<<"$msg" | grep -q -i -e 'error' -e 'fail' -e 'not found' -e 'could not'; then
    failed+=("$name")
  elif [[ ! -s "$png" ]]; then
    failed+=("$name")
  else
    pngs+=("$png")
  fi
  { echo "== $name"; echo "$msg"; } >>"$log"
done

sheet="$out/contact-sheet.png"
if [[ ${#pngs[@]} -gt 0 ]]; then
  if command -v montage >/dev/null 2>&1; then
    echo "Making the contact sheet with montage…"
    montage -pointsize 14 -fill white -background '#303030' -label '%t' "${pngs[@]}" \
      -tile 7x -geometry '528x768>+6+6' "$sheet" >>"$log" 2>&1 || echo "check-maps.sh: montage failed (see $log)" >&2
  elif command -v convert >/dev/null 2>&1; then
    echo "Making the contact sheet with convert…"
    convert "${pngs[@]}" -background '#303030' +append "$sheet" >>"$log" 2>&1 || echo "check-maps.sh: convert failed (see $log)" >&2
  else
    echo "No ImageMagick (montage or convert); no contact sheet."
  fi
fi

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "check-maps.sh: ${#failed[@]} maps failed to render: ${failed[*]} (the renderer's output is in $log)" >&2
  exit 1
fi
echo "All ${#maps[@]} maps rendered."
