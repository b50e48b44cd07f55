#!/usr/bin/env bash
# Usage: install_test.sh CMAKE BUILD-DIR
# Installs BUILD-DIR into a temp prefix, checks the layout, the desktop entry and the icons, and
# runs the installed roadcrew: it must find its scene files under the prefix, also after the
# prefix is moved.
set -euo pipefail
cmake="$1"
build="$2"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/rc_install_XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
fail() { echo "install_test: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; fail "cmake --install failed"; }

bin="$prefix/bin/roadcrew"
scenes="$prefix/share/roadcrew/scenes"
entry="$prefix/share/applications/roadcrew.desktop"
[[ -x "$bin" ]] || fail "no program at $bin"
[[ -f "$scenes/build.json" ]] || fail "no scene build list at $scenes/build.json"
[[ -f "$entry" ]] || fail "no desktop entry at $entry"

desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
grep -qx "Exec=$bin" "$entry" || fail "Exec does not name the installed program: $(grep '^Exec=' "$entry")"
grep -qx "Icon=roadcrew" "$entry" || fail "Icon is not roadcrew"

# Each icon is a PNG of the size its folder names (width and height are bytes 16-23).
for size in 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/roadcrew.png"
  [[ -f "$png" ]] || fail "no icon at $png"
  [[ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] || fail "$png is not a PNG"
  read -r w h < <(od -An -j16 -N8 -tu1 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ "$w $h" == "$size $size" ]] || fail "$png is ${w}x${h}, not ${size}x${size}"
done

# The game's settings go to a home of our own, never to the user's.
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data"
mkdir -p "$HOME"

# run PROGRAM: a headless second of the game; exit status 0 and a scene in the trace.
run() {
  local status=0
  (cd "$tmp" && "$1" --headless --seconds 1 --trace "$tmp/trace.jsonl") >"$tmp/out.log" 2>&1 || status=$?
  ((status == 0)) || { cat "$tmp/out.log" >&2; fail "$1 --headless --seconds 1 ended with $status"; }
  grep -q '"kind":"scene"' "$tmp/trace.jsonl" || fail "$1 loaded no scene"
}
run "$bin"

# A moved prefix still works: the scenes are found relative to the program.
mv "$prefix" "$tmp/moved"
prefix="$tmp/moved"
bin="$prefix/bin/roadcrew"
run "$bin"

# And it is the installed copy that is read, not the source tree's: a build list naming a scene
# that is nowhere makes the error name the installed folder.
echo '{"scenes": ["NotInstalled"]}' >"$prefix/share/roadcrew/scenes/build.json"
status=0
"$bin" --headless --seconds 1 >"$tmp/out.log" 2>&1 || status=$?
((status == 2)) || { cat "$tmp/out.log" >&2; fail "a missing scene ended with $status, not 2"; }
grep -qF "$prefix/share/roadcrew/scenes/NotInstalled.json" "$tmp/out.log" ||
  { cat "$tmp/out.log" >&2; fail "the error does not name the installed scene folder"; }
echo "install_test: ok"
