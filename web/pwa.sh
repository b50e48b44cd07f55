#!/usr/bin/env bash
# Makes the browser build installable and playable offline: copies the web app manifest and the
# service worker into BUILD_DIR, draws the icons, and stamps the service worker with the build's
# version (a hash of every file it caches) and that file list.
# Usage: web/pwa.sh BUILD_DIR
# ROADCREW_ICON=PATH uses that icon program instead of building packaging/IconArt.cpp.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ $# -ne 1 || "$1" == -* ]]; then
  echo "usage: web/pwa.sh BUILD_DIR" >&2
  exit 2
fi
out="$1"
[[ -d "$out" ]] || { echo "pwa.sh: no build folder '$out'" >&2; exit 2; }
[[ -f "$out/index.html" ]] || { echo "pwa.sh: '$out' has no index.html; build the page first" >&2; exit 2; }

# The icon program, built natively once and again only when its sources change.
icon="${ROADCREW_ICON:-}"
if [[ -z "$icon" ]]; then
  tools="$root/build-web-tools"
  icon="$tools/roadcrew_icon"
  sources=("$root/packaging/IconArt.cpp" "$root/src/platform/render/Png.cpp" "$root/src/platform/core/Files.cpp"
    "$root/src/platform/render/Png.h" "$root/src/platform/core/Files.h")
  stale=0
  [[ -x "$icon" ]] || stale=1
  for s in "${sources[@]}"; do [[ "$s" -nt "$icon" ]] && stale=1; done
  if ((stale)); then
    mkdir -p "$tools"
    g++ -std=c++20 -O2 -I"$root/src" -isystem /usr/include/stb "${sources[@]:0:3}" -o "$icon.tmp.$$"
    mv -f "$icon.tmp.$$" "$icon"
  fi
fi

mkdir -p "$out/icons"
for size in 192 512; do
  "$icon" "$size" "$out/icons/icon-$size.png"
  "$icon" --maskable "$size" "$out/icons/icon-maskable-$size.png"
done
cp "$root/web/manifest.webmanifest" "$out/manifest.webmanifest"

# The site is the folder's own files and icons/; its sub-folders beside them (the libraries and
# the CMake tree) and logs are the build's, not the game's. Listed in a fixed order.
files=()
while IFS= read -r -d '' f; do
  f="${f#./}"
  case "$f" in
    sw.js | .* | */.* | *.log) continue ;;
    *[\"\\]* | *[[:cntrl:]]*) echo "pwa.sh: cannot list the file name '$f'" >&2; exit 1 ;;
  esac
  files+=("$f")
done < <(cd "$out" && { find . -maxdepth 1 -type f -print0; find ./icons -type f -print0; } | LC_ALL=C sort -z)

# The worker's own code counts too: a changed worker over the same files is a new build.
version=$( (sha256sum < "$root/web/sw.js"
  cd "$out" && for f in "${files[@]}"; do printf '%s\0' "$f"; sha256sum < "$f"; done) |
  sha256sum | cut -c1-16)
list=$(printf '"%s",' "${files[@]}")
list="[${list%,}]"

stamp="const BUILD = { version: '$version', files: $list }; // stamped by web/pwa.sh"
grep -q '^const BUILD = .*// stamped by web/pwa.sh$' "$root/web/sw.js" ||
  { echo "pwa.sh: web/sw.js has no line to stamp" >&2; exit 1; }
# awk, not sed: the list may hold characters sed's replacement treats specially.
STAMP="$stamp" awk '/^const BUILD = .*\/\/ stamped by web\/pwa.sh$/ { print ENVIRON["STAMP"]; next } { print }' \
  "$root/web/sw.js" > "$out/.sw.js.tmp"
mv -f "$out/.sw.js.tmp" "$out/sw.js"
echo "pwa.sh: $out is version $version (${#files[@]} files cached by sw.js)"
