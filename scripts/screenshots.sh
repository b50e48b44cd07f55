#!/usr/bin/env bash
# Remakes the README's pictures from the game itself: the main menu, the garage, the level
# selection and three levels while their playbooks play them, each drawn in a 960x540 window
# under a virtual X server and kept small (the script fails on one over the size limit).
# Usage: scripts/screenshots.sh [--out DIR]     (default docs/images; needs a build in build/)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/docs/images"
limit=$((100 * 1024))
while (($#)); do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "screenshots.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

game="$root/build/src/app/roadcrew"
[[ -x "$game" ]] || { echo "screenshots.sh: no game at $game; run scripts/build.sh first" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "screenshots.sh: xvfb-run is missing; run scripts/setup.sh" >&2; exit 1; }
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A player some way in: three levels done, coins for the first machine, sound on.
cat >"$work/progress.json" <<'JSON'
{ "scene": "MainMenu", "store": { "Sound": 1, "Level0": 1, "Level1": 1, "Level2": 1, "TotalCash": 2000 },
  "steps": [{ "wait": 0.1 }] }
JSON
"$game" --scenario "$work/progress.json" --store "$work/settings.db" >/dev/null

# shot NAME SECONDS ARGS...: a run that ends with the picture; a playbook still going when the
# time is up ends with status 1, so only a missing picture counts as a failure.
shot() {
  local name="$1" seconds="$2"
  shift 2
  local file="$out/$name.png"
  rm -f "$file"
  xvfb-run -a -s "-screen 0 960x540x24" "$game" --store "$work/settings.db" --seconds "$seconds" \
    --screenshot "$file" "$@" >"$work/$name.log" 2>&1 || true
  if [[ ! -s "$file" ]]; then
    echo "screenshots.sh: no picture for $name:" >&2
    tail -5 "$work/$name.log" >&2
    exit 1
  fi
  local size
  size=$(stat -c %s "$file")
  ((size <= limit)) || { echo "screenshots.sh: $name.png is $size bytes, over $limit" >&2; exit 1; }
  echo "$name.png: $size bytes"
}

shot main-menu 2 --scene MainMenu
shot garage 3 --scene Mode
shot level-selection 1 --scene LevelSelection
shot level-3 14 --level 2 --autoplay
shot level-6 14 --level 5 --autoplay
shot level-10 14 --level 9 --autoplay
