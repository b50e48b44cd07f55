#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, and only those missing.
# Usage: scripts/setup.sh [--check]
#   --check   only report what is missing (exit 1 if anything is), install nothing.
set -euo pipefail

packages=(
  # build tools
  cmake g++ make ninja-build pkg-config git
  # libraries
  libsdl2-dev libfreetype-dev libepoxy-dev libglm-dev libbullet-dev
  libsqlite3-dev nlohmann-json3-dev libfmt-dev libcli11-dev libfontconfig-dev zlib1g-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  libx11-dev
  # tests: a virtual X display with software GL, and .desktop file checks
  xvfb xauth libgl1-mesa-dri libegl-mesa0 desktop-file-utils
  # fuzzing and clang's sanitizer runtimes
  clang libclang-rt-14-dev
  # --- browser build (scripts/web.sh) ---
  # emscripten and its optimizer's acorn; tcl makes SQLite's amalgamation; dpkg-dev unpacks the
  # source packages the C/C++ dependencies are built from; python3 serves the page.
  emscripten node-acorn tcl dpkg-dev xz-utils python3
  # --- end browser build ---
)

check_only=0
for arg in "$@"; do
  case "$arg" in
    --check) check_only=1 ;;
    -h|--help) sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "setup.sh: unknown argument '$arg'" >&2; exit 2 ;;
  esac
done

# --- browser tests (tests/web/): headless chromium, node and npm, and the driver's npm packages ---
# node and npm count as present when their commands are (a node from elsewhere brings its npm).
packages+=(chromium)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

# Installs tests/web's pinned packages from its lock file, only when the lock file changed since
# the last install. With --check, only says whether that is needed.
web_driver_deps() {
  local dir
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/web"
  [[ -f "$dir/package-lock.json" ]] || return 0
  cmp -s "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json" 2>/dev/null && return 0
  if [[ "${1:-}" == --check ]]; then
    echo "setup.sh: tests/web needs 'npm ci'"
    return 1
  fi
  command -v npm >/dev/null 2>&1 || { echo "setup.sh: npm is missing, cannot install tests/web" >&2; return 1; }
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error) || {
    echo "setup.sh: 'npm ci' in tests/web failed" >&2; return 1; }
  cp "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json"
  echo "setup.sh: installed the browser test driver (tests/web/node_modules)"
}

# Runs once the Debian packages are settled, whichever way the script ends: only after a
# success, since npm comes from those packages.
web_driver_on_exit() {
  local status=$?
  ((status == 0)) || exit "$status"
  if ((check_only)); then web_driver_deps --check; else web_driver_deps; fi
}
trap web_driver_on_exit EXIT
# --- end of browser tests ---

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup.sh: this is not a Debian-based system; install the equivalents of: ${packages[*]}" >&2
  exit 1
fi

# Fills "missing". One dpkg-query for all packages keeps the common case well under a second;
# a package counts only when fully installed ("ii"), not when just its config files are left.
find_missing() {
  local -A installed=()
  local name status p
  while read -r name status; do
    [[ "$status" == ii ]] && installed["$name"]=1
  done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
  missing=()
  for p in "${packages[@]}"; do
    [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
  done
}

# The browser build compiles its C/C++ dependencies from Debian source packages, so apt needs a
# deb-src entry: the same archive address as the system's own "deb" entry for Debian's main suite.
src_list=/etc/apt/sources.list.d/roadcrew-src.sources
need_src=0
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  need_src=1
fi

debian_uri() {
  local f uri
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    # The first "URIs:" of a stanza that lists the bookworm suite (not -security, not -updates only).
    uri=$(awk 'BEGIN{RS=""} /Types:[^\n]*deb/ && /Suites:[^\n]*bookworm( |$|\n)/ {
            if (match($0, /URIs: *[^ \n]+/)) { u=substr($0, RSTART, RLENGTH); sub(/URIs: */, "", u); print u; exit } }' "$f")
    if [[ -n "$uri" ]]; then echo "$uri"; return; fi
  done
  if [[ -f /etc/apt/sources.list ]]; then
    awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list
  fi
}

find_missing

if ((${#missing[@]} == 0 && need_src == 0)); then
  echo "setup.sh: all ${#packages[@]} packages present"
  exit 0
fi

((${#missing[@]} == 0)) || echo "setup.sh: missing packages: ${missing[*]}"
((need_src == 0)) || echo "setup.sh: missing a deb-src entry for Debian bookworm main"
if ((check_only)); then
  exit 1
fi

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
  apt=(apt-get)
elif command -v sudo >/dev/null 2>&1; then
  # Without a terminal, sudo must not wait for a password nobody can type.
  if [[ -t 0 ]]; then as_root=(sudo); else as_root=(sudo -n); fi
  apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
else
  apt=()
fi

give_up() {
  echo "setup.sh: could not install the missing packages ($1)." >&2
  if ((need_src)); then
    echo "setup.sh: as root, add a deb-src entry for Debian bookworm main (as in $src_list)," >&2
    echo "setup.sh: then run: apt-get update${missing[*]:+ && apt-get install ${missing[*]}}" >&2
  else
    echo "setup.sh: as root, run: apt-get update && apt-get install ${missing[*]}" >&2
  fi
  exit 1
}

((${#apt[@]} > 0)) || give_up "not root and no sudo"

if ((need_src)); then
  uri=$(debian_uri)
  [[ -n "$uri" ]] || give_up "no Debian bookworm entry in the apt sources to copy for deb-src"
  entry="Types: deb-src
URIs: $uri
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
  printf '%s\n' "$entry" | "${as_root[@]}" tee "$src_list" >/dev/null || give_up "cannot write $src_list"
  echo "setup.sh: added $src_list ($uri)"
fi

export DEBIAN_FRONTEND=noninteractive
# Other jobs on the machine may hold the dpkg lock for a while; wait for it instead of failing.
lock_wait=(-o DPkg::Lock::Timeout=600)
"${apt[@]}" "${lock_wait[@]}" update -q || give_up "apt-get update failed"
if ((${#missing[@]} == 0)); then
  echo "setup.sh: all ${#packages[@]} packages present"
  exit 0
fi
"${apt[@]}" "${lock_wait[@]}" install -y -q --no-install-recommends "${missing[@]}" </dev/null || give_up "apt-get install failed"
wanted=("${missing[@]}")
find_missing
((${#missing[@]} == 0)) || give_up "still not installed after apt-get"
echo "setup.sh: installed ${wanted[*]}"
